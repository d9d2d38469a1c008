/*
 * Builds the per-class tables that resolve an operation's name to its call, searching from the
 * derived class up to Component, and turns arguments into text.
 */
#include "platform/core/type_info.h"

#include "platform/core/component.h"

#include <cstdio>

namespace rg {

std::string ArgToString(const Arg& arg) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "(none)"; }
    std::string operator()(int v) const { return std::to_string(v); }
    std::string operator()(float v) const {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
      return buffer;
    }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(const std::string& v) const { return v; }
  };
  return std::visit(Visitor{}, arg);
}

TypeInfo::TypeInfo(std::string_view name, const TypeInfo* base, std::vector<MethodInfo> methods)
    : name_(name), base_(base), methods_(std::move(methods)) {
  // The map points into methods_, which must therefore not change afterwards. Of two entries with
  // one name, the first is kept.
  for (const MethodInfo& m : methods_) byName_.emplace(m.name, &m);
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
  // The nearest class wins, so a derived operation hides its base's.
  for (const TypeInfo* t = this; t; t = t->base_) {
    auto it = t->byName_.find(name);
    if (it != t->byName_.end()) return it->second;
  }
  return nullptr;
}

const TypeInfo& Component::StaticType() {
  // The null base ends every walk up the classes.
  static const TypeInfo info("Component", nullptr, {});
  return info;
}

}  // namespace rg
