#include "platform/anim/animator.h"

namespace rg {

RG_REGISTER(Animator)

namespace {
template <class Map>
auto Read(const Map& map, std::string_view name) {
  const auto it = map.find(name);
  return it == map.end() ? typename Map::mapped_type{} : it->second;
}
template <class Map, class V>
void Write(Map& map, std::string_view name, V value) {
  const auto it = map.find(name);
  if (it == map.end())
    map.emplace(std::string(name), value);
  else
    it->second = value;
}
}  // namespace

// Bools and integers are kept as floats, as one parameter list holds them all.
void Animator::SetBool(std::string_view name, bool value) { Write(values_, name, value ? 1.0f : 0.0f); }
bool Animator::GetBool(std::string_view name) const { return Read(values_, name) != 0.0f; }
void Animator::SetFloat(std::string_view name, float value) { Write(values_, name, value); }
float Animator::GetFloat(std::string_view name) const { return Read(values_, name); }
void Animator::SetInteger(std::string_view name, int value) { Write(values_, name, static_cast<float>(value)); }
int Animator::GetInteger(std::string_view name) const { return static_cast<int>(Read(values_, name)); }
void Animator::SetTrigger(std::string_view name) { Write(triggers_, name, true); }
void Animator::ResetTrigger(std::string_view name) { Write(triggers_, name, false); }

bool Animator::ConsumeTrigger(std::string_view name) {
  const auto it = triggers_.find(name);
  if (it == triggers_.end() || !it->second) return false;
  it->second = false;
  return true;
}

bool Animator::HasParameter(std::string_view name) const { return values_.contains(name) || triggers_.contains(name); }

}  // namespace rg
