// Fuzzes talvor as a whole: random typed input that ends at a random point,
// run in-process on a fresh Workspace. Every dialogue must reach the end of
// the input and end the session with status 0.
//
// The fuzz input is the keyboard text. When it holds a form feed, the bytes
// before the first one are the contents of the data file "d" and the keyboard
// text follows the form feed. Two further data files, pv.dat (P-V data with
// both sigmas) and edges.dat (cell edges), are always present.
//
// Each session runs in a temporary folder of its own that is emptied before
// every input, so the files that LOG, FIT and PVCAL create stay there. The
// process works in that folder only while an input runs: libFuzzer's own
// files (job logs, the corpus, crash reports) stay where the fuzzer was
// started, and crash reports, which are written while an input runs, are
// given an absolute path for that reason (see absoluteArtifactPaths). Typed
// names could reach other folders only through a leading slash or a "./" or
// "../" part; such lines are cut before the session sees them (see
// keepInFolder), and files are limited in size.
//
// The work of one input is bounded: its keyboard reports the end of the
// input after kMaxCommands commands or once the input has used kWorkSeconds
// of processor time. Some answers are slow by design (a VDP integral that
// never settles ends at its work bound after a fraction of a second), and a
// long run should find faults, not inputs that type many of them.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include <layout/layout.h>

#include "command_loop.h"
#include "console.h"
#include "scratch_folder.h"
#include "workspace.h"

namespace {

namespace fs = std::filesystem;

// Thrown by the session-end hook so that the session unwinds back to the
// harness with its destructors run; talvor itself throws nothing.
struct SessionEnded {
  int status;
};

[[noreturn]] void throwSessionEnd(int status) { throw SessionEnded{status}; }

// Console and log output are counted and dropped, all but the last few
// characters; a dialogue that writes without end is a finding (the hang limit
// catches one that is slow about it).
class CountingSink : public std::streambuf {
 public:
  // Whether the output ends with the text (a line end after it allowed).
  bool endsWith(std::string_view text) const {
    std::string_view t(tail_);
    if (t.ends_with('\n')) t.remove_suffix(1);
    return t.ends_with(text);
  }

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) {
      const char ch = traits_type::to_char_type(c);
      keep(&ch, 1);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    keep(s, n);
    return n;
  }

 private:
  void keep(const char* s, std::streamsize n) {
    written_ += n;
    if (written_ > kLimit) {
      std::fputs("talvor session: more than 64 MB of console output\n", stderr);
      std::abort();
    }
    tail_.append(s, static_cast<std::size_t>(n));
    if (tail_.size() > 64) tail_.erase(0, tail_.size() - 32);
  }
  static constexpr std::streamsize kLimit = 64 << 20;
  std::streamsize written_ = 0;
  std::string tail_;
};

constexpr int kMaxCommands = 64;
constexpr double kWorkSeconds = 2.0;

// The typed text, handed to the session one line at a time so that each
// keyboard read is seen: a read at the command prompt counts a command, and
// a read past either bound of the input's work finds the end of the input.
class Keyboard : public std::streambuf {
 public:
  Keyboard(std::string text, const CountingSink& console)
      : text_(std::move(text)), console_(console), start_(std::clock()) {}

 protected:
  int_type underflow() override {
    if (next_ >= text_.size() || pastWorkBound()) return traits_type::eof();
    if (console_.endsWith("TALVOR5.0> ") && ++commands_ > kMaxCommands) return traits_type::eof();
    const std::size_t lineEnd = text_.find('\n', next_);
    const std::size_t stop = lineEnd == std::string::npos ? text_.size() : lineEnd + 1;
    char* base = text_.data();
    setg(base + next_, base + next_, base + stop);
    next_ = stop;
    return traits_type::to_int_type(*gptr());
  }

 private:
  bool pastWorkBound() const {
    return static_cast<double>(std::clock() - start_) > kWorkSeconds * CLOCKS_PER_SEC;
  }
  std::string text_;
  const CountingSink& console_;
  std::clock_t start_;
  std::size_t next_ = 0;
  int commands_ = 0;
};

constexpr char kPvData[] =
    "     0.000    74.680     0.010     0.010\n"
    "     1.520    74.350     0.020     0.010\n"
    "     3.010    74.040     0.020     0.010\n"
    "     4.980    73.640     0.030     0.012\n"
    "     7.050    73.240     0.030     0.012\n"
    "     9.020    72.870     0.040     0.012\n"
    "    11.100    72.500     0.040     0.015\n"
    "    13.950    72.010     0.050     0.015\n"
    "    17.020    71.510     0.050     0.015\n"
    "    20.040    71.040     0.060     0.020\n";

