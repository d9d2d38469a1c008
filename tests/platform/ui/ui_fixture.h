// A test world with a 1280x720 canvas, and presses made through the input system exactly as
// the window and the runner make them.
#pragma once

#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

class UiWorld : public TestWorld {
 public:
  UiWorld() : input(engine().System<rg::InputSystem>()), ui(engine().System<rg::UISystem>()) {
    canvas = engine().CreateObject("Canvas");
    canvas->AddComponent<rg::RectTransform>();
    canvas->AddComponent<rg::Canvas>();
  }

  // An element anchored at the centre of `parent` (the canvas by default).
  rg::GameObject* Element(const std::string& name, rg::Vec2 position, rg::Vec2 size, rg::GameObject* parent = nullptr) {
    rg::GameObject* object = engine().CreateObject(name, &(parent ? parent : canvas)->transform());
    object->AddComponent<rg::RectTransform>()->Place(rg::Vec2(0.5f), position, size);
    return object;
  }
  // An element with an image (what the pointer hits) and a component T.
  template <class T>
  T* Control(const std::string& name, rg::Vec2 position, rg::Vec2 size, rg::GameObject* parent = nullptr) {
    rg::GameObject* object = Element(name, position, size, parent);
    object->AddComponent<rg::Image>();
    return object->AddComponent<T>();
  }

  rg::Vec2 CenterOf(const rg::GameObject& element) {
    const auto center = ui.ScreenCenter(element);
    EXPECT_TRUE(center.has_value()) << element.name() << " is not laid out";
    return center.value_or(rg::Vec2(-1.0f));
  }
  // A left click at the element's centre; the release comes in the second frame.
  void Click(const rg::GameObject& element) { ClickAt(CenterOf(element)); }
  void ClickAt(rg::Vec2 point) {
    input.QueueClick(point);
    Frames(2);
  }

  rg::InputSystem& input;
  rg::UISystem& ui;
  rg::GameObject* canvas = nullptr;
};

}  // namespace testing_support
