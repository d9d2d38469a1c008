// The interface layer: canvases, element rectangles, texts, images, buttons, toggles, sliders,
// canvas groups, sprites and the system that lays them out and delivers pointer events.
#pragma once

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_system.h"
