// Opening a web address in the user's browser. The address is handed to the desktop's opener
// as a single argument, never through a shell; headless it is only logged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rg::Url {
// True for the addresses the game may open: http, https and app-store (market) links without
// spaces or control characters.
bool IsOpenable(std::string_view url);
// Logs "Opening URL: <url>" and, with a window, starts the opener. False for a refused address.
bool Open(std::string_view url);
// Every address opened in this process, in order (tests and the runner's dump read it).
const std::vector<std::string>& Opened();
}  // namespace rg::Url
