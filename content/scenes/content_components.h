// Small components that the scenes' content uses: they carry no game rules of their own.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/ui_event.h"

#include <optional>
#include <vector>

// A level's finish point: when the player's body enters its trigger, the current objective is
// reported done. The controller enables the trigger only while its objective is current.
class FinishPoint : public rg::Component {
  RG_COMPONENT(FinishPoint, rg::Component)
  bool reported = false;
  void OnTriggerEnter(rg::Collider& other) override;

 protected:
  // The beacon shows only while its objective is the current one.
  void LateUpdate() override;
};

// Shows or hides its own object; content binds interface buttons to "Show" and "Hide" (the
// pause button also opens the pause menu, resuming closes it).
class PanelSwitch : public rg::Component {
  RG_COMPONENT(PanelSwitch, rg::Component)
  void Show();
  void Hide();
};

// The splash screen's fade: the overlay's canvas group follows the animator's bools, fading
// out (the screen shows through) while "Out" is set and in (to black) while "In" is set.
class FadeOverlay : public rg::Component {
  RG_COMPONENT(FadeOverlay, rg::Component)
  float speed = 1.5f;  // alpha per second

 protected:
  void Update() override;
};

// A chase view for the vehicle forms: it keeps its object at a fixed offset behind and above the
// active player object, turned with its heading, easing there so that a jolt does not shake the
// view, and looks at it. A walking body is preferred while one is active; otherwise it chases
// whatever carries the player's tag (the car).
class ChaseCamera : public rg::Component {
  RG_COMPONENT(ChaseCamera, rg::Component)
  rg::Vec3 offset{0.0f, 4.0f, -8.0f};  // in the target's heading frame: up and behind
  float lookHeight = 1.5f;
  float catchUp = 5.0f;  // per second: the share of the remaining way covered, roughly

 protected:
  void LateUpdate() override;

 private:
  rg::GameObject* Target() const;
  bool placed_ = false;
};

// Pins an interface panel to a map seen by the main camera: the panel's centre stays on the
// map point that lay under it in the opening view, and the panel grows and shrinks as the map
// does, so that the map's buttons move and zoom with the map's art under them. The panel is
// laid out for the opening view at the canvas's reference resolution, and the map lies flat at
// `mapHeight` with the camera looking down at it.
//
// A press that drags the map is taken by the map (it pans), so it chooses none of the buttons
// it started on.
class MapPinnedPanel : public rg::Component, public rg::DragHandler {
  RG_COMPONENT(MapPinnedPanel, rg::Component)
  float mapHeight = 0.0f;

  void OnDrag(const rg::PointerEventData&) override {}  // the camera's pan moves the map

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  // Canvas units per map unit at the map point `at`, on a screen of `screen` pixels.
  std::optional<float> UnitsPerMapUnit(const rg::Vec3& at, rg::Vec2 screen) const;

  bool pinned_ = false;
  rg::Vec3 anchor_{0.0f};      // the map point under the panel's centre
  float openingUnits_ = 1.0f;  // canvas units per map unit in the opening view
};

class Orv_GameController;

// The level's exit panel on the phone's back key: the first press freezes the level and asks
// whether to leave, the next one closes the question and plays on. While another panel is up
// (the briefing, the pause menu, the store, the help page, an outcome) the key leaves it to that
// panel: staying would otherwise resume a level that panel froze, behind it.
class BackKeyExit : public rg::Component {
  RG_COMPONENT(BackKeyExit, rg::Component)
  rg::Ref<rg::GameObject> ExitPanel;
  rg::Ref<Orv_GameController> Controller;
  std::vector<rg::Ref<rg::GameObject>> Blockers;

 protected:
  void Update() override;
};
