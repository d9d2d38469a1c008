// OpenGL 3.3 core for the window's drawing. Linux's GL library exports the core entry points,
// so they are called directly rather than through a loader.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <SDL_opengl.h>
