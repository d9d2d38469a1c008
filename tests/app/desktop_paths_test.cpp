/*
 * Checks how the pictures folder is read from a desktop's user folders file and how a screenshot
 * gets an unused name. Single lines are parsed without touching the disk; the folder lookup and
 * the naming then run in a temporary home, which is removed at the end.
 */
#include "app/window/desktop_paths.h"
#include "platform/io/files.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

namespace {

TEST(UserFolders, APicturesLineGivesItsFolderAndAnythingElseGivesNone) {
  struct Case {
    const char* line;
    const char* folder;  // "" for none
  };
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"", "/home/ana/Pictures"},
      {"XDG_PICTURES_DIR=\"$HOME/Bilder/\"", "/home/ana/Bilder"},
      {"XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos"},
      {"XDG_PICTURES_DIR=\"$HOME/\"", ""},           // the home folder itself: no folder of its own
      {"XDG_PICTURES_DIR=\"relative/path\"", ""},    // not absolute
      {"XDG_PICTURES_DIR=\"$HOME/Pictures", ""},     // no closing quote
      {"XDG_MUSIC_DIR=\"$HOME/Music\"", ""},
      {"# XDG_PICTURES_DIR=\"$HOME/Pictures\"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(app::ParseUserDirLine(c.line, "XDG_PICTURES_DIR", "/home/ana"), c.folder) << c.line;
}

TEST(UserFolders, ThePicturesFolderComesFromTheDesktopsFileElseFromHome) {
  const std::string home = testing_support::MakeTempDir("rg-home");
  EXPECT_EQ(app::PicturesFolder(home.c_str(), nullptr), home + "/Pictures") << "no user folders file";
  EXPECT_EQ(app::PicturesFolder(nullptr, nullptr), "") << "no home: no folder to guess";
  rg::MakeDirectories(home + "/elsewhere");
  rg::WriteFileAtomic(home + "/elsewhere/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
  // The second argument is the folder that holds user-dirs.dirs, while $HOME inside that file
  // stands for the first argument.
  EXPECT_EQ(app::PicturesFolder(home.c_str(), (home + "/elsewhere").c_str()), home + "/Fotos");

  // Pictures of the same second do not replace each other.
  const std::string first = app::FreeScreenshotPath(home, 1000);
  // The file has to exist before the second call: both calls pass the same time, so only the file
  // on disk makes the names differ.
  rg::WriteFileAtomic(first, "x");
  const std::string second = app::FreeScreenshotPath(home, 1000);
  EXPECT_NE(first, second);
  // "-2.png" is six characters long, hence the 6.
  EXPECT_EQ(second.substr(second.size() - 6), "-2.png");
  testing_support::RemoveTree(home);
}

}  // namespace