constexpr char kEdgeData[] =
    "     0.000     4.2110     0.010\n"
    "     2.000     4.1950     0.010\n"
    "     4.000     4.1800     0.020\n"
    "     6.000     4.1660     0.020\n"
    "     8.000     4.1530     0.020\n"
    "    10.000     4.1400     0.030\n";

void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "talvor session: %s\n", what);
    std::abort();
  }
}

fs::path folder;       // where the sessions run
fs::path startFolder;  // where the fuzzer was started

// Works in the session folder for the life of the object.
class InSessionFolder {
 public:
  InSessionFolder() { require(chdir(folder.c_str()) == 0, "the session folder is there"); }
  ~InSessionFolder() { require(chdir(startFolder.c_str()) == 0, "the start folder is there"); }
  InSessionFolder(const InSessionFolder&) = delete;
  InSessionFolder& operator=(const InSessionFolder&) = delete;
};

void writeFile(const char* name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// Empties the session folder and lays out the data files of this input.
void prepareFolder(const std::string& dataFile) {
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  writeFile("pv.dat", kPvData);
  writeFile("edges.dat", kEdgeData);
  writeFile("d", dataFile);
}

// Keeps every name that talvor may open inside the session folder: a line
// that begins with a slash keeps only the slash (which still reads as the
// free-form "no change"), and a slash after a dot becomes a bar.
std::string keepInFolder(const std::string& typed) {
  std::string out;
  out.reserve(typed.size());
  bool lineStart = true, cutting = false;
  for (char c : typed) {
    if (c == '\n') {
      out += c;
      lineStart = true;
      cutting = false;
      continue;
    }
    if (cutting) continue;
    if (c == '/' && lineStart) cutting = true;
    else if (c == '/' && !out.empty() && out.back() == '.') c = '|';
    lineStart = false;
    out += c;
  }
  return out;
}

// Every file in the folder is a data file of the session or carries a name
// that was typed: a whole line without its trailing blanks.
void checkFiles(const std::string& typed) {
  std::set<std::string> names{"pv.dat", "edges.dat", "d"};
  std::istringstream lines(typed);
  for (std::string line; layout::readLine(lines, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    names.insert(line);
  }
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!names.contains(name)) std::fprintf(stderr, "talvor session: file \"%s\"\n", name.c_str());
    require(names.contains(name), "a file was written under a name nobody typed");
  }
}

void checkWorkspace(const talvor::Workspace& ws) {
  if (ws.eosLoaded == 1) {
    const eoscore::EosModel& m = ws.eos;
    require(m.type >= 1 && m.type <= 4, "a loaded EoS has a type of 1 to 4");
    require(m.order >= 2 && m.order <= 4, "a loaded EoS has an order of 2 to 4");
    require(m.order == 3 || m.type == 2 || m.type == 4, "Murnaghan and Vinet models are of order 3");
  }
  require(ws.eosLoaded == 0 || ws.eosLoaded == 1, "eosLoaded is 0 or 1");
  require(ws.dataLoaded == 0 || (ws.count >= 1 && ws.count <= talvor::kMaxData), "loaded data have 1 to 100 rows");
  require(ws.eos.linear == 0 || ws.eos.linear == 1, "the linear flag is 0 or 1");
  if (ws.eosLoaded == 1)
    require(ws.paramNames[0] == (ws.eos.linear == 1 ? "ao " : "Vo "), "a loaded linear EoS labels its first parameter ao");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::removeAbandonedFolders("talvor-fuzz-");
  startFolder = fs::current_path();
  fuzz_support::absoluteArtifactPaths(argc, argv, startFolder);
  folder = fuzz_support::makeWorkFolder("talvor-fuzz-");
  // A command that writes a file without end meets this limit and fails.
  const rlimit fileSize{8 << 20, 8 << 20};
  setrlimit(RLIMIT_FSIZE, &fileSize);
  talvor::setSessionEnd(throwSessionEnd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const InSessionFolder inFolder;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t formFeed = input.find('\f');
  const bool withFile = formFeed != std::string::npos;
  prepareFolder(withFile ? input.substr(0, formFeed) : std::string());

  const std::string typed = keepInFolder(withFile ? input.substr(formFeed + 1) : input);
  CountingSink consoleSink, errorSink;
  Keyboard keys(typed, consoleSink);
  std::istream keyboard(&keys);
  std::ostream console(&consoleSink), errors(&errorSink);
  auto ws = std::make_unique<talvor::Workspace>();
  ws->keyboard = &keyboard;
  ws->console = &console;
  ws->errors = &errors;
  try {
    talvor::runProgram(*ws);
  } catch (const SessionEnded& end) {
    require(end.status == 0, "the session ends with status 0");
    // In the middle of a dialogue the Workspace may be between two states
    // (a type typed but not yet validated); between commands it is whole.
    if (consoleSink.endsWith("TALVOR5.0> ")) checkWorkspace(*ws);
    checkFiles(typed);
    return 0;
  }
}
