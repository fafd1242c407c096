// Runs a console program on one transcript case and compares what it wrote,
// byte for byte (or, where the case says so, its numbers within a relative
// bound), with what the case expects.
//
// A case is a folder:
//   input     what is typed (standard input), required
//   args      the program's command-line arguments, one per line, so that an
//             argument may hold blanks (optional; without it the program
//             runs with none; an empty line is an empty argument)
//   stdout    the exact console output, required
//   stderr    the exact standard error output; when absent it must be empty
//   status    the expected exit status (default 0)
//   before/   files present in the working folder before the run
//   after/    files expected in the working folder after the run
//   tolerance "relative R": numbers in the output and files may differ from
//             the expected ones by R relative, the text around them not at
//             all (optional; for values printed to 17 digits that pass
//             through libm's pow, exp and log, whose last bit differs between
//             machines); further lines say why R
// The program runs in a fresh temporary folder. With TRANSCRIPT_UPDATE=1 the
// expected stdout, stderr and after/ files are rewritten from the run (for
// writing new cases; review every byte before committing them).
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kTimeLimitSeconds = 120;

bool readFile(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(current + "\\n");
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current + "   (no line end)");
  return lines;
}

// Shows a line with its trailing blanks and tabs visible.
std::string visible(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c == '\t') out += "<TAB>";
    else if (c == '\r') out += "<CR>";
    else if (static_cast<unsigned char>(c) < 32) out += "<" + std::to_string(static_cast<int>(c)) + ">";
    else out += c;
  }
  return "|" + out + "|";
}

// A line diff (longest common subsequence), with a few lines of context.
void showDiff(const std::string& what, const std::string& expected, const std::string& actual) {
  const auto a = splitLines(expected);
  const auto b = splitLines(actual);
  const std::size_t n = a.size(), m = b.size();
  std::cout << "--- " << what << " differs (- expected, + actual; lines shown between bars)\n";
  if (n * m > 25'000'000) {
    std::size_t i = 0;
    while (i < n && i < m && a[i] == b[i]) ++i;
    std::cout << "first difference at line " << i + 1 << "\n";
    if (i < n) std::cout << "- " << visible(a[i]) << "\n";
    if (i < m) std::cout << "+ " << visible(b[i]) << "\n";
    return;
  }
  std::vector<std::vector<unsigned>> len(n + 1, std::vector<unsigned>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      len[i][j] = a[i] == b[j] ? len[i + 1][j + 1] + 1 : std::max(len[i + 1][j], len[i][j + 1]);
  struct Row { char mark; std::string text; std::size_t line; };
  std::vector<Row> rows;
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) { rows.push_back({' ', a[i], i + 1}); ++i; ++j; }
    else if (j < m && (i == n || len[i][j + 1] >= len[i + 1][j])) { rows.push_back({'+', b[j], j + 1}); ++j; }
    else { rows.push_back({'-', a[i], i + 1}); ++i; }
  }
  constexpr std::size_t kContext = 3;
  std::vector<bool> show(rows.size(), false);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].mark == ' ') continue;
    const std::size_t from = r >= kContext ? r - kContext : 0;
    for (std::size_t k = from; k < std::min(rows.size(), r + kContext + 1); ++k) show[k] = true;
  }
  bool gap = false;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (!show[r]) { gap = true; continue; }
    if (gap) std::cout << "   ...\n";
    gap = false;
    std::cout << rows[r].mark << ' ' << rows[r].line << '\t' << visible(rows[r].text) << "\n";
  }
}

// The bound of a case's tolerance file ("relative R" on its first line), 0
// without one: the texts must then be equal byte for byte.
double readTolerance(const fs::path& caseDir) {
  std::string text;
  if (!readFile(caseDir / "tolerance", text)) return 0.0;
  std::istringstream in(text);
  std::string word;
  double bound = -1.0;
  if (!(in >> word >> bound) || word != "relative" || !(bound > 0.0 && bound < 1.0)) {
    std::cerr << "tolerance file: expected \"relative R\" with 0 < R < 1\n";
    std::exit(2);
  }
  return bound;
}

// Equal texts, or texts equal but for numbers each within relative bound of
// the other. A number is a run of digits with its decimals and exponent
// (signs and the text around it must match as they are).
bool sameWithin(const std::string& expected, const std::string& actual, double bound) {
  if (expected == actual) return true;
  if (bound == 0.0) return false;
  auto startsNumber = [](const std::string& t, std::size_t i) {
    return std::isdigit(static_cast<unsigned char>(t[i])) &&
           (i == 0 || !std::isalpha(static_cast<unsigned char>(t[i - 1])));
  };
  std::size_t i = 0, j = 0;
  while (i < expected.size() && j < actual.size()) {
    if (startsNumber(expected, i) && startsNumber(actual, j)) {
      double x = 0.0, y = 0.0;
      const auto a = std::from_chars(expected.data() + i, expected.data() + expected.size(), x);
      const auto b = std::from_chars(actual.data() + j, actual.data() + actual.size(), y);
      if (a.ec != std::errc() || b.ec != std::errc()) return false;
      if (x != y && !(std::fabs(x - y) <= bound * std::max(std::fabs(x), std::fabs(y)))) return false;
      i = static_cast<std::size_t>(a.ptr - expected.data());
      j = static_cast<std::size_t>(b.ptr - actual.data());
    } else if (expected[i++] != actual[j++]) {
      return false;
    }
  }
  return i == expected.size() && j == actual.size();
}

