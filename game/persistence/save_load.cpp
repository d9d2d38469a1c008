#include "game/persistence/save_load.h"

#include "platform/core/log.h"
#include "platform/io/data_dir.h"
#include "platform/io/files.h"

#include <openssl/evp.h>

#include <array>
#include <string>
#include <vector>

namespace {

constexpr const char* kFileName = "SavedGame.json";
constexpr size_t kSaveRoom = 4096;  // a save's text with every level played and a long roster

SaveData& CurrentRecord() {
  if (!SaveData::Instance) SaveData::Instance = std::make_shared<SaveData>();
  return *SaveData::Instance;
}

// Hashes a fresh copy whose own digest is empty, so the stored digest never feeds into itself.
// Changing the members, order or indent that ToJson writes changes this text too, and existing
// files would then fail their check and be reset.
std::string CurrentDigest() { return Orv_SaveLoad::HashGenerator(Orv_SaveLoad::SaveObjectCreator().ToJson()); }

void ResetProgress() {
  // The new record must be in place before SaveProgress, which writes whatever Instance points to.
  SaveData::Instance = std::make_shared<SaveData>();
  Orv_SaveLoad::DeleteProgress();
  Orv_SaveLoad::SaveProgress();
  rg::Log::Warning("Save file modification detected, Resetting your progress !");
}

// The first free place for a damaged file. The earliest copies are the ones most likely to
// hold what the player lost, so they are never replaced: once every place is taken, only the
// last one is.
std::string FreeDamagedSavePath() {
  for (int copy = 0; copy < Orv_SaveLoad::kKeptDamagedSaves - 1; ++copy) {
    const std::string candidate = Orv_SaveLoad::GetDamagedSavePath(copy);
    if (!rg::FileExists(candidate)) return candidate;
  }
  return Orv_SaveLoad::GetDamagedSavePath(Orv_SaveLoad::kKeptDamagedSaves - 1);
}

// Nothing the player earned may vanish without a trace: the unreadable file is set aside
// before the new game replaces it.
void KeepDamagedFile(const std::string& path, const std::string& reason) {
  if (!rg::DataDir::Ensure()) {  // another game's folder: not ours to move things in
    rg::Log::Error("The save file cannot be read (" + reason + "); it is left as it is");
    return;
  }
  const std::string kept = FreeDamagedSavePath();
  std::string error;
  if (rg::RenameFile(path, kept, &error))
    rg::Log::Error("The save file cannot be read (" + reason + "); it is kept as " + kept);
  else
    rg::Log::Error("The save file cannot be read (" + reason + ") nor set aside: " + error);
}

// The verified values play on without what was left out. A copy of the file as it was is kept,
// as for an unreadable one, and the file is then saved whole at once, so that the next start
// neither reports the same damage again nor keeps another copy of it.
void ReportLeftOut(const std::string& text, const std::vector<std::string>& leftOut) {
  for (const std::string& what : leftOut) rg::Log::Warning("The save file's " + what);
  if (!rg::DataDir::Ensure()) return;  // not ours to write: the file stays as it is
  const std::string kept = FreeDamagedSavePath();
  std::string error;
  if (!rg::WriteFileAtomic(kept, text, &error)) {
    rg::Log::Error("The save file as it was could not be kept (" + error + "); it is left as it is");
    return;
  }
  rg::Log::Warning("The save file as it was is kept as " + kept);
  Orv_SaveLoad::SaveProgress();
}

}  // namespace

std::string Orv_SaveLoad::GetSavePath() { return rg::JoinPath(rg::DataDir::Path(), kFileName); }

std::string Orv_SaveLoad::GetDamagedSavePath(int copy) {
  return GetSavePath() + ".bad" + (copy > 0 ? "." + std::to_string(copy) : std::string());
}

SaveData Orv_SaveLoad::SaveObjectCreator() {
  const SaveData& record = CurrentRecord();
  return SaveData(record.Level, record.Coins, record.Sound, record.LeaderPoints, record.GDPR, record.RateOkay);
}

namespace {

// The digest written over `hex`, in the room it has.
void HashInto(std::string_view saveContent, std::string& hex) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  hex.clear();
  if (EVP_Digest(saveContent.data(), saveContent.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    // The load treats an empty digest as a mismatch: a failure here costs a reset, never a false pass.
    rg::Log::Error("SHA-256 is not available: the save file cannot be verified");
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0f];
  }
}

}  // namespace

std::string Orv_SaveLoad::HashGenerator(const std::string& saveContent) {
  std::string hex;
  HashInto(saveContent, hex);
  return hex;
}

// A refill bought mid-fight saves at once: the text, the digest and the file's path are written
// into room kept from the last save, so that such a frame makes nothing on the heap.
void Orv_SaveLoad::SaveProgress() {
  if (!SaveData::Instance) {
    rg::Log::Error("Progress not saved: there is no save record");
    return;
  }
  SaveData& record = *SaveData::Instance;
  static std::string text;
  static std::string path;
  static std::string folder;
  if (text.capacity() < kSaveRoom) text.reserve(kSaveRoom);
  SaveObjectCreator().WriteJson(text);
  HashInto(text, record.hashOfSaveData);
  if (!rg::DataDir::Ensure()) return;  // the folder said why, once; the game plays on without saving
  if (folder != rg::DataDir::Path()) {
    folder = rg::DataDir::Path();
    path = GetSavePath();
  }
  record.WriteJson(text);
  std::string error;
  if (!rg::WriteFileAtomic(path, text, &error)) rg::Log::Error("Progress not saved: " + error);
}

void Orv_SaveLoad::LoadProgress() {
  const std::string path = GetSavePath();
  if (!rg::FileExists(path)) {
    CurrentRecord();
    rg::Log::Info("New Game Creation Successful --> " + path);
    SaveProgress();
    return;
  }
  std::string error;
  std::vector<std::string> leftOut;
  const std::optional<std::string> text = rg::ReadTextFile(path, &error);
  if (!text || !CurrentRecord().OverwriteFromJson(*text, &error, &leftOut)) {
    KeepDamagedFile(path, error);
    ResetProgress();
  } else if (const std::string digest = CurrentDigest(); digest.empty() || digest != SaveData::Instance->hashOfSaveData) {
    // An empty digest (SHA-256 unavailable) must not let a file without one pass.
    ResetProgress();
  } else if (!leftOut.empty()) {
    ReportLeftOut(*text, leftOut);
  }
  rg::Log::Info("Game Load Successful --> " + path);
}

void Orv_SaveLoad::DeleteProgress() {
  const std::string path = GetSavePath();
  std::string error;
  if (!rg::DataDir::Ensure()) return;  // a folder this game may not write keeps its file
  if (rg::FileExists(path) && !rg::RemoveFile(path, &error)) rg::Log::Error("The save file cannot be deleted: " + error);
}
