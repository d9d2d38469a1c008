// An animator's named parameters, as content and the game's components drive them ("In",
// "Out", "Speed"). What the parameters do to the object is up to the content that reads them
// (a fade, a clip player); states and root motion are not part of it yet.
#pragma once

#include "platform/core/component.h"

#include <map>
#include <string>
#include <string_view>

namespace rg {

class Animator final : public Component {
  RG_COMPONENT(Animator, Component)

  // Setting a parameter creates it; reading one that was never set gives false or 0.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  // Whether the trigger is set; reading it this way consumes it, as a transition would.
  bool ConsumeTrigger(std::string_view name);
  bool HasParameter(std::string_view name) const;

 private:
  std::map<std::string, float, std::less<>> values_;
  std::map<std::string, bool, std::less<>> triggers_;
};

}  // namespace rg
