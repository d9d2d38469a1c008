// The game's view of its raw input: keys, mouse buttons, the pointer, the scroll wheel and
// touches, read from the current engine's InputSystem (input_system.h). Which platform the game
// plays as (desktop or Android) is Application::platform() (platform/core/application.h).
#pragma once

#include "platform/core/application.h"
#include "platform/input/input_system.h"
#include "platform/input/key_code.h"

#include <string_view>

namespace rg::Input {

bool GetKey(KeyCode key);      // held
bool GetKeyDown(KeyCode key);  // went down this frame
bool GetKeyUp(KeyCode key);    // went up this frame
bool GetMouseButton(int button);  // 0 left, 1 right, 2 middle
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
// The mouse pointer in screen pixels, origin bottom-left; z is 0.
Vec3 mousePosition();
// Wheel steps this frame in y (forwards positive).
Vec2 mouseScrollDelta();
// "Mouse ScrollWheel" (a tenth of the wheel steps this frame), "Mouse X" and "Mouse Y" (a tenth
// of the pointer's movement in pixels this frame). Any other name reads 0, with a warning the
// first time.
float GetAxis(std::string_view name);
int touchCount();
// Touch `index` of this frame (0 to touchCount() - 1), in the order the fingers went down.
Touch GetTouch(int index);

}  // namespace rg::Input
