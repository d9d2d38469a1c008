// The player's progress: one record, kept as "SavedGame.json" (see save_load.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the save keeps of one selectable character, matched to the roster by position.
struct PlayerSaveableAttributes {
  std::string Name;
  int rewardedVideoPrice = 0;
  bool Locked = false;

  bool operator==(const PlayerSaveableAttributes&) const = default;
};

// Members are declared in the order the file holds them.
class SaveData {
 public:
  SaveData() = default;
  // The digest copy: the six scalar values only, no digest, no characters.
  SaveData(int levels, int coins, bool sound, int leaderpoints, bool gdpr, bool rateokay);

  int Level = 1;  // highest level unlocked, from 1
  int Coins = 0;
  int LeaderPoints = 0;
  bool Sound = true;
  bool GDPR = false;
  bool RateOkay = false;
  std::string hashOfSaveData;  // empty until the first save
  std::vector<int> LevelPlayed;
  std::optional<std::vector<PlayerSaveableAttributes>> players;  // none until a roster is saved

  // The record that every scene reads and changes; replaced only by the load-once step, the
  // reset of a tampered file and the main menu's progress reset.
  static inline std::shared_ptr<SaveData> Instance;

  // The record as the file holds it: pretty-printed, members in declaration order.
  std::string ToJson() const;
  // The same text, written over `out` in the room it has: a save in the middle of a fight (a
  // refill bought) makes nothing on the heap once `out` has held a save.
  void WriteJson(std::string& out) const;
  // Overwrites the members that `text` holds and leaves the others as they are. A text that
  // is not a JSON object, or a scalar member of the wrong type, changes nothing and returns
  // false with the reason in `error`. What cannot be read of the two lists, which the digest
  // does not cover, is left out (as though missing) and described in `leftOut`.
  bool OverwriteFromJson(std::string_view text, std::string* error = nullptr,
                         std::vector<std::string>* leftOut = nullptr);

  bool operator==(const SaveData&) const = default;
};
