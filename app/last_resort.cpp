/*
 * Installs a terminate handler that prints one line about the uncaught exception and the input
 * noted last, then ends the process.
 */
#include "app/last_resort.h"

#include <cstdio>
#include <unistd.h>

namespace app {
namespace {
std::string& LastInput() {
  static std::string input;
  return input;
}

[[noreturn]] void EndProgram() {
  const std::string line = DescribeUncaught(std::current_exception(), LastInput()) + "\n";
  std::fputs(line.c_str(), stderr);
  // _exit does not flush the standard streams, so buffered output would be lost without these
  // calls.
  std::fflush(stderr);
  std::fflush(stdout);
  ::_exit(1);  // no destructor, no exit handler: nothing may write the save now
}
}  // namespace

void NoteInput(std::string what) { LastInput() = std::move(what); }

void InstallLastResort() { std::set_terminate(EndProgram); }

std::string DescribeUncaught(std::exception_ptr error, const std::string& input) {
  std::string what = "an unknown error";
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      // Anything not derived from std::exception keeps the text "an unknown error".
      what = e.what();
    } catch (...) {
    }
  } else {
    what = "the program ended abnormally";
  }
  return "robot-game: stopped by an unexpected error (" + what + ")" +
         (input.empty() ? std::string() : " while taking up " + input) + "; the save file was not touched";
}

}  // namespace app
