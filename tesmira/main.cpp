// tesmira: the equation-of-state calculator, one dialog window.
#include <QApplication>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "calculator.h"
#include "qt_dialog.h"

int main(int argc, char* argv[]) {
  // The arguments are read before Qt takes any, so that --help needs no display.
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const int status = tesmira::readArguments(arguments, std::cout, std::cerr);
  if (status >= 0) {
    // The usage or the version that could not be written is said, as the
    // console program says it.
    if (std::cout.flush()) return status;
    std::cerr << "tesmira: write error: " << std::strerror(errno != 0 ? errno : EIO) << '\n';
    return 1;
  }
  QApplication application(argc, argv);
  const auto build = [](const tesmira::DialogTemplate& dialogTemplate) {
    return std::unique_ptr<tesmira::Dialog>(tesmira::buildQtDialog(dialogTemplate));
  };
  return tesmira::runCalculator(tesmira::calculatorTemplateText(), build, std::cerr);
}
