// Runner scripts: one command a line, `#` starts a comment.
//
//   wait S                  play S seconds (of the headless clock)
//   frames N                play N frames
//   click PATH              press the button at PATH as a player would
//   toggle PATH on|off      set the toggle at PATH by pressing it, if it is not already so
//   axis NAME VALUE         hold the virtual axis NAME at VALUE (-1 to 1); NAME may hold a space
//   drag X1 Y1 X2 Y2 SECONDS    press the mouse at X1 Y1, move to X2 Y2 over SECONDS, release
//   wheel STEPS [X Y]       turn the mouse wheel (over X Y)
//   pinch X Y FROM TO SECONDS   two fingers about X Y spread from FROM to TO pixels apart
//   press NAME / release NAME   the virtual button NAME
//   key NAME down|up        a keyboard key
//   send PATH MESSAGE [ARG] the by-name message MESSAGE (ARG: integer, decimal, true/false or text)
//   scene NAME              load the scene NAME
//   dump FILE               write the state of the game as JSON
//
// Points are pixels of a 1280 x 720 screen, from its top-left corner (as the dump gives the
// interface's rectangles); a window of another size gets them scaled.
#pragma once

#include "platform/core/type_info.h"

#include <optional>
#include <string>
#include <vector>

namespace app {

enum class CommandKind { Wait, Frames, Click, Toggle, Axis, Press, Release, Key, Send, Scene, Dump, Drag, Wheel, Pinch };

struct ScriptCommand {
  CommandKind kind;
  int line = 0;            // 1-based line in the script
  std::string text;        // the line as written, without its comment
  std::string path;        // click, toggle, send; key: the key name; axis/press/release: the name
  std::string name;        // send: the message; scene: the scene; dump: the file
  std::string argument;    // send: the argument as written ("" when none)
  double number = 0.0;     // wait: seconds; frames: count; axis: value
  // drag: x1 y1 x2 y2 seconds; wheel: steps [x y]; pinch: x y from to seconds
  std::vector<double> numbers;
  bool on = false;         // toggle on / key down
};

// The screen that script points are given on.
constexpr double kScriptScreenWidth = 1280.0;
constexpr double kScriptScreenHeight = 720.0;

struct ScriptError {
  int line;
  std::string reason;
  std::string Format() const { return "script:" + std::to_string(line) + ": " + reason; }
};

// Parses a whole script; the first bad line is reported and nothing is returned.
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, ScriptError& error);
// A message argument as written: an integer, a decimal number, true/false, or else text.
rg::Arg ParseArgument(const std::string& text);
// What a player or a device could have done: the commands a recording may hold. Waits, scene
// loads and dumps are the runner's own; a recording that held a dump could write files anywhere.
bool IsInput(CommandKind kind);
// One line (without its line number); used by replays, which store lines as they ran.
std::optional<ScriptCommand> ParseLine(const std::string& line, int lineNumber, ScriptError& error);

}  // namespace app
