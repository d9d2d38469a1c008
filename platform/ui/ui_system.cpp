#include "platform/ui/ui_system.h"

#include "platform/core/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/shortcut.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rg {
namespace {

// The first enabled handler of kind H on `start` or its parents: a press on a button's label
// belongs to the button.
template <class H>
Component* FindHandler(GameObject& start) {
  for (Transform* t = &start.transform(); t; t = t->parent())
    for (const auto& component : t->gameObject().components())
      if (dynamic_cast<H*>(component.get()) && component->IsActiveAndEnabled()) return component.get();
  return nullptr;
}

// The handler interfaces do not derive from Component, so getting from one to the other is a
// cross-cast that needs dynamic_cast.
template <class H>
H* As(Component* component) {
  return dynamic_cast<H*>(component);
}

// The object that takes a click at `start`: the first one, from `start` up its parents, with an
// enabled click handler. Every click handler on it hears the click (a button and the toggle
// beside it on the same control both act).
GameObject* ClickReceiver(GameObject& start) {
  Component* first = FindHandler<PointerClickHandler>(start);
  return first ? &first->gameObject() : nullptr;
}

void Click(GameObject& receiver, const PointerEventData& event) {
  // Taken first: a handler may add components or destroy others of the object. An object has
  // a handful at most, held in place, so that a press allocates nothing.
  constexpr size_t kInPlace = 8;
  std::array<Ref<Component>, kInPlace> inPlace;
  std::vector<Ref<Component>> more;
  size_t count = 0;
  for (const auto& component : receiver.components()) {
    if (!dynamic_cast<PointerClickHandler*>(component.get())) continue;
    if (count < kInPlace) inPlace[count] = component.get();
    else more.emplace_back(component.get());
    ++count;
  }
  for (size_t i = 0; i < count; ++i) {
    const Ref<Component>& handler = i < kInPlace ? inPlace[i] : more[i - kInPlace];
    if (Component* c = handler.Get(); c && c->IsActiveAndEnabled()) As<PointerClickHandler>(c)->OnPointerClick(event);
  }
}

// Counts a disabled canvas too, so a canvas nested in a disabled one is not laid out on its own.
const Canvas* EnclosingCanvas(const Transform& from) {
  for (const Transform* t = from.parent(); t; t = t->parent())
    if (const Canvas* canvas = t->gameObject().GetComponent<Canvas>()) return canvas;
  return nullptr;
}

}  // namespace

UISystem::UISystem(Engine& engine) : engine_(engine) {
  drawList_.reserve(256);
  ordered_.reserve(8);
}

void UISystem::SetScreenSize(Vec2 pixels) {
  if (pixels.x > 0.0f && pixels.y > 0.0f) screen_ = pixels;
}

void UISystem::AddCanvas(Canvas& canvas) {
  // A second entry would lay the canvas out and draw it twice.
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.emplace_back(&canvas);
}

void UISystem::RemoveCanvas(Canvas& canvas) {
  std::erase_if(canvases_, [&](const Ref<Canvas>& ref) { return !ref || ref == &canvas; });
}

void UISystem::AddShortcut(Shortcut& shortcut) {
  if (std::find(shortcuts_.begin(), shortcuts_.end(), &shortcut) == shortcuts_.end()) shortcuts_.emplace_back(&shortcut);
}

void UISystem::RemoveShortcut(Shortcut& shortcut) {
  std::erase_if(shortcuts_, [&](const Ref<Shortcut>& ref) { return !ref || ref == &shortcut; });
}

// ---------------------------------------------------------------- presses without the pointer

bool UISystem::CanPress(const Selectable& control) {
  if (!control.IsActiveAndEnabled() || !control.IsInteractable()) return false;
  const std::optional<Vec2> centre = LaidOutCenter(control.gameObject());
  if (!centre) return false;
  const DrawItem* hit = TopmostAt(*centre);
  if (!hit) return false;
  // A press on a control's label is a press on the control.
  for (const Transform* t = &hit->graphic->transform(); t; t = t->parent())
    if (t == &control.transform()) return true;
  return false;
}

bool UISystem::Press(GameObject& control) {
  const Selectable* selectable = control.GetComponent<Selectable>();
  Layout();
  if (!selectable || !CanPress(*selectable)) return false;
  const Vec2 centre = *LaidOutCenter(control);
  if (!PointerDown(kPressPointer, centre)) return false;
  PointerUp(kPressPointer, centre, false);
  return true;
}

bool UISystem::AnyShortcutOnScreen() {
  return AnyShortcutOnScreen([](const Shortcut&) { return true; });
}

bool UISystem::AnyShortcutOnScreen(const std::function<bool(const Shortcut&)>& counts) {
  for (const Ref<Shortcut>& ref : shortcuts_)
    if (const Shortcut* shortcut = ref.Get(); shortcut && counts(*shortcut))
      if (const Selectable* control = shortcut->gameObject().GetComponent<Selectable>(); control && CanPress(*control))
        return true;
  return false;
}

