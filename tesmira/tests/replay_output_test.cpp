// The replay program's standard output: text that could not be written is
// said at the end, with the system's reason and status 1, never shown as a
// run that went well.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "replay.h"

namespace tesmira {
namespace {

// Enough `show` lines to fill the output buffer more than once, so that the
// failure comes both during the run and at its end.
std::string shows(int count) {
  std::string actions;
  for (int i = 0; i < count; ++i) actions += "show\n";
  return actions;
}

TEST(ReplayProgram, LostOutputEndsWithStatus1AndTheReason) {
  struct Case { const char* name; const char* device; int shows; int reason; };
  const Case cases[] = {
      {"FullDeviceAtTheEnd", "/dev/full", 1, ENOSPC},
      {"FullDeviceDuringTheRun", "/dev/full", 200, ENOSPC},
      {"ClosedOutput", nullptr, 1, EBADF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int descriptor = c.device == nullptr ? -1 : open(c.device, O_WRONLY);
    std::istringstream in(shows(c.shows) + "exit\n");
    std::ostringstream errors;
    EXPECT_EQ(runReplayProgram(in, descriptor, errors), 1);
    EXPECT_EQ(errors.str(), std::string("tesmira-replay: write error: ") + std::strerror(c.reason) + "\n");
    if (descriptor >= 0) close(descriptor);
  }
}

// Output that goes through whole, more than a buffer of it, is the very
// text of the replay into memory.
TEST(ReplayProgram, WrittenOutputIsWholeAndEndsWithStatus0) {
  char name[] = "/tmp/tesmira-replay-output-XXXXXX";
  const int descriptor = mkstemp(name);
  ASSERT_GE(descriptor, 0);
  std::istringstream in(shows(200));
  std::ostringstream errors;
  EXPECT_EQ(runReplayProgram(in, descriptor, errors), 0);
  EXPECT_EQ(errors.str(), "");
  std::istringstream again(shows(200));
  std::ostringstream want, wantErrors;
  runReplay(again, want, wantErrors);
  std::string written(want.str().size() + 1, '\0');
  written.resize(static_cast<std::size_t>(pread(descriptor, written.data(), written.size(), 0)));
  EXPECT_EQ(written, want.str());
  close(descriptor);
  unlink(name);
}

// An action line longer than any reader keeps is read past, not stored
// whole: its first 65,536 characters make the (unknown) action, and the line
// after it is read as usual.
TEST(ReplayProgram, OverlongActionLineIsCutAndTheNextLineRead) {
  const std::string longLine(200000, 'x');
  std::istringstream in(longLine + "\nexit\n");
  std::ostringstream out, errors;
  EXPECT_EQ(runReplay(in, out, errors), 0);
  EXPECT_EQ(errors.str(), "? " + std::string(65536, 'x') + "\n");
}

}  // namespace
}  // namespace tesmira

namespace tesmira {
namespace {

// An input whose reading fails (a folder, which a file buffer reads with
// EISDIR and throws) ended the driver in std::terminate.
TEST(ReplayProgram, UnreadableInputIsTheEndWithItsReason) {
  std::filebuf folder;
  ASSERT_NE(folder.open("/", std::ios::in), nullptr);
  std::istream in(&folder);
  std::ostringstream out, errors;
  EXPECT_EQ(runReplay(in, out, errors), 1);
  EXPECT_EQ(errors.str(), "tesmira-replay: cannot read the input: Is a directory\n");
}

}  // namespace
}  // namespace tesmira
