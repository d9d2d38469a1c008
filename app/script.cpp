/*
 * Turns script text into a list of checked commands. ParseScript cuts the text into lines and
 * hands each to ParseLine, which splits it into words, finds the command in the grammar table,
 * checks the word count and then the values by kind. Nothing is run here, and the first bad line
 * ends the parse with its number and reason in the caller's ScriptError. ParseArgument and IsInput
 * stand apart from that path: one gives a written message argument its type, the other sorts
 * command kinds.
 */
#include "app/script.h"

#include "app/options.h"
#include "platform/input/virtual_input.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string_view>

namespace app {
namespace {

// Splits on runs of whitespace, so repeated spaces or tabs never produce an empty word and a blank
// line gives an empty list.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Succeeds only if the whole text is one finite number: "1.5s" fails because ptr stops before the
// end. The isfinite test matters because from_chars accepts "inf" and "nan", and a NaN would slip
// through the callers' < and > range checks.
bool ParseDouble(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Default stream formatting drops trailing zeros, so a limit reads "1280" in a message where
// std::to_string would give "1280.000000".
std::string Number(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// "Horizontal, Vertical, Mouse X or Mouse Y"
std::string AxisNames() {
  std::string names;
  const size_t count = std::size(rg::VirtualInput::kAxisNames);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) names += i + 1 == count ? " or " : ", ";
    names += rg::VirtualInput::kAxisNames[i];
  }
  return names;
}

// One command's word, kind and permitted argument count; the counts leave out the command word
// itself.
struct Grammar {
  const char* word;
  CommandKind kind;
  int minArgs;
  int maxArgs;
  const char* usage;
};

// Axis takes up to three arguments because a name such as "Mouse X" is split into two words before
// the value.
constexpr Grammar kGrammar[] = {
    {"wait", CommandKind::Wait, 1, 1, "wait SECONDS"},
    {"frames", CommandKind::Frames, 1, 1, "frames N"},
    {"click", CommandKind::Click, 1, 1, "click PATH"},
    {"toggle", CommandKind::Toggle, 2, 2, "toggle PATH on|off"},
    {"axis", CommandKind::Axis, 2, 3, "axis NAME VALUE"},
    {"press", CommandKind::Press, 1, 1, "press NAME"},
    {"release", CommandKind::Release, 1, 1, "release NAME"},
    {"key", CommandKind::Key, 2, 2, "key NAME down|up"},
    {"send", CommandKind::Send, 2, 3, "send PATH MESSAGE [ARG]"},
    {"scene", CommandKind::Scene, 1, 1, "scene NAME"},
    {"dump", CommandKind::Dump, 1, 1, "dump FILE"},
    {"drag", CommandKind::Drag, 5, 5, "drag X1 Y1 X2 Y2 SECONDS"},
    {"wheel", CommandKind::Wheel, 1, 3, "wheel STEPS [X Y]"},
    {"pinch", CommandKind::Pinch, 5, 5, "pinch X Y FROM TO SECONDS"},
};

// The longest a scripted gesture may hold the pointer.
constexpr double kMaxGestureSeconds = 600.0;
constexpr double kMaxWheelSteps = 100.0;

// What each number of a pointer command is, and the range it must lie in.
struct Quantity {
  const char* what;
  double min;
  double max;
};
// Both ends of each range are accepted, so x may be exactly 0 or 1280.
constexpr Quantity kX{"x", 0.0, kScriptScreenWidth};
constexpr Quantity kY{"y", 0.0, kScriptScreenHeight};
constexpr Quantity kSeconds{"number of seconds", 0.0, kMaxGestureSeconds};
constexpr Quantity kSpread{"spread", 1.0, kScriptScreenWidth};
constexpr Quantity kSteps{"number of wheel steps", -kMaxWheelSteps, kMaxWheelSteps};

}  // namespace

// Tries the narrowest reading first. "12" becomes an integer; "1.5" stops the integer parse at the
// dot and becomes a float; an integer too large for int also falls through to float. Whatever is
// not a finite number, "nan" included, stays text.
rg::Arg ParseArgument(const std::string& text) {
  if (text.empty()) return {};
  if (text == "true") return true;
  if (text == "false") return false;
  int integer = 0;
  if (auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), integer);
      ec == std::errc() && ptr == text.data() + text.size())
    return integer;
  double number = 0.0;
  if (ParseDouble(text, number)) return static_cast<float>(number);
  return text;
}

