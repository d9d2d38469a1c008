// Small components that content puts on scenery: spinning objects, teleport triggers, an
// interface image that zooms with the wheel, editor aids and markers. None of them talks to the
// rest of the game.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/ui_event.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rg {
class Material;
}

enum class Axis : int32_t { X = 0, Y = 1, Z = 2 };

// Turns the sky: its material's "_Rotation" follows game time, so it stands still while the
// game does.
class RotateSkyBox : public rg::Component {
  RG_COMPONENT(RotateSkyBox, rg::Component)

  std::shared_ptr<rg::Material> myMatSky;
  float speed = 1.0f;

 protected:
  void Update() override;
};

// Spins its object about one local axis; the other two keep the angles it started with. The
// spin starts from 0 on its axis, not from the object's starting angle there.
class ObjectRotator : public rg::Component {
  RG_COMPONENT(ObjectRotator, rg::Component)

  Axis RotateAxis = Axis::X;
  float RotarSpeed = 0.0f;  // degrees per second

 protected:
  void Start() override;
  void Update() override;

 private:
  float rotateDegree = 0.0f;
  rg::Vec3 OriginalRotate{0.0f};
};

// A teleport: whatever enters its trigger goes to the teleport whose `teleportID` is this one's
// `targetID`, two units above it. Teleports are the objects tagged "TeleportObj".
class APETeleport : public rg::Component {
  RG_COMPONENT(APETeleport, rg::Component)

  int32_t select_type = 0;
  int32_t targetID = 0;  // negative: this teleport sends nowhere
  int32_t teleportID = 0;

  void OnTriggerEnter(rg::Collider& other) override;

  static constexpr float kLift = 2.0f;

 protected:
  void Start() override;

 private:
  std::vector<rg::Ref<rg::GameObject>> all_teleports;
  rg::Ref<rg::GameObject> unusedFirst;
  rg::Ref<rg::GameObject> unusedSecond;
};

class APEComponent : public rg::Component {
  RG_COMPONENT(APEComponent, rg::Component)
  int32_t ID = -1;
};

// Collects the placements of an object and everything below it, the object first.
class ArrayListTest : public rg::Component {
  RG_COMPONENT(ArrayListTest, rg::Component)

  struct Placement {
    rg::Vec3 position;
    rg::Quat rotation;
  };
  rg::Ref<rg::GameObject> MyObject;
  std::vector<Placement> points;

 protected:
  void Start() override;
};

// An interface image that the scroll wheel zooms, between its size at creation and ten times it.
class UIZoomImage : public rg::Component, public rg::ScrollHandler {
  RG_COMPONENT(UIZoomImage, rg::Component)

  void OnScroll(const rg::PointerEventData& event) override;

 protected:
  void Awake() override;

 private:
  rg::Vec3 initialScale{1.0f};
  float zoomSpeed = 0.1f;
  float maxZoom = 10.0f;
};

// Editor aids and markers: they only mark objects in content and do nothing in play.
#define RG_SCENE_MARKER(Name)          \
  class Name : public rg::Component {  \
    RG_COMPONENT(Name, rg::Component)  \
  };
RG_SCENE_MARKER(Drawgismoz)  // a red sphere of radius 0.25 in the editor's view
RG_SCENE_MARKER(ObjectSpawner)
RG_SCENE_MARKER(APETeleportRoot)
RG_SCENE_MARKER(APEAnts)
RG_SCENE_MARKER(APEAura)
RG_SCENE_MARKER(APEBalls)
RG_SCENE_MARKER(APEBirds)
RG_SCENE_MARKER(APEButterflies)
RG_SCENE_MARKER(APECursor)
RG_SCENE_MARKER(APEDusts)
RG_SCENE_MARKER(APEFlies)
RG_SCENE_MARKER(APEGates)
RG_SCENE_MARKER(APELeaves)
RG_SCENE_MARKER(APEPolarLights)
RG_SCENE_MARKER(APERain)
RG_SCENE_MARKER(APERiver)
RG_SCENE_MARKER(APESandShtorm)
RG_SCENE_MARKER(APESnow)
RG_SCENE_MARKER(APESources)
RG_SCENE_MARKER(APESwirls)
RG_SCENE_MARKER(APEWalls)
RG_SCENE_MARKER(APEWaterfall)
RG_SCENE_MARKER(APEWisps)
RG_SCENE_MARKER(APEffect)
#undef RG_SCENE_MARKER
