// What the window draws of the 3D scene: cameras, shape and line renderers, lights, particle systems and the sky. Nothing here draws; the
// window (app/) reads these components and does.
#pragma once

#include "platform/render/camera.h"
#include "platform/render/lights.h"
#include "platform/render/particle_system.h"
#include "platform/render/shape_renderer.h"
