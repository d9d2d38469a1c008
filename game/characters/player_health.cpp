#include "game/characters/player_health.h"

#include "game/gameplay/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/shape_renderer.h"
#include "platform/ui/ui.h"

#include <algorithm>

RG_REGISTER(PlayerHealth, RG_METHOD(DamageGot), RG_METHOD(ChangeHealth))

void PlayerHealth::SetCurrentHealth(float value) {
  currentHealth_ = value;
  if (currentHealth_ > 0.0f || isDead) return;
  isDead = true;
  rg::Log::Info("The player's " + gameObject().name() + " is destroyed");
  GameManager::Instance().GameLoose(0);
}

void PlayerHealth::DamageGot(float damage) {
  currentRecoveryDelay = currentHealth_ > 0.0f ? healthRecoveryDelay : 0.0f;
  if (currentHealth_ > 0.0f && damage > 0.0f) rg::ShapeRenderer::FlashHit(gameObject());
  if (currentHealth_ > 0.0f) SetCurrentHealth(currentHealth_ - damage);
  ShowOnBar();
}

void PlayerHealth::ChangeHealth(int amount) {
  SetCurrentHealth(currentHealth_ + static_cast<float>(amount));
  // Kept within its range without a second death report: the report above already ran if due.
  currentHealth_ = std::clamp(currentHealth_, 0.0f, maxHealth);
  // The bar shows the health as it now is. It carries the health to the next form, so a bar
  // showing full after a small gain would hand out a full tank for free.
  ShowOnBar();
}

void PlayerHealth::ShowOnBar() {
  if (rg::Image* bar = healthSlider.Get()) bar->SetFillAmount(maxHealth > 0.0f ? currentHealth_ / maxHealth : 0.0f);
}
