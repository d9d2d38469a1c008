#include "app/last_resort.h"
#include "app/options.h"
#include "app/runner.h"
#include "platform/core/application.h"
#include "platform/io/content_root.h"
#include "platform/io/files.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  app::InstallLastResort();
  std::vector<std::string> args(argv + 1, argv + argc);
  app::Options options;
  std::string error;
  if (!app::ParseOptions(args, options, error)) {
    std::fprintf(stderr, "robot-game: %s\n\n%s", error.c_str(), app::Usage().c_str());
    return 2;
  }
  if (options.help) {
    std::printf("robot-game: a 3D robot action game.\n\n%s", app::Usage().c_str());
    return 0;
  }
  if (options.version) {
    std::printf("robot-game %s\n", rg::Application::version());
    return 0;
  }
  // Everything a session plays comes from the content folder; without it there is no game to
  // start, and no half-built scene should stand in for one.
  const std::string levels = rg::Content::Path("levels/levels.json");
  if (levels.empty() || !rg::FileExists(levels)) {
    const std::string& root = rg::Content::Root();
    std::fprintf(stderr, "robot-game: no game content found %s (set RG_CONTENT_DIR to the folder that holds levels/levels.json)\n",
                 root.empty() ? "beside the program" : ("in " + root).c_str());
    return 1;
  }
  return app::Run(options);
}
