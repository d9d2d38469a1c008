// The key-value settings store: ints, floats and strings by key, kept as "settings.json" in the
// data folder and written through on every change. An absent key reads as 0 or empty (or the
// default the caller gives); a key holding another kind of value reads as absent.
#pragma once

#include <string>
#include <string_view>

namespace rg::Settings {
int GetInt(std::string_view key, int defaultValue = 0);
float GetFloat(std::string_view key, float defaultValue = 0.0f);
std::string GetString(std::string_view key, std::string_view defaultValue = {});
void SetInt(std::string_view key, int value);
void SetFloat(std::string_view key, float value);
void SetString(std::string_view key, std::string_view value);
bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();
// Drops what is in memory and reads the file of the current data folder again.
void Reload();
// The file's path.
std::string FilePath();
}  // namespace rg::Settings
