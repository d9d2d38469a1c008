/*
 * Copies templates and fills their pools ahead of time, with small helpers for layers, tags,
 * sounds and rotations. Reserving walks from a template's components to the templates they name,
 * and multiplies the count wherever one copy spawns several. The public ReserveCopies starts that
 * walk at depth 0.
 */
#include "game/world/spawn.h"

#include "game/world/damage.h"
#include "game/world/effects.h"
#include "game/world/targets.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"

#include <algorithm>

namespace world {

rg::GameObject* Spawn(const rg::GameObject& original, const rg::Vec3& position, const rg::Quat& rotation) {
  return rg::Engine::Current().Spawn(original, position, rotation);
}

namespace {

// Effects spawn effects only a few steps deep; the bound also ends a template that names itself.
constexpr int kReserveDepth = 4;

void ReserveCopies(const rg::GameObject& original, size_t copies, int depth) {
  // Depths 0 to 4 are reserved, five levels in all; a burst without pieces ends its branch here
  // with zero copies.
  if (copies == 0 || depth > kReserveDepth) return;
  original.engine().Reserve(original, copies);
  for (const RayShoot* ray : original.GetComponentsInChildren<RayShoot>(true))
    if (const rg::GameObject* impact = ray->Explosion.Get()) ReserveCopies(*impact, copies, depth + 1);
  for (const Damage* damage : original.GetComponentsInChildren<Damage>(true))
    if (const rg::GameObject* effect = damage->Effect.Get()) ReserveCopies(*effect, copies, depth + 1);
  // Two copies of a burst with Num 5 need 10 pieces. A negative Num is held at 0, because the cast
  // to size_t would turn it into a huge count.
  for (const ExplosionObject* burst : original.GetComponentsInChildren<ExplosionObject>(true))
    if (const rg::GameObject* piece = burst->Piece.Get())
      ReserveCopies(*piece, copies * static_cast<size_t>(std::max(burst->Num, 0)), depth + 1);
  for (const ChainDamage* chain : original.GetComponentsInChildren<ChainDamage>(true))
    if (const rg::GameObject* link = chain->ChainObject.Get())
      ReserveCopies(*link, copies * static_cast<size_t>(std::max(chain->NumberChain + 1, 0)), depth + 1);
}

}  // namespace

void ReserveCopies(const rg::GameObject& original, size_t copies) { ReserveCopies(original, copies, 0); }

void MakeProjectile(rg::GameObject& original) {
  original.SetLayer(kProjectileLayer);
  original.engine().System<rg::PhysicsWorld>().IgnoreLayerCollision(kProjectileLayer, kProjectileLayer, true);
}

rg::Quat RandomRotation() {
  return rg::Euler(rg::Random::Range(0.0f, 360.0f), rg::Random::Range(0.0f, 360.0f), rg::Random::Range(0.0f, 360.0f));
}

void PlayOneOf(const std::vector<std::shared_ptr<rg::AudioClip>>& sounds, const rg::Vec3& position) {
  if (sounds.empty()) return;
  // The integer Range has to leave out its upper end, since sounds.size() is one past the last
  // index.
  rg::AudioSource::PlayClipAtPoint(sounds[static_cast<size_t>(rg::Random::Range(0, static_cast<int>(sounds.size())))], position);
}

// An empty list matches nothing, so with an empty IgnoreTag WeaponBase::DoDamageCheck lets every
// object through.
bool HasTagIn(const rg::GameObject& object, const std::vector<std::string>& tags) {
  return std::find(tags.begin(), tags.end(), object.tag()) != tags.end();
}

}  // namespace world
