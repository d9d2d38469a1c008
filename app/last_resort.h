// The program's last line of defence. Every reader of outside input handles its own bad input;
// an exception that still escapes them all ends the program here, with one line naming the
// exception and the outside input the program took up last, and status 1. It ends at once,
// before any destructor runs, so that nothing half-done is saved over the player's progress.
#pragma once

#include <exception>
#include <string>

namespace app {

// Remembers the outside input being taken up ("the script /tmp/a.txt", "script:3: click /X"):
// what the last resort names when it ends the program.
void NoteInput(std::string what);
// Makes the last resort the program's handler of exceptions that nothing catches.
void InstallLastResort();
// The line the last resort prints for `error`.
std::string DescribeUncaught(std::exception_ptr error, const std::string& input);

}  // namespace app
