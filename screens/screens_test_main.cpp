// The widget tests' entry point with a screen of 1024 x 768 (or PLOX_TEST_SCREEN) at 96 dots per
// inch: the offscreen
// platform reads its screens from a configuration file, written here into a folder of the test's
// own before the application starts (another platform chosen by the caller is kept). At the end
// the dialogs the tests opened are listed.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "common/dialogs/DialogFit_test.h"

int main(int argc, char** argv) {
  QTemporaryDir folder;
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  if (chosen == nullptr || std::string(chosen) == "offscreen") {
    // PLOX_TEST_SCREEN=WIDTHxHEIGHT runs the tests on a larger screen.
    int width = 1024;
    int height = 768;
    if (const char* size = std::getenv("PLOX_TEST_SCREEN")) std::sscanf(size, "%dx%d", &width, &height);
    const std::string config = folder.filePath(QStringLiteral("screens.json")).toStdString();
    std::ofstream(config) << R"({"windowFrameMargins": true, "screens": [{"name": "Screen", "x": 0, "y": 0, "width": )"
                          << width << R"(, "height": )" << height
                          << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::cout << "Dialogs opened (" << plox::testing::Opened().size() << "):\n";
  for (const std::string& name : plox::testing::Opened()) std::cout << "  " << name << "\n";
  return result;
}