GameObject* UISystem::focused() {
  Selectable* control = focus_.Get();
  if (control) Layout();
  if (control && !CanPress(*control)) focus_ = nullptr;
  return focus_ ? &focus_->gameObject() : nullptr;
}

void UISystem::MoveFocus(Vec2 direction) {
  focusShown_ = true;
  Layout();
  Selectable* current = focused() ? focus_.Get() : nullptr;
  if (Slider* slider = dynamic_cast<Slider*>(current); slider && direction.y == 0.0f && direction.x != 0.0f) {
    const float step = slider->wholeNumbers ? 1.0f : (slider->maxValue - slider->minValue) / 10.0f;
    slider->SetValue(slider->value() + (direction.x > 0.0f ? step : -step));
    return;
  }
  const Vec2 from = current ? current->GetComponent<RectTransform>()->screenCenter() : screen_ * 0.5f;
  Selectable* best = nullptr;
  float bestScore = 0.0f;
  bool bestStarts = false;
  engine_.FindObjectsOfType(focusCandidates_);
  for (Selectable* candidate : focusCandidates_) {
    if (candidate == current || !CanPress(*candidate)) continue;
    const Vec2 offset = candidate->GetComponent<RectTransform>()->screenCenter() - from;
    float score = glm::length(offset);
    if (!current) {
      if (bestStarts && !candidate->startsFocus) continue;
      if (candidate->startsFocus && !bestStarts) best = nullptr;  // outranks any that does not
      bestStarts = bestStarts || candidate->startsFocus;
    } else {
      // Only what lies that way; what lies off to the side counts as further away.
      const float along = glm::dot(offset, direction);
      if (along <= 1.0f) continue;
      score = along + 2.0f * std::abs(direction.x * offset.y - direction.y * offset.x);
    }
    if (!best || score < bestScore) {
      best = candidate;
      bestScore = score;
    }
  }
  if (best) focus_ = best;
}

const GameObject* UISystem::lastFocused() const {
  const Selectable* control = focus_.Get();
  return control ? &control->gameObject() : nullptr;
}

bool UISystem::SubmitFocus() {
  GameObject* control = focused();
  return control && Press(*control);
}

// ---------------------------------------------------------------- layout

void UISystem::Layout() {
  ordered_.clear();
  for (const Ref<Canvas>& ref : canvases_) {
    Canvas* canvas = ref.Get();
    if (!canvas || !canvas->IsActiveAndEnabled()) continue;
    if (EnclosingCanvas(canvas->transform())) continue;  // laid out as a part of its parent canvas
    ordered_.push_back(canvas);
  }
  // Sorting order first, then the order in which the canvases appeared (insertion sort: stable
  // and allocation-free for a handful of canvases).
  for (size_t i = 1; i < ordered_.size(); ++i)
    for (size_t j = i; j > 0 && ordered_[j - 1]->sortingOrder > ordered_[j]->sortingOrder; --j)
      std::swap(ordered_[j - 1], ordered_[j]);
  drawList_.clear();
  for (Canvas* canvas : ordered_) LayoutCanvas(*canvas);
}

void UISystem::LayoutCanvas(Canvas& canvas) {
  const float scale = canvas.ScaleFor(screen_);
  // A 1920x1080 screen at scale 1.5 gives the elements 1280x720 units to lie in.
  const Vec2 size = screen_ / scale;
  RectTransform* rect = canvas.GetComponent<RectTransform>();
  const Vec2 pivot = rect ? rect->pivot : Vec2(0.5f);
  const Vec2 pivotOnScreen = screen_ * pivot;

  // World positions of interface elements are screen pixels: the canvas sits at its pivot's
  // screen point, scaled to the screen.
  Transform& t = canvas.transform();
  const Vec3 position = t.position();
  if (Vec2(position) != pivotOnScreen) t.SetPosition(Vec3(pivotOnScreen, position.z));
  const Vec3 wantedScale(scale, scale, 1.0f);
  if (t.localScale() != wantedScale) t.SetLocalScale(wantedScale);
  // Must follow the SetPosition above: LayoutAsScreen records the Transform's local position, and
  // a later write would read as an outside move.
  if (rect) rect->LayoutAsScreen(size, screen_, scale);

  Group group;
  GameObject& object = canvas.gameObject();
  if (const CanvasGroup* own = object.GetComponent<CanvasGroup>(); own && own->enabled()) {
    group.alpha = own->alpha;
    group.blocks = own->blocksRaycasts;
  }
  const Rect canvasRect{-pivot * size, size};
  // The canvas's own graphic goes in before its children and so lies beneath them.
  AddDrawItem(object, {Vec2(0.0f), screen_}, Vec2(scale), group);
  LayoutChildren(t, canvasRect, pivotOnScreen, Vec2(scale), group, true);
}

