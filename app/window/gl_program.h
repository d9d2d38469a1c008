// Building the window's shader programs: one place that compiles, links and says why not.
#pragma once

#include <string>

namespace app {

// A linked program from GLSL vertex and fragment sources, or 0 with `error` naming `what` and the
// driver's log. Needs the window's GL context current.
unsigned LinkProgram(const char* vertex, const char* fragment, const std::string& what, std::string& error);

}  // namespace app
