// Runs talvor as a process in a folder, with typed input, and keeps its exit
// status, standard output and standard error.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace talvor::testing_support {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

inline std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The names in a folder, to show that nothing else was left there.
inline std::set<std::string> filesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Five rows of the stishovite data: a table that fits at once.
inline const char* const kFiveRows = "P,V\n0,46.56\n4.76,45.82\n7.51,45.46\n10.7,45.03\n13.55,44.64\n";

// The program built beside the tests, run in `folder` with `args`; its
// standard output goes to `outPath` instead when one is given. `inChild`
// runs in the child just before the program starts (to set its limits).
inline ProgramRun runTalvor(const fs::path& folder, const std::vector<std::string>& args,
                            const std::string& input = "", const fs::path& outPath = {},
                            const std::function<void()>& inChild = {}) {
  const fs::path in = folder / ".stdin", err = folder / ".stderr";
  const fs::path out = outPath.empty() ? folder / ".stdout" : outPath;
  writeText(in, input);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int i = open(in.c_str(), O_RDONLY), o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
              e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (i < 0 || o < 0 || e < 0) _exit(126);
    dup2(i, 0), dup2(o, 1), dup2(e, 2);
    if (inChild) inChild();
    std::vector<char*> argv{const_cast<char*>(TALVOR_PROGRAM)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TALVOR_PROGRAM, argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ProgramRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  if (outPath.empty()) run.out = fileText(out);
  run.err = fileText(err);
  fs::remove(in);
  fs::remove(err);
  if (outPath.empty()) fs::remove(out);
  return run;
}

// A fresh folder below the system's temporary folder, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "talvor-batch-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

}  // namespace talvor::testing_support