struct RunResult { int status = -1; std::string out, err; bool timedOut = false; };

// The arguments of a case's args file: one per line; a last line without a
// line end is an argument too.
std::vector<std::string> readArguments(const fs::path& argsFile) {
  std::vector<std::string> args;
  std::string text;
  if (!readFile(argsFile, text)) return args;
  std::string current;
  for (char c : text) {
    if (c == '\n') { args.push_back(current); current.clear(); }
    else current += c;
  }
  if (!current.empty()) args.push_back(current);
  return args;
}

RunResult runProgram(const fs::path& program, const std::vector<std::string>& args,
                     const fs::path& workDir, const fs::path& inputFile, const fs::path& scratch) {
  RunResult result;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const fs::path outFile = scratch / "stdout", errFile = scratch / "stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(workDir.c_str()) != 0) _exit(126);
    const int in = open(inputFile.c_str(), O_RDONLY);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0); dup2(out, 1); dup2(err, 2);
    close(in); close(out); close(err);
    alarm(kTimeLimitSeconds);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  else if (WIFSIGNALED(wstatus)) {
    result.status = 128 + WTERMSIG(wstatus);
    result.timedOut = WTERMSIG(wstatus) == SIGALRM;
  }
  readFile(outFile, result.out);
  readFile(errFile, result.err);
  return result;
}

void copyTree(const fs::path& from, const fs::path& to) {
  if (!fs::exists(from)) return;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: transcript_runner PROGRAM CASE_FOLDER\n";
    return 2;
  }
  const fs::path program = fs::absolute(argv[1]);
  const fs::path caseDir = fs::absolute(argv[2]);
  const bool update = std::getenv("TRANSCRIPT_UPDATE") != nullptr &&
                      std::string(std::getenv("TRANSCRIPT_UPDATE")) == "1";

  std::string pattern = (fs::temp_directory_path() / "transcript-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) { std::perror("mkdtemp"); return 2; }
  const fs::path root = pattern;
  const fs::path work = root / "work", scratch = root / "scratch";
  fs::create_directories(work);
  fs::create_directories(scratch);
  copyTree(caseDir / "before", work);

  fs::path inputFile = caseDir / "input";
  if (!fs::exists(inputFile)) { std::cerr << "case has no input file\n"; return 2; }
  const RunResult run =
      runProgram(program, readArguments(caseDir / "args"), work, inputFile, scratch);

  const double tolerance = readTolerance(caseDir);
  bool ok = true;
  std::string expectedStatus = "0";
  readFile(caseDir / "status", expectedStatus);
  while (!expectedStatus.empty() && std::isspace(static_cast<unsigned char>(expectedStatus.back())))
    expectedStatus.pop_back();
  if (run.timedOut) { std::cout << "the program did not end within " << kTimeLimitSeconds << " s\n"; ok = false; }
  if (std::to_string(run.status) != expectedStatus) {
    std::cout << "exit status " << run.status << ", expected " << expectedStatus << "\n";
    ok = false;
  }

  auto check = [&](const std::string& what, const fs::path& expectedPath, const std::string& actual,
                   bool required) {
    std::string expected;
    const bool present = readFile(expectedPath, expected);
    if (update) {
      if (present || required || !actual.empty()) writeFile(expectedPath, actual);
      return;
    }
    if (!present && required) { std::cout << "case has no " << what << " file\n"; ok = false; return; }
    if (!sameWithin(expected, actual, tolerance)) { showDiff(what, expected, actual); ok = false; }
  };
  check("stdout", caseDir / "stdout", run.out, true);
  check("stderr", caseDir / "stderr", run.err, false);

  // Files after the run: every expected file must match; with update, every
  // file in the working folder is recorded.
  if (update) {
    fs::remove_all(caseDir / "after");
    for (const auto& entry : fs::recursive_directory_iterator(work)) {
      if (!entry.is_regular_file()) continue;
      const fs::path rel = fs::relative(entry.path(), work);
      std::string before, now;
      readFile(entry.path(), now);
      if (readFile(caseDir / "before" / rel, before) && before == now) continue;
      writeFile(caseDir / "after" / rel, now);
    }
  } else if (fs::exists(caseDir / "after")) {
    for (const auto& entry : fs::recursive_directory_iterator(caseDir / "after")) {
      if (!entry.is_regular_file()) continue;
      const fs::path rel = fs::relative(entry.path(), caseDir / "after");
      std::string expected, actual;
      readFile(entry.path(), expected);
      if (!readFile(work / rel, actual)) {
        std::cout << "file " << rel << " was not written\n";
        ok = false;
        continue;
      }
      if (!sameWithin(expected, actual, tolerance)) {
        showDiff("file " + rel.string(), expected, actual);
        ok = false;
      }
    }
  }

  fs::remove_all(root);
  if (update) { std::cout << "updated " << caseDir << "\n"; return 0; }
  return ok ? 0 : 1;
}
