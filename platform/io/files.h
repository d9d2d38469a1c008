// Whole-file reading and writing. Writes are atomic: the new text goes to a temporary file in
// the same folder ("NAME.tmp." and six random characters, unique to the write), is flushed to
// disk and then renamed over the old file, so a crash or a full disk in the middle of a write
// leaves the previous file as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rg {

// A folder is refused with a reason.
std::optional<std::string> ReadTextFile(const std::string& path, std::string* error = nullptr);
bool WriteFileAtomic(const std::string& path, const std::string& content, std::string* error = nullptr);
bool FileExists(const std::string& path);
bool RemoveFile(const std::string& path, std::string* error = nullptr);
bool RenameFile(const std::string& from, const std::string& to, std::string* error = nullptr);
// Creates the folder and its parents; true when it exists afterwards.
bool MakeDirectories(const std::string& path, std::string* error = nullptr);
// Whether `name` (without its folder) is one of the temporary files a write leaves behind when
// the process dies in the middle of it.
bool IsTemporaryName(std::string_view name);
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace rg
