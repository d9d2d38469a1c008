/*
 * Turns a dump of the interface into a list of drawn elements and judges from their rectangles and
 * drawing order what a player can press. Read builds the list and sorts it, ReachableFrom finds
 * the layer below which nothing can be pressed, and the public checks compare elements pair by
 * pair. They take the sorted list as input, so one reading of a dump serves them all.
 */
#include "tests/support/screen_survey.h"

#include <algorithm>

namespace testing_support {

namespace {
constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;
constexpr float kEdge = 0.5f;  // rounding of the layout: touching edges are not an overlap

template <class Json>
std::vector<ScreenElement> Read(const Json& dump) {
  std::vector<ScreenElement> drawn;
  if (!dump.is_object() || !dump.contains("objects")) return drawn;
  for (const auto& o : dump["objects"]) {
    if (!o.contains("ui") || !o["activeInHierarchy"].template get<bool>()) continue;
    const auto& ui = o["ui"];
    if (!ui.contains("draw") || !ui.contains("rect")) continue;
    ScreenElement e;
    e.path = o["path"].template get<std::string>();
    const auto& r = ui["rect"];
    e.rect = {r[0].template get<float>(), r[1].template get<float>(), r[2].template get<float>(),
              r[3].template get<float>()};
    e.draw = ui["draw"].template get<int>();
    e.takesPointer = ui.value("takesPointer", false);
    // Drawn fully transparent and letting the pointer through: a player meets nothing there.
    if (!e.takesPointer && ui.value("opacity", 1.0) <= 0.0) continue;
    e.control = ui.contains("interactable") && ui["interactable"].template get<bool>();
    drawn.push_back(std::move(e));
  }
  // ReachableFrom depends on this order: it keeps the last blocking layer it meets, which must be
  // the topmost.
  std::sort(drawn.begin(), drawn.end(), [](const ScreenElement& a, const ScreenElement& b) { return a.draw < b.draw; });
  return drawn;
}

// The drawing order from which controls can be reached: above the last full-screen layer.
int ReachableFrom(const std::vector<ScreenElement>& drawn) {
  // Stays -1 when no layer blocks, which lets through controls from place 0 up. A full-screen
  // button is not counted as a layer, or it would rule itself out.
  int from = -1;
  for (const ScreenElement& e : drawn)
    if (e.takesPointer && e.rect.CoversScreen() && !e.control) from = e.draw;
  return from;
}

std::string Describe(const ScreenElement& e) {
  return e.path + " [" + std::to_string(static_cast<int>(e.rect.x)) + ", " + std::to_string(static_cast<int>(e.rect.y)) +
         ", " + std::to_string(static_cast<int>(e.rect.width)) + ", " + std::to_string(static_cast<int>(e.rect.height)) + "]";
}
}  // namespace

bool ScreenRect::Overlaps(const ScreenRect& o) const {
  // The shared width, zero or negative when the two lie side by side. From x 100 with width 50, a
  // neighbour at 150 shares 0 and does not overlap; one at 148 shares 2, more than kEdge, and
  // overlaps if the heights do too.
  const float w = std::min(x + width, o.x + o.width) - std::max(x, o.x);
  const float h = std::min(y + height, o.y + o.height) - std::max(y, o.y);
  return w > kEdge && h > kEdge;
}

bool ScreenRect::CoversScreen() const {
  return x <= kEdge && y <= kEdge && x + width >= kScreenWidth - kEdge && y + height >= kScreenHeight - kEdge;
}

bool ScreenElement::IsInside(const ScreenElement& other) const {
  // The added slash keeps "/Canvas/Panel2" from counting as a part of "/Canvas/Panel".
  return path == other.path || path.starts_with(other.path + "/");
}

std::vector<ScreenElement> DrawnElements(const nlohmann::ordered_json& dump) { return Read(dump); }
std::vector<ScreenElement> DrawnElements(const nlohmann::json& dump) { return Read(dump); }

std::vector<ScreenElement> PressableControls(const std::vector<ScreenElement>& drawn) {
  const int from = ReachableFrom(drawn);
  std::vector<ScreenElement> controls;
  for (const ScreenElement& e : drawn)
    if (e.control && e.takesPointer && e.draw > from) controls.push_back(e);
  return controls;
}

std::vector<std::string> LayoutFaults(const std::vector<ScreenElement>& drawn) {
  std::vector<std::string> faults;
  const int from = ReachableFrom(drawn);
  const std::vector<ScreenElement> controls = PressableControls(drawn);
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const ScreenElement& a = controls[i];
      const ScreenElement& b = controls[j];
      // A control nested in another shares its area by design, so such a pair is no fault.
      if (a.IsInside(b) || b.IsInside(a) || !a.rect.Overlaps(b.rect)) continue;
      faults.push_back(Describe(a) + " and " + Describe(b) + " overlap");
    }
  for (const ScreenElement& c : controls)
    for (const ScreenElement& e : drawn) {
      // Other controls are skipped because the loop above has already compared the pressable ones.
      // Whether the cover takes the pointer is not asked, so a visible element that lets presses
      // through is reported too.
      if (e.draw <= c.draw || e.draw <= from || e.control || e.IsInside(c) || !e.rect.Overlaps(c.rect)) continue;
      // A part of another control is judged with that control.
      if (std::any_of(controls.begin(), controls.end(), [&](const ScreenElement& o) { return e.IsInside(o); })) continue;
      faults.push_back(Describe(c) + " is covered by " + Describe(e));
    }
  return faults;
}

std::vector<std::string> CoveringElements(const std::vector<ScreenElement>& drawn, const std::string& path) {
  std::vector<std::string> covering;
  const auto target = std::find_if(drawn.begin(), drawn.end(), [&](const ScreenElement& e) { return e.path == path; });
  if (target == drawn.end()) return covering;
  // Unlike LayoutFaults, this also lists controls and does not ask whether the target can be
  // pressed.
  for (const ScreenElement& e : drawn)
    if (e.draw > target->draw && !e.IsInside(*target) && e.rect.Overlaps(target->rect)) covering.push_back(Describe(e));
  return covering;
}

}  // namespace testing_support
