#include "platform/input/input_system.h"

#include "platform/ui/shortcut.h"
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace rg {

InputEvent InputEvent::Key(KeyCode key, bool down) {
  InputEvent e;
  e.type = down ? Type::KeyDown : Type::KeyUp;
  e.key = key;
  return e;
}
InputEvent InputEvent::Mouse(int button, bool down) {
  InputEvent e;
  e.type = down ? Type::MouseDown : Type::MouseUp;
  e.id = button;
  return e;
}
InputEvent InputEvent::Pointer(Vec2 position) {
  InputEvent e;
  e.type = Type::PointerMove;
  e.position = position;
  return e;
}
InputEvent InputEvent::Wheel(float steps) {
  InputEvent e;
  e.type = Type::Scroll;
  e.scroll = steps;
  return e;
}
static InputEvent TouchEvent(InputEvent::Type type, int finger, Vec2 position) {
  InputEvent e;
  e.type = type;
  e.id = finger;
  e.position = position;
  return e;
}
InputEvent InputEvent::TouchDown(int finger, Vec2 position) { return TouchEvent(Type::TouchDown, finger, position); }
InputEvent InputEvent::TouchMove(int finger, Vec2 position) { return TouchEvent(Type::TouchMove, finger, position); }
InputEvent InputEvent::TouchUp(int finger, Vec2 position) { return TouchEvent(Type::TouchUp, finger, position); }

InputSystem::InputSystem(Engine& engine) : engine_(engine) {
  bindings_.Define("MoveForward", "Move forward", KeyCode::W);
  bindings_.Define("MoveBack", "Move back", KeyCode::S);
  bindings_.Define("MoveLeft", "Move left", KeyCode::A);
  bindings_.Define("MoveRight", "Move right", KeyCode::D);
  bindings_.Define("Jump", "Jump", KeyCode::Space, {KeyCode::GamepadA});
  bindings_.Define("Fire", "Fire", KeyCode::F, {KeyCode::GamepadX, KeyCode::GamepadRightTrigger});
  pending_.reserve(64);
  batch_.reserve(64);
  carry_.reserve(16);
  applied_.reserve(64);
}

void InputSystem::Queue(const InputEvent& event) { pending_.push_back(event); }

// The release cannot share a frame with its press, so MustCarry puts it off: with the button up
// beforehand, a click applied in frame 10 is pressed in frame 10 and released in frame 11.
void InputSystem::QueueClick(Vec2 position) {
  Queue(InputEvent::Pointer(position));
  Queue(InputEvent::Mouse(0, true));
  Queue(InputEvent::Mouse(0, false));
}

static bool IsDown(const auto& button, int frame) { return button.downFrame == frame; }

bool InputSystem::GetKey(KeyCode key) const {
  const Button& state = keys_[static_cast<int>(key)];
  return state.held && !state.fromLastScene;
}
bool InputSystem::GetKeyDown(KeyCode key) const {
  const Button& state = keys_[static_cast<int>(key)];
  return IsDown(state, frame_) && !state.fromLastScene;
}
bool InputSystem::GetKeyUp(KeyCode key) const { return keys_[static_cast<int>(key)].upFrame == frame_; }

bool InputSystem::GetMouseButton(int button) const {
  return button >= 0 && button < kMouseButtons && mouseButtons_[button].held;
}
bool InputSystem::GetMouseButtonDown(int button) const {
  return button >= 0 && button < kMouseButtons && IsDown(mouseButtons_[button], frame_);
}
bool InputSystem::GetMouseButtonUp(int button) const {
  return button >= 0 && button < kMouseButtons && mouseButtons_[button].upFrame == frame_;
}

// A bad index yields a default Touch, whose finger is 0 and phase is Began, so callers should
// check touchCount() first.
const Touch& InputSystem::GetTouch(int index) const {
  static const Touch none{};
  return index >= 0 && index < touchCount_ ? touches_[index].touch : none;
}

UISystem* InputSystem::Interface() const { return engine_.FindSystem<UISystem>(); }

void InputSystem::BeginFrame() {
  frame_ = engine_.time().frameCount;
  RollOver();
  virtual_.BeginFrame(frame_);

  // Carried events come first: they were queued before this frame's.
  batch_.swap(carry_);
  carry_.clear();
  batch_.insert(batch_.end(), pending_.begin(), pending_.end());
  pending_.clear();
  applied_.clear();
  for (const InputEvent& event : batch_) {
    if (MustCarry(event)) {
      carry_.push_back(event);
      continue;
    }
    applied_.push_back(event);
    Apply(event);
  }
  batch_.clear();
  if (UISystem* ui = Interface()) ui->FlushDrags();
  if (pendingLook_ != Vec2(0.0f)) {
    const float scale = kMouseLookPerPixel * lookSensitivity;
    virtual_.AddAxisDelta("Mouse X", pendingLook_.x * scale);
    virtual_.AddAxisDelta("Mouse Y", -pendingLook_.y * scale * (invertLook ? -1.0f : 1.0f));
    pendingLook_ = Vec2(0.0f);
  }

  const bool mouseFire = mouseButtons_[0].held && !mousePressTaken_;
  virtual_.ApplyDesktopBindings(*this, mouseFire);
  DriveInterfaceKeys();
}

// The moving axes (the keys, a gamepad's left stick) step the focus once as they are pushed
// past half way, then again every so often while held; the D-pad steps it once a press.
Vec2 InputSystem::FocusMove() {
  Vec2 pushed(0.0f);
  const float x = virtual_.GetAxis("Horizontal"), y = virtual_.GetAxis("Vertical");
  if (std::abs(x) >= 0.5f || std::abs(y) >= 0.5f)
    pushed = std::abs(x) >= std::abs(y) ? Vec2(x > 0.0f ? 1.0f : -1.0f, 0.0f) : Vec2(0.0f, y > 0.0f ? 1.0f : -1.0f);
  const double now = engine_.time().unscaledTime;
  Vec2 move(0.0f);
  if (pushed != stickDirection_) {
    stickDirection_ = pushed;
    move = pushed;
    stickRepeatAt_ = now + 0.45;
  } else if (pushed != Vec2(0.0f) && now >= stickRepeatAt_) {
    move = pushed;
    stickRepeatAt_ = now + 0.15;
  }
  if (GetKeyDown(KeyCode::GamepadDpadUp)) move = {0.0f, 1.0f};
  if (GetKeyDown(KeyCode::GamepadDpadDown)) move = {0.0f, -1.0f};
  if (GetKeyDown(KeyCode::GamepadDpadLeft)) move = {-1.0f, 0.0f};
  if (GetKeyDown(KeyCode::GamepadDpadRight)) move = {1.0f, 0.0f};
  return move;
}

void InputSystem::ListenForKey() {
  listening_ = true;
  heard_ = KeyCode::None;
}

KeyCode InputSystem::TakeHeardKey() {
  const KeyCode key = heard_;
  if (key != KeyCode::None) listening_ = false;
  heard_ = KeyCode::None;
  return key;
}

// A shortcut whose keys also move or press the focus: while one is on screen (a running level's
// D-pad actions) those keys belong to it. A screen's Back or Pause leaves the focus alone.
bool InputSystem::Steers(const Shortcut& shortcut) const {
  const BoundAction* action = bindings_.Find(shortcut.action);
  if (!action) return false;
  for (KeyCode key : {action->key, action->pads[0], action->pads[1]}) {
    if (key == KeyCode::Return || key == KeyCode::GamepadA || (key >= KeyCode::GamepadDpadUp && key <= KeyCode::GamepadDpadRight) ||
        (key >= KeyCode::UpArrow && key <= KeyCode::RightArrow))
      return true;
    for (const char* move : {"MoveForward", "MoveBack", "MoveLeft", "MoveRight"})
      if (const BoundAction* moving = bindings_.Find(move); moving && moving->key == key && key != KeyCode::None) return true;
  }
  return false;
}

void InputSystem::DriveInterfaceKeys() {
  const bool pressed = pressedThisFrame_;
  pressedThisFrame_ = false;
  if (listening_) return;  // the key is for the listener, not for a control
  UISystem* ui = Interface();
  if (!ui) return;
  const Vec2 stick = stickDirection_;
  const bool axesMoving = std::abs(virtual_.GetAxis("Horizontal")) >= 0.5f || std::abs(virtual_.GetAxis("Vertical")) >= 0.5f;
  if (!pressed && !axesMoving && stick == Vec2(0.0f)) return;  // nothing that could press or move anything

  ui->Layout();
  bool submitted = false;
  if (engine_.time().timeScale == 0.0f || !ui->AnyShortcutOnScreen([&](const Shortcut& s) { return Steers(s); })) {
    if (const Vec2 move = FocusMove(); move != Vec2(0.0f)) ui->MoveFocus(move);
    if ((GetKeyDown(KeyCode::GamepadA) || GetKeyDown(KeyCode::Return)) && ui->focused()) submitted = ui->SubmitFocus();
  } else {
    stickDirection_ = Vec2(0.0f);
  }
  if (!pressed || submitted) return;

  // Each action that went down presses one control: the first of its shortcuts that can take
  // the press, so that a control shown by that press (Resume, after Pause) waits for the next.
  pressedActions_.clear();
  for (const BoundAction& action : bindings_.actions())
    if (bindings_.Down(*this, action)) pressedActions_.push_back(&action);
  if (pressedActions_.empty()) return;
  const std::vector<Ref<Shortcut>> shortcuts = ui->shortcuts();  // a press may change the list
  for (const BoundAction* action : pressedActions_)
    for (const Ref<Shortcut>& ref : shortcuts) {
      Shortcut* shortcut = ref.Get();
      if (shortcut && shortcut->action == action->name && ui->Press(shortcut->gameObject())) break;
    }
}

void InputSystem::BeforeSceneUnload() {
  cursorLocked_ = false;
  listening_ = false;
  heard_ = KeyCode::None;
  pendingLook_ = Vec2(0.0f);
  for (Button& key : keys_)
    if (key.held) key.fromLastScene = true;
}

void InputSystem::RollOver() {
  // Runs backwards because RemoveTouch shifts later slots down; going forwards would skip the slot
  // moved into the gap.
  for (int i = touchCount_ - 1; i >= 0; --i) {
    const TouchPhase phase = touches_[i].touch.phase;
    if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) RemoveTouch(i);
  }
  for (int i = 0; i < touchCount_; ++i) {
    TouchSlot& slot = touches_[i];
    slot.lastFramePosition = slot.touch.position;
    slot.touch.deltaPosition = Vec2(0.0f);
    slot.touch.phase = TouchPhase::Stationary;
  }
  mouseLastFrame_ = mouse_;
  scroll_ = 0.0f;
}

