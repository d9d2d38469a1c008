// What the fuzz targets share: how a broken rule is reported, and a scratch folder for the
// readers that take their input from a file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fuzz {

// A broken rule is a crash to the fuzzer: it keeps the input and reports it.
[[noreturn]] inline void Fail(const char* target, const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "%s: %s\n%.*s\n", target, what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// A folder of the process's own, in memory when the machine has /dev/shm (the readers write and
// flush files on every input), removed when the process ends.
inline const std::string& ScratchFolder() {
  // Never destroyed: the removal at exit still reads it.
  static const std::string* const folder = [] {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string pattern = (base / "rg-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) Fail("fuzz", "cannot create a scratch folder", pattern);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchFolder(), ignored);
    });
    return new std::string(pattern);
  }();
  return *folder;
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) Fail("fuzz", "cannot write the input file", path);
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) Fail("fuzz", "short write", path);
  std::fclose(file);
}

}  // namespace fuzz
