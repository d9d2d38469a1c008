/*
 * Checks the save file through its whole life: creation, the digest that guards it, recovery from
 * edited or damaged text, and writes that fail or are cut short. Most tests save a known record,
 * change the file's text, swap in a fresh record and load, then tell from the log and the record
 * which way the load went. The single values are covered by the digest, so changing one resets
 * progress, while the two lists are outside it and are judged on their own. The record and the
 * data folder are process-wide, so tests that move or drop them depend on the fixture or restore
 * them. The last test leaves files aside and compares two ways of producing the same text.
 */
#include "game/persistence/save_load.h"
#include "platform/io/data_dir.h"
#include "platform/io/files.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::TestWorld;
using Json = nlohmann::ordered_json;

namespace {

// Counted as exact text. ExpectResetToDefaults() wants it once, so a change of wording in the game
// shows up there and does not quietly satisfy the checks that want it zero times.
constexpr const char* kReset = "Save file modification detected, Resetting your progress !";

// Every test starts as a process would: progress not loaded yet, a fresh default record.
class SaveFile : public ::testing::Test {
 protected:
  void SetUp() override { SaveData::Instance = std::make_shared<SaveData>(); }
  void TearDown() override { SaveData::Instance.reset(); }

  std::string path() const { return Orv_SaveLoad::GetSavePath(); }
  // A missing file reads as empty text here, which FileJson() cannot parse: it throws, and the
  // test fails.
  std::string FileText() const { return rg::ReadTextFile(path()).value_or(""); }
  Json FileJson() const { return Json::parse(FileText()); }
  // Writes the text as it is, without a new digest, which is what makes it fit for edits and
  // damage. A failed write ends only this helper.
  void WriteFile(const std::string& text) const { ASSERT_TRUE(rg::WriteFileAtomic(path(), text)); }

  // A good save of a record that differs from the defaults everywhere.
  void SaveProgressOfAVeteran() {
    SaveData& s = *SaveData::Instance;
    s.Level = 7;
    s.Coins = 2500;
    s.LeaderPoints = 6000;
    s.Sound = false;
    s.GDPR = true;
    s.RateOkay = true;
    s.players = std::vector<PlayerSaveableAttributes>{{"Orion", 3, false}, {"Vega", 5, true}};
    // Saving also puts the digest into the record in memory, so a copy taken afterwards can be
    // compared whole with a loaded record.
    Orv_SaveLoad::SaveProgress();
  }

  // As the next start of the game: a fresh record, then the load.
  void LoadAsNextProcess() {
    SaveData::Instance = std::make_shared<SaveData>();
    // Cleared so that the message counts in the tests concern this one load.
    world.log().Clear();
    Orv_SaveLoad::LoadProgress();
  }

  // Expects the load to have just happened. It then loads a second time, so afterwards the log and
  // the record belong to that second load.
  void ExpectResetToDefaults() {
    EXPECT_EQ(world.log().Count(kReset), 1);
    EXPECT_TRUE(world.log().Contains("Game Load Successful --> " + path()));
    // A default record has no digest yet, so the loaded one's is copied over; every other member
    // has to equal its default.
    EXPECT_EQ(*SaveData::Instance, [] {
      SaveData fresh;
      fresh.hashOfSaveData = SaveData::Instance->hashOfSaveData;
      return fresh;
    }()) << FileText();
    // The new game on disk verifies.
    LoadAsNextProcess();
    EXPECT_EQ(world.log().Count(kReset), 0);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    EXPECT_EQ(SaveData::Instance->Level, 1);
  }

  // The cases of a loop share one data folder. Without this, a copy kept by one case would occupy
  // the first place and push the next case's copy to another name.
  void RemoveDamagedCopies() const {
    for (int copy = 0; copy < Orv_SaveLoad::kKeptDamagedSaves; ++copy) rg::RemoveFile(Orv_SaveLoad::GetDamagedSavePath(copy));
  }