// A change of something that already changed in this frame waits for the next frame, and so
// does every later event of the same key, button or finger, to keep their order.
bool InputSystem::MustCarry(const InputEvent& event) const {
  using T = InputEvent::Type;
  auto sameChannel = [&](const InputEvent& other) {
    switch (event.type) {
      case T::KeyDown:
      case T::KeyUp:
        return (other.type == T::KeyDown || other.type == T::KeyUp) && other.key == event.key;
      case T::MouseDown:
      case T::MouseUp:
        return (other.type == T::MouseDown || other.type == T::MouseUp) && other.id == event.id;
      case T::TouchDown:
      case T::TouchMove:
      case T::TouchUp:
      case T::TouchCancel:
        return (other.type == T::TouchDown || other.type == T::TouchMove || other.type == T::TouchUp ||
                other.type == T::TouchCancel) && other.id == event.id;
      default:
        // The pointer's moves and wheel steps stay behind a carried press or release.
        return other.type == T::MouseDown || other.type == T::MouseUp;
    }
  };
  // Without this, down, up, down of one key in a single batch would carry the up but apply the
  // second down, which ApplyKey ignores as a repeat, and that last press would be lost.
  if (std::any_of(carry_.begin(), carry_.end(), sameChannel)) return true;
  // A key or button changes at most once a frame, so that every change is seen by a frame.
  auto changedThisFrame = [&](const Button& button, bool down) {
    // An event that repeats the current state changes nothing and need not wait.
    return button.held != down && (button.downFrame == frame_ || button.upFrame == frame_);
  };
  switch (event.type) {
    case T::KeyDown:
    case T::KeyUp: {
      const int k = static_cast<int>(event.key);
      return k > 0 && k < kKeyCount && changedThisFrame(keys_[k], event.type == T::KeyDown);
    }
    case T::MouseDown:
    case T::MouseUp:
      return event.id >= 0 && event.id < kMouseButtons &&
             changedThisFrame(mouseButtons_[event.id], event.type == T::MouseDown);
    case T::TouchDown: {
      // The same finger again, after a touch that ended in this frame.
      const int index = FindTouch(event.id);
      if (index < 0) return false;
      // The ended slot is removed by the next RollOver, which frees the finger's id for the new
      // touch.
      const TouchPhase phase = touches_[index].touch.phase;
      return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
    }
    case T::TouchUp:
    case T::TouchCancel: {
      const int index = FindTouch(event.id);
      // Keeps the Began phase readable for one frame before the touch ends; an unknown finger
      // passes here and is ignored in ApplyTouch.
      return index >= 0 && touches_[index].beganFrame == frame_;
    }
    default:
      return false;
  }
}

