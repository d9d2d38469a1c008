/*
 * Reads the command line into Options with one table that drives both parsing and the help text.
 * ParseOptions splits each argument into name and value, finds the name in the table and lets that
 * entry's function check and store the value. Once all arguments are read it rejects combinations
 * that contradict each other, so the order of options does not matter there. Usage prints the same
 * table, so a new entry shows up in the help without further work.
 */
#include "app/options.h"

#include <charconv>
#include <functional>
#include <limits>

namespace app {
namespace {

// Accepts the text only when the number uses all of it: "12" passes, while "12x", " 12", "+12" and
// an empty text fail. A number too large for T fails as well and leaves `out` unchanged.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// One row of the table. `value` does double duty: it is the placeholder shown in the help, and its
// being null tells ParseOptions that the option takes no value.
struct OptionInfo {
  const char* name;
  const char* value;  // nullptr for a flag
  const char* help;
  // Stores the value and returns whether it was acceptable; for a flag the text is empty.
  std::function<bool(Options&, const std::string&)> apply;
};

const std::vector<OptionInfo>& Table() {
  // Built once, on the first call. The flags return the result of assigning true, so they cannot
  // fail. The text options assign first and then test, so a rejected value may already be in
  // Options when parsing reports the error.
  static const std::vector<OptionInfo> table = {
      {"--help", nullptr, "show this help and exit", [](Options& o, const std::string&) { return o.help = true; }},
      {"--version", nullptr, "print the version and exit",
       [](Options& o, const std::string&) { return o.version = true; }},
      {"--headless", nullptr, "run without a window on a simulated clock (automatic without a display)",
       [](Options& o, const std::string&) { return o.headless = true; }},
      {"--window", nullptr, "open a window, and stop with an error when none can be opened",
       [](Options& o, const std::string&) { return o.window = true; }},
      {"--screenshot", "FILE", "write a PNG of the last drawn frame to FILE when the run ends (needs a window)",
       [](Options& o, const std::string& v) { return !(o.screenshot = v).empty(); }},
      {"--data-dir", "DIR", "keep the save file and settings in DIR",
       [](Options& o, const std::string& v) { return !(o.dataDir = v).empty(); }},
      {"--scene", "NAME", "start in the scene NAME instead of SplashScreen",
       [](Options& o, const std::string& v) { return !(o.scene = v).empty(); }},
      {"--frames", "N", "stop after N frames",
       [](Options& o, const std::string& v) {
         // Parsed into a local first, so a number out of range never reaches the options.
         int n = 0;
         if (!ParseNumber(v, n) || n < 0 || n > kMaxFrames) return false;
         o.frames = n;
         return true;
       }},
      {"--seconds", "S", "stop after S seconds of real (headless: simulated) time",
       [](Options& o, const std::string& v) {
         double s = 0;
         // Written as !(s >= 0) because from_chars also reads "nan", for which s < 0 and s >
         // kMaxSeconds are both false; this form turns it away.
         if (!ParseNumber(v, s) || !(s >= 0) || s > kMaxSeconds) return false;
         o.seconds = s;
         return true;
       }},
      {"--fps", "N", "frames per second of the headless clock (default 60)",
       [](Options& o, const std::string& v) { return ParseNumber(v, o.fps) && o.fps >= 1 && o.fps <= 1000; }},
      {"--log", "FILE", "also write the log to FILE",
       [](Options& o, const std::string& v) { return !(o.logFile = v).empty(); }},
      {"--seed", "N", "seed of the random source (default 1)",
       [](Options& o, const std::string& v) { return ParseNumber(v, o.seed); }},
      {"--script", "FILE", "run the commands of FILE (see README), then stop",
       [](Options& o, const std::string& v) { return !(o.script = v).empty(); }},
      {"--dump", "FILE", "write the game's state as JSON to FILE when the run ends",
       [](Options& o, const std::string& v) { return !(o.dump = v).empty(); }},
      {"--level", "N", "the level to play, as if chosen on the map (from 1)",
       [](Options& o, const std::string& v) {
         int n = 0;
         // Counting starts at 1, so 0 is refused here rather than taken as the first level.
         if (!ParseNumber(v, n) || n < 1 || n > 999) return false;
         o.level = n;
         return true;
       }},
      {"--player", "N", "the character to play, as if chosen in the showroom (from 1)",
       [](Options& o, const std::string& v) {
         int n = 0;
         if (!ParseNumber(v, n) || n < 1 || n > 999) return false;
         o.player = n;
         return true;
       }},
      {"--platform", "NAME", "play as on desktop (default) or android (the back key's rules)",
       [](Options& o, const std::string& v) { return (o.platform = v) == "desktop" || v == "android"; }},
      {"--record", "FILE", "record the session's input to FILE",
       [](Options& o, const std::string& v) { return !(o.record = v).empty(); }},
      {"--replay", "FILE", "replay a recorded session",
       [](Options& o, const std::string& v) { return !(o.replay = v).empty(); }},
      {"--autoplay", nullptr, "let the pilot play --level with --player to its outcome, through the player's controls",
       [](Options& o, const std::string&) { return o.autoplay = true; }},
      {"--check-content", nullptr, "build every scene and level, report gaps, exit non-zero when one stops play",
       [](Options& o, const std::string&) { return o.checkContent = true; }},
      {"--bake-navmesh", nullptr, "write every level's navigation mesh into the content (content/levels/navmesh)",
       [](Options& o, const std::string&) { return o.bakeNavmesh = true; }},
      {"--ads", "RULES", "how the simulated ad services behave (see README)",
       [](Options& o, const std::string& v) { return !(o.ads = v).empty(); }},
  };
  return table;
}

}  // namespace

// Stops at the first error, with options read before it already stored, so the caller should use
// `options` only after true. A repeated option simply stores again, and the later value stands.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool inlineValue = false;
    // Only arguments starting with "--" are split, and only at the first '='. "--log=a=b" gives
    // the name "--log" and the value "a=b".
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    const OptionInfo* option = nullptr;
    for (const OptionInfo& s : Table())
      if (name == s.name) option = &s;
    if (!option) {
      // The message quotes the whole argument, including any "=value" part that was cut from the
      // name.
      error = "unknown option '" + args[i] + "'";
      return false;
    }
    if (option->value && !inlineValue) {
      if (i + 1 >= args.size()) {
        error = std::string("option ") + option->name + " needs a value " + option->value;
        return false;
      }
      // Advancing i consumes the next argument as the value, even one that starts with "--":
      // "--log --help" logs to a file named "--help" and shows no help.
      value = args[++i];
    } else if (!option->value && inlineValue) {
      error = std::string("option ") + option->name + " takes no value";
      return false;
    }
    // An empty inline value, as in "--seed=", gets this far and is left for the entry's own check
    // to refuse.
    if (!option->apply(options, value)) {
      error = std::string("bad value '") + value + "' for " + option->name;
      return false;
    }
  }
  if (options.autoplay && (!options.script.empty() || !options.replay.empty())) {
    error = "--autoplay plays on its own: it takes no --script or --replay";
    return false;
  }
  // Naming GamePlay explicitly is allowed, since that is where the pilot plays anyway.
  if (options.autoplay && !options.scene.empty() && options.scene != "GamePlay") {
    error = "--autoplay plays a level, in the scene GamePlay: it cannot start in " + options.scene;
    return false;
  }
  if (options.window && options.headless) {
    error = "--window and --headless exclude each other";
    return false;
  }
  return true;
}

std::string Usage() {
  std::string text = "usage: robot-game [options]\n\noptions:\n";
  for (const OptionInfo& s : Table()) {
    std::string left = std::string("  ") + s.name + (s.value ? std::string(" ") + s.value : "");
    // Pads the left column to 22 characters so that the help texts line up: "  --fps N" has 9 and
    // gains 13 spaces. A longer entry is not cut; it gets two spaces as a gap.
    if (left.size() < 22) left.resize(22, ' ');
    else left += "  ";
    text += left + s.help + "\n";
  }
  return text;
}

}  // namespace app
