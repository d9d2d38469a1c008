// The game's log: levels, a console, an optional file, and captures that tests read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rg {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Console output goes to standard output; tests and tools may turn it off.
void SetConsole(bool enabled);
bool ConsoleEnabled();
// Appends every line to `path` as well; an empty path closes the file. False when the file
// cannot be opened (the error is logged to the console).
bool SetFile(const std::string& path);
// How a line reads in the console and the file: "[warning] text".
std::string Format(const LogEntry& entry);
}  // namespace Log

// Collects every entry written while it exists; captures may nest.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  bool Contains(std::string_view text) const;  // some entry holds the text
  int Count(std::string_view text) const;      // entries holding the text
  int CountLevel(LogLevel level) const;
  void Clear() { entries_.clear(); }
  std::string Joined() const;  // every entry formatted, one a line

 private:
  friend void Log::Write(LogLevel, std::string_view);
  std::vector<LogEntry> entries_;
};

}  // namespace rg
