/*
 * Exercises the game's contact with the system around it: settings, file writes, the data folder,
 * resource lookup, the content folder and opening web addresses. Most tests work on real files in
 * temporary folders and set up one obstacle, such as a damaged file, a lock held elsewhere or a
 * path that cannot be resolved. They then check the return value, the log and what is left on
 * disk. Several classes under test keep process-wide state, so tests set a path, reload, and
 * restore what they changed.
 */
#include "platform/core/application.h"
#include "platform/io/content_root.h"
#include "platform/io/data_dir.h"
#include "platform/io/files.h"
#include "platform/io/resources.h"
#include "platform/io/settings.h"
#include "platform/io/url.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
  // The key holds an integer, and asking for a float does not convert it: the answer is 0 and not
  // 1.
  EXPECT_EQ(Settings::GetFloat("bazokaActivated"), 0.0f) << "another kind of value reads as absent";

  // Reloading reads the file afresh. No save call comes before it, so the values must have reached
  // the disk through the setters.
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
  // Once the damaged file has been moved to its ".bad" name, the original name is free for a new
  // one.
  Settings::SetInt("x", 3);  // and the store works again
  Settings::Reload();
  EXPECT_EQ(Settings::GetInt("x"), 3);
}

TEST(Settings, TheLogSaysWhatBecameOfADamagedFile) {
  TestWorld world;
  ASSERT_TRUE(WriteFileAtomic(Settings::FilePath(), "[1, 2"));
  // A folder where the damaged file would be kept: it cannot be set aside.
  ASSERT_EQ(::mkdir((Settings::FilePath() + ".bad").c_str(), 0755), 0);
  // The file inside keeps the folder from being removed as an empty one could be, so the damaged
  // file cannot take that name.
  ASSERT_TRUE(WriteFileAtomic(Settings::FilePath() + ".bad/x", "x"));
  Settings::Reload();
  EXPECT_EQ(Settings::GetInt("anything"), 0);
  EXPECT_FALSE(world.log().Contains("kept as settings.json.bad")) << world.log().Joined();
  EXPECT_TRUE(world.log().Contains("could not be set aside")) << world.log().Joined();
  EXPECT_EQ(ReadTextFile(Settings::FilePath()).value_or(""), "[1, 2") << "still where it was";
}