void InputSystem::Apply(const InputEvent& event) {
  using T = InputEvent::Type;
  switch (event.type) {
    case T::KeyDown:
    case T::KeyUp:
      if (event.type == T::KeyDown) lastDevice_ = IsGamepadButton(event.key) ? InputDevice::Gamepad : InputDevice::KeyboardMouse;
      ApplyKey(event.key, event.type == T::KeyDown);
      break;
    case T::MouseDown:
    case T::MouseUp:
      if (event.type == T::MouseDown) lastDevice_ = InputDevice::KeyboardMouse;
      ApplyMouse(event.id, event.type == T::MouseDown);
      break;
    case T::PointerMove:
      mouse_ = event.position;
      if (mouseButtons_[0].held)
        if (UISystem* ui = Interface()) ui->PointerMove(kMousePointer, mouse_);
      break;
    case T::Scroll:
      scroll_ += event.scroll;
      if (UISystem* ui = Interface()) ui->Scroll(mouse_, Vec2(0.0f, event.scroll));
      break;
    default:
      if (event.type == T::TouchDown) lastDevice_ = InputDevice::Touch;
      ApplyTouch(event);
      break;
  }
}

void InputSystem::ApplyKey(KeyCode key, bool down) {
  const int k = static_cast<int>(key);
  if (k <= 0 || k >= kKeyCount) return;
  Button& state = keys_[k];
  if (state.held == down) return;  // the window's key repeat, or a release of a key never pressed
  state.held = down;
  if (!down && state.fromLastScene) {
    // The release of a press the last scene took: nothing in this scene saw it go down.
    state.fromLastScene = false;
    return;
  }
  (down ? state.downFrame : state.upFrame) = frame_;
  pressedThisFrame_ = pressedThisFrame_ || down;
  if (down && listening_ && heard_ == KeyCode::None) heard_ = key;
}

