/*
 * Forwards the game's input readings to the InputSystem of the current engine, so callers need no
 * engine reference. GetAxis adds logic of its own: it scales raw movement and remembers which
 * unknown names it has warned about.
 */
#include "platform/input/input.h"

#include "platform/core/log.h"

#include <set>
#include <string>

namespace rg::Input {
namespace {
// Looked up on every call and not stored, so readings follow a change of the current engine.
const InputSystem& State() { return Engine::Current().System<InputSystem>(); }
constexpr float kAxisPerStep = 0.1f;
}  // namespace

bool GetKey(KeyCode key) { return State().GetKey(key); }
bool GetKeyDown(KeyCode key) { return State().GetKeyDown(key); }
bool GetKeyUp(KeyCode key) { return State().GetKeyUp(key); }
bool GetMouseButton(int button) { return State().GetMouseButton(button); }
bool GetMouseButtonDown(int button) { return State().GetMouseButtonDown(button); }
bool GetMouseButtonUp(int button) { return State().GetMouseButtonUp(button); }
Vec3 mousePosition() { return Vec3(State().mousePosition(), 0.0f); }
Vec2 mouseScrollDelta() { return Vec2(0.0f, State().scrollSteps()); }

float GetAxis(std::string_view name) {
  // Three wheel steps forwards read as about 0.3.
  if (name == "Mouse ScrollWheel") return State().scrollSteps() * kAxisPerStep;
  if (name == "Mouse X") return State().mouseDelta().x * kAxisPerStep;
  if (name == "Mouse Y") return State().mouseDelta().y * kAxisPerStep;
  // Lives as long as the process, across engines; std::less<> lets find take the string_view, so a
  // repeated unknown name builds no string.
  static std::set<std::string, std::less<>> warned;
  if (warned.find(name) != warned.end()) return 0.0f;
  warned.insert(std::string(name));
  Log::Warning("Input axis " + std::string(name) + " is not set up; it reads 0");
  return 0.0f;
}

int touchCount() { return State().touchCount(); }
Touch GetTouch(int index) { return State().GetTouch(index); }

}  // namespace rg::Input
