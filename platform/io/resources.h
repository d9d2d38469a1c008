// Resources shipped with the game under content/resources, addressed by a relative path
// without extension ("CrossPromotion/Developers/Alder"), as the game's components name them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rg::Resources {
void SetRoot(std::string folder);
const std::string& Root();
// The file for a resource path: the path as given, or with one of the extensions a resource of
// that kind has. Empty for a path that leaves the resource folder or names nothing.
std::string Locate(std::string_view path, const std::vector<std::string>& extensions);
std::optional<std::string> LoadText(std::string_view path);
std::optional<std::vector<unsigned char>> LoadBytes(std::string_view path, const std::vector<std::string>& extensions);
}  // namespace rg::Resources
