// A user-dialog seam for tests: boxes answered by the start of their text, each answer in turn
// and the last one again; anything else takes its default. Every box and every busy window is
// recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/base/FakeSharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "entry/app/ShellWindow.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/app/clsShellCommands.h"
#include "entry/literal/engine_state.h"

namespace plox::testing_support {

class ScriptedDialogs : public IUserDialogs {
 public:
  int Ask(const DialogRequest& request) override {
    texts.push_back(request.text);
    requests.push_back(request);
    for (auto& [start, results] : answers) {
      if (request.text.rfind(start, 0) != 0 || results.empty()) continue;
      const int result = results.front();
      if (results.size() > 1) results.pop_front();
      return result;
    }
    return request.defaultResult;
  }
  void ShowBusy(const std::string& caption, const std::string& text) override {
    busy.push_back("show " + caption + "|" + text);
  }
  void HideBusy() override { busy.push_back("hide"); }
  bool Saw(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
  // How many boxes of this text were shown.
  long Count(const std::string& text) const { return std::count(texts.begin(), texts.end(), text); }
  // The kinds of box every request of this text was shown as, in turn.
  std::vector<DlgType> TypesOf(const std::string& text) const {
    std::vector<DlgType> types;
    for (const DialogRequest& request : requests) {
      if (request.text == text) types.push_back(request.type);
    }
    return types;
  }

  std::map<std::string, std::deque<int>> answers;
  std::vector<std::string> texts;
  std::vector<DialogRequest> requests;
  std::vector<std::string> busy;
};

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
