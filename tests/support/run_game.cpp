/*
 * Runs the game binary as a child process and collects what it printed. The child's output goes to
 * two files in a temporary folder, which are read once the child has ended and then removed. The
 * call blocks until then and sets no time limit, so a game that never exits holds up its test.
 */
#include "tests/support/run_game.h"

#include "tests/support/test_world.h"

#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {
namespace {
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

GameRun RunGame(const std::vector<std::string>& args) { return RunGame(args, {}); }

std::string GameContentFolder() {
  const std::string binary = RG_GAME_BINARY;
  // In the build tree the folder is a link to the sources: the real folder is returned, so that
  // a copy of it is a copy and not a second link to the same files.
  std::error_code ec;
  const auto folder = std::filesystem::canonical(binary.substr(0, binary.rfind('/') + 1) + "share/robot-game", ec);
  return ec ? std::string() : folder.string();
}

GameRun RunGame(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  std::vector<std::string> envStrings = environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The name keeps its '=', so an override of HOME replaces HOME but leaves a variable such as
    // HOMEPAGE alone.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& own : environment) replaced = replaced || own.rfind(name, 0) == 0;
    if (!replaced) envStrings.push_back(entry);
  }
  std::vector<char*> env;
  // Pointers are taken only once the list is complete: a later push_back could move the strings
  // and leave them dangling.
  for (std::string& e : envStrings) env.push_back(e.data());
  env.push_back(nullptr);

  const std::string dir = MakeTempDir("rg-run");
  const std::string outPath = dir + "/out", errPath = dir + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argvStrings{RG_GAME_BINARY};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  GameRun run;
  pid_t pid = 0;
  // When the spawn fails, exitCode keeps its -1.
  if (posix_spawn(&pid, RG_GAME_BINARY, &actions, nullptr, argv.data(), env.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal reports 128 plus the signal's number, as shells do: SIGKILL (9)
    // gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  RemoveTree(dir);
  return run;
}

}  // namespace testing_support
