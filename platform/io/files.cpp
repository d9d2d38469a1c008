#include "platform/io/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace rg {
namespace {
constexpr const char* kTempInfix = ".tmp.";
// Takes the code as an argument because clean-up calls may overwrite errno before the message is
// made.
void SetError(std::string* error, const std::string& what, int code) {
  if (error) *error = what + ": " + std::strerror(code);
}
}  // namespace

std::optional<std::string> ReadTextFile(const std::string& path, std::string* error) {
  // A folder opens as a stream on Linux and reads as nothing: refuse it by name.
  if (struct stat st {}; ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    if (error) *error = path + " is a folder, not a file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, "cannot open " + path, errno);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    SetError(error, "cannot read " + path, errno);
    return std::nullopt;
  }
  return text.str();
}

bool IsTemporaryName(std::string_view name) {
  const size_t at = name.rfind(kTempInfix);
  return at != std::string_view::npos && at > 0 && name.size() == at + std::strlen(kTempInfix) + 6;
}

bool WriteFileAtomic(const std::string& path, const std::string& content, std::string* error) {
  // A name of its own for every write: two games, or two writes, never share a temporary file.
  // It is made in room kept from the last write (a save in a fight's frame makes nothing).
  thread_local std::string temp;
  temp.assign(path);
  temp += kTempInfix;
  temp += "XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    SetError(error, "cannot create a temporary file beside " + path, errno);
    return false;
  }
  // mkostemp makes the file private; a save is an ordinary user file.
  ::fchmod(fd, 0644);
  size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      SetError(error, "cannot write " + temp, code);
      return false;
    }
    written += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int code = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    SetError(error, "cannot flush " + temp, code);
    return false;
  }
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlink(temp.c_str());
    SetError(error, "cannot close " + temp, code);
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int code = errno;
    ::unlink(temp.c_str());
    SetError(error, "cannot replace " + path, code);
    return false;
  }
  // Make the rename itself durable. The folder's name goes in the temporary name's room.
  const size_t slash = path.rfind('/');
  std::string& folder = temp;
  if (slash == std::string::npos) folder.assign(".");
  else folder.assign(path, 0, slash == 0 ? 1 : slash);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFile(const std::string& path, std::string* error) {
  // A file that is already missing counts as deleted.
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  SetError(error, "cannot delete " + path, errno);
  return false;
}

bool RenameFile(const std::string& from, const std::string& to, std::string* error) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  SetError(error, "cannot rename " + from + " to " + to, errno);
  return false;
}

bool MakeDirectories(const std::string& path, std::string* error) {
  // A folder already there is the common case (every save asks): told without making a path.
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return true;
  // The error-code forms only: a folder that cannot be examined (a loop of links, no permission)
  // is a reason to play without saving, never an exception.
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  std::error_code statError;
  if (std::filesystem::is_directory(path, statError)) return true;
  const std::error_code& cause = ec ? ec : statError;
  if (error) *error = "cannot create the folder " + path + ": " + (cause ? cause.message() : "not a folder");
  return false;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace rg
