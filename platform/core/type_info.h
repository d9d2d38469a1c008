// Operations that may be reached by name: delayed and repeating calls, messages to all
// components of an object, content bindings and the runner's `send`.
//
// A component class declares itself with RG_COMPONENT and registers its by-name operations
// once, in its source file, with RG_REGISTER. Only registered operations can be named.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace rg {

class Component;

// The single argument a by-name call may carry.
using Arg = std::variant<std::monostate, int, float, bool, std::string>;
std::string ArgToString(const Arg& arg);

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

struct MethodInfo {
  std::string_view name;
  // Calls the operation on `target`; false when the argument cannot be converted.
  bool (*invoke)(Component& target, const Arg& arg);
  const char* parameter;  // "", "int", "float", "bool" or "string"
};

class TypeInfo {
 public:
  TypeInfo(std::string_view name, const TypeInfo* base, std::vector<MethodInfo> methods);
  std::string_view Name() const { return name_; }
  const TypeInfo* Base() const { return base_; }
  // Looks the operation up in this class and then in its bases.
  const MethodInfo* FindMethod(std::string_view name) const;
  const std::vector<MethodInfo>& Methods() const { return methods_; }
  bool IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base_)
      if (t == &other) return true;
    return false;
  }

 private:
  std::string_view name_;
  const TypeInfo* base_;
  std::vector<MethodInfo> methods_;
  std::unordered_map<std::string_view, const MethodInfo*> byName_;
};

namespace detail {

// What an operation returns is of no use to a caller by name, and is dropped.
template <class>
struct MemberTraits;
template <class C, class R>
struct MemberTraits<R (C::*)()> {
  using Class = C;
  using Param = void;
};
template <class C, class R, class P>
struct MemberTraits<R (C::*)(P)> {
  using Class = C;
  using Param = std::remove_cvref_t<P>;
};

template <class P>
bool Convert(const Arg& arg, P& out) {
  if constexpr (std::is_same_v<P, int>) {
    if (auto* i = std::get_if<int>(&arg)) return out = *i, true;
    if (auto* f = std::get_if<float>(&arg)) return out = static_cast<int>(*f), true;
    if (auto* b = std::get_if<bool>(&arg)) return out = *b ? 1 : 0, true;
    return false;
  } else if constexpr (std::is_same_v<P, float>) {
    if (auto* f = std::get_if<float>(&arg)) return out = *f, true;
    if (auto* i = std::get_if<int>(&arg)) return out = static_cast<float>(*i), true;
    return false;
  } else if constexpr (std::is_same_v<P, bool>) {
    if (auto* b = std::get_if<bool>(&arg)) return out = *b, true;
    if (auto* i = std::get_if<int>(&arg)) return out = *i != 0, true;
    return false;
  } else {
    static_assert(std::is_same_v<P, std::string>, "by-name operations take int, float, bool or string");
    if (auto* s = std::get_if<std::string>(&arg)) return out = *s, true;
    return false;
  }
}

template <class P>
constexpr const char* ParamName() {
  if constexpr (std::is_void_v<P>) return "";
  else if constexpr (std::is_same_v<P, int>) return "int";
  else if constexpr (std::is_same_v<P, float>) return "float";
  else if constexpr (std::is_same_v<P, bool>) return "bool";
  else return "string";
}

}  // namespace detail

template <auto M>
MethodInfo MakeMethod(std::string_view name) {
  using Traits = detail::MemberTraits<decltype(M)>;
  using C = typename Traits::Class;
  using P = typename Traits::Param;
  MethodInfo info{name, nullptr, detail::ParamName<P>()};
  info.invoke = [](Component& target, const Arg& arg) -> bool {
    C& self = static_cast<C&>(target);
    if constexpr (std::is_void_v<P>) {
      (self.*M)();  // an argument given to an operation without parameters is dropped
      return true;
    } else {
      P value{};
      if (std::holds_alternative<std::monostate>(arg)) {
        (self.*M)(value);  // no argument: the parameter's zero value
        return true;
      }
      if (!detail::Convert(arg, value)) return false;
      (self.*M)(value);
      return true;
    }
  };
  return info;
}

}  // namespace rg

// Inside a component class body: declares its type information and copy.
#define RG_COMPONENT(T, BaseT)                                                    \
 public:                                                                          \
  using Self = T;                                                                 \
  using Super = BaseT;                                                            \
  static const ::rg::TypeInfo& StaticType();                                      \
  const ::rg::TypeInfo& Type() const override { return StaticType(); }            \
  std::unique_ptr<::rg::Component> CloneComponent() const override {              \
    return std::make_unique<T>(*this);                                            \
  }                                                                               \
  void RenewFrom(const ::rg::Component& original) override {                      \
    ::rg::RenewComponent<T>(*this, original);                                     \
  }                                                                               \
                                                                                  \
 public:

// In the component's source file: its by-name operations, e.g.
//   RG_REGISTER(Orv_GameController, RG_METHOD(PauseGame), RG_METHOD(OnLevelCheck))
#define RG_REGISTER(T, ...)                                                        \
  const ::rg::TypeInfo& T::StaticType() {                                          \
    static const ::rg::TypeInfo info(#T, &T::Super::StaticType(), {__VA_ARGS__}); \
    return info;                                                                   \
  }
#define RG_METHOD(name) ::rg::MakeMethod<&Self::name>(#name)
// For an overloaded operation: RG_METHOD_AS(ApplyDamage, void (Self::*)(int))
#define RG_METHOD_AS(name, signature) ::rg::MakeMethod<static_cast<signature>(&Self::name)>(#name)
