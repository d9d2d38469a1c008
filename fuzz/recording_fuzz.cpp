// A recording is a file given to --replay: anyone may hand one over. Whatever it holds, reading
// it must not crash; a refused file gives a reason; an accepted one holds options that a replay
// can run with, and writing it out again gives a recording that reads as the same.
#include "app/replay.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr const char* kTarget = "recording";

bool Same(const app::Recording& a, const app::Recording& b) {
  const app::Options &x = a.options, &y = b.options;
  if (x.scene != y.scene || x.level != y.level || x.player != y.player || x.platform != y.platform || x.fps != y.fps ||
      x.seed != y.seed || x.ads != y.ads)
    return false;
  if (a.endFrame != b.endFrame || a.save != b.save || a.settings != b.settings || a.events.size() != b.events.size())
    return false;
  for (size_t i = 0; i < a.events.size(); ++i)
    if (a.events[i].frame != b.events[i].frame || a.events[i].command != b.events[i].command) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::ScratchFolder() + "/recording.json";
  fuzz::WriteFile(path, text);
  app::Recording recording;
  std::string error;
  if (!app::ReadRecording(path, recording, error)) {
    if (error.empty()) fuzz::Fail(kTarget, "a recording refused without a reason", text);
    return 0;
  }
  const app::Options& o = recording.options;
  if (o.fps < 1 || o.fps > 1000 || (o.platform != "desktop" && o.platform != "android"))
    fuzz::Fail(kTarget, "a recording with options that the command line refuses", text);
  int last = 0;
  for (const app::RecordedEvent& event : recording.events) {
    if (event.frame < last) fuzz::Fail(kTarget, "events out of order", text);
    last = event.frame;
  }
  const std::string copy = fuzz::ScratchFolder() + "/copy.json";
  if (!app::WriteRecording(recording, copy, error)) fuzz::Fail(kTarget, "an accepted recording cannot be written", error);
  app::Recording again;
  if (!app::ReadRecording(copy, again, error)) fuzz::Fail(kTarget, "a written recording does not read back", error);
  if (!Same(recording, again)) fuzz::Fail(kTarget, "a recording changed across a write and a read", text);
  return 0;
}
