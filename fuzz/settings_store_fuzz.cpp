// The settings store reads "settings.json" from the data folder, which the player may edit or
// damage. Whatever it holds, reading any kind of value must not crash, a damaged file must give
// way to defaults, and what the game writes afterwards must read back on the next start.
#include "fuzz/fuzz_support.h"
#include "platform/core/log.h"
#include "platform/io/data_dir.h"
#include "platform/io/files.h"
#include "platform/io/settings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr const char* kTarget = "settings store";

// Keys the game reads, and one that no file is likely to hold.
constexpr const char* kKeys[] = {"NrOfSessions", "NrOfEvents", "TimeSinceStart", "FirstShow", "bazokaActivated",
                                 "PromoStoreUrl",  "",           "fuzz.key"};

void ReadEverything() {
  for (const char* key : kKeys) {
    (void)rg::Settings::GetInt(key, -7);
    (void)rg::Settings::GetFloat(key, 0.5f);
    (void)rg::Settings::GetString(key, "default");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    rg::Log::SetConsole(false);
    rg::DataDir::SetPath(fuzz::ScratchFolder());
    return true;
  }();
  (void)ready;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string path = rg::Settings::FilePath();
  rg::RemoveFile(path + ".bad");
  fuzz::WriteFile(path, text);

  rg::Settings::Reload();
  ReadEverything();
  // A change is written through at once; the next start reads it and what else survived.
  rg::Settings::SetInt("fuzz.key", 42);
  rg::Settings::SetFloat("TimeSinceStart", 1.5f);
  rg::Settings::SetString("PromoStoreUrl", "market://details?id=");
  const std::string written = rg::ReadTextFile(path).value_or("");
  rg::Settings::Reload();
  if (rg::Settings::GetInt("fuzz.key") != 42) fuzz::Fail(kTarget, "an int written does not read back", written);
  if (rg::Settings::GetFloat("TimeSinceStart") != 1.5f) fuzz::Fail(kTarget, "a float written does not read back", written);
  if (rg::Settings::GetString("PromoStoreUrl") != "market://details?id=")
    fuzz::Fail(kTarget, "a text written does not read back", written);
  ReadEverything();
  if (rg::ReadTextFile(path).value_or("") != written) fuzz::Fail(kTarget, "reading the settings changed the file", written);
  return 0;
}
