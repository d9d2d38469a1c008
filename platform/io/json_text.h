// JSON text that can always be written. The library refuses to write a string that is not
// UTF-8, and such strings reach the game from outside (a save file's bytes kept in a
// recording, a script line, a name in a promotion list); they come out with replacement
// characters instead of stopping the write.
#pragma once

#include <string>

namespace rg {

template <class JsonValue>
std::string JsonText(const JsonValue& value, int indent = -1) {
  return value.dump(indent, ' ', false, JsonValue::error_handler_t::replace);
}

}  // namespace rg
