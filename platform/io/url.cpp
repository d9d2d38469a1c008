#include "platform/io/url.h"

#include "platform/core/application.h"
#include "platform/core/log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace rg::Url {
namespace {
std::vector<std::string>& OpenedList() {
  static std::vector<std::string> opened;
  return opened;
}
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// What RFC 3986 lets stand in an address as it is: the unreserved and reserved characters, and
// '%' so that an address that is already encoded stays as it is.
bool StandsAsItIs(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  static constexpr std::string_view kMarks = "-._~:/?#[]@!$&'()*+,;=%";
  return kMarks.find(static_cast<char>(c)) != std::string_view::npos;
}
}  // namespace

bool IsOpenable(std::string_view url) {
  return StartsWith(url, "https://") || StartsWith(url, "http://") || StartsWith(url, "market://");
}

std::string Encoded(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (const char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (StandsAsItIs(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0f];
    }
  }
  return out;
}

bool Open(std::string_view url) {
  // Only the scheme decides; whatever follows it is encoded, so it can neither end the address
  // nor reach the opener as anything but one argument.
  if (!IsOpenable(url)) {
    Log::Error("Refusing to open the address '" + Encoded(url) + "'");
    return false;
  }
  std::string address = Encoded(url);
  Log::Info("Opening URL: " + address);
  OpenedList().push_back(address);
  if (Application::isHeadless()) return true;
  char program[] = "xdg-open";
  char* argv[] = {program, address.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Log::Warning("No program to open web addresses was found (xdg-open)");
    return false;
  }
  // The opener may run for as long as the browser takes to start; it is reaped on a thread of
  // its own so that the game goes on at once and no finished opener lingers.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

const std::vector<std::string>& Opened() { return OpenedList(); }

}  // namespace rg::Url