void InputSystem::ApplyMouse(int button, bool down) {
  if (button < 0 || button >= kMouseButtons) return;
  Button& state = mouseButtons_[button];
  if (state.held == down) return;
  state.held = down;
  (down ? state.downFrame : state.upFrame) = frame_;
  pressedThisFrame_ = pressedThisFrame_ || down;
  if (button != 0) return;
  UISystem* ui = Interface();
  if (down) {
    mousePressTaken_ = ui && !pointerCaptured_ && ui->PointerDown(kMousePointer, mouse_);
  } else {
    mousePressTaken_ = false;
    if (ui) ui->PointerUp(kMousePointer, mouse_, false);
  }
}

int InputSystem::FindTouch(int finger) const {
  for (int i = 0; i < touchCount_; ++i)
    if (touches_[i].touch.fingerId == finger) return i;
  return -1;
}

void InputSystem::RemoveTouch(int index) {
  // Shifts the slots rather than filling the gap with the last one, to keep touches in the order
  // they began.
  for (int i = index; i + 1 < touchCount_; ++i) touches_[i] = touches_[i + 1];
  --touchCount_;
}

void InputSystem::ApplyTouch(const InputEvent& event) {
  using T = InputEvent::Type;
  UISystem* ui = Interface();
  int index = FindTouch(event.id);
  if (event.type == T::TouchDown) {
    if (index >= 0 || touchCount_ == kMaxTouches) return;  // a finger already down, or no room
    TouchSlot& slot = touches_[touchCount_++];
    slot.touch = Touch{event.id, event.position, Vec2(0.0f), TouchPhase::Began};
    slot.lastFramePosition = event.position;
    slot.beganFrame = frame_;
    if (ui) ui->PointerDown(event.id, event.position);
    return;
  }
  if (index < 0) return;
  Touch& touch = touches_[index].touch;
  // Later events of a finger already lifted must not revive its touch or send a second PointerUp.
  if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) return;
  touch.position = event.position;
  // Measured from the last frame, not the last event: moves from 100 to 104 and then to 110 in one
  // frame give 10.
  touch.deltaPosition = event.position - touches_[index].lastFramePosition;
  if (event.type == T::TouchMove) {
    // A finger that moves in its first frame stays Began, so that its start is not hidden.
    if (touch.phase != TouchPhase::Began) touch.phase = TouchPhase::Moved;
    if (ui) ui->PointerMove(event.id, event.position);
    return;
  }
  const bool cancelled = event.type == T::TouchCancel;
  touch.phase = cancelled ? TouchPhase::Canceled : TouchPhase::Ended;
  if (ui) ui->PointerUp(event.id, event.position, cancelled);
}

}  // namespace rg