  TestWorld world;
};

TEST_F(SaveFile, FirstStartCreatesADefaultFileWithItsMembersInOrder) {
  Orv_SaveLoad::LoadProgress();
  EXPECT_TRUE(world.log().Contains("New Game Creation Successful --> " + path()));
  EXPECT_EQ(path(), world.dataDir() + "/SavedGame.json");
  const Json file = FileJson();
  std::vector<std::string> keys;
  for (const auto& item : file.items()) keys.push_back(item.key());
  // The order can be checked because the file is parsed as ordered_json, which keeps members as
  // they stand in the text; the plain json type would sort them by name.
  EXPECT_EQ(keys, (std::vector<std::string>{"Level", "Coins", "LeaderPoints", "Sound", "GDPR", "RateOkay",
                                            "hashOfSaveData", "LevelPlayed", "players"}));
  EXPECT_EQ(file["Level"], 1);
  EXPECT_EQ(file["Coins"], 0);
  EXPECT_EQ(file["LeaderPoints"], 0);
  EXPECT_EQ(file["Sound"], true);
  EXPECT_EQ(file["GDPR"], false);
  EXPECT_EQ(file["RateOkay"], false);
  EXPECT_EQ(file["LevelPlayed"], Json::array());
  EXPECT_EQ(file["players"], Json::array());
  const std::string digest = file["hashOfSaveData"];
  // SHA-256 gives 32 bytes, written as 64 hexadecimal digits; npos on the next check means that
  // nothing but lower-case digits occurs.
  EXPECT_EQ(digest.size(), 64u);
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(FileText().find("\n    \"Coins\": 0,\n"), std::string::npos) << "pretty-printed, one member a line";
}

TEST_F(SaveFile, ProgressSurvivesTheNextStartAndPassesItsCheck) {
  SaveProgressOfAVeteran();
  const SaveData saved = *SaveData::Instance;
  LoadAsNextProcess();
  EXPECT_EQ(*SaveData::Instance, saved);
  // The one entry is the success message, so the load had nothing to warn about.
  EXPECT_EQ(world.log().entries().size(), 1u) << world.log().Joined();
  EXPECT_TRUE(world.log().Contains("Game Load Successful --> " + path()));
}

TEST_F(SaveFile, DigestIsTheSha256OfTheScalarCopy) {
  // The well-known test value for "abc" ties the function to the standard, not just to its own
  // earlier results.
  EXPECT_EQ(Orv_SaveLoad::HashGenerator("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  SaveProgressOfAVeteran();
  const std::string digest = SaveData::Instance->hashOfSaveData;
  // The digest is taken over a copy with the digest field empty, since a digest cannot cover
  // itself. The copy also leaves out both lists.
  const SaveData copy = Orv_SaveLoad::SaveObjectCreator();
  EXPECT_EQ(Orv_SaveLoad::HashGenerator(copy.ToJson()), digest);
  EXPECT_TRUE(copy.hashOfSaveData.empty() && copy.LevelPlayed.empty() && !copy.players);
  EXPECT_EQ(copy.Level, 7);
  EXPECT_EQ(copy.LeaderPoints, 6000);
  EXPECT_FALSE(copy.Sound);
  // The character list is outside the digest.
  SaveData::Instance->players.reset();
  Orv_SaveLoad::SaveProgress();
  EXPECT_EQ(SaveData::Instance->hashOfSaveData, digest);
}

// Hand edits of the file, as a player with a text editor would make them.
struct HandEdit {
  const char* name;
  // A plain function pointer, so the edits in the table must be lambdas that capture nothing.
  void (*edit)(Json& file);
  bool resets;
};

TEST_F(SaveFile, HandEditedScalarsResetProgressButTheCharacterListIsAccepted) {
  const HandEdit edits[] = {
      {"coins changed", [](Json& f) { f["Coins"] = 999999; }, true},
      {"digest removed", [](Json& f) { f.erase("hashOfSaveData"); }, true},
      {"coins removed", [](Json& f) { f.erase("Coins"); }, true},
      {"digest in capitals", [](Json& f) {
         // The same digest value in other letters: the comparison is exact, so even this resets
         // progress.
         std::string d = f["hashOfSaveData"];
         for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         f["hashOfSaveData"] = d;
       }, true},
      {"sound switched", [](Json& f) { f["Sound"] = true; }, true},
      {"character unlocked", [](Json& f) { f["players"][1]["Locked"] = false; }, false},
      {"character added", [](Json& f) { f["players"].push_back(Json{{"Name", "Rigel"}, {"rewardedVideoPrice", 0}, {"Locked", false}}); }, false},
      {"unknown member", [](Json& f) { f["Cheats"] = true; }, false},
  };
  for (const HandEdit& e : edits) {
    SCOPED_TRACE(e.name);
    SaveData::Instance = std::make_shared<SaveData>();
    SaveProgressOfAVeteran();
    Json file = FileJson();
    e.edit(file);
    // Writing the file out again through the library is harmless by itself. The digest belongs to
    // the values and not to the file's text, as the accepted edits in the table show.
    WriteFile(file.dump(4));
    LoadAsNextProcess();
    if (e.resets) {
      ExpectResetToDefaults();
      EXPECT_FALSE(rg::FileExists(Orv_SaveLoad::GetDamagedSavePath())) << "an edited save is not kept";
    } else {
      EXPECT_EQ(world.log().Count(kReset), 0);
      EXPECT_EQ(SaveData::Instance->Coins, 2500);
    }
  }
  // The accepted list is the edited one.
  SaveData::Instance = std::make_shared<SaveData>();
  SaveProgressOfAVeteran();
  Json file = FileJson();
  file["players"][1]["Locked"] = false;
  WriteFile(file.dump(4));
  LoadAsNextProcess();
  ASSERT_TRUE(SaveData::Instance->players.has_value());
  EXPECT_FALSE((*SaveData::Instance->players)[1].Locked);
  EXPECT_EQ((*SaveData::Instance->players)[1].Name, "Vega");
}

TEST_F(SaveFile, MembersMissingFromTheFileKeepTheirValues) {
  SaveData record;
  record.Coins = 40;
  // Absent members differ by place: in the record, Coins keeps its 40, while a new list entry
  // starts from its defaults, a price of 0 and unlocked.
  ASSERT_TRUE(record.OverwriteFromJson(R"({"Level": 3, "players": [{"Name": "Orion"}]})"));
  EXPECT_EQ(record.Level, 3);
  EXPECT_EQ(record.Coins, 40);
  EXPECT_TRUE(record.Sound);
  ASSERT_TRUE(record.players && record.players->size() == 1);
  EXPECT_EQ((*record.players)[0], (PlayerSaveableAttributes{"Orion", 0, false}));
}

TEST_F(SaveFile, AnUnreadableFileIsKeptAsideAndProgressStartsOver) {
  // The explicit length of 10 is needed because the text begins with a zero byte, which would
  // otherwise end it at once. The numbers fail in different ways: 2.5 is not whole, 99999999999
  // does not fit an int, and 1e400 is beyond a double.
  const std::string damaged[] = {
      "",                                                      // emptied by a full disk
      "{\n    \"Level\": 7,\n    \"Coins\": 25",              // cut off
      std::string("\x00\x01\x02garbage", 10),                // not text
      "[1, 2, 3]",                                             // not an object
      R"({"Level": 5, "Coins": "lots"})",                      // wrong type, after a good member
      R"({"Level": 2.5})",
      R"({"Level": 99999999999})",
      R"({"Coins": 1e400})",
      R"({"Sound": 1})",
      R"({"hashOfSaveData": 12})",
      "{\"Level\": 1} trailing",
  };
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    RemoveDamagedCopies();
    WriteFile(text);
    LoadAsNextProcess();
    // The fallback "?" tells a missing copy from the first case, whose kept copy is rightly empty.
    EXPECT_EQ(rg::ReadTextFile(Orv_SaveLoad::GetDamagedSavePath()).value_or("?"), text);
    EXPECT_TRUE(world.log().Contains("cannot be read"));
    ExpectResetToDefaults();  // and nothing of the damaged file was half-loaded
  }
}

// Each damaged load keeps its own copy; the first ones are never overwritten, and the number
// of copies stays bounded.
TEST_F(SaveFile, EveryDamagedLoadKeepsItsOwnCopyAndTheFirstOnesStay) {
  // Two loads more than there are places. If the limit were 3, loads 0 to 4 would leave "damaged
  // 0" and "damaged 1" in the first two places, and the third would be overwritten until it held
  // "damaged 4".
  const int loads = Orv_SaveLoad::kKeptDamagedSaves + 2;
  for (int i = 0; i < loads; ++i) {
    WriteFile("damaged " + std::to_string(i));
    LoadAsNextProcess();
    EXPECT_TRUE(world.log().Contains("it is kept as " + Orv_SaveLoad::GetDamagedSavePath(std::min(i, Orv_SaveLoad::kKeptDamagedSaves - 1))))
        << world.log().Joined();
  }
  EXPECT_EQ(Orv_SaveLoad::GetDamagedSavePath(0), path() + ".bad");
  EXPECT_EQ(Orv_SaveLoad::GetDamagedSavePath(1), path() + ".bad.1");
  for (int copy = 0; copy < Orv_SaveLoad::kKeptDamagedSaves - 1; ++copy)
    EXPECT_EQ(rg::ReadTextFile(Orv_SaveLoad::GetDamagedSavePath(copy)).value_or("?"), "damaged " + std::to_string(copy));
  EXPECT_EQ(rg::ReadTextFile(Orv_SaveLoad::GetDamagedSavePath(Orv_SaveLoad::kKeptDamagedSaves - 1)).value_or("?"),
            "damaged " + std::to_string(loads - 1))
      << "only the last place takes the latest copy";
  EXPECT_FALSE(rg::FileExists(Orv_SaveLoad::GetDamagedSavePath(Orv_SaveLoad::kKeptDamagedSaves)));
}

// The two lists are outside the digest: a wrong type inside one costs that list's damaged part,
// never the verified coins, level and settings beside it.
TEST_F(SaveFile, ADamagedListIsLeftOutAloneAndTheVerifiedProgressLoads) {
  using Roster = std::vector<PlayerSaveableAttributes>;
  // Must match the list in SaveProgressOfAVeteran(), as it is the expected result where only the
  // levels are damaged.
  const Roster veteran{{"Orion", 3, false}, {"Vega", 5, true}};
  // The lists are treated differently: a bad level is dropped alone, leaving {1, 3}, but one bad
  // character drops the whole roster, since the screen matches saved characters by position.
  // Messages count entries from 1, so index 1 is "entry 2".
  const struct {
    const char* name;
    void (*edit)(Json& file);
    std::vector<int> levelPlayed;
    std::optional<Roster> players;
    const char* message;
  } cases[] = {
      {"a level that is not a number", [](Json& f) { f["LevelPlayed"] = Json::parse(R"([1, "two", 3])"); }, {1, 3},
       veteran, "entry 2 of \"LevelPlayed\" is not a whole number"},
      {"levels that are no list", [](Json& f) { f["LevelPlayed"] = "1,2"; }, {}, veteran,
       "\"LevelPlayed\" is not an array"},
      {"a character's lock that is text", [](Json& f) { f["players"][1]["Locked"] = "no"; }, {}, std::nullopt,
       "entry 2 of \"players\" is damaged (member \"Locked\" is not true or false)"},
      {"a character that is a number", [](Json& f) { f["players"][0] = 7; }, {}, std::nullopt,
       "entry 1 of \"players\" is damaged"},
      {"characters that are no list", [](Json& f) { f["players"] = Json{{"Name", "Orion"}}; }, {}, std::nullopt,
       "\"players\" is not an array of characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveDamagedCopies();
    SaveData::Instance = std::make_shared<SaveData>();
    SaveProgressOfAVeteran();
    Json file = FileJson();
    c.edit(file);
    const std::string edited = file.dump(4);
    WriteFile(edited);
    LoadAsNextProcess();
    EXPECT_EQ(world.log().Count(kReset), 0) << world.log().Joined();
    EXPECT_FALSE(world.log().Contains("cannot be read"));
    EXPECT_TRUE(world.log().Contains(c.message)) << world.log().Joined();
    const SaveData& loaded = *SaveData::Instance;
    EXPECT_EQ(loaded.Level, 7);
    EXPECT_EQ(loaded.Coins, 2500);
    EXPECT_EQ(loaded.LeaderPoints, 6000);
    EXPECT_FALSE(loaded.Sound);
    EXPECT_EQ(loaded.LevelPlayed, c.levelPlayed);
    EXPECT_EQ(loaded.players, c.players);
    EXPECT_EQ(rg::ReadTextFile(Orv_SaveLoad::GetDamagedSavePath()).value_or("?"), edited) << "the file as it was is kept";
    // The file was saved whole at once: the next start is silent and keeps no other copy.
    LoadAsNextProcess();
    // A second copy or a second log entry would mean that the damage was still in the file and had
    // been found again.
    EXPECT_FALSE(rg::FileExists(Orv_SaveLoad::GetDamagedSavePath(1)));
    EXPECT_EQ(world.log().entries().size(), 1u) << world.log().Joined();
    EXPECT_EQ(SaveData::Instance->Coins, 2500);
  }
}

TEST_F(SaveFile, AFailedSaveIsLoggedAndLeavesThePreviousFile) {
  SaveProgressOfAVeteran();
  const std::string before = FileText();
  // A disk that takes no more than a few bytes: the write of the new text fails half-way.
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  // Going over the file size limit raises SIGXFSZ, which by default ends the process. Ignored, it
  // lets the write return an error, which is the path under test.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = previous;
  // Only the soft limit is lowered; with the hard limit unchanged, the process may raise it again
  // afterwards. Sixteen bytes are far less than any save.
  tiny.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  SaveData::Instance->Coins = 1;
  world.log().Clear();
  Orv_SaveLoad::SaveProgress();
  ::setrlimit(RLIMIT_FSIZE, &previous);
  // The limit and the handler are restored before the checks, so that no later write in this
  // process is cut off.
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(world.log().CountLevel(rg::LogLevel::Error), 1) << world.log().Joined();
  EXPECT_TRUE(world.log().Contains("Progress not saved"));
  EXPECT_EQ(FileText(), before);
}

TEST_F(SaveFile, AnUnusableDataFolderLeavesTheGamePlayable) {
  // A regular file stands where the data folder should be created.
  const std::string blocker = world.dataDir() + "/blocker";
  ASSERT_TRUE(rg::WriteFileAtomic(blocker, "x"));
  // A folder cannot be created beneath a regular file, so every attempt to write a save there
  // fails.
  rg::DataDir::SetPath(blocker + "/robot-game");
  Orv_SaveLoad::LoadProgress();
  EXPECT_TRUE(world.log().Contains("New Game Creation Successful"));
  EXPECT_GE(world.log().CountLevel(rg::LogLevel::Error), 1);
  ASSERT_TRUE(SaveData::Instance);
  EXPECT_EQ(SaveData::Instance->Level, 1);
  SaveData::Instance->Coins = 5;
  Orv_SaveLoad::SaveProgress();  // still only logged
  Orv_SaveLoad::DeleteProgress();
  // Neither the failed save nor the deletion touches the record in memory.
  EXPECT_EQ(SaveData::Instance->Coins, 5);
  // The folder setting is process-wide and is put back for whatever runs next.
  rg::DataDir::SetPath(world.dataDir());
}

TEST_F(SaveFile, DeleteRemovesTheFileAndALoadWithoutRecordMakesOne) {
  Orv_SaveLoad::DeleteProgress();  // nothing there: nothing happens
  SaveProgressOfAVeteran();
  Orv_SaveLoad::DeleteProgress();
  EXPECT_FALSE(rg::FileExists(path()));
  SaveData::Instance.reset();
  // Saving does not invent a record, whereas the load below does create one along with its file.
  Orv_SaveLoad::SaveProgress();  // no record: logged, nothing written
  EXPECT_FALSE(rg::FileExists(path()));
  Orv_SaveLoad::LoadProgress();
  ASSERT_TRUE(SaveData::Instance);
  EXPECT_TRUE(rg::FileExists(path()));
}

// ---- across processes

int WaitFor(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  // This is the raw wait status; callers take it apart with WIFEXITED or WIFSIGNALED.
  return status;
}

TEST_F(SaveFile, ASaveWrittenByOneProcessIsReadByTheNext) {
  Orv_SaveLoad::LoadProgress();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // After fork() the child works on its own copy of memory, so the file is the only thing it can
    // hand over. It leaves through _exit(), which runs no destructors or exit handlers that belong
    // to the parent's test run.
    SaveProgressOfAVeteran();
    ::_exit(0);
  }
  const int status = WaitFor(child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(SaveData::Instance->Coins, 0) << "the parent's record is its own";
  LoadAsNextProcess();
  EXPECT_EQ(world.log().Count(kReset), 0);
  EXPECT_EQ(SaveData::Instance->Level, 7);
  EXPECT_EQ(SaveData::Instance->Coins, 2500);
  ASSERT_TRUE(SaveData::Instance->players.has_value());
  EXPECT_EQ(SaveData::Instance->players->size(), 2u);
}

TEST_F(SaveFile, AWriterKilledAtAnyMomentNeverLeavesAFileThatFailsToLoad) {
  SaveProgressOfAVeteran();
  // Keeping the two values equal in each save makes a file mixed from two saves recognisable.
  SaveData::Instance->LeaderPoints = SaveData::Instance->Coins;
  Orv_SaveLoad::SaveProgress();
  // The fixed seed repeats the same series of delays, from 0 to at most 8 milliseconds, though
  // where a kill lands still depends on the scheduler.
  rg::RandomSource random(7);
  int lastCoins = SaveData::Instance->Coins;
  for (int round = 0; round < 40; ++round) {
    // The child inherits the record the parent loaded last, so its counting goes on from lastCoins
    // and the totals can only rise from round to round.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {  // a save loop that only the kill ends
        ++SaveData::Instance->Coins;
        SaveData::Instance->LeaderPoints = SaveData::Instance->Coins;
        Orv_SaveLoad::SaveProgress();
      }
    }
    ::usleep(static_cast<useconds_t>(random.Range(0, 8000)));
    ::kill(child, SIGKILL);
    const int status = WaitFor(child);
    // Confirms that the kill ended the child, not a crash-free exit of its own.
    ASSERT_TRUE(WIFSIGNALED(status));
    LoadAsNextProcess();
    ASSERT_EQ(world.log().Count(kReset), 0) << "round " << round << ": " << world.log().Joined();
    ASSERT_FALSE(rg::FileExists(Orv_SaveLoad::GetDamagedSavePath()));
    // Equal is allowed, because the kill may come before the round's first save is complete; the
    // check after the loop makes sure that some saves did get through.
    EXPECT_GE(SaveData::Instance->Coins, lastCoins) << "a save never goes back";
    EXPECT_EQ(SaveData::Instance->LeaderPoints, SaveData::Instance->Coins);
    lastCoins = SaveData::Instance->Coins;
  }
  EXPECT_GT(lastCoins, 2500) << "the writers did save";
}

}  // namespace

