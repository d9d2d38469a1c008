/*
 * Registers the scenery components and gives behaviour to five of them; the rest are registered
 * and do nothing here. Three of the five take a reading as they start (the object's angles, the
 * tagged teleports, the image's scale), and a later callback works from that reading, not from a
 * fresh one. No component here calls another, except that a teleport reads the `teleportID` of its
 * possible exits.
 */
#include "game/world/scene_props.h"

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/render/render.h"

#include <algorithm>
#include <cmath>

RG_REGISTER(RotateSkyBox)
RG_REGISTER(ObjectRotator)
RG_REGISTER(APETeleport)
RG_REGISTER(APEComponent)
RG_REGISTER(ArrayListTest)
RG_REGISTER(UIZoomImage)
RG_REGISTER(Drawgismoz)
RG_REGISTER(ObjectSpawner)
RG_REGISTER(APETeleportRoot)
RG_REGISTER(APEAnts)
RG_REGISTER(APEAura)
RG_REGISTER(APEBalls)
RG_REGISTER(APEBirds)
RG_REGISTER(APEButterflies)
RG_REGISTER(APECursor)
RG_REGISTER(APEDusts)
RG_REGISTER(APEFlies)
RG_REGISTER(APEGates)
RG_REGISTER(APELeaves)
RG_REGISTER(APEPolarLights)
RG_REGISTER(APERain)
RG_REGISTER(APERiver)
RG_REGISTER(APESandShtorm)
RG_REGISTER(APESnow)
RG_REGISTER(APESources)
RG_REGISTER(APESwirls)
RG_REGISTER(APEWalls)
RG_REGISTER(APEWaterfall)
RG_REGISTER(APEWisps)
RG_REGISTER(APEffect)

// ---------------------------------------------------------------- RotateSkyBox

void RotateSkyBox::Update() {
  // Computed from total time, not added up frame by frame, so changing `speed` during play makes
  // the sky jump: at 100 s, going from 1 to 2 moves it from 100 to 200.
  if (myMatSky) myMatSky->SetFloat("_Rotation", rg::Time::time() * speed);
}

// ---------------------------------------------------------------- ObjectRotator

void ObjectRotator::Start() { OriginalRotate = transform().localEulerAngles(); }

void ObjectRotator::Update() {
  // A remainder, not a wrap into [0, 360): spinning backwards runs from 0 down to -360.
  rotateDegree = std::fmod(rotateDegree + RotarSpeed * rg::Time::deltaTime(), 360.0f);
  // Starts from the saved angles, so a rotation set elsewhere is overwritten each frame. From (10,
  // 20, 30), two seconds about Y at 90 gives (10, 180, 30).
  rg::Vec3 angles = OriginalRotate;
  switch (RotateAxis) {
    case Axis::Y: angles.y = rotateDegree; break;
    case Axis::Z: angles.z = rotateDegree; break;
    default: angles.x = rotateDegree; break;
  }
  transform().SetLocalEulerAngles(angles);
}

// ---------------------------------------------------------------- APETeleport

void APETeleport::Start() {
  // A snapshot: a teleport created after this Start is not a possible exit.
  all_teleports.clear();
  for (rg::GameObject* object : engine().FindGameObjectsWithTag("TeleportObj")) all_teleports.emplace_back(object);
}

void APETeleport::OnTriggerEnter(rg::Collider& other) {
  if (targetID < 0) return;
  rg::Transform& traveller = other.gameObject().transform();
  // Every match moves the traveller again: with several, the last in the list decides.
  for (const rg::Ref<rg::GameObject>& object : all_teleports) {
    const rg::GameObject* teleport = object.Get();
    const APETeleport* exit = teleport ? teleport->GetComponent<APETeleport>() : nullptr;
    if (exit && exit->teleportID == targetID) traveller.SetPosition(teleport->transform().position() + rg::Vectors::up * kLift);
  }
}

// ---------------------------------------------------------------- ArrayListTest

void ArrayListTest::Start() {
  points.clear();
  const rg::GameObject* root = MyObject.Get();
  if (!root) return;
  // An explicit stack replaces recursion. Children are pushed last to first so that the first is
  // popped first: A with children B and C, and D under B, gives A, B, D, C.
  std::vector<const rg::Transform*> pending{&root->transform()};
  while (!pending.empty()) {
    const rg::Transform* t = pending.back();
    pending.pop_back();
    points.push_back({t->position(), t->rotation()});
    for (int i = t->childCount() - 1; i >= 0; --i) pending.push_back(t->GetChild(i));
  }
}

// ---------------------------------------------------------------- UIZoomImage

void UIZoomImage::Awake() { initialScale = transform().localScale(); }

void UIZoomImage::OnScroll(const rg::PointerEventData& event) {
  const rg::Vec3 desired = transform().localScale() + rg::Vectors::one * (event.scrollDelta.y * zoomSpeed);
  transform().SetLocalScale(glm::clamp(desired, initialScale, initialScale * maxZoom));
}
