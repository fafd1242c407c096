// tesmira: the equation-of-state calculator, one dialog window.
#include <QApplication>

#include <iostream>

#include "calculator.h"
#include "qt_dialog.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const auto build = [](const tesmira::DialogTemplate& dialogTemplate) {
    return std::unique_ptr<tesmira::Dialog>(tesmira::buildQtDialog(dialogTemplate));
  };
  return tesmira::runCalculator(tesmira::calculatorTemplateText(), build, std::cerr);
}
