// The character-selection screen. So far only what the ad mediation reaches: the look-up of
// the open screen and the refresh of its coin balance.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/ui.h"

// The screen's interface references, set in content.
struct Selection_Elements {
  rg::Ref<rg::Text> TotalcashText;      // the balance on the screen
  rg::Ref<rg::Text> TotalCashTxtStore;  // the balance on the screen's coin panel
};

class Orv_PlayerSelection : public rg::Component {
  RG_COMPONENT(Orv_PlayerSelection, rg::Component)

  Selection_Elements Selection_UI;

  // The screen among the open scene's objects, looked up at every access; null while the
  // screen is not open.
  static Orv_PlayerSelection* Instance();

  // Saves progress, then shows the balance in both balance texts.
  void UpdateCoins();

 private:
  static inline rg::Ref<Orv_PlayerSelection> instance;
};
