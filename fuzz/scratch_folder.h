// The temporary folder a fuzz target works in while an input runs, shared by
// the targets that run talvor on files: the folder named after the process,
// the folders of processes that are gone removed, and crash reports kept
// where the fuzzer was started.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fuzz_support {

namespace fs = std::filesystem;

// Folders are named after their process. A worker that is stopped (a hang,
// a crash, the end of its slice of a forked run) cannot empty its folder, so
// each new process removes the folders of processes that are gone.
inline void removeAbandonedFolders(const std::string& prefix) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), error);
  }
}

// Crash reports are written while an input runs, in the work folder: their
// paths (-artifact_prefix, -exact_artifact_path) are made absolute from
// `startFolder`, and without either option they go to `startFolder`.
inline void absoluteArtifactPaths(int* argc, char*** argv, const fs::path& startFolder) {
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  bool given = false;
  for (int k = 0; k < *argc; ++k) {
    std::string arg = (*argv)[k];
    for (const std::string_view flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
      if (!arg.starts_with(flag)) continue;
      given = true;
      if (arg.size() > flag.size() && arg[flag.size()] != '/')
        arg = std::string(flag) + (startFolder / arg.substr(flag.size())).string();
    }
    args.push_back(arg);
  }
  if (!given) args.push_back("-artifact_prefix=" + startFolder.string() + "/");
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(args.size());
  *argv = pointers.data();
}

// A new folder `prefix`PID-XXXXXX below the temporary folder, removed at exit.
inline fs::path makeWorkFolder(const std::string& prefix) {
  static fs::path made;
  std::string pattern = (fs::temp_directory_path() / (prefix + std::to_string(getpid()) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  made = pattern;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(made, ignored);
  });
  return made;
}

}  // namespace fuzz_support
