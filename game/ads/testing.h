// Four buttons of a test panel, each asking for one of the first four ad sequences.
#pragma once

#include "platform/core/component.h"

class Testing : public rg::Component {
  RG_COMPONENT(Testing, rg::Component)

  void ShowAd1();
  void ShowAd2();
  void ShowAd3();
  void ShowAd4();
};
