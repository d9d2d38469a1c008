/*
 * Turns a relative resource path into a file under one root folder and reads it whole, as text or
 * bytes. Both loaders go through Locate, so a refused path and an absent file look the same to the
 * caller: an empty optional. The root is shared by all calls and nothing found is cached, so
 * SetRoot takes effect from the next look-up.
 */
#include "platform/io/resources.h"

#include "platform/io/content_root.h"
#include "platform/io/files.h"

#include <fstream>
#include <iterator>

namespace rg::Resources {
namespace {
std::string& RootFolder() {
  static std::string root = Content::Path("resources");
  return root;
}

// A resource path stays inside the resource folder: relative, no "..", no empty parts.
bool IsSafe(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  size_t start = 0;
  // With "<=", a trailing slash is caught too: "a/" has size 2, start becomes 2, and the last part
  // is empty, so the path is refused.
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos) return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}
}  // namespace

void SetRoot(std::string folder) { RootFolder() = std::move(folder); }
const std::string& Root() { return RootFolder(); }

std::string Locate(std::string_view path, const std::vector<std::string>& extensions) {
  if (!IsSafe(path)) return {};
  const std::string base = JoinPath(RootFolder(), std::string(path));
  if (FileExists(base)) return base;
  // Extensions are appended in the caller's order and the first match wins.
  for (const std::string& ext : extensions)
    if (FileExists(base + ext)) return base + ext;
  return {};
}

std::optional<std::string> LoadText(std::string_view path) {
  const std::string file = Locate(path, {".txt", ".xml", ".json"});
  if (file.empty()) return std::nullopt;
  return ReadTextFile(file);
}

std::optional<std::vector<unsigned char>> LoadBytes(std::string_view path, const std::vector<std::string>& extensions) {
  const std::string file = Locate(path, extensions);
  if (file.empty()) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // An empty file gives an empty vector, not nullopt.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace rg::Resources
