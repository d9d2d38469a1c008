/*
 * Keeps all settings in one JSON object in memory, filled from the file on first access and
 * written back whole after a change. Getters go through Lookup and setters through Values, so
 * either can trigger the load. The store is a single unguarded static, so calls from several
 * threads need outside locking.
 */
#include "platform/io/settings.h"

#include "platform/core/log.h"
#include "platform/io/data_dir.h"
#include "platform/io/files.h"
#include "platform/io/json_text.h"

#include <nlohmann/json.hpp>

namespace rg::Settings {
namespace {
using Json = nlohmann::ordered_json;

struct Store {
  bool loaded = false;
  Json values = Json::object();
};

Store& TheStore() {
  static Store store;
  return store;
}

Json& Values() {
  Store& store = TheStore();
  if (store.loaded) return store.values;
  // Set before reading, so a missing or unreadable file is tried once and not on every look-up;
  // Reload clears it.
  store.loaded = true;
  store.values = Json::object();
  const std::string path = FilePath();
  if (!FileExists(path)) return store.values;
  std::string error;
  auto text = ReadTextFile(path, &error);
  if (!text) {
    Log::Error("Settings could not be read: " + error);
    return store.values;
  }
  // With exceptions off, a syntax error comes back as a discarded value. Well-formed text such as
  // "[1]" is also turned down below, since keys need an object.
  Json parsed = Json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    // Keep the damaged file for inspection; start from empty settings. The log says what
    // really became of it: a file that could not be set aside is still where it was.
    const std::string kept = path + ".bad";
    std::string moveError;
    if (!DataDir::Ensure())
      Log::Error("Settings file " + path + " is damaged; defaults are used and the file is left as it is");
    else if (RenameFile(path, kept, &moveError))
      Log::Error("Settings file " + path + " is damaged; it is kept as settings.json.bad and defaults are used");
    else
      Log::Error("Settings file " + path + " is damaged; defaults are used, but it could not be set aside: " + moveError);
    return store.values;
  }
  store.values = std::move(parsed);
  return store.values;
}

// A failed write leaves the new value in memory, so it still holds for this run.
void Persist() {
  if (!DataDir::Ensure()) return;
  std::string error;
  if (!WriteFileAtomic(FilePath(), JsonText(Values(), 2) + "\n", &error)) Log::Error("Settings could not be saved: " + error);
}

// The pointer leads into the store and is good only until the next change or reload.
const Json* Lookup(std::string_view key) {
  const Json& values = Values();
  auto it = values.find(std::string(key));
  return it == values.end() ? nullptr : &*it;
}
}  // namespace

std::string FilePath() { return JoinPath(DataDir::Path(), "settings.json"); }

int GetInt(std::string_view key, int defaultValue) {
  const Json* v = Lookup(key);
  return v && v->is_number_integer() ? v->get<int>() : defaultValue;
}

float GetFloat(std::string_view key, float defaultValue) {
  const Json* v = Lookup(key);
  // Integers are not converted: a stored 3 gives the default, while SetFloat with 3 is written as
  // 3.0 and reads back as a float.
  return v && v->is_number_float() ? v->get<float>() : defaultValue;
}

std::string GetString(std::string_view key, std::string_view defaultValue) {
  const Json* v = Lookup(key);
  return v && v->is_string() ? v->get<std::string>() : std::string(defaultValue);
}

void SetInt(std::string_view key, int value) {
  Values()[std::string(key)] = value;
  Persist();
}

void SetFloat(std::string_view key, float value) {
  Values()[std::string(key)] = static_cast<double>(value);
  Persist();
}

void SetString(std::string_view key, std::string_view value) {
  Values()[std::string(key)] = std::string(value);
  Persist();
}

bool HasKey(std::string_view key) { return Lookup(key) != nullptr; }

void DeleteKey(std::string_view key) {
  // Deleting an absent key leaves the file untouched.
  if (Values().erase(std::string(key)) > 0) Persist();
}

void DeleteAll() {
  // Going through Values marks the store as loaded, so Persist writes the empty object instead of
  // reading the old file back in.
  Values() = Json::object();
  Persist();
}

// The file is read at the next access, not here.
void Reload() { TheStore().loaded = false; }

}  // namespace rg::Settings
