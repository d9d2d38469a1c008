#include "platform/io/content_root.h"

#include "platform/io/files.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace rg::Content {
namespace {

// The one file every content folder has: a folder without it is someone else's "content".
constexpr const char* kMarker = "levels/levels.json";

bool HoldsContent(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::is_regular_file(folder / kMarker, ec);
}

std::string ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

std::string& Folder() {
  static std::string folder = Find(ProgramFolder(), std::getenv("RG_CONTENT_DIR"));
  return folder;
}

}  // namespace

std::string Find(const std::string& programFolder, const char* overrideFolder) {
  // An explicit choice is taken as it is, even when it holds nothing: the program then reports
  // the folder it was told to use rather than quietly playing another one.
  if (overrideFolder && *overrideFolder) return overrideFolder;
  if (programFolder.empty()) return {};
  std::filesystem::path at = programFolder;
  for (int depth = 0; depth < 8 && !at.empty(); ++depth) {
    if (HoldsContent(at / "share/robot-game")) return (at / "share/robot-game").lexically_normal().string();
    if (at == at.root_path()) break;
    at = at.parent_path();
  }
  return {};
}

const std::string& Root() { return Folder(); }
void SetRoot(std::string folder) { Folder() = std::move(folder); }

std::string Path(const std::string& relative) {
  const std::string& root = Root();
  return root.empty() ? std::string() : JoinPath(root, relative);
}

}  // namespace rg::Content
