// The raw input of the game: keys, mouse buttons, the pointer, the scroll wheel and touches.
//
// The window, the headless runner and tests all feed it the same way: they queue raw events,
// and the events are applied at the start of the next frame (the engine's input phase). So a
// key that went down "this frame" reads so for exactly one frame, whoever fed it. A press and
// its release queued before the same frame are spread over two frames (the release is carried
// to the next one), so that no press is ever lost between two frames.
//
// While applying the events the system also drives, in this order, the on-screen input layer
// (virtual_input.h) and the interface's pointer events (platform/ui): a press of an on-screen
// button is "down this frame" in the very frame its pointer went down.
//
// A key held while the scene changes belongs to the scene it was pressed in: the new scene
// reads it as up until it is released and pressed again, so one press never acts in two scenes.
//
// Screen positions are in pixels with the origin at the bottom-left corner, y up.
#pragma once

#include "platform/core/engine.h"
#include "platform/input/input_bindings.h"
#include "platform/input/key_code.h"
#include "platform/input/virtual_input_state.h"

#include <array>
#include <vector>

namespace rg {

class Shortcut;
class UISystem;

// What the player last pressed with: the help screen shows that device's bindings.
enum class InputDevice : uint8_t { KeyboardMouse, Gamepad, Touch };

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0.0f};
  Vec2 deltaPosition{0.0f};  // movement since the last frame
  TouchPhase phase = TouchPhase::Began;
};

struct InputEvent {
  enum class Type : uint8_t { KeyDown, KeyUp, MouseDown, MouseUp, PointerMove, Scroll, TouchDown, TouchMove, TouchUp, TouchCancel };
  Type type = Type::PointerMove;
  KeyCode key = KeyCode::None;
  int id = 0;           // the mouse button (0 left, 1 right, 2 middle) or the touch's finger
  Vec2 position{0.0f};  // PointerMove and touch events
  float scroll = 0.0f;  // Scroll: wheel steps, forwards positive

  static InputEvent Key(KeyCode key, bool down);
  static InputEvent Mouse(int button, bool down);
  static InputEvent Pointer(Vec2 position);
  static InputEvent Wheel(float steps);
  static InputEvent TouchDown(int finger, Vec2 position);
  static InputEvent TouchMove(int finger, Vec2 position);
  static InputEvent TouchUp(int finger, Vec2 position);
};

// The pointer id of the mouse in interface events; touches use their finger id.
inline constexpr int kMousePointer = -1;
inline constexpr int kMouseButtons = 3;
inline constexpr int kMaxTouches = 10;

class InputSystem final : public EngineSystem {
 public:
  explicit InputSystem(Engine& engine);

  // ---- feeding: applied at the next frame's input phase
  void Queue(const InputEvent& event);
  // Moves the mouse pointer to `position`, presses the left button and releases it: a click
  // as a player makes it, refused or taken by whatever lies under that point.
  void QueueClick(Vec2 position);

  // ---- readings
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vec2 mousePosition() const { return mouse_; }
  Vec2 mouseDelta() const { return mouse_ - mouseLastFrame_; }
  float scrollSteps() const { return scroll_; }  // wheel steps this frame
  int touchCount() const { return touchCount_; }
  // Touches in the order they began; index from 0 to touchCount() - 1.
  const Touch& GetTouch(int index) const;

  // The device of the last press (a key, a mouse button, a gamepad button or a touch).
  InputDevice lastDevice() const { return lastDevice_; }

  // What the keys and buttons do; the on-screen input layer's own actions ("MoveForward",
  // "MoveBack", "MoveLeft", "MoveRight", "Jump", "Fire") are there from the start.
  InputBindings& bindings() { return bindings_; }
  const InputBindings& bindings() const { return bindings_; }

