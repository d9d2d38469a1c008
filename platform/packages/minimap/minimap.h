// The minimap: a round-the-player map on the interface that shows a dot for every marked object
// near the player, turning with the player's heading. Objects carry a MinimapMarker; the map
// follows its target (the player's active form), which the game changes as forms change.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <vector>

namespace rg {

class MinimapMarker final : public Component {
  RG_COMPONENT(MinimapMarker, Component)

  Vec4 color{0.9f, 0.2f, 0.2f, 1.0f};
  float size = 10.0f;  // interface units

  // The marker goes from the map at once, before its object does (a destroyed enemy).
  void RemoveMinimapMarker();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// On an interface element (a RectTransform, usually with an Image as the map's face).
class Minimap final : public Component {
  RG_COMPONENT(Minimap, Component)

  Ref<Transform> target;      // the centre of the map
  float worldRadius = 60.0f;  // world units from the centre to the map's edge
  bool rotateWithTarget = true;
  Vec4 targetColor{0.2f, 0.9f, 0.3f, 1.0f};

  void SetTarget(Transform* newTarget) { target = newTarget; }
  // Where a world point shows on the map, in the map's own units from its centre; false when
  // it lies beyond the edge.
  bool MapPoint(const Vec3& world, Vec2& onMap) const;

 protected:
  void LateUpdate() override;
  void OnDisable() override;

 private:
  struct Dot {
    Ref<MinimapMarker> marker;
    Ref<GameObject> icon;
  };
  GameObject* MakeIcon(const char* name, const Vec4& color, float size);
  std::vector<Dot> dots_;
  Ref<GameObject> centre_;
};

}  // namespace rg