// An empty result has two meanings: a blank or comment-only line leaves error untouched, while a
// bad line fills it in. Callers must therefore clear error beforehand to tell them apart.
std::optional<ScriptCommand> ParseLine(const std::string& rawLine, int lineNumber, ScriptError& error) {
  // The comment starts at the first '#' even inside a word; with none, find returns npos and
  // substr keeps the whole line.
  std::string line = rawLine.substr(0, rawLine.find('#'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  const std::vector<std::string> words = Words(line);
  if (words.empty()) return std::nullopt;
  auto fail = [&](std::string reason) {
    error = {lineNumber, std::move(reason)};
    return std::nullopt;
  };
  const Grammar* grammar = nullptr;
  for (const Grammar& g : kGrammar)
    if (words[0] == g.word) grammar = &g;
  if (!grammar) return fail("unknown command '" + words[0] + "'");
  const int args = static_cast<int>(words.size()) - 1;
  if (args < grammar->minArgs || args > grammar->maxArgs) return fail(std::string("expected: ") + grammar->usage);

  ScriptCommand c;
  c.kind = grammar->kind;
  c.line = lineNumber;
  // Inner spacing is kept. The search cannot come back empty, since at least one word was found
  // above.
  c.text = line.substr(line.find_first_not_of(" \t"));
  switch (c.kind) {
    case CommandKind::Wait:
      if (!ParseDouble(words[1], c.number) || c.number < 0 || c.number > kMaxSeconds)
        return fail("bad number of seconds '" + words[1] + "' (at most " + std::to_string(static_cast<long>(kMaxSeconds)) + ")");
      break;
    case CommandKind::Frames:
      if (!ParseDouble(words[1], c.number) || c.number < 0 || c.number != std::floor(c.number) || c.number > kMaxFrames)
        return fail("bad number of frames '" + words[1] + "' (at most " + std::to_string(kMaxFrames) + ")");
      break;
    case CommandKind::Click:
      c.path = words[1];
      break;
    case CommandKind::Toggle:
      c.path = words[1];
      if (words[2] != "on" && words[2] != "off") return fail("expected on or off, not '" + words[2] + "'");
      c.on = words[2] == "on";
      break;
    case CommandKind::Axis: {
      // The last word is the value; an axis name may hold a space ("Mouse X").
      const std::string& value = words.back();
      c.path = words[1];
      // For "axis Mouse X 0.5" this joins words 1 and 2 into "Mouse X"; for "axis Horizontal 1"
      // the loop does not run.
      for (size_t i = 2; i + 1 < words.size(); ++i) c.path += " " + words[i];
      if (!rg::VirtualInput::IsAxisName(c.path))
        return fail("unknown axis '" + c.path + "' (" + AxisNames() + ")");
      if (!ParseDouble(value, c.number) || c.number < -1.0 || c.number > 1.0)
        return fail("bad axis value '" + value + "' (from -1 to 1)");
      break;
    }
    case CommandKind::Drag:
    case CommandKind::Wheel:
    case CommandKind::Pinch: {
      static constexpr Quantity kDrag[] = {kX, kY, kX, kY, kSeconds};
      static constexpr Quantity kWheel[] = {kSteps, kX, kY};
      static constexpr Quantity kPinch[] = {kX, kY, kSpread, kSpread, kSeconds};
      // Each table lists its ranges in argument order, and the grammar's maximum count equals the
      // table's length, which keeps wanted[i] in bounds. Change both together.
      const Quantity* wanted = c.kind == CommandKind::Drag ? kDrag : c.kind == CommandKind::Wheel ? kWheel : kPinch;
      // The grammar's range of 1 to 3 would let through an x without a y.
      if (c.kind == CommandKind::Wheel && args == 2) return fail(std::string("expected: ") + grammar->usage);
      for (int i = 0; i < args; ++i) {
        const std::string& word = words[static_cast<size_t>(i) + 1];
        double v = 0.0;
        if (!ParseDouble(word, v) || v < wanted[i].min || v > wanted[i].max)
          return fail(std::string("bad ") + wanted[i].what + " '" + word + "' (from " + Number(wanted[i].min) +
                      " to " + Number(wanted[i].max) + ")");
        c.numbers.push_back(v);
      }
      break;
    }
    case CommandKind::Press:
    case CommandKind::Release:
      c.path = words[1];
      break;
    case CommandKind::Key:
      c.path = words[1];
      if (words[2] != "down" && words[2] != "up") return fail("expected down or up, not '" + words[2] + "'");
      c.on = words[2] == "down";
      break;
    case CommandKind::Send:
      c.path = words[1];
      c.name = words[2];
      // Kept as written; with no third word it stays empty, which ParseArgument turns into a
      // default Arg.
      if (args == 3) c.argument = words[3];
      break;
    case CommandKind::Scene:
    case CommandKind::Dump:
      c.name = words[1];
      break;
  }
  return c;
}

std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, ScriptError& error) {
  std::vector<ScriptCommand> commands;
  // A script written on any system: lines end in "\n", "\r\n" or a lone "\r", and an editor
  // may put a byte order mark in front.
  std::string_view rest(text);
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  int lineNumber = 0;
  while (!rest.empty()) {
    // With no line break left, end is npos: the line takes all the remaining text and the loop
    // finishes after it.
    const size_t end = rest.find_first_of("\r\n");
    const std::string line(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    // "\r\n" must be tested first, or it would count as two breaks and shift later line numbers.
    // Every pass removes at least one character, so the loop ends.
    if (rest.substr(0, 2) == "\r\n") rest.remove_prefix(2);
    else if (!rest.empty()) rest.remove_prefix(1);
    ++lineNumber;
    // Line numbers start at 1, so a 0 still here after ParseLine means the line was merely blank.
    error = {0, {}};
    auto command = ParseLine(line, lineNumber, error);
    if (command) commands.push_back(std::move(*command));
    else if (error.line != 0) return std::nullopt;
  }
  return commands;
}

// The switch has no default, so a compiler can warn when a new kind is left unsorted; the final
// return refuses values outside the enumeration.
bool IsInput(CommandKind kind) {
  switch (kind) {
    case CommandKind::Click:
    case CommandKind::Toggle:
    case CommandKind::Axis:
    case CommandKind::Press:
    case CommandKind::Release:
    case CommandKind::Key:
    case CommandKind::Send:
    case CommandKind::Drag:
    case CommandKind::Wheel:
    case CommandKind::Pinch:
      return true;
    case CommandKind::Wait:
    case CommandKind::Frames:
    case CommandKind::Scene:
    case CommandKind::Dump:
      return false;
  }
  return false;
}

}  // namespace app
