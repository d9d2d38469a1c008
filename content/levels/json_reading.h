// Reading the content's JSON files: each value read names where it stands in its file, so that a
// bad one is reported with its path ("level 3: objectives[1].finishPoint.size: expected 3 numbers").
#pragma once

#include "platform/core/math.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace content::json {

using Json = nlohmann::json;

// A reading error that knows where it happened.
struct BadValue : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline const Json& Member(const Json& object, const char* key, const std::string& where) {
  if (!object.is_object() || !object.contains(key)) throw BadValue(where + key + ": missing");
  return object.at(key);
}

// Every number of the content becomes a float: one that is not finite as a float (1e39, for
// example) would put the world at infinity.
inline float Number(const Json& value, const std::string& where) {
  if (!value.is_number()) throw BadValue(where + ": expected a number");
  const double number = value.get<double>();
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
    throw BadValue(where + ": " + value.dump() + " is not a finite number");
  return static_cast<float>(number);
}

inline int Integer(const Json& value, const std::string& where, int lo, int hi) {
  if (!value.is_number_integer()) throw BadValue(where + ": expected a whole number");
  const long long v = value.get<long long>();
  if (v < lo || v > hi) throw BadValue(where + ": must be from " + std::to_string(lo) + " to " + std::to_string(hi));
  return static_cast<int>(v);
}

inline bool Flag(const Json& value, const std::string& where) {
  if (!value.is_boolean()) throw BadValue(where + ": expected true or false");
  return value.get<bool>();
}

inline std::string Text(const Json& value, const std::string& where) {
  if (!value.is_string()) throw BadValue(where + ": expected text");
  return value.get<std::string>();
}

inline rg::Vec3 Vector(const Json& value, const std::string& where) {
  if (!value.is_array() || value.size() != 3) throw BadValue(where + ": expected 3 numbers");
  return {Number(value[0], where), Number(value[1], where), Number(value[2], where)};
}

}  // namespace content::json
