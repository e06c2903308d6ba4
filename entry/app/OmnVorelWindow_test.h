// OmnVOREL's main window as the program puts it together for the widget tests: the controller, the
// main form maximised on its screen, the main window's commands and the forms the program installs
// at start-up.
#pragma once

// Before the toolkit's headers, whose "slots" keyword would rewrite a member of the engine's.
#include "entry/literal/engine_state.h"

#include <QAction>
#include <QScreen>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/dialogs/qtSharedDialogs.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/app/clsShellCommands.h"
#include "entry/app/frmMainForm.h"
#include "entry/app/qtOmnVorelForms.h"

namespace plox::testing_support {

struct OmnVorelWindow {
  explicit OmnVorelWindow(const std::filesystem::path& program)
      : controller(program), form(controller), commands(controller, form) {
    controller.AttachWindow(&form);
    // Process All hands over to Generate VOREL200 File as in the program.
    commands.SetGenerateVorel200([this] { commands.Process200Click(); });
    form.SetCommands(&commands);
    sharedDialogs.SetMainWindow(&form);
    forms = std::make_unique<TOmnVorelForms>(controller, form);
    if (QScreen* screen = form.screen()) form.setGeometry(screen->availableGeometry());
    form.showMaximized();
  }
  ~OmnVorelWindow() {
    forms.reset();
    form.SetCommands(nullptr);
    controller.AttachWindow(nullptr);
  }
  // Opens `batch` unless a batch is open already, and sets the menus as File > Open does.
  void Open(const std::filesystem::path& batch) {
    if (controller.FileIsOpen()) return;
    ASSERT_TRUE(controller.FileOpen(batch.string()));
    form.SetMenuStateByCount();
  }
  // The main window's command `action` as the operator chooses it; it must be there and enabled.
  void Choose(const char* action) {
    QAction* item = form.Action(action);
    ASSERT_NE(item, nullptr) << action;
    ASSERT_TRUE(item->isEnabled()) << action;
    item->trigger();
  }
  TSharedDialogsSetup sharedDialogs;  // before the controller, which makes its utilities
  TOmnVorel controller;
  TfrmMainForm form;
  TShellCommands commands;
  std::unique_ptr<TOmnVorelForms> forms;
};

}  // namespace plox::testing_support
