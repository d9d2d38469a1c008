// Scripts are text files that automation and players write by hand. Whatever a script holds,
// reading it must not crash; a refused script names a line and a reason; and every command it
// yields reads again, from the text that a recording keeps of it, as the same command.
#include "app/script.h"
#include "fuzz/fuzz_support.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr const char* kTarget = "script";

bool Same(const app::ScriptCommand& a, const app::ScriptCommand& b) {
  return a.kind == b.kind && a.text == b.text && a.path == b.path && a.name == b.name && a.argument == b.argument &&
         a.number == b.number && a.on == b.on;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  app::ScriptError error{};
  const auto commands = app::ParseScript(text, error);
  if (!commands) {
    if (error.line < 1 || error.reason.empty()) fuzz::Fail(kTarget, "a refusal without its line and reason", text);
    return 0;
  }
  int line = 0;
  for (const app::ScriptCommand& command : *commands) {
    if (command.line <= line) fuzz::Fail(kTarget, "commands out of line order", text);
    line = command.line;
    if (!std::isfinite(command.number)) fuzz::Fail(kTarget, "a number that is not finite", command.text);
    if (command.kind == app::CommandKind::Axis && std::abs(command.number) > 1.0) fuzz::Fail(kTarget, "an axis beyond -1 to 1", command.text);
    app::ScriptError again{};
    const auto reread = app::ParseLine(command.text, command.line, again);
    if (!reread || !Same(*reread, command)) fuzz::Fail(kTarget, "a command does not read again from its own text", command.text);
    (void)app::ParseArgument(command.argument);
  }
  return 0;
}
