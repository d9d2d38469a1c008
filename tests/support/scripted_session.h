// A test that plays the built game by scripts in a folder of its own and reads what it leaves:
// the dumps, the save file, the transcript.
#pragma once

#include "platform/io/files.h"
#include "tests/support/run_game.h"
#include "tests/support/screen_survey.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class ScriptedSession : public ::testing::Test {
 protected:
  using Json = nlohmann::json;

  void SetUp() override { dir_ = MakeTempDir("rg-e2e"); }
  // Every screen the test reached, as its dumps show it, is checked for controls that a
  // player could not press as laid out: two that overlap, or one under another element.
  void TearDown() override {
    ExpectSoundLayouts();
    RemoveTree(dir_);
  }

  std::string File(const std::string& name) const { return dir_ + "/" + name; }
  // The script written to a file of its own; its path.
  std::string Script(const std::string& text) {
    const std::string path = File("script" + std::to_string(++scripts_) + ".txt");
    rg::WriteFileAtomic(path, text);
    return path;
  }
  // A headless run of `script` with the session's data folder, dumped to "dump.json" at the end.
  GameRun RunScript(const std::string& script, std::vector<std::string> before = {}, std::vector<std::string> after = {}) {
    std::vector<std::string> args{"--headless"};
    args.insert(args.end(), before.begin(), before.end());
    for (const std::string& a : {std::string("--data-dir"), File("data"), std::string("--script"), Script(script),
                                 std::string("--dump"), File("dump.json")})
      args.push_back(a);
    args.insert(args.end(), after.begin(), after.end());
    return RunGame(args);
  }
  Json Read(const std::string& name) const { return Json::parse(rg::ReadTextFile(File(name)).value_or("null")); }
  Json Dump() const { return Read("dump.json"); }
  Json Save() const { return Read("data/SavedGame.json"); }

  static const Json* Object(const Json& dump, const std::string& path) {
    for (const Json& o : dump["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }
  static bool Shown(const Json& dump, const std::string& path) {
    const Json* o = Object(dump, path);
    return o && (*o)["activeInHierarchy"].get<bool>();
  }

 private:
  void ExpectSoundLayouts() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, error)) {
      if (entry.path().extension() != ".json") continue;
      const Json dump = Json::parse(rg::ReadTextFile(entry.path().string()).value_or("null"), nullptr, false);
      if (!dump.is_object() || !dump.contains("objects")) continue;
      for (const std::string& fault : LayoutFaults(DrawnElements(dump)))
        ADD_FAILURE() << entry.path().filename().string() << " (" << dump.value("scene", "") << "): " << fault;
    }
  }

  std::string dir_;
  int scripts_ = 0;
};

}  // namespace testing_support
