/*
 * Assembles interface objects from engine components and hands back a pointer to the object or
 * component that the caller goes on to configure. Box is the base step: it creates a child and
 * places its rectangle, and Label, the button, the toggle and the coin icon are all built on it.
 * Panel stretches over its parent instead. Nothing is kept between calls, so the click handlers,
 * sprites and toggle state are left to the caller.
 */
#include "content/scenes/ui_kit.h"

#include "content/art/icons.h"

#include <algorithm>

namespace kit {

rg::GameObject* MakeCanvas(rg::Engine& engine, const std::string& name) {
  rg::GameObject* canvas = engine.CreateObject(name);
  canvas->AddComponent<rg::RectTransform>();
  canvas->AddComponent<rg::Canvas>();
  return canvas;
}

rg::GameObject* Panel(rg::Engine& engine, const std::string& name, rg::Transform& parent, bool active, bool backdrop) {
  rg::GameObject* panel = engine.CreateObject(name, &parent);
  panel->AddComponent<rg::RectTransform>()->Stretch();
  // With no backdrop the panel gets no Image, so it only groups its children and draws nothing
  // itself.
  if (backdrop) panel->AddComponent<rg::Image>()->SetColor(kPanel);
  panel->SetActive(active);
  return panel;
}

rg::GameObject* Box(rg::Engine& engine, const std::string& name, rg::Transform& parent, rg::Vec2 anchor,
                    rg::Vec2 position, rg::Vec2 size) {
  rg::GameObject* box = engine.CreateObject(name, &parent);
  box->AddComponent<rg::RectTransform>()->Place(anchor, position, size);
  return box;
}

rg::Text* Label(rg::Engine& engine, const std::string& name, rg::Transform& parent, const std::string& text,
                rg::Vec2 anchor, rg::Vec2 position, rg::Vec2 size, int fontSize) {
  rg::Text* label = Box(engine, name, parent, anchor, position, size)->AddComponent<rg::Text>();
  label->SetText(text);
  label->SetColor(kLight);
  label->fontSize = fontSize;
  label->alignment = rg::TextAnchor::MiddleCenter;
  // Text lies over the buttons and toggles it names; as a raycast target it would take the touches
  // meant for them.
  label->raycastTarget = false;
  return label;
}

// Call it once per label, after the label's size and font size are set: both are read here, and a
// second call would narrow the label again and add another icon.
rg::Image* CoinMark(rg::Engine& engine, rg::Text& label) {
  auto* rect = label.GetComponent<rg::RectTransform>();
  // The smaller limit wins: a label 40 high with font size 28 gives min(28, 30.8) = 28, so room is
  // 36.
  const float side = std::min(rect->sizeDelta.y * 0.7f, static_cast<float>(label.fontSize) * 1.1f);
  const float room = side + 8.0f;
  // The right edge stays where it was; the left one moves in by `room`.
  const rg::Vec2 at = rect->anchoredPosition();
  rect->sizeDelta.x -= room;
  // Narrowing alone would pull in both edges around the pivot. With pivot 0.5 and room 36 the
  // right edge would move in by 18, so the label shifts right by 18.
  rect->SetAnchoredPosition({at.x + room * (1.0f - rect->pivot.x), at.y});
  label.alignment = rg::TextAnchor::MiddleLeft;
  // The negative offset, -34 for a room of 36, puts the icon in the strip the label has just given
  // up.
  rg::GameObject* icon = Box(engine, "CoinIcon", label.transform(), {0.0f, 0.5f}, {2.0f - room, 0.0f}, {side, side});
  auto* image = icon->AddComponent<rg::Image>();
  image->sprite = art::CoinIcon();
  image->raycastTarget = false;
  return image;
}

rg::Button* MakeButton(rg::Engine& engine, const std::string& name, rg::Transform& parent, const std::string& caption,
                       rg::Vec2 anchor, rg::Vec2 position, rg::Vec2 size) {
  rg::GameObject* object = Box(engine, name, parent, anchor, position, size);
  object->AddComponent<rg::Image>()->SetColor(kButton);
  rg::Button* button = object->AddComponent<rg::Button>();
  rg::Text* text = Label(engine, "Text", object->transform(), caption, {0.5f, 0.5f}, {0.0f, 0.0f}, size, 26);
  // Label has already set the light colour, so the dark one for the bright button must come after
  // it.
  text->SetColor({0.08f, 0.08f, 0.1f, 1.0f});
  return button;
}

rg::Toggle* MakeToggle(rg::Engine& engine, const std::string& name, rg::Transform& parent, const std::string& caption,
                       rg::Vec2 anchor, rg::Vec2 position) {
  rg::GameObject* object = Box(engine, name, parent, anchor, position, {160.0f, 56.0f});
  object->AddComponent<rg::Image>()->SetColor(kPanel);
  rg::Toggle* toggle = object->AddComponent<rg::Toggle>();
  // The box the mark sits in, so that a toggle that is off still shows where it would be.
  rg::GameObject* box = Box(engine, "Box", object->transform(), {0.0f, 0.5f}, {27.0f, 0.0f}, {42.0f, 42.0f});
  auto* frame = box->AddComponent<rg::Image>();
  frame->SetColor({0.78f, 0.8f, 0.84f, 1.0f});
  frame->raycastTarget = false;
  // Created after the box so that it draws over it, and 6 units smaller so that the frame stays
  // visible around it.
  rg::GameObject* mark = Box(engine, "Checkmark", object->transform(), {0.0f, 0.5f}, {30.0f, 0.0f}, {36.0f, 36.0f});
  mark->AddComponent<rg::Image>()->SetColor(kAccent);
  // The toggle shows and hides this image with its state; the frame is not linked and stays.
  toggle->graphic = mark->GetComponent<rg::Image>();
  Label(engine, "Label", object->transform(), caption, {0.5f, 0.5f}, {20.0f, 0.0f}, {110.0f, 56.0f}, 22);
  return toggle;
}

}  // namespace kit