// The save written in a fight's frame comes out of a writer of its own: byte for byte the text
// the file and its digest have always been, for every kind of record; names it does not write
// plainly go through the library as before.
TEST(SaveText, TheKeptRoomWriterWritesWhatTheLibraryWrites) {
  const auto record = [](int level, int coins, std::vector<int> played, std::optional<std::vector<PlayerSaveableAttributes>> players,
                         std::string hash) {
    // Derives the remaining values from level and coins so that the records differ: for 20 and
    // 123456 they are true, 41152, false and false.
    SaveData data(level, coins, level % 2 == 0, coins / 3, level % 3 == 0, coins % 2 != 0);
    data.LevelPlayed = std::move(played);
    data.players = std::move(players);
    data.hashOfSaveData = std::move(hash);
    return data;
  };
  // Has the length and letters of a digest, which is enough here since nothing is verified.
  const std::string hex(64, 'a');
  // Picks the cases where two writers could part: the longest numbers with and without a sign, an
  // empty roster against none, and names with quotes, a backslash, a tab, an accented letter and a
  // byte that is not valid UTF-8.
  const std::vector<SaveData> records{
      SaveData(),
      Orv_SaveLoad::SaveObjectCreator(),
      record(20, 123456, {1, 2, 3, 20}, std::vector<PlayerSaveableAttributes>{{"Robot 1", 0, false}, {"Robot 5", 2500, true}}, hex),
      record(1, INT_MAX, {}, std::vector<PlayerSaveableAttributes>{}, ""),
      record(7, INT_MIN, {-4}, std::nullopt, hex),
      record(3, 10, {}, std::vector<PlayerSaveableAttributes>{{"Say \"hi\" \\ 5", 1, true}}, hex),
      record(3, 10, {}, std::vector<PlayerSaveableAttributes>{{"Robót\tfive\xff", 1, true}}, "not\nhex"),
  };
  // The same string is passed for each record, so leftovers show: a writer that appended, or left
  // the tail of a longer text, would fail the comparison.
  std::string out = "left over from an earlier save, longer than the next one by far";
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    records[i].WriteJson(out);
    EXPECT_EQ(out, records[i].ToJson());
  }
}
