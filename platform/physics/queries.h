// Ray casts, sphere casts, overlaps, ignored pairs and the world's settings, on the physics of
// the current engine. Queries see every collider where its transform is now, also when game code
// moved it since the last step.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace rg {

class Collider;
class Rigidbody;
class Transform;

// Whether a query reports trigger colliders: as the world's queriesHitTriggers says (true unless
// changed), never, or always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;  // along the ray; for a sphere cast, how far the sphere travelled

  // The collider hit: nullptr after a miss, and once that collider has been destroyed.
  Collider* collider() const;
  Rigidbody* rigidbody() const;  // the hit collider's rigid body, if any
  Transform* transform() const;  // the hit collider's transform

 private:
  friend class PhysicsWorld;
  Ref<Collider> collider_;
};

namespace Physics {

inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// Every layer but the ignore-ray layer.
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
// Longer queries are cut to this length, which keeps hit points precise to a few millimetres.
inline constexpr float kMaxQueryDistance = 100000.0f;

constexpr uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

// The closest hit along the ray. A collider that contains the origin is not hit, nor a mesh face
// seen from behind. A miss leaves `hit` empty.
bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = INFINITY,
             uint32_t layerMask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = INFINITY,
             uint32_t layerMask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// The first collider a sphere meets as it moves along the direction. Colliders the sphere already
// touches where it starts are not reported. A radius of 0 casts a ray.
bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                float maxDistance = INFINITY, uint32_t layerMask = kDefaultRaycastLayers,
                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// Every collider touching the sphere, each once, in creation order. A radius of 0 finds the
// colliders that contain the point. The second form refills `results` (keeping its capacity)
// and returns the count.
std::vector<Collider*> OverlapSphere(const Vec3& position, float radius, uint32_t layerMask = kAllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
int OverlapSphere(const Vec3& position, float radius, std::vector<Collider*>& results,
                  uint32_t layerMask = kAllLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// The two colliders pass through each other (and raise no contacts) until told otherwise. The
// setting lasts as long as both colliders exist, also while they are disabled.
void IgnoreCollision(const Collider& a, const Collider& b, bool ignore = true);
bool GetIgnoreCollision(const Collider& a, const Collider& b);
// The layer collision matrix: all pairs collide unless told otherwise. Queries are not affected.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);

Vec3 gravity();
void SetGravity(const Vec3& gravity);
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool hit);
// Hands every transform change to the simulation now; queries and steps do this by themselves.
void SyncTransforms();

}  // namespace Physics
}  // namespace rg
