/*
 * Stores a session as one JSON document and reads it back. On the way out the options, events and
 * data files are copied into the document as they are. On the way in ReadRecording checks the
 * format, then ReadFields rebuilds the option values as command line arguments and parses each
 * event as a script line, so damage shows before a replay begins. Helpers report a bad field by
 * throwing BadRecording, which ReadRecording turns into an error text. The JSON keys are the
 * contract between WriteRecording and ReadFields and must change together.
 */
#include "app/replay.h"

#include "app/script.h"
#include "platform/io/files.h"
#include "platform/io/json_text.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace app {
namespace {
using Json = nlohmann::ordered_json;
// Compared whole when reading, so changing this text makes every recording written before
// unreadable.
constexpr const char* kFormat = "robot-game recording 1";
constexpr const char* kSaveFile = "SavedGame.json";
constexpr const char* kSettingsFile = "settings.json";

// Null marks a file that did not exist, which keeps it apart from one that existed but was empty.
Json Optional(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// A file the session did not have is removed, or the replay would start from whatever the folder
// already held.
bool Restore(const std::optional<std::string>& text, const std::string& path, std::string& error) {
  if (text) return rg::WriteFileAtomic(path, *text, &error);
  return rg::RemoveFile(path, &error);
}
}  // namespace

// Has to run before the session can save anything; the runner calls it before the first scene
// loads.
void CaptureDataFiles(const std::string& dataDir, Recording& recording) {
  recording.save = rg::ReadTextFile(rg::JoinPath(dataDir, kSaveFile));
  recording.settings = rg::ReadTextFile(rg::JoinPath(dataDir, kSettingsFile));
}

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
  // Each inner pair starts with a string, so the JSON library builds an object with two keys here,
  // not a nested array.
  for (const RecordedEvent& e : recording.events) events.push_back({{"frame", e.frame}, {"command", e.command}});
  doc["events"] = std::move(events);
  doc["endFrame"] = recording.endFrame;
  doc["save"] = Optional(recording.save);
  doc["settings"] = Optional(recording.settings);
  return rg::WriteFileAtomic(path, rg::JsonText(doc, 2) + "\n", &error);
}

namespace {
struct BadRecording : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The reference points into `doc` and is valid only as long as that document is.
const Json& Member(const Json& doc, const char* key) {
  const auto it = doc.find(key);
  if (it == doc.end()) throw BadRecording(std::string(key) + " is missing");
  return *it;
}

// A recorded option as the command line would have been given it, so that the command line's
// own checks decide: a recording can ask for nothing that the options would refuse.
void AddOption(const Json& doc, const char* key, const char* option, bool number, std::vector<std::string>& args) {
  const Json& value = Member(doc, key);
  // The key must be present, but null or empty text means the option was not given, and its
  // default stays.
  if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty())) return;
  if (number ? !value.is_number_integer() : !value.is_string())
    throw BadRecording(std::string(key) + " is not " + (number ? "a whole number" : "text"));
  args.push_back(option);
  // For example `"fps": 60` becomes `--fps` `60`, while 60.0 is a floating value and was refused
  // above.
  args.push_back(number ? value.dump() : value.get<std::string>());
}

int WholeNumber(const Json& value, const std::string& what, long long lo, long long hi) {
  if (!value.is_number_integer()) throw BadRecording(what + " is not a whole number");
  // An unsigned value too large for long long would wrap: 18446744073709551615 would read as -1.
  // Anything above `hi` therefore becomes `hi + 1`, which the range check refuses. This needs a
  // `hi` that is not negative, and one within int for the final cast.
  const long long n = value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(hi)
                          ? hi + 1
                          : value.get<long long>();
  if (n < lo || n > hi) throw BadRecording(what + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
  return static_cast<int>(n);
}

// Unlike Member, a missing key is accepted and means the same as null: there was no such file.
std::optional<std::string> FileText(const Json& doc, const char* key) {
  const auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw BadRecording(std::string(key) + " is not text");
  return it->get<std::string>();
}

void ReadFields(const Json& doc, Recording& recording) {
  std::vector<std::string> args;
  AddOption(doc, "scene", "--scene", false, args);
  AddOption(doc, "level", "--level", true, args);
  AddOption(doc, "player", "--player", true, args);
  AddOption(doc, "platform", "--platform", false, args);
  AddOption(doc, "fps", "--fps", true, args);
  AddOption(doc, "seed", "--seed", true, args);
  // A recording without this key is still accepted, and the option keeps its default.
  if (doc.contains("ads")) AddOption(doc, "ads", "--ads", false, args);
  std::string optionError;
  if (!ParseOptions(args, recording.options, optionError)) throw BadRecording(optionError);
  // Read ahead of the events because it is the upper bound for their frames.
  recording.endFrame = WholeNumber(Member(doc, "endFrame"), "endFrame", 0, kMaxFrames);
  recording.save = FileText(doc, "save");
  recording.settings = FileText(doc, "settings");
  const Json& events = Member(doc, "events");
  if (!events.is_array()) throw BadRecording("events is not a list");
  int last = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    const std::string at = "event " + std::to_string(i + 1);
    const Json& e = events[i];
    if (!e.is_object()) throw BadRecording(at + " is not an object");
    // The previous event's frame is the lower bound, so frames 5, 5, 9 pass and 5, 3 is refused.
    // The replay loop walks the list once, in order, and relies on this.
    const int frame = WholeNumber(Member(e, "frame"), at + ": frame", last, recording.endFrame);
    const Json& command = Member(e, "command");
    if (!command.is_string()) throw BadRecording(at + ": command is not text");
    ScriptError lineError{};
    const auto parsed = ParseLine(command.get<std::string>(), static_cast<int>(i) + 1, lineError);
    if (!parsed) throw BadRecording(at + ": " + (lineError.reason.empty() ? "empty command" : lineError.reason));
    // Commands that parse but are not input, such as a scene load, are refused here, before any of
    // the session has run.
    if (!IsInput(parsed->kind)) throw BadRecording(at + ": '" + parsed->text + "' is not input");
    last = frame;
    recording.events.push_back({frame, command.get<std::string>()});
  }
}
}  // namespace

bool ReadRecording(const std::string& path, Recording& recording, std::string& error) {
  auto text = rg::ReadTextFile(path, &error);
  if (!text) return false;
  // With exceptions switched off, malformed text gives a discarded value, which the next check
  // catches.
  const Json doc = Json::parse(*text, nullptr, false);
  // Compared as JSON values: a "format" of another kind is simply another format.
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("format") || doc.at("format") != Json(kFormat)) {
    error = "not a recording of this game";
    return false;
  }
  // Filled separately and moved out only on success, so a refused file leaves the caller's
  // recording as it was.
  Recording read;
  try {
    ReadFields(doc, read);
  } catch (const BadRecording& bad) {
    error = std::string("damaged recording (") + bad.what() + ")";
    return false;
  }
  recording = std::move(read);
  return true;
}

// Options not assigned here, such as the window, the dump and the data folder, stay as the caller
// gave them.
void ApplyRecordedOptions(const Recording& recording, Options& options) {
  const Options& r = recording.options;
  options.scene = r.scene;
  options.level = r.level;
  options.player = r.player;
  options.platform = r.platform;
  options.fps = r.fps;
  options.seed = r.seed;
  options.ads = r.ads;
  // A replay takes its input from the events and its length from endFrame, so the script and both
  // limits are dropped. Clearing `record` keeps the replay from being recorded in turn.
  options.script.clear();
  options.record.clear();
  options.frames.reset();
  options.seconds.reset();
}

}  // namespace app
