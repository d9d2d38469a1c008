// The runner's dump: the state of the running game as JSON, for end-to-end tests, automation
// and bug reports.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace rg {
class Engine;
class GameObject;
}

namespace app {

using Json = nlohmann::ordered_json;

Json DumpState(const rg::Engine& engine);
// Writes the dump to `path`; false with a reason when it cannot be written.
bool WriteDump(const rg::Engine& engine, const std::string& path, std::string& error);
 

}  // namespace app
