// The health of a playable character (a robot or its vehicle form). The forms share one health
// bar on the interface, and the bar is what carries the player's health from one form to the
// other, so every write of the health also writes the bar.
#pragma once

#include "platform/core/component.h"

namespace rg {
class Image;
}

class PlayerHealth : public rg::Component {
  RG_COMPONENT(PlayerHealth, rg::Component)

  float maxHealth = 100.0f;
  float healthRecoveryDelay = 0.0f;   // seconds without damage before health may come back
  rg::Ref<rg::Image> healthSlider;    // the shared health bar, filled 0 to 1

  // ---- working state
  float currentRecoveryDelay = 0.0f;
  bool isDead = false;

  float currentHealth() const { return currentHealth_; }
  // Stores the value; the first fall to 0 or below ends the level as lost.
  void SetCurrentHealth(float value);
  // Damage reported by projectiles and explosions ("DamageGot"); a dead character takes none.
  void DamageGot(float damage);
  // Adds `amount` (a negative one takes away), kept within 0 and the maximum.
  void ChangeHealth(int amount);

 private:
  void ShowOnBar();
  float currentHealth_ = 100.0f;
};
