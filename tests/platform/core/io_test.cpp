#include "platform/core/application.h"
#include "platform/io/content_root.h"
#include "platform/io/data_dir.h"
#include "platform/io/files.h"
#include "platform/io/resources.h"
#include "platform/io/settings.h"
#include "platform/io/url.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using namespace rg;
using testing_support::TestWorld;

namespace {

TEST(Settings, AbsentKeysReadAsZeroAndValuesPersist) {
  TestWorld world;
  EXPECT_EQ(Settings::GetInt("bazokaActivated"), 0);
  EXPECT_EQ(Settings::GetString("name"), "");
  EXPECT_FLOAT_EQ(Settings::GetFloat("TimeSinceStart"), 0.0f);
  Settings::SetInt("bazokaActivated", 1);
  Settings::SetFloat("TimeSinceStart", 12.5f);
  Settings::SetString("name", "Orion");
  EXPECT_EQ(Settings::GetFloat("bazokaActivated"), 0.0f) << "another kind of value reads as absent";

  Settings::Reload();  // as the next process would
  EXPECT_EQ(Settings::GetInt("bazokaActivated"), 1);
  EXPECT_FLOAT_EQ(Settings::GetFloat("TimeSinceStart"), 12.5f);
  EXPECT_EQ(Settings::GetString("name"), "Orion");
  Settings::DeleteKey("name");
  Settings::Reload();
  EXPECT_FALSE(Settings::HasKey("name"));
  EXPECT_TRUE(Settings::HasKey("bazokaActivated"));
}

TEST(Settings, ADamagedFileIsKeptAsideAndDefaultsAreUsed) {
  TestWorld world;
  ASSERT_TRUE(WriteFileAtomic(Settings::FilePath(), "{ not json"));
  Settings::Reload();
  EXPECT_EQ(Settings::GetInt("anything"), 0);
  EXPECT_TRUE(world.log().Contains("damaged"));
  EXPECT_TRUE(FileExists(Settings::FilePath() + ".bad"));
  Settings::SetInt("x", 3);  // and the store works again
  Settings::Reload();
  EXPECT_EQ(Settings::GetInt("x"), 3);
}

TEST(Files, AtomicWriteReplacesWholeFilesAndReportsFailure) {
  TestWorld world;
  const std::string path = JoinPath(world.dataDir(), "file.txt");
  ASSERT_TRUE(WriteFileAtomic(path, "first"));
  ASSERT_TRUE(WriteFileAtomic(path, "second"));
  EXPECT_EQ(ReadTextFile(path).value_or(""), "second");
  EXPECT_FALSE(FileExists(path + ".tmp"));
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(JoinPath(world.dataDir(), "no/such/folder/file.txt"), "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ReadTextFile(JoinPath(world.dataDir(), "missing")).has_value());
}

TEST(DataDir, AFolderThatCannotBeCreatedIsReportedNotFatal) {
  TestWorld world;
  const std::string blocker = JoinPath(world.dataDir(), "blocker");
  ASSERT_TRUE(WriteFileAtomic(blocker, "a file where a folder should be"));
  DataDir::SetPath(JoinPath(blocker, "data"));
  EXPECT_FALSE(DataDir::Ensure());
  EXPECT_TRUE(world.log().Contains("The data folder is not usable"));
  Settings::Reload();
  Settings::SetInt("k", 1);  // logged, not fatal
  EXPECT_EQ(Settings::GetInt("k"), 1) << "the value still lives in memory";
}

TEST(Resources, PathsStayInsideTheResourceFolder) {
  TestWorld world;
  const std::string root = JoinPath(world.dataDir(), "res");
  ASSERT_TRUE(MakeDirectories(JoinPath(root, "CrossPromotion/Developers")));
  ASSERT_TRUE(WriteFileAtomic(JoinPath(root, "CrossPromotion/Developers/Alder.xml"), "<games/>"));
  ASSERT_TRUE(WriteFileAtomic(JoinPath(world.dataDir(), "secret.txt"), "secret"));
  const std::string previous = Resources::Root();
  Resources::SetRoot(root);
  EXPECT_EQ(Resources::LoadText("CrossPromotion/Developers/Alder").value_or(""), "<games/>");
  for (const char* bad : {"../secret", "/etc/passwd", "CrossPromotion/../../secret", "", "a//b"})
    EXPECT_FALSE(Resources::LoadText(bad).has_value()) << bad;
  Resources::SetRoot(previous);
}

TEST(ContentRoot, FoundBesideTheProgramOrWhereTheEnvironmentSays) {
  const std::string top = testing_support::MakeTempDir("rg-content");
  const std::string installed = JoinPath(top, "opt/game");
  ASSERT_TRUE(MakeDirectories(JoinPath(installed, "bin")));
  ASSERT_TRUE(MakeDirectories(JoinPath(installed, "share/robot-game/levels")));
  ASSERT_TRUE(WriteFileAtomic(JoinPath(installed, "share/robot-game/levels/levels.json"), "{}"));
  // A share/robot-game without the level file is not taken for the game's content.
  ASSERT_TRUE(MakeDirectories(JoinPath(installed, "bin/tools/share/robot-game")));
  ASSERT_TRUE(MakeDirectories(JoinPath(installed, "bin/tools/deep")));

  const std::string content = JoinPath(installed, "share/robot-game");
  EXPECT_EQ(Content::Find(JoinPath(installed, "bin"), nullptr), content) << "an installed layout";
  EXPECT_EQ(Content::Find(JoinPath(installed, "bin/tools/deep"), nullptr), content) << "a program further down";
  EXPECT_EQ(Content::Find(JoinPath(installed, "bin"), ""), content) << "an empty override is no override";
  EXPECT_EQ(Content::Find(JoinPath(installed, "bin"), "/somewhere/else"), "/somewhere/else")
      << "an explicit folder is taken as it is, so that a wrong one is reported, not replaced";
  EXPECT_EQ(Content::Find(JoinPath(top, "nothing/here"), nullptr), "") << "no content anywhere above";
  EXPECT_EQ(Content::Find("", nullptr), "");
}

TEST(Url, OnlyWebAndStoreAddressesAreOpenedAndHeadlessOnlyLogs) {
  TestWorld world;
  Application::SetHeadless(true);
  EXPECT_TRUE(Url::Open("https://example.org/privacy"));
  EXPECT_TRUE(world.log().Contains("Opening URL: https://example.org/privacy"));
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://x.org/a b", "-e https://x", ""})
    EXPECT_FALSE(Url::Open(bad)) << bad;
  EXPECT_EQ(Url::Opened().back(), "https://example.org/privacy");
}

}  // namespace