  // Whether the game wants the mouse pointer captured (hidden, moving only the view): while a
  // robot aims. The window captures it only while it also has the focus and the game runs.
  bool cursorLocked() const { return cursorLocked_; }
  void SetCursorLocked(bool locked) { cursorLocked_ = locked; }
  // The window's report that it holds the pointer now: the hidden pointer presses nothing on
  // screen, so the left button fires wherever the pointer was left.
  bool pointerCaptured() const { return pointerCaptured_; }
  void SetPointerCaptured(bool captured) { pointerCaptured_ = captured; }

  // How far the mouse and a gamepad's right stick turn the view ("Mouse X", "Mouse Y"), and
  // whether looking up and down is the other way round; the devices that feed the look axes
  // apply them.
  float lookSensitivity = 1.0f;
  bool invertLook = false;
  // The captured mouse's movement in pixels (y down), turned into this coming frame's look
  // axes with the sensitivity and direction above.
  void AddMouseLook(Vec2 pixels) { pendingLook_ += pixels; }
  static constexpr float kMouseLookPerPixel = 0.05f;

  // "Press a key" for a rebinding: while listening, keys press no shortcut and move no focus,
  // and the first key or gamepad button that goes down is kept for the listener to take.
  void ListenForKey();
  void StopListening() { listening_ = false; }
  bool listening() const { return listening_; }
  // The key heard since ListenForKey, once; None while none was. Listening ends with it.
  KeyCode TakeHeardKey();

  VirtualInputState& virtualInput() { return virtual_; }
  const VirtualInputState& virtualInput() const { return virtual_; }

  // The events applied in the current frame, in order (for recording a session).
  const std::vector<InputEvent>& appliedEvents() const { return applied_; }

  void BeginFrame() override;
  // Keys held now belong to the old scene; a captured pointer is let go until the new scene
  // asks for it again.
  void BeforeSceneUnload() override;

 private:
  struct Button {
    bool held = false;
    bool fromLastScene = false;  // held since before the last scene change
    int downFrame = -1;
    int upFrame = -1;
  };
  struct TouchSlot {
    Touch touch;
    Vec2 lastFramePosition{0.0f};
    int beganFrame = -1;
  };

  void RollOver();
  // After the frame's events: the interface's shortcuts, and the focus while the game stands
  // still (time scale 0) or no control with a shortcut is on screen.
  void DriveInterfaceKeys();
  Vec2 FocusMove();
  bool Steers(const Shortcut& shortcut) const;
  void Apply(const InputEvent& event);
  bool MustCarry(const InputEvent& event) const;
  void ApplyKey(KeyCode key, bool down);
  void ApplyMouse(int button, bool down);
  void ApplyTouch(const InputEvent& event);
  int FindTouch(int finger) const;
  void RemoveTouch(int index);
  UISystem* Interface() const;

  Engine& engine_;
  int frame_ = 0;
  std::array<Button, kKeyCount> keys_{};
  std::array<Button, kMouseButtons> mouseButtons_{};
  Vec2 mouse_{0.0f};
  Vec2 mouseLastFrame_{0.0f};
  float scroll_ = 0.0f;
  bool mousePressTaken_ = false;  // the left press landed on an interface element
  std::array<TouchSlot, kMaxTouches> touches_{};
  int touchCount_ = 0;
  std::vector<InputEvent> pending_;
  std::vector<InputEvent> batch_;
  std::vector<InputEvent> carry_;
  std::vector<InputEvent> applied_;
  VirtualInputState virtual_;
  InputBindings bindings_;
  bool cursorLocked_ = false;
  bool pointerCaptured_ = false;
  Vec2 pendingLook_{0.0f};
  InputDevice lastDevice_ = InputDevice::KeyboardMouse;
  bool listening_ = false;
  KeyCode heard_ = KeyCode::None;
  bool pressedThisFrame_ = false;  // a key or mouse button went down
  Vec2 stickDirection_{0.0f};      // the moving axes' direction held for the focus, if any
  double stickRepeatAt_ = 0.0;
  std::vector<const BoundAction*> pressedActions_;
};

}  // namespace rg
