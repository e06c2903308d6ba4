// The controller's tests: folders, scripted boxes and shared dialogs, and the controller with
// its state-only window and the main window's commands.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/base/FakeSharedDialogs.h"
#include "common/base/ScriptedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "entry/app/ShellWindow.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/app/clsShellCommands.h"
#include "entry/literal/engine_state.h"

namespace plox::testing_support {

// A program folder, a data folder and a table folder in a test folder, scripted boxes and shared
// dialogs, and the controller with a state-only window and the main window's commands.
class ControllerTest : public ::testing::Test {
 protected:
  std::filesystem::path program() const { return dir.path() / "prog"; }
  std::filesystem::path data() const { return dir.path() / "data"; }
  std::filesystem::path tables() const { return dir.path() / "tables"; }

  // The three folders, and the settings file naming the data and table folders, with no batch
  // to reopen.
  void MakeFolders() {
    for (const auto& folder : {program(), data(), tables()}) std::filesystem::create_directories(folder);
    ASSERT_TRUE(WriteFileAtomically(program() / "PLOX2003.ini",
                                    "[OmniVOREL]\r\nDataPath=" + data().string() + "\r\nTablePath=" + tables().string() +
                                        "\r\nAutoOpenLastFileOpened=false\r\nLastFileOpened=Empty\r\n"));
  }
  // The sample dictionary's tables and a state table of these lines in the table folder.
  void CopySampleTables(const std::string& states) {
    const std::filesystem::path sample = std::filesystem::path(PLOX_BINARY_DIR) / "sample" / "Tables";
    for (const auto& entry : std::filesystem::directory_iterator(sample)) {
      std::filesystem::copy_file(entry.path(), tables() / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    ASSERT_TRUE(WriteFileAtomically(tables() / "States03.txt", states));
  }
  // The controller over the program folder (its action log stamped 03/18/2010, 02:07:45 PM), its
  // window and the commands.
  void StartController() {
    controller = std::make_unique<TOmnVorel>(program());
    controller->SetActionLogClock([] { return LocalDateTime{2010, 3, 18, 14, 7, 45}; });
    window = std::make_unique<TStateShellWindow>(*controller);
    controller->AttachWindow(window.get());
    commands = std::make_unique<TShellCommands>(*controller, *window);
  }
  void TearDown() override {
    if (controller) controller->AttachWindow(nullptr);
    commands.reset();
    controller.reset();
    window.reset();
    current_header_copy.Clear();
  }

  TestFolder dir;
  ScriptedDialogs dialogs;
  ScopedUserDialogs scopedDialogs{dialogs};
  FakeSharedDialogs shared;
  ScopedSharedDialogs scopedShared{shared};
  std::unique_ptr<TOmnVorel> controller;
  std::unique_ptr<TStateShellWindow> window;
  std::unique_ptr<TShellCommands> commands;
};

}  // namespace plox::testing_support
