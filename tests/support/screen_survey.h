// What a player sees of the interface in a dump of the game (app/dump.cpp): the elements drawn,
// the controls that can be pressed, and the faults of a layout that would stop a press.
//
// The end-to-end tests read every dump they make through LayoutFaults, and the sweep of the
// scenes presses what PressableControls lists; both see the screen the same way.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace testing_support {

struct ScreenRect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // pixels of 1280 x 720, origin top left
  bool Overlaps(const ScreenRect& other) const;  // by some area, not only along an edge
  bool CoversScreen() const;
};

struct ScreenElement {
  std::string path;
  ScreenRect rect;
  int draw = -1;              // place in the drawing order (later on top); -1 when not drawn
  bool takesPointer = false;  // a press on it lands on it
  bool control = false;       // an active, interactable button, toggle or slider
  bool IsInside(const ScreenElement& other) const;  // other is this element or one of its parents
};

// The elements of the dump's screen that are drawn, in drawing order.
std::vector<ScreenElement> DrawnElements(const nlohmann::ordered_json& dump);
std::vector<ScreenElement> DrawnElements(const nlohmann::json& dump);

// The controls a player can reach: those drawn above the topmost element that covers the
// whole screen and takes the pointer (an open panel, the loading screen, an ad).
std::vector<ScreenElement> PressableControls(const std::vector<ScreenElement>& drawn);

// Among the pressable controls: two that overlap, and one that an element drawn above it
// (not a part of it) covers. One line per fault; none for a sound layout.
std::vector<std::string> LayoutFaults(const std::vector<ScreenElement>& drawn);

// The elements drawn above the element at `path` (not its own parts) that overlap it: what
// hides a part of it from the player. Empty when nothing does, or when it is not drawn.
std::vector<std::string> CoveringElements(const std::vector<ScreenElement>& drawn, const std::string& path);

}  // namespace testing_support
