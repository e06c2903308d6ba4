// The widget tests' entry point with a screen of 1024 x 768 (or PLOX_TEST_SCREEN) at 96 dots per
// inch: the offscreen platform reads its screens from a configuration file, written here into a
// folder of the test's own before the application starts. Another platform chosen by the caller
// is kept: on an X server with a window manager (screens/under_window_manager) every dialog is
// also checked as the manager stacks and frames it. At the end the dialogs the tests opened are
// listed, with their number for each program. The program has a runtime folder of its own (Qt
// makes one in the temporary folder when there is none, and leaves it there).
#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "common/dialogs/DialogFit_test.h"
#include "screens/window_manager_check.h"

int main(int argc, char** argv) {
  QTemporaryDir folder;
  const QTemporaryDir runtime;  // private (0700), removed when the program ends
  if (runtime.isValid()) setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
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
  const bool managed = plox::screens::UnderWindowManager();
  if (std::getenv("PLOX_WINDOW_MANAGER") != nullptr && !managed) {
    std::cerr << "PLOX_WINDOW_MANAGER is set, but the X server shows no window manager (_NET_SUPPORTING_WM_CHECK)\n";
    return 1;
  }
  if (managed) {
    // PLOX_SCREENSHOTS="PART=FILE.png;...": the screen as the coder sees it is also saved to FILE
    // when the first window whose name holds PART has been checked.
    std::vector<std::pair<std::string, std::string>> pictures;
    if (const char* wanted = std::getenv("PLOX_SCREENSHOTS")) {
      for (const QString& item : QString::fromUtf8(wanted).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype at = item.lastIndexOf(QLatin1Char('='));
        if (at > 0) pictures.emplace_back(item.left(at).toStdString(), item.mid(at + 1).toStdString());
      }
    }
    plox::testing::WindowManagerCheck() = [pictures](const std::string& name, QWidget* shown) mutable {
      std::vector<std::string> faults = plox::screens::StackingAndFrameFaults(shown);
      for (auto it = pictures.begin(); it != pictures.end(); ++it) {
        if (name.find(it->first) == std::string::npos) continue;
        if (!plox::screens::SaveScreen(it->second)) faults.push_back("the screen could not be saved to " + it->second);
        pictures.erase(it);
        break;
      }
      return faults;
    };
  }
  const int result = RUN_ALL_TESTS();
  const std::vector<std::string>& opened = plox::testing::Opened();
  std::cout << "Dialogs opened (" << opened.size() << "):\n";
  std::map<std::string, int> byProgram;
  for (const std::string& name : opened) {
    std::cout << "  " << name << "\n";
    const std::string program = name.substr(0, name.find(' '));
    ++byProgram[program == "OmnVOREL" || program == "QUIL" || program == "VOREL200" ? program : "shared"];
  }
  const QRect screen = app.primaryScreen() != nullptr ? app.primaryScreen()->geometry() : QRect();
  std::cout << "Openings checked on " << screen.width() << "x" << screen.height()
            << (managed ? " under the window manager:" : ":");
  for (const auto& [program, count] : byProgram) std::cout << " " << program << " " << count << ";";
  std::cout << "\n";
  return result;
}