void UISystem::LayoutChildren(const Transform& parent, const Rect& parentRect, Vec2 parentPivotOnScreen,
                              Vec2 parentScale, Group group, bool visible) {
  for (Transform* child : parent.children()) {
    GameObject& object = child->gameObject();
    // A hidden subtree is still laid out, so its rectangles are current, but it adds nothing to
    // the draw list.
    const bool shown = visible && object.activeSelf();
    Group own = group;
    if (const CanvasGroup* cg = object.GetComponent<CanvasGroup>(); cg && cg->enabled()) {
      // Nested groups multiply: 0.5 inside 0.5 shows at 0.25, unless the inner one ignores its
      // parents and stays at 0.5.
      own.alpha = cg->ignoreParentGroups ? cg->alpha : own.alpha * cg->alpha;
      own.blocks = cg->ignoreParentGroups ? cg->blocksRaycasts : own.blocks && cg->blocksRaycasts;
    }
    Rect rect = parentRect;
    Rect screenRect;
    Vec2 pivotOnScreen;
    Vec2 scale;
    if (RectTransform* rt = object.GetComponent<RectTransform>()) {
      rt->Layout(parentRect, parentPivotOnScreen, parentScale);
      rect = rt->rect();
      screenRect = rt->screenRect();
      pivotOnScreen = rt->pivotOnScreen();
      scale = rt->scale();
    } else {
      // A plain object under a canvas covers its parent, moved and scaled by its Transform.
      scale = parentScale * Vec2(child->localScale());
      // With the parent's pivot at (100, 50) and scale 2, a local position of (10, 0) lands at
      // (120, 50).
      pivotOnScreen = parentPivotOnScreen + parentScale * Vec2(child->localPosition());
      screenRect = {pivotOnScreen + rect.min * scale, rect.size * scale};
    }
    if (shown) AddDrawItem(object, screenRect, scale, own);
    // Depth first: an element's whole subtree enters the list before its next sibling, which then
    // lies over it.
    LayoutChildren(*child, rect, pivotOnScreen, scale, own, shown);
  }
}

void UISystem::AddDrawItem(GameObject& object, const Rect& screenRect, Vec2 scale, const Group& group) {
  Graphic* graphic = object.GetComponent<Graphic>();
  if (!graphic || !graphic->enabled()) return;
  Vec4 color = graphic->color();
  color.a *= group.alpha;
  // A control dims its target graphic, or without one the graphic on its own object.
  if (const Selectable* control = object.GetComponent<Selectable>();
      control && (!control->targetGraphic || control->targetGraphic == graphic)) {
    if (!control->IsInteractable())
      color *= control->disabledTint;
    else if (Held(object))
      color *= control->pressedTint;
  }
  drawList_.push_back({Ref<Graphic>(graphic), screenRect, scale, color, graphic->raycastTarget && group.blocks});
}

bool UISystem::Held(const GameObject& control) const {
  for (const Pointer& pointer : pointers_) {
    if (!pointer.pressed) continue;
    // A press that became a drag of something else no longer holds the control.
    if (pointer.clickTarget.Get() == &control) return true;
    if (const Component* up = pointer.upTarget.Get(); up && &up->gameObject() == &control) return true;
  }
  return false;
}

const std::vector<DrawItem>& UISystem::DrawList() {
  Layout();
  return drawList_;
}

// The result points into drawList_ and is invalid after the next layout, so callers take the game
// object from it before running a handler.
const DrawItem* UISystem::TopmostAt(Vec2 position) const {
  for (auto it = drawList_.rbegin(); it != drawList_.rend(); ++it)
    if (it->takesPointer && it->screenRect.Contains(position) && it->graphic) return &*it;
  return nullptr;
}

GameObject* UISystem::Raycast(Vec2 position) {
  Layout();
  const DrawItem* hit = TopmostAt(position);
  return hit ? &hit->graphic->gameObject() : nullptr;
}

std::optional<Vec2> UISystem::ScreenCenter(const GameObject& element) {
  Layout();
  return LaidOutCenter(element);
}

std::optional<Vec2> UISystem::LaidOutCenter(const GameObject& element) const {
  const RectTransform* rect = element.GetComponent<RectTransform>();
  if (!rect || !rect->laidOut()) return std::nullopt;
  // Only a rectangle of this layout counts: the element must lie under a canvas in use.
  const Transform* root = &element.transform();
  for (const Transform* t = root; t; t = t->parent())
    if (t->gameObject().GetComponent<Canvas>()) root = t;
  const Canvas* canvas = root->gameObject().GetComponent<Canvas>();
  if (!canvas || std::find(ordered_.begin(), ordered_.end(), canvas) == ordered_.end()) return std::nullopt;
  return rect->screenCenter();
}

