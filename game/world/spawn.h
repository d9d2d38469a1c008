// What the weapons and effects share. Copies of content templates: projectiles, shells, muzzle
// flashes, effects and pieces. A template is an inactive object of the scene that only serves
// to be copied; its copies come to life active, wherever they are placed.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/math.h"

#include <memory>
#include <string>
#include <vector>

namespace rg {
class AudioClip;
}

namespace world {

// Through the engine's pools: a copy destroyed comes back as the next one, as a fresh copy.
rg::GameObject* Spawn(const rg::GameObject& original, const rg::Vec3& position, const rg::Quat& rotation);

// Puts `copies` copies of `original` in its pool as the level is built, and with them room for
// what each copy spawns as it comes to life: a ray's impact, a damage's effect, the pieces of a
// burst, the links of a chain. The fight then takes them instead of making them in its frames.
void ReserveCopies(const rg::GameObject& original, size_t copies);

// Shots fly through one another: a bullet never bends another, and a rocket never bursts on an
// enemy's bullet on its way to the enemy. Every projectile template stands on this layer, which the
// physics world keeps from meeting itself; aim rays that look for what to strike pass through it.
inline constexpr int kProjectileLayer = 10;
void MakeProjectile(rg::GameObject& original);

// A random rotation, as for a spent shell or a flying piece.
rg::Quat RandomRotation();

// One of `sounds`, chosen at random, played once at `position`; nothing when there are none.
void PlayOneOf(const std::vector<std::shared_ptr<rg::AudioClip>>& sounds, const rg::Vec3& position);

// Whether an object's tag is among `tags`.
bool HasTagIn(const rg::GameObject& object, const std::vector<std::string>& tags);

}  // namespace world
