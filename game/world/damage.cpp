#include "game/world/damage.h"

#include "game/world/spawn.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"
#include "platform/render/shape_renderer.h"

RG_REGISTER(DamageBase)
RG_REGISTER(Damage, RG_METHOD(Active))
RG_REGISTER(ChainDamage)
RG_REGISTER(DamageManager, RG_METHOD(ApplyDamage))
RG_REGISTER(HitSense)

namespace {
constexpr auto kNoReceiverRequired = rg::SendMessageOptions::DontRequireReceiver;
}  // namespace

void world::NoteHit(const rg::GameObject& struck, const rg::Vec3& from) {
  if (HitSense* sense = struck.GetComponentInParent<HitSense>()) sense->Felt(from);
}

// TargetTag plays no part here: whatever the ignore list does not name can be hurt.
bool DamageBase::DoDamageCheck(const rg::GameObject& object) const { return !world::HasTagIn(object, IgnoreTag); }

// ---------------------------------------------------------------- Damage

void Damage::Start() {
  // A projectile never strikes the one that fired it, nor any part of it; everything else it
  // meets, the buildings around its owner too, stops it. (The owner's root is no measure of
  // "its parts": an enemy's root is its whole level.)
  if (const rg::GameObject* owner = Owner.Get(); owner && owner->GetComponent<rg::Collider>()) {
    gameObject().GetComponents(mine_);
    owner->GetComponentsInChildren(theirs_, true);
    for (const rg::Collider* theirs : theirs_)
      for (const rg::Collider* a : mine_) rg::Physics::IgnoreCollision(*a, *theirs);
  }
  timetemp = rg::Time::time();
}

void Damage::Update() {
  // With HitedActive false and TimeActive 0 this acts on the first Update. With TimeActive 2 and a
  // start at 10, it acts on the first Update at 12 or later, even if contact is also enabled.
  if ((!HitedActive || TimeActive > 0.0f) && rg::Time::time() >= timetemp + TimeActive) Active();
}

void Damage::OnCollisionEnter(const rg::Collision& collision) {
  if (!HitedActive || !collision.gameObject) return;
  const rg::GameObject& struck = *collision.gameObject;
  if (!DoDamageCheck(struck) || struck.tag() == gameObject().tag()) return;
  if (!Explosive) {
    world::NoteHit(struck, transform().position());
    struck.SendMessage("DamageGot", rg::Arg(DamageBase::Damage), kNoReceiverRequired);
  }
  Active();
}

// Once only: a projectile that strikes twice in one step, or strikes as its time runs out, still
// shows one effect and makes one explosion.
void Damage::Active() {
  if (acted_) return;
  acted_ = true;
  if (const rg::GameObject* effect = Effect.Get())
    engine().Destroy(world::Spawn(*effect, transform().position(), transform().rotation()), kEffectLifeTime);
  if (Explosive) ExplodeDamage();
  engine().Destroy(&gameObject());
}

void Damage::ExplodeDamage() {
  const rg::Vec3 centre = transform().position();
  rg::Physics::OverlapSphere(centre, ExplosionRadius, reached_);
  for (rg::Collider* collider : reached_) {
    const rg::Ref<rg::Collider> alive = collider;
    rg::GameObject& reached = collider->gameObject();
    if (!DoDamageCheck(reached)) continue;
    world::NoteHit(reached, centre);
    reached.SendMessage("DamageGot", rg::Arg(kExplosionDamageGot), kNoReceiverRequired);
    if (alive) reached.SendMessage("ApplyDamage", rg::Arg(kExplosionApplyDamage), kNoReceiverRequired);
    if (!alive) continue;
    if (rg::Rigidbody* body = collider->attachedRigidbody())
      body->AddExplosionForce(ExplosionForce, centre, ExplosionRadius, kUpwardsModifier);
  }
}

// ---------------------------------------------------------------- ChainDamage

// Each further link needs a nearer object than the one before, so at most NumberChain + 1 links.
void ChainDamage::Start() {
  const rg::GameObject* link = ChainObject.Get();
  if (!link) return;
  int n = 0;
  // The search radius shrinks with each link. From 100, candidates met at 60, 80 and 40 give links
  // to 60 and 40; the one at 80 is passed over.
  float best = static_cast<float>(Distance);
  const rg::Vec3 origin = transform().position();
  for (const std::string& tag : TargetTag)
    for (rg::GameObject* candidate : engine().FindGameObjectsWithTag(tag)) {
      const rg::Vec3 to = candidate->transform().position() - origin;
      const float distance = glm::length(to);
      if (distance >= best || distance <= 0.0f) continue;
      // A Direction of 0.5 accepts targets within 60 degrees of forward. Zero distances are
      // dropped above, so this division is defined.
      if (glm::dot(transform().forward(), to / distance) < Direction || n > NumberChain) continue;
      rg::GameObject* piece = world::Spawn(*link, origin, transform().rotation());
      piece->transform().LookAt(candidate->transform().position());
      ++n;
      best = distance;
    }
}

// ---------------------------------------------------------------- DamageManager

void DamageManager::Start() {
  // It bursts once: its effect, pieces and all, is copied with the level.
  if (const rg::GameObject* effect = Effect.Get()) world::ReserveCopies(*effect, 1);
}

void DamageManager::ApplyDamage(int damage) {
  if (HP < 0) return;
  world::PlayOneOf(HitSound, transform().position());
  rg::ShapeRenderer::FlashHit(gameObject());
  HP -= damage;
  if (HP > 0) return;
  if (const rg::GameObject* effect = Effect.Get()) world::Spawn(*effect, transform().position(), transform().rotation());
  // Told before it goes: a destruction outside a frame is at once.
  const rg::Ref<rg::GameObject> self = &gameObject();
  gameObject().SendMessage("OnDead", {}, kNoReceiverRequired);
  if (self) engine().Destroy(self.Get());
}
