// Test entry point for widget tests: one QApplication for the whole program, on the
// offscreen platform unless the caller chose another one, with a runtime folder of its own (Qt
// makes one in the temporary folder when there is none, and leaves it there).
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const QTemporaryDir runtime;  // private (0700), removed when the program ends
  if (runtime.isValid()) setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
