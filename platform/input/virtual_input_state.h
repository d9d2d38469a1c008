// The state behind the on-screen input layer: named axes and buttons, fed by widgets, by code
// (the runner's axis/press/release) and by the desktop's keyboard and mouse. Owned by the
// InputSystem, which steps it in the input phase of every frame; game code reads it through
// VirtualInput (virtual_input.h).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rg {

class InputSystem;

class VirtualInputState {
 public:
  VirtualInputState();

  float GetAxis(std::string_view name) const;
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;

  // ---- widgets, at once (they run inside the input phase)
  void SetAxisNow(std::string_view name, float value);
  // Adds to the axis for the current frame only (a drag's movement).
  void AddAxisDelta(std::string_view name, float delta);
  // A widget holds or lets go of a button; several widgets may hold the same one.
  void HoldButton(std::string_view name, bool hold);

  // ---- code, applied at the next input phase
  void QueueAxis(std::string_view name, float value);
  void QueuePress(std::string_view name);
  void QueueRelease(std::string_view name);

  // ---- stepping, by the InputSystem
  void BeginFrame(int frame);
  // Keyboard, gamepad buttons and mouse of the desktop, after the frame's raw events, through
  // the input's bindings: the move keys (WASD unless rebound) and the arrows move, "Jump"
  // (Space, the pad's A) jumps, "Fire" (F, the pad's X or right trigger) or a left press that no
  // interface element took fires.
  void ApplyDesktopBindings(const InputSystem& input, bool mouseFire);

 private:
  struct Axis {
    float value = 0.0f;       // stick or code
    float frameDelta = 0.0f;  // drags of this frame
    float keyboard = 0.0f;
  };
  struct Button {
    int widgetHolds = 0;
    bool codeHeld = false;
    bool keyHeld = false;
    bool held = false;
    int downFrame = -1;
    int upFrame = -1;
  };
  struct Command {
    enum class Kind : uint8_t { Axis, Press, Release } kind;
    std::string name;
    float value = 0.0f;
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <class V>
  using Map = std::unordered_map<std::string, V, Hash, std::equal_to<>>;

  Axis& AxisNamed(std::string_view name);
  Button& ButtonNamed(std::string_view name);
  void Refresh(Button& button);

  int frame_ = 0;
  Map<Axis> axes_;
  Map<Button> buttons_;
  std::vector<Command> queued_;
  std::vector<Command> working_;
};

}  // namespace rg