// ---------------------------------------------------------------- pointer events

UISystem::Pointer* UISystem::FindPointer(int id) {
  for (Pointer& pointer : pointers_)
    if (pointer.pressed && pointer.id == id) return &pointer;
  return nullptr;
}

UISystem::Pointer* UISystem::AddPointer(int id) {
  for (Pointer& pointer : pointers_) {
    if (pointer.pressed) continue;
    pointer = Pointer{};
    pointer.id = id;
    return &pointer;
  }
  return nullptr;
}

PointerEventData UISystem::EventFor(const Pointer& pointer, Vec2 position) const {
  PointerEventData event;
  event.pointerId = pointer.id;
  event.position = position;
  event.delta = position - pointer.lastEventPosition;
  event.pressPosition = pointer.pressPosition;
  return event;
}

bool UISystem::PointerDown(int pointerId, Vec2 position) {
  if (pointerId != kPressPointer) focusShown_ = false;  // the player went back to the pointer
  if (Pointer* stale = FindPointer(pointerId)) PointerUp(pointerId, stale->position, true);
  Pointer* pointer = AddPointer(pointerId);
  if (!pointer) return false;
  pointer->pressed = true;
  pointer->position = pointer->pressPosition = pointer->lastEventPosition = position;
  Layout();
  const DrawItem* hit = TopmostAt(position);
  if (!hit) return false;
  GameObject& target = hit->graphic->gameObject();
  pointer->upTarget = FindHandler<PointerUpHandler>(target);
  pointer->clickTarget = ClickReceiver(target);
  pointer->dragTarget = FindHandler<DragHandler>(target);
  const PointerEventData event = EventFor(*pointer, position);
  if (Component* down = FindHandler<PointerDownHandler>(target)) As<PointerDownHandler>(down)->OnPointerDown(event);
  return true;
}

// Keeps just the newest position: moves from x 0 to 5 and then 9 before a flush become one drag
// with a delta of 9.
void UISystem::PointerMove(int pointerId, Vec2 position) {
  Pointer* pointer = FindPointer(pointerId);
  if (!pointer) return;
  pointer->position = position;
  pointer->dragPending = true;
}

void UISystem::SendDrag(Pointer& pointer) {
  pointer.dragPending = false;
  if (pointer.position == pointer.lastEventPosition) return;
  const PointerEventData event = EventFor(pointer, pointer.position);
  pointer.lastEventPosition = pointer.position;
  Component* target = pointer.dragTarget.Get();
  if (!target || !target->IsActiveAndEnabled()) return;
  // A press that has moved past the threshold and drags something other than the pressed
  // control (a map under its buttons, a list under its items) belongs to that drag: the
  // control it started on does not take its release as a click.
  if (pointer.clickTarget && &target->gameObject() != pointer.clickTarget.Get() &&
      glm::length(pointer.position - pointer.pressPosition) > kDragThreshold)
    pointer.clickTarget = {};
  As<DragHandler>(target)->OnDrag(event);
}

void UISystem::FlushDrags() {
  for (Pointer& pointer : pointers_)
    if (pointer.pressed && pointer.dragPending) SendDrag(pointer);
}

void UISystem::PointerUp(int pointerId, Vec2 position, bool cancelled) {
  Pointer* pointer = FindPointer(pointerId);
  if (!pointer) return;
  pointer->position = position;
  SendDrag(*pointer);
  const PointerEventData event = EventFor(*pointer, position);
  const Ref<Component> upTarget = pointer->upTarget;
  const Ref<GameObject> clickTarget = pointer->clickTarget;
  *pointer = Pointer{};  // free before any handler runs

  if (Component* up = upTarget.Get()) As<PointerUpHandler>(up)->OnPointerUp(event);
  if (cancelled || !clickTarget) return;
  Layout();
  const DrawItem* hit = TopmostAt(position);
  if (!hit) return;
  GameObject* receiver = ClickReceiver(hit->graphic->gameObject());
  if (receiver && receiver == clickTarget.Get()) Click(*receiver, event);
}

void UISystem::Scroll(Vec2 position, Vec2 steps) {
  Layout();
  const DrawItem* hit = TopmostAt(position);
  if (!hit) return;
  Component* target = FindHandler<ScrollHandler>(hit->graphic->gameObject());
  if (!target) return;
  PointerEventData event;
  event.pointerId = -1;
  event.position = event.pressPosition = position;
  event.scrollDelta = steps;
  As<ScrollHandler>(target)->OnScroll(event);
}

// Held presses are dropped without up or click events, so a later release with the same id is
// ignored.
void UISystem::BeforeSceneUnload() {
  for (Pointer& pointer : pointers_) pointer = Pointer{};
}

UISystem& UI::System() { return Engine::Current().System<UISystem>(); }

}  // namespace rg
