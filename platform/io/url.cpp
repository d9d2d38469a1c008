/*
 * Checks a web address, records it and hands it to the desktop's opener. Without a window it stops
 * after recording and reports success.
 */
#include "platform/io/url.h"

#include "platform/core/application.h"
#include "platform/core/log.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace rg::Url {
namespace {
std::vector<std::string>& OpenedList() {
  static std::vector<std::string> opened;
  return opened;
}
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
}  // namespace

bool IsOpenable(std::string_view url) {
  if (!(StartsWith(url, "https://") || StartsWith(url, "http://") || StartsWith(url, "market://"))) return false;
  // Compared as unsigned, since bytes from 0x80 up would be negative in a signed char and fall
  // under the limit.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

bool Open(std::string_view url) {
  if (!IsOpenable(url)) {
    Log::Error("Refusing to open the address '" + std::string(url) + "'");
    return false;
  }
  Log::Info("Opening URL: " + std::string(url));
  // Recorded before the opener starts, so the list also holds addresses for which none was found.
  OpenedList().emplace_back(url);
  if (Application::isHeadless()) return true;
  // The argument list needs writable, null-terminated text, which a view does not promise.
  std::string address(url);
  char program[] = "xdg-open";
  char* argv[] = {program, address.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Log::Warning("No program to open web addresses was found (xdg-open)");
    return false;
  }
  // The opener returns quickly; reap it so that it does not linger.
  int status = 0;
  waitpid(pid, &status, 0);
  return true;
}

const std::vector<std::string>& Opened() { return OpenedList(); }

}  // namespace rg::Url
