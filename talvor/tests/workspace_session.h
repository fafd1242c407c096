// A Workspace whose keyboard is a given text and whose console and standard
// error are kept, run in a fresh folder that holds the files of a test.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "console.h"
#include "workspace.h"

namespace talvor::testing_support {

namespace fs = std::filesystem;

class WorkspaceSession : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "talvor-session-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(folder_);
    ws_.console = &console_;
    ws_.errors = &errors_;
    // A dialogue that asks more than the test typed fails the test run
    // instead of ending it quietly with status 0.
    setSessionEnd([](int) {
      std::fputs("the dialogue asked for more input than the test typed\n", stderr);
      std::_Exit(3);
    });
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  void writeFile(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  void type(const std::string& answers) {
    keyboard_.str(answers);
    keyboard_.clear();
    ws_.keyboard = &keyboard_;
  }

  Workspace ws_;
  std::istringstream keyboard_;
  std::ostringstream console_, errors_;
  fs::path folder_, previous_;
};

}  // namespace talvor::testing_support
