// Writing, reading and deleting the save file "SavedGame.json" in the data folder.
//
// Inside the file sits a SHA-256 digest of the six scalar values; a file whose values do not
// match it was edited by hand and is replaced by a new game. A file that cannot be read as a
// save at all is treated the same way, but is kept beside the new one as "SavedGame.json.bad"
// (later ones as ".bad.1", ...). A damaged character or level list, which the digest does not
// cover, is left out alone: the verified values load, and a copy of the file is kept the same way.
// Saves replace the file atomically, so an interrupted save leaves the previous one intact.
#pragma once

#include "game/persistence/save_data.h"

#include <string>

class Orv_SaveLoad {
 public:
  // Refreshes the digest of SaveData::Instance and rewrites the whole file. A failed write is
  // logged and leaves the previous file as it was.
  static void SaveProgress();
  // Reads the file into SaveData::Instance (creating a default record when there is none),
  // resets progress when the file fails its check, and creates the file when it is missing.
  static void LoadProgress();
  static void DeleteProgress();

  static SaveData SaveObjectCreator();
  // Lower-case hexadecimal SHA-256 of the bytes of `saveContent`.
  static std::string HashGenerator(const std::string& saveContent);
  static std::string GetSavePath();
  // Where an unreadable save is kept: "SavedGame.json.bad" first, then ".bad.1", ... up to
  // kKeptDamagedSaves copies. The first copies are never replaced; once all are taken, only
  // the last place is written again.
  static constexpr int kKeptDamagedSaves = 5;
  static std::string GetDamagedSavePath(int copy = 0);
};
