// Opening a web address in the user's browser. The address is handed to the desktop's opener
// as a single argument, never through a shell, and the game never waits for the opener: a
// browser that takes its time to start must not freeze the window. Headless it is only logged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rg::Url {
// True for the addresses the game may open: http, https and app-store (market) links.
bool IsOpenable(std::string_view url);
// The address with every byte that cannot stand in one (spaces, control characters, bytes
// outside ASCII, quotes and angle brackets...) written as %XX. Escapes already there are kept.
std::string Encoded(std::string_view url);
// Logs "Opening URL: <address>" with the address encoded and, with a window, starts the opener
// without waiting for it. False for a refused address or when no opener could be started.
bool Open(std::string_view url);
// Every address opened in this process, encoded, in order (tests and the runner's dump read it).
const std::vector<std::string>& Opened();
}  // namespace rg::Url
