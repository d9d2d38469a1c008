/*
 * Keeps a session as one JSON file and brings it back for a replay. A recording run captures the
 * data files before play and writes everything at its end; a replay reads the recording, applies
 * its options and restores the data files before the first scene loads. WriteRecording and
 * ReadRecording have to agree on the keys, and failures come back as false with a reason.
 */
#include "app/replay.h"

#include "platform/io/files.h"

#include <nlohmann/json.hpp>

namespace app {
namespace {
using Json = nlohmann::ordered_json;
// Compared as a whole, so a change to this text makes ReadRecording refuse the files written
// before it.
constexpr const char* kFormat = "robot-game recording 1";
constexpr const char* kSaveFile = "SavedGame.json";
constexpr const char* kSettingsFile = "settings.json";

// Null records that the file was absent, which is not the same as an empty file.
Json Optional(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }
std::optional<std::string> ReadOptional(const Json& doc, const char* key) {
  if (!doc.contains(key) || doc.at(key).is_null()) return std::nullopt;
  return doc.at(key).get<std::string>();
}

// With no text in the recording the file is removed, so that a replay does not start from progress
// the recorded session never had.
bool Restore(const std::optional<std::string>& text, const std::string& path, std::string& error) {
  if (text) return rg::WriteFileAtomic(path, *text, &error);
  return rg::RemoveFile(path, &error);
}
}  // namespace

void CaptureDataFiles(const std::string& dataDir, Recording& recording) {
  recording.save = rg::ReadTextFile(rg::JoinPath(dataDir, kSaveFile));
  recording.settings = rg::ReadTextFile(rg::JoinPath(dataDir, kSettingsFile));
}

// The folder has to exist before the files are written, and a failure on the save leaves the
// settings untouched.
bool RestoreDataFiles(const Recording& recording, const std::string& dataDir, std::string& error) {
  if (!rg::MakeDirectories(dataDir, &error)) return false;
  return Restore(recording.save, rg::JoinPath(dataDir, kSaveFile), error) &&
         Restore(recording.settings, rg::JoinPath(dataDir, kSettingsFile), error);
}

bool WriteRecording(const Recording& recording, const std::string& path, std::string& error) {
  const Options& o = recording.options;
  Json doc = Json::object();
  doc["format"] = kFormat;
  doc["scene"] = o.scene;
  doc["level"] = o.level ? Json(*o.level) : Json(nullptr);
  doc["player"] = o.player ? Json(*o.player) : Json(nullptr);
  doc["platform"] = o.platform;
  doc["fps"] = o.fps;
  doc["seed"] = o.seed;
  doc["ads"] = o.ads;
  Json events = Json::array();
  for (const RecordedEvent& e : recording.events) events.push_back({{"frame", e.frame}, {"command", e.command}});
  doc["events"] = std::move(events);
  doc["endFrame"] = recording.endFrame;
  doc["save"] = Optional(recording.save);
  doc["settings"] = Optional(recording.settings);
  return rg::WriteFileAtomic(path, doc.dump(2) + "\n", &error);
}

bool ReadRecording(const std::string& path, Recording& recording, std::string& error) {
  auto text = rg::ReadTextFile(path, &error);
  if (!text) return false;
  // The last argument turns exceptions off: text that is not JSON gives a discarded value, tested
  // next.
  const Json doc = Json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || doc.value("format", "") != kFormat) {
    error = "not a recording of this game";
    return false;
  }
  // A missing key or a wrong type throws and becomes a reason in the catch below; `recording` may
  // be partly filled by then.
  try {
    Options& o = recording.options;
    o.scene = doc.at("scene").get<std::string>();
    if (!doc.at("level").is_null()) o.level = doc.at("level").get<int>();
    if (!doc.at("player").is_null()) o.player = doc.at("player").get<int>();
    o.platform = doc.at("platform").get<std::string>();
    o.fps = doc.at("fps").get<int>();
    o.seed = doc.at("seed").get<uint64_t>();
    // Read with a default, unlike its neighbours, so a recording without this key still loads.
    o.ads = doc.value("ads", "");
    recording.endFrame = doc.at("endFrame").get<int>();
    recording.save = ReadOptional(doc, "save");
    recording.settings = ReadOptional(doc, "settings");
    int last = 0;
    for (const Json& e : doc.at("events")) {
      RecordedEvent event{e.at("frame").get<int>(), e.at("command").get<std::string>()};
      // The replay walks the events forward only. Frames 10, 10, 12 pass, since commands may share
      // a frame; 10, 9 is refused, and so is a negative first frame.
      if (event.frame < last) throw std::runtime_error("events out of order");
      last = event.frame;
      recording.events.push_back(std::move(event));
    }
    // These values did not pass through ParseOptions, so its limits are applied again; the runner
    // divides by fps.
    if (o.fps < 1 || o.fps > 1000 || (o.platform != "desktop" && o.platform != "android"))
      throw std::runtime_error("bad options");
  } catch (const std::exception& e) {
    error = std::string("damaged recording (") + e.what() + ")";
    return false;
  }
  return true;
}

// The script, the new recording and the limits are dropped because a replay ends at the recorded
// frame. Output paths, the data folder and the choice of window stay as given on the command line.
void ApplyRecordedOptions(const Recording& recording, Options& options) {
  const Options& r = recording.options;
  options.scene = r.scene;
  options.level = r.level;
  options.player = r.player;
  options.platform = r.platform;
  options.fps = r.fps;
  options.seed = r.seed;
  options.ads = r.ads;
  options.script.clear();
  options.record.clear();
  options.frames.reset();
  options.seconds.reset();
}

}  // namespace app
