#include "app/last_resort.h"
#include "platform/io/files.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <thread>

namespace {

// Stands for everything that would write on the way out: the engine, the save, the log.
struct WritesOnTheWayOut {
  std::string path;
  ~WritesOnTheWayOut() { rg::WriteFileAtomic(path, "written while unwinding"); }
};

void PlayThroughABug(const std::string& marker) {
  app::InstallLastResort();
  app::NoteInput("replay:3: click /Canvas/Play");
  WritesOnTheWayOut guard{marker};
  const nlohmann::json number = 1;
  (void)number.get<std::string>();  // a library exception that no reader caught
}

TEST(LastResort, AnEscapedExceptionEndsTheProgramWithOneLineAndWritesNothing) {
  const std::string dir = testing_support::MakeTempDir();
  const std::string marker = dir + "/SavedGame.json";
  // On a thread of its own: the test framework catches exceptions, and none of its frames may
  // stand between this one and the last resort, as none stands in the game.
  EXPECT_EXIT(std::thread(PlayThroughABug, marker).join(), ::testing::ExitedWithCode(1),
              "robot-game: stopped by an unexpected error \\(\\[json.exception.type_error.302\\] type must be string, "
              "but is number\\) while taking up replay:3: click /Canvas/Play; the save file was not touched\n$");
  EXPECT_FALSE(rg::FileExists(marker)) << "no destructor ran";
  testing_support::RemoveTree(dir);
}

TEST(LastResort, TheLineNamesWhatItCan) {
  EXPECT_EQ(app::DescribeUncaught(std::make_exception_ptr(std::runtime_error("boom")), ""),
            "robot-game: stopped by an unexpected error (boom); the save file was not touched");
  EXPECT_EQ(app::DescribeUncaught(std::make_exception_ptr(42), "the script a.txt"),
            "robot-game: stopped by an unexpected error (an unknown error) while taking up the script a.txt; the save file "
            "was not touched");
  EXPECT_EQ(app::DescribeUncaught(nullptr, ""),
            "robot-game: stopped by an unexpected error (the program ended abnormally); the save file was not touched");
}

}  // namespace
