/*
 * Gives each test world its own temporary data folder and deletes it with the world. The
 * constructor silences the console log and points the data directory there before reloading
 * settings.
 */
#include "tests/support/test_world.h"

#include "platform/io/data_dir.h"
#include "platform/io/settings.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

std::string MakeTempDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp fills in the X's in place, so pattern becomes the real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  return pattern;
}

void RemoveTree(const std::string& path) {
  // With an error code, a filesystem failure is ignored instead of thrown, which matters in the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

TestWorld::TestWorld(float frameTime, uint64_t seed)
    : dataDir_(MakeTempDir()), engine_({.headless = true, .seed = seed}), frameTime_(frameTime) {
  rg::Log::SetConsole(false);
  rg::DataDir::SetPath(dataDir_);
  rg::Settings::Reload();
}

TestWorld::~TestWorld() { RemoveTree(dataDir_); }

}  // namespace testing_support
