/*
 * Chooses the folder for the player's data and guards it with a lock on a file inside, so that one
 * game at a time writes there. Ensure is the gate to pass before writing: it makes the folder if
 * needed, then takes the lock unless it is already held. Path, lock and reporting share one State,
 * which SetPath resets for the new folder.
 */
#include "platform/io/data_dir.h"

#include "platform/core/log.h"
#include "platform/io/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace rg::DataDir {
namespace {
// None lets Ensure try again, also after an error in opening or locking; Refused lasts until
// SetPath.
enum class Hold { None, Held, Refused };

struct State {
  std::string path = DefaultPath();
  bool reported = false;
  Hold hold = Hold::None;
  int lockFd = -1;
};

State& Current() {
  static State state;
  return state;
}

void Release(State& s) {
  if (s.lockFd >= 0) ::close(s.lockFd);  // closing the descriptor releases the lock
  s.lockFd = -1;
  s.hold = Hold::None;
  s.reported = false;
}

// Logs the first failure for a folder and keeps quiet after it, as Ensure may be asked again at
// every save.
void Refuse(State& s, const std::string& reason) {
  if (!s.reported) Log::Error(reason);
  s.reported = true;
}

// Only the holder of the lock may clear them: no other game is in the middle of a write.
void RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    const std::string path = JoinPath(folder, entry->d_name);
    // RemoveFile also succeeds for a missing file, so FileExists is asked first; it also passes
    // over folders with such a name.
    if (FileExists(path) && RemoveFile(path)) Log::Info("Removed " + path + ", left by an interrupted save");
  }
  ::closedir(dir);
}

bool TakeLock(State& s) {
  const std::string lockPath = JoinPath(s.path, ".lock");
  // O_CLOEXEC keeps the descriptor out of programs started from here, which could otherwise hold
  // the lock after this game ends.
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    Refuse(s, "The data folder is not usable: cannot open " + lockPath + ": " + std::strerror(errno));
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Kept before close, which may change errno.
    const int code = errno;
    ::close(fd);
    if (code == EWOULDBLOCK) {
      // Never retried: taking the folder over later would write this game's older view of
      // the progress over the other game's.
      s.hold = Hold::Refused;
      Refuse(s, "Another game is using the data folder " + s.path + "; this one plays without saving");
    } else {
      Refuse(s, "The data folder is not usable: cannot lock " + lockPath + ": " + std::strerror(code));
    }
    return false;
  }
  s.lockFd = fd;
  s.hold = Hold::Held;
  RemoveStaleTemporaries(s.path);
  return true;
}
}  // namespace

std::string DefaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return JoinPath(xdg, "robot-game");
  const char* home = std::getenv("HOME");
  if (home && *home) return JoinPath(JoinPath(home, ".local/share"), "robot-game");
  return "robot-game-data";
}

const std::string& Path() { return Current().path; }

void SetPath(std::string path) {
  State& s = Current();
  Release(s);
  s.path = std::move(path);
}

bool Ensure() {
  State& s = Current();
  if (s.hold == Hold::Refused) return false;
  std::string error;
  if (!MakeDirectories(s.path, &error)) {
    Refuse(s, "The data folder is not usable: " + error);
    return false;
  }
  // A lock already held must not be taken again: flock treats a second open of the file as a
  // rival, so the game would refuse itself.
  return s.hold == Hold::Held || TakeLock(s);
}

}  // namespace rg::DataDir
