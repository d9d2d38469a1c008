// The save file is the one input that the player can edit by hand. Whatever it holds, loading
// it must not crash, must not half-load a record, and must leave a file behind that loads
// cleanly on the next start.
#include "fuzz/fuzz_support.h"
#include "game/persistence/save_load.h"
#include "platform/core/log.h"
#include "platform/io/data_dir.h"
#include "platform/io/files.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) { fuzz::Fail("save loader", what, detail); }

void SetUpOnce() {
  static const bool done = [] {
    rg::Log::SetConsole(false);
    rg::DataDir::SetPath(fuzz::ScratchFolder());
    return true;
  }();
  (void)done;
}

// A rejected text changes nothing, and whatever is accepted survives a write and a read.
void CheckRecordReading(std::string_view text) {
  SaveData record;
  record.Coins = 4321;
  record.players = std::vector<PlayerSaveableAttributes>{{"Orion", 2, true}};
  const SaveData before = record;
  if (!record.OverwriteFromJson(text)) {
    if (!(record == before)) Fail("a rejected text changed the record", text);
    return;
  }
  const std::string written = record.ToJson();
  SaveData again;
  if (!again.OverwriteFromJson(written)) Fail("the record's own text does not read back", written);
  if (again.ToJson() != written) Fail("the record changed across a write and a read", written);
}

// After any load the file on disk is one that the next start accepts without a reset.
void CheckLoad(std::string_view text) {
  const std::string path = Orv_SaveLoad::GetSavePath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) Fail("cannot write the input file");
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);

  SaveData::Instance = std::make_shared<SaveData>();
  {
    rg::LogCapture log;
    Orv_SaveLoad::LoadProgress();
    if (!SaveData::Instance) Fail("the load left no record");
    if (!log.Contains("Game Load Successful --> ")) Fail("the load did not finish", text);
  }
  const SaveData loaded = *SaveData::Instance;
  SaveData::Instance = std::make_shared<SaveData>();
  rg::LogCapture log;
  Orv_SaveLoad::LoadProgress();
  if (log.Contains("Resetting") || log.Contains("cannot be read")) Fail("the file left behind does not load", log.Joined());
  if (SaveData::Instance->ToJson() != loaded.ToJson()) Fail("the next start reads other progress", text);
  for (int copy = 0; copy < Orv_SaveLoad::kKeptDamagedSaves; ++copy) rg::RemoveFile(Orv_SaveLoad::GetDamagedSavePath(copy));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckRecordReading(text);
  CheckLoad(text);
  return 0;
}
