/*
 * Passes each log entry to the live captures, then as one formatted line to stdout and to an
 * optional file. All functions share one process-wide state, and captures enter and leave it
 * through their constructor and destructor.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

namespace rg {
namespace {

struct LogState {
  bool console = true;
  std::unique_ptr<std::ofstream> file;
  // Not owned: each capture adds its own address and removes it when destroyed.
  std::vector<LogCapture*> captures;
};

LogState& State() {
  // Built on first use, so code that logs during static initialisation finds it ready.
  static LogState state;
  return state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

}  // namespace

namespace Log {

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

std::string Format(const LogEntry& entry) {
  std::string line = "[";
  line += LevelName(entry.level);
  line += "] ";
  line += entry.text;
  return line;
}

void Write(LogLevel level, std::string_view text) {
  LogState& state = State();
  LogEntry entry{level, std::string(text)};
  // Captures get the entry even with the console off and no file open; only the formatting below
  // is skipped then.
  for (LogCapture* capture : state.captures) capture->entries_.push_back(entry);
  if (state.console || state.file) {
    const std::string line = Format(entry);
    if (state.console) {
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputc('\n', stdout);
    }
    if (state.file) {
      *state.file << line << '\n';
      // Flushed per line so that lines already written are not left in the stream's buffer if the
      // program crashes.
      state.file->flush();
    }
  }
}

void SetConsole(bool enabled) { State().console = enabled; }
bool ConsoleEnabled() { return State().console; }

bool SetFile(const std::string& path) {
  LogState& state = State();
  // The old file is closed before the new one opens, so a failed open leaves file logging off, and
  // the error below reaches only the console and captures. An empty path just turns file logging
  // off and counts as success.
  state.file.reset();
  if (path.empty()) return true;
  auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
  if (!*file) {
    Error("Cannot open the log file " + path);
    return false;
  }
  state.file = std::move(file);
  return true;
}

}  // namespace Log

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() { std::erase(State().captures, this); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

// Counts entries, not occurrences: an entry "hit hit" adds 1 for "hit". Case matters, and an empty
// text matches every entry.
int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.text.find(text) != std::string::npos;
  }));
}

int LogCapture::CountLevel(LogLevel level) const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

// Every entry ends with a newline, the last included; with no entries the result is empty.
std::string LogCapture::Joined() const {
  std::string out;
  for (const LogEntry& e : entries_) out += Log::Format(e) + "\n";
  return out;
}

}  // namespace rg
