#include "game/world/spawn.h"

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"

#include <algorithm>

namespace world {

rg::GameObject* Spawn(const rg::GameObject& original, const rg::Vec3& position, const rg::Quat& rotation) {
  return rg::Engine::Current().Spawn(original, position, rotation);
}

void MakeProjectile(rg::GameObject& original) {
  original.SetLayer(kProjectileLayer);
  original.engine().System<rg::PhysicsWorld>().IgnoreLayerCollision(kProjectileLayer, kProjectileLayer, true);
}

rg::Quat RandomRotation() {
  return rg::Euler(rg::Random::Range(0.0f, 360.0f), rg::Random::Range(0.0f, 360.0f), rg::Random::Range(0.0f, 360.0f));
}

void PlayOneOf(const std::vector<std::shared_ptr<rg::AudioClip>>& sounds, const rg::Vec3& position) {
  if (sounds.empty()) return;
  rg::AudioSource::PlayClipAtPoint(sounds[static_cast<size_t>(rg::Random::Range(0, static_cast<int>(sounds.size())))], position);
}

bool HasTagIn(const rg::GameObject& object, const std::vector<std::string>& tags) {
  return std::find(tags.begin(), tags.end(), object.tag()) != tags.end();
}

}  // namespace world
