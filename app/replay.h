// Recorded sessions: the input a session received, frame by frame, and the options it ran
// with, so that a replay reaches the same end state.
#pragma once

#include "app/options.h"

#include <optional>
#include <string>
#include <vector>

namespace app {

struct RecordedEvent {
  int frame;            // applied before this frame ran (the engine's frame count at the time)
  std::string command;  // the runner command, as a script line
};

struct Recording {
  Options options;
  std::vector<RecordedEvent> events;
  int endFrame = 0;
  // The data folder's files as the session found them: a replay starts from the same progress.
  std::optional<std::string> save;
  std::optional<std::string> settings;
};

// The files a recording carries, read from (capture) or written to (restore) a data folder.
void CaptureDataFiles(const std::string& dataDir, Recording& recording);
bool RestoreDataFiles(const Recording& recording, const std::string& dataDir, std::string& error);

bool WriteRecording(const Recording& recording, const std::string& path, std::string& error);
// A damaged or foreign file is refused with a reason.
bool ReadRecording(const std::string& path, Recording& recording, std::string& error);
// The options that decide a session's course come from the recording.
void ApplyRecordedOptions(const Recording& recording, Options& options);

}  // namespace app
