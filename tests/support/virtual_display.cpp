/*
 * Starts an Xvfb process and learns its display number through a pipe. The constructor blocks
 * until the number arrives or the wait gives up, and the destructor ends the process.
 */
#include "tests/support/virtual_display.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace testing_support {

VirtualDisplay::VirtualDisplay() {
  int fds[2];
  if (pipe(fds) != 0) {
    why_ = "no pipe for Xvfb";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The child inherits the pipe's write end under this same number, so it can be passed as an
  // argument.
  std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", "1600x900x24", "-nolisten", "tcp", "-noreset"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy closed, a server that exits early ends the read at once instead of
  // leaving it to the timeout.
  close(fds[1]);
  if (spawned != 0) {
    // Zero tells the destructor that there is no process to end.
    pid_ = 0;
    close(fds[0]);
    why_ = "Xvfb is not installed (scripts/install-deps installs it)";
    return;
  }
  // Xvfb writes its display number once it takes connections; a guard against a server that
  // hangs, not a measure of anything.
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&wait, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    why_ = "Xvfb did not start";
    return;
  }
  display_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Waiting reaps the child, which would otherwise remain as a zombie.
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace testing_support
