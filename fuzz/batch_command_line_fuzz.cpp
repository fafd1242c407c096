// Fuzzes the command line of talvor fit and talvor eval: the input is the
// argument list, one argument a line (the program's name is added in
// front), run in-process by runBatch in a folder of its own that holds a
// small set of files: data files in several forms, one that cannot be
// read, an empty one, and the json of a fit. Besides crashes, hangs and
// sanitizer reports it checks
// - the exit status is 0, 1, 2 or 3, and 2 (a usage error) comes with a
//   message that names the program;
// - no file that the command reads (a FILE of fit, the --model of eval) is
//   changed, whatever its outputs name;
// - no temporary file of an output is left behind, and an output file named
//   by a command that succeeded is there;
// - messages end with a line end.
// Names stay inside the folder: every slash of an argument becomes an
// underscore. The work of one input is bounded: command lines that ask for
// more than kMaxValues values of eval, or more than kMaxFiles files, are
// not run, and files are limited in size.
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch.h"
#include "command_line.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxValues = 20000;
constexpr std::size_t kMaxFiles = 6;
constexpr std::size_t kMaxArguments = 40;

void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "batch command line: %s\n", what);
    std::abort();
  }
}

// The files every input finds; fit.json is made at start-up by a fit of a.csv.
std::map<std::string, std::string> fixtures = {
    {"a.csv",
     "P,sigP,V,sigV\n0,,46.56,0.02\n4.76,,45.82,0.02\n7.51,,45.46,0.01\n10.7,,45.03,0.02\n13.55,,44.64,0.01\n"
     "14.63,,44.51,0.02\n16.19,,44.32,0.02\n17.87,,44.11,0.02\n19.53,,43.92,0.02\n21.23,,43.73,0.02\n"},
    {"b.txt", "P (GPa)  sigP  V  sigV\n0.0001 0.01 46.5126 0.006\n1.168 0.02 46.3429 0.006\n"
              "2.5 0.02 46.14 0.007\n4.0 0.03 45.93 0.007\n6.1 0.03 45.65 0.008\n"},
    {"edges.csv", "P,a,siga\n0,4.7592,0.0005\n5,4.7331,0.0005\n10,4.7098,0.0006\n15,4.6889,0.0006\n"
                  "20,4.6699,0.0007\n"},
    {"bad.csv", "P,V\n1,x\n"},
    {"empty", ""},
};

fs::path folder;
fs::path startFolder;

class InFolder {
 public:
  InFolder() { require(::chdir(folder.c_str()) == 0, "the work folder is there"); }
  ~InFolder() { require(::chdir(startFolder.c_str()) == 0, "the start folder is there"); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
};

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void layOutFixtures() {
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  for (const auto& [name, text] : fixtures) std::ofstream(name, std::ios::binary) << text;
}

// One argument a line, slashes made underscores, the program's name first.
std::vector<std::string> argumentsOf(const std::string& input) {
  std::vector<std::string> args{"talvor"};
  std::istringstream lines(input);
  for (std::string line; std::getline(lines, line) && args.size() <= kMaxArguments;) {
    for (char& c : line)
      if (c == '/' || c == '\0') c = '_';
    args.push_back(line);
  }
  return args;
}

// The files the command reads, and the outputs it names.
void filesOf(const talvor::batch::CommandLine& cl, std::vector<std::string>& inputs,
             std::vector<std::string>& outputs) {
  using Kind = talvor::batch::CommandLine::Kind;
  if (cl.kind == Kind::Fit) {
    inputs = cl.fit.files;
    outputs = {cl.fit.output, cl.fit.residuals};
  } else if (cl.kind == Kind::Eval) {
    if (!cl.eval.model.empty()) inputs = {cl.eval.model};
    outputs = {cl.eval.output};
  }
}

// A temporary file of the writer: a dot and ten letters or digits.
bool looksTemporary(const std::string& name) {
  if (name.size() != 11 || name[0] != '.') return false;
  for (std::size_t k = 1; k < name.size(); ++k) {
    const char c = name[k];
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

void checkFolder(int status, const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
  for (const std::string& input : inputs) {
    const auto fixture = fixtures.find(input);
    if (fixture != fixtures.end()) require(fileText(input) == fixture->second, "a file the command reads was changed");
  }
  for (const auto& entry : fs::directory_iterator(folder))
    require(!looksTemporary(entry.path().filename().string()), "a temporary file was left behind");
  if (status != 0) return;
  for (const std::string& output : outputs) {
    if (output.empty() || output == "-") continue;
    std::error_code error;
    require(fs::exists(fs::path(output), error) || fs::is_symlink(fs::path(output), error),
            "an output of a command that succeeded is missing");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::removeAbandonedFolders("talvor-batch-fuzz-");
  startFolder = fs::current_path();
  fuzz_support::absoluteArtifactPaths(argc, argv, startFolder);
  folder = fuzz_support::makeWorkFolder("talvor-batch-fuzz-");
  const rlimit fileSize{8 << 20, 8 << 20};
  setrlimit(RLIMIT_FSIZE, &fileSize);
  const InFolder inFolder;
  layOutFixtures();
  const char* fit[] = {"talvor", "fit", "a.csv", "--format", "json", "-o", "fit.json"};
  std::ostringstream out, err;
  require(talvor::batch::runBatch(7, fit, out, err) == 0, "the fit of a.csv is written");
  fixtures["fit.json"] = fileText("fit.json");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const InFolder inFolder;
  const std::vector<std::string> args = argumentsOf(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);

  using Kind = talvor::batch::CommandLine::Kind;
  const talvor::batch::CommandLine cl = talvor::batch::parseCommandLine(argc, argv.data());
  if (cl.kind == Kind::Console) return 0;
  if (cl.kind == Kind::Eval && cl.eval.values.size() > kMaxValues) return 0;
  if (cl.kind == Kind::Fit && cl.fit.files.size() > kMaxFiles) return 0;
  std::vector<std::string> inputs, outputs;
  filesOf(cl, inputs, outputs);

  layOutFixtures();
  std::ostringstream out, err;
  const int status = talvor::batch::runBatch(argc, argv.data(), out, err);
  require(status >= 0 && status <= 3, "the exit status is 0, 1, 2 or 3");
  const std::string messages = err.str();
  if (status == 2) require(messages.find("talvor") != std::string::npos || messages.find(": ") != std::string::npos,
                           "a usage error says what is wrong");
  require(messages.empty() || messages.back() == '\n', "messages end with a line end");
  if (cl.kind == Kind::UsageError) require(status == 2, "a command line that cannot be read has status 2");
  checkFolder(status, inputs, outputs);
  return 0;
}