TEST(Settings, TextThatIsNotUtf8IsSavedWithReplacementCharacters) {
  TestWorld world;
  // The bytes 0xFF and 0xFE never occur in valid UTF-8, and nlohmann's JSON writer throws on such
  // text unless told to replace it.
  Settings::SetString("name", "Rivet\xff\xfe");
  EXPECT_EQ(world.log().CountLevel(LogLevel::Error), 0) << world.log().Joined();
  Settings::Reload();
  // EF BF BD is U+FFFD in UTF-8. Each bad byte gets one of its own, and the text before them is
  // unchanged.
  EXPECT_EQ(Settings::GetString("name"), "Rivet\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Files, AtomicWriteReplacesWholeFilesAndReportsFailure) {
  TestWorld world;
  const std::string path = JoinPath(world.dataDir(), "file.txt");
  ASSERT_TRUE(WriteFileAtomic(path, "first"));
  ASSERT_TRUE(WriteFileAtomic(path, "second"));
  EXPECT_EQ(ReadTextFile(path).value_or(""), "second");
  EXPECT_FALSE(FileExists(path + ".tmp"));
  std::string error;
  // The missing parent folders are not created by the write; it fails and fills in the reason.
  EXPECT_FALSE(WriteFileAtomic(JoinPath(world.dataDir(), "no/such/folder/file.txt"), "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ReadTextFile(JoinPath(world.dataDir(), "missing")).has_value());
  // On Linux a folder can be opened for reading and fails just when it is read, so this case has
  // its own message.
  EXPECT_FALSE(ReadTextFile(world.dataDir(), &error).has_value());
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
}

TEST(Files, EveryWriteHasATemporaryFileOfItsOwn) {
  TestWorld world;
  const std::string path = JoinPath(world.dataDir(), "SavedGame.json");
  // What a second writer's temporary file would be under one shared name.
  ASSERT_EQ(::mkdir((path + ".tmp").c_str(), 0755), 0);
  // The folder occupies the fixed name, so the write succeeds just if its temporary file is called
  // something else.
  ASSERT_TRUE(WriteFileAtomic(path, "mine"));
  EXPECT_EQ(ReadTextFile(path).value_or(""), "mine");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Files made by mkstemp start as 0600. The finished file should have the usual rights instead,
  // readable by others.
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "an ordinary file, not a private temporary one";
  EXPECT_TRUE(IsTemporaryName("SavedGame.json.tmp.a1B2c3"));
  // A temporary name is a non-empty name, then ".tmp.", then six characters. The names here break
  // that rule in turn: no marker, three characters after it, nothing before it, nothing after it,
  // and seven characters.
  for (const char* other : {"SavedGame.json", "notes.tmp.txt", ".tmp.abcdef", "SavedGame.json.tmp", "x.tmp.abcdefg"})
    EXPECT_FALSE(IsTemporaryName(other)) << other;
}

TEST(DataDir, AFolderThatCannotBeCreatedIsReportedNotFatal) {
  TestWorld world;
  const std::string blocker = JoinPath(world.dataDir(), "blocker");
  // A plain file as a parent makes creating the folder fail whatever rights the user has.
  ASSERT_TRUE(WriteFileAtomic(blocker, "a file where a folder should be"));
  DataDir::SetPath(JoinPath(blocker, "data"));
  EXPECT_FALSE(DataDir::Ensure());
  EXPECT_TRUE(world.log().Contains("The data folder is not usable"));
  Settings::Reload();
  // Neither the failed folder nor the failed write may lose the value for the running game.
  Settings::SetInt("k", 1);  // logged, not fatal
  EXPECT_EQ(Settings::GetInt("k"), 1) << "the value still lives in memory";
}

TEST(DataDir, AFolderThatCannotBeExaminedIsReportedNotThrown) {
  TestWorld world;
  const std::string a = JoinPath(world.dataDir(), "a"), b = JoinPath(world.dataDir(), "b");
  // The two links point at each other, so resolving either fails with ELOOP instead of "not
  // found". The std::filesystem calls without an error_code throw in that case.
  ASSERT_EQ(::symlink(a.c_str(), b.c_str()), 0);
  ASSERT_EQ(::symlink(b.c_str(), a.c_str()), 0);
  DataDir::SetPath(JoinPath(a, "robot-game"));
  EXPECT_FALSE(DataDir::Ensure());
  // A repeated attempt fails again but must not log a second error.
  EXPECT_FALSE(DataDir::Ensure());
  EXPECT_EQ(world.log().CountLevel(LogLevel::Error), 1) << "said once: " << world.log().Joined();
  EXPECT_TRUE(world.log().Contains("The data folder is not usable"));
  Settings::Reload();
  Settings::SetInt("k", 1);
  EXPECT_EQ(Settings::GetInt("k"), 1);
}

// Another game holds the folder: this one reads it, and writes, renames and deletes nothing.
TEST(DataDir, ASecondGameOnTheSameFolderPlaysWithoutSaving) {
  TestWorld world;
  const std::string folder = JoinPath(world.dataDir(), "shared");
  ASSERT_TRUE(MakeDirectories(folder));
  ASSERT_TRUE(WriteFileAtomic(JoinPath(folder, "settings.json"), "{ damaged"));
  // The name must be the one the data folder's own lock uses, or the two would not conflict.
  const int other = ::open(JoinPath(folder, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(other, 0);
  // A flock belongs to the open file description, so a second open conflicts even inside one
  // process. That lets the test play the other game. LOCK_NB makes a failure return at once
  // instead of blocking.
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

  DataDir::SetPath(folder);
  Settings::Reload();
  EXPECT_EQ(Settings::GetInt("x"), 0);
  // The setter must leave the file alone as well: the damaged text is expected unchanged below,
  // and no ".bad" copy may appear.
  Settings::SetInt("x", 1);
  EXPECT_FALSE(DataDir::Ensure());
  EXPECT_TRUE(world.log().Contains("Another game is using the data folder " + folder)) << world.log().Joined();
  EXPECT_EQ(ReadTextFile(JoinPath(folder, "settings.json")).value_or(""), "{ damaged") << "neither moved nor rewritten";
  EXPECT_FALSE(FileExists(JoinPath(folder, "settings.json.bad")));

  ::close(other);  // the first game ends; the next game to start takes the folder over
  DataDir::SetPath(folder);
  EXPECT_TRUE(DataDir::Ensure());
}

TEST(DataDir, TheHolderRemovesWhatInterruptedWritesLeftBehind) {
  TestWorld world;
  const std::string folder = JoinPath(world.dataDir(), "data");
  ASSERT_TRUE(MakeDirectories(folder));
  // Six characters after ".tmp." mark this as an interrupted write; the other name merely contains
  // ".tmp" and must stay.
  const std::string stale = JoinPath(folder, "SavedGame.json.tmp.Xy12Zq");
  const std::string unrelated = JoinPath(folder, "notes.tmp.txt");
  ASSERT_TRUE(WriteFileAtomic(stale, "half a save"));
  ASSERT_TRUE(WriteFileAtomic(unrelated, "mine"));
  DataDir::SetPath(folder);
  ASSERT_TRUE(DataDir::Ensure());
  EXPECT_FALSE(FileExists(stale));
  EXPECT_TRUE(FileExists(unrelated));
}

TEST(Resources, PathsStayInsideTheResourceFolder) {
  TestWorld world;
  const std::string root = JoinPath(world.dataDir(), "res");
  ASSERT_TRUE(MakeDirectories(JoinPath(root, "CrossPromotion/Developers")));
  ASSERT_TRUE(WriteFileAtomic(JoinPath(root, "CrossPromotion/Developers/Alder.xml"), "<games/>"));
  // This lies one level above the root, where both "../secret" and the longer path through
  // CrossPromotion lead. Their refusal is therefore not just a missing file.
  ASSERT_TRUE(WriteFileAtomic(JoinPath(world.dataDir(), "secret.txt"), "secret"));
  const std::string previous = Resources::Root();
  Resources::SetRoot(root);
  EXPECT_EQ(Resources::LoadText("CrossPromotion/Developers/Alder").value_or(""), "<games/>");
  // Refused are climbing out, absolute paths, an empty path and an empty part between two slashes.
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
  // The search climbs from the program's folder. It meets bin/tools/share/robot-game first, finds
  // no levels/levels.json there and goes on up to the installed folder.
  EXPECT_EQ(Content::Find(JoinPath(installed, "bin/tools/deep"), nullptr), content) << "a program further down";
  EXPECT_EQ(Content::Find(JoinPath(installed, "bin"), ""), content) << "an empty override is no override";
  EXPECT_EQ(Content::Find(JoinPath(installed, "bin"), "/somewhere/else"), "/somewhere/else")
      << "an explicit folder is taken as it is, so that a wrong one is reported, not replaced";
  EXPECT_EQ(Content::Find(JoinPath(top, "nothing/here"), nullptr), "") << "no content anywhere above";
  EXPECT_EQ(Content::Find("", nullptr), "");
}

TEST(Url, OnlyWebAndStoreAddressesAreOpenedAndWhatCannotStandInOneIsEncoded) {
  TestWorld world;
  // In headless mode no desktop program is involved; the addresses are read back from the log and
  // from the list of opened ones.
  Application::SetHeadless(true);
  EXPECT_TRUE(Url::Open("https://example.org/privacy"));
  EXPECT_TRUE(world.log().Contains("Opening URL: https://example.org/privacy"));
  // The scheme has to stand at the very start. A leading dash could be read as an option by the
  // program that opens the address, and a leading space is refused too.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "-e https://x", " https://x", ""})
    EXPECT_FALSE(Url::Open(bad)) << bad;
  // The refused addresses left no entry, so the last one is still the first that was accepted.
  EXPECT_EQ(Url::Opened().back(), "https://example.org/privacy");

  // Characters with a meaning in an address, such as ? = & and #, stay as they are. So does the
  // percent sign, or "%20" would turn into "%2520". Bytes outside ASCII are encoded one by one: é
  // is C3 A9 and becomes %C3%A9.
  const struct {
    const char* given;
    const char* opened;
  } addresses[] = {
      {"https://x.org/a b", "https://x.org/a%20b"},
      {"https://x.org/?q=caf\xc3\xa9&n=1#top", "https://x.org/?q=caf%C3%A9&n=1#top"},
      {"https://x.org/\"quoted\"<b>\n", "https://x.org/%22quoted%22%3Cb%3E%0A"},
      {"https://x.org/already%20encoded", "https://x.org/already%20encoded"},
      {"market://details?id=com.a.b", "market://details?id=com.a.b"},
  };
  for (const auto& a : addresses) {
    EXPECT_TRUE(Url::Open(a.given)) << a.given;
    EXPECT_EQ(Url::Opened().back(), a.opened);
  }
}

// With a window the address goes to the desktop's opener, which may take as long as a browser
// takes to start: the game hands it the address and goes on without waiting for it.
TEST(Url, TheGameNeverWaitsForTheOpener) {
  TestWorld world;
  const std::string bin = JoinPath(world.dataDir(), "bin");
  ASSERT_TRUE(MakeDirectories(bin));
  const std::string args = JoinPath(world.dataDir(), "args"), release = JoinPath(world.dataDir(), "release"),
                    finished = JoinPath(world.dataDir(), "finished");
  // An opener that stays until the test releases it (or 30 s have passed).
  const std::string opener = JoinPath(bin, "xdg-open");
  // The script notes its argument count and arguments in a ".part" file and then renames it, so
  // the test never sees a half-written one. It then checks for the release file every 0.05 s, up
  // to 600 times, and finally creates the finished file.
  ASSERT_TRUE(WriteFileAtomic(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + args + ".part'\nmv '" + args +
                                          ".part' '" + args + "'\ni=0\nwhile [ ! -e '" + release +
                                          "' ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\ntouch '" + finished +
                                          "'\n"));
  ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
  const char* path = std::getenv("PATH");
  // Copied, because changing the variable may invalidate the pointer getenv returned. The old
  // value also stays behind the new folder in PATH, since the script needs mv, sleep and touch.
  const std::string savedPath = path ? path : "";
  ::setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
  Application::SetHeadless(false);
  const bool opened = Url::Open("https://example.org/a page");
  Application::SetHeadless(true);
  ::setenv("PATH", savedPath.c_str(), 1);
  // Checked after PATH and headless mode are back in place, so a failure here does not leak into
  // later tests.
  ASSERT_TRUE(opened);

  // Bounded waits for the opener's own progress; they assert nothing about how long it took.
  auto waitFor = [](const std::string& file) {
    // 1200 waits of 25 ms give at most 30 s, and the loop ends as soon as the file appears.
    for (int i = 0; i < 1200 && !FileExists(file); ++i) ::usleep(25000);
    return FileExists(file);
  };
  ASSERT_TRUE(waitFor(args)) << "the opener was started";
  // The script cannot have finished, because the release file is written further down.
  EXPECT_FALSE(FileExists(finished)) << "the call came back while the opener was still running";
  // The count of 1 shows that the space did not split the address into two arguments.
  EXPECT_EQ(ReadTextFile(args).value_or(""), "1\nhttps://example.org/a%20page\n") << "one argument, encoded";
  ASSERT_TRUE(WriteFileAtomic(release, ""));
  EXPECT_TRUE(waitFor(finished));
}

}  // namespace
