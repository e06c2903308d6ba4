// File > Import in the main window, offscreen, with the program's own dialogs: the import dialog
// chooses a state input file whose name is too short, the name dialog comes preset with it and
// takes a seven-character name, and the import error listing is shown in the report viewer.
// Before the toolkit's headers, whose "slots" keyword would rewrite a member of the engine's.
#include "entry/literal/engine_state.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/base/UserDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/dlgNewFileQuery.h"
#include "common/dialogs/dlgReportVwr.h"
#include "common/dialogs/qtMaskEdit.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/app/clsShellCommands.h"
#include "entry/app/frmMainForm.h"

namespace plox {
namespace {

using testing::ModalDriver;
using testing::WaitFor;

// Written over the sample tables after they are copied, so the test runs with these two states
// whatever state table the samples bring.
constexpr const char* kStates = "AD0160Aldermoor\r\nBW0261Brightwater\r\n";

TEST(MainFormImport, AShortFileNameIsCompletedInTheNameDialogAndTheListingIsShown) {
  TestFolder dir;
  const std::filesystem::path program = dir / "prog", data = dir / "data", tables = dir / "tables", inbox = dir / "in";
  for (const auto& folder : {program, data, tables, inbox}) std::filesystem::create_directories(folder);
  const std::filesystem::path sample = std::filesystem::path(PLOX_BINARY_DIR) / "sample" / "Tables";
  // copy_file throws when its target exists, which the fresh folder rules out; States03.txt has to
  // be written after this loop for the same reason.
  for (const auto& entry : std::filesystem::directory_iterator(sample)) {
    std::filesystem::copy_file(entry.path(), tables / entry.path().filename());
  }
  ASSERT_TRUE(WriteFileAtomically(tables / "States03.txt", kStates));
  // With automatic opening off and no last file named, a batch found open at the end can only come
  // from the import.
  ASSERT_TRUE(WriteFileAtomically(program / "PLOX2003.ini",
                                  "[OmniVOREL]\r\nDataPath=" + data.string() + "\r\nTablePath=" + tables.string() +
                                      "\r\nAutoOpenLastFileOpened=false\r\nLastFileOpened=Empty\r\n"));
  // The copy gets a two-character name, so the batch name cannot simply be taken from the source
  // file.
  std::filesystem::copy_file(std::filesystem::path(PLOX_SOURCE_DIR) / "sample" / "data" / "SAMPLE1.E10", inbox / "AB.E10");

  FakeUserDialogs messages;  // every box takes its default: Yes to the confirmation
  ScopedUserDialogs scoped(messages);
  TSharedDialogsSetup sharedDialogs;
  {
    // The controller and the form refer to each other: the form takes the controller when built,
    // the controller learns of its window afterwards. Both links, and the commands, must be in
    // place before the menu action is triggered.
    TOmnVorel controller(program);
    TfrmMainForm form(controller);
    controller.AttachWindow(&form);
    TShellCommands commands(controller, form);
    form.SetCommands(&commands);
    sharedDialogs.SetMainWindow(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.Action("FileImport")->isEnabled());

    // The steps are queued before the trigger because the command blocks in its modal dialogs;
    // each step handles one dialog, in the order shown. A failed ASSERT inside a step leaves only
    // that lambda, not the test.
    ModalDriver driver;
    driver
        .Then([&](QWidget* shown) {
          auto* dialog = qobject_cast<QFileDialog*>(shown);
          ASSERT_NE(dialog, nullptr);
          EXPECT_EQ(dialog->windowTitle(), "Import E10 File");
          EXPECT_EQ(dialog->directory().absolutePath().toStdString(), data.string());
          // This is the object name inside Qt's own file dialog; a native dialog has no such
          // child. The full path is typed because the dialog starts in the data folder, not in the
          // inbox.
          auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          ASSERT_NE(name, nullptr);
          QTest::keyClicks(name, QString::fromStdString((inbox / "AB.E10").string()));
          QTest::keyClick(name, Qt::Key_Return);
        })
        .Then([](QWidget* shown) {
          auto* query = dynamic_cast<TNewFileQuery*>(shown);
          ASSERT_NE(query, nullptr);
          EXPECT_EQ(query->NewFileName()->Text(), "AB");
          // Emptied first so that the typed keys do not join the preset "AB". The seventh
          // character moves the focus to OK by itself, which the wait below checks before Return
          // is pressed.
          query->NewFileName()->SetText("");
          QTest::keyClicks(query->NewFileName(), "sample7");
          EXPECT_TRUE(WaitFor([&] { return query->focusWidget() == query->OKbtn(); }));
          QTest::keyClick(query->OKbtn(), Qt::Key_Return);
        })
        .Then([&](QWidget* shown) {
          auto* viewer = dynamic_cast<TReportViewerDlg*>(shown);
          ASSERT_NE(viewer, nullptr);
          EXPECT_NE(viewer->windowTitle().toStdString().find("VRLLOAD.RPT"), std::string::npos);
          viewer->reject();
        });
    // Returns only after the viewer is rejected, so the checks below see the finished import.
    form.Action("FileImport")->trigger();

    const std::string batch = (data / "SAMPLE7.DBF").string();
    ASSERT_TRUE(controller.FileIsOpen());
    EXPECT_EQ(form.windowTitle().toStdString(), "OmniVOREL-" + batch);
    // This count and the 20 errors below belong to SAMPLE1.E10 and change with that sample.
    EXPECT_EQ(controller.MainFile->Count(kCountLive), 29);
    EXPECT_FALSE(form.State().LongCommandRunning());
    EXPECT_TRUE(form.Action("ProcessAll")->isEnabled());
    const std::vector<std::string> texts = messages.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], "Import .E10 info into database: " + data.string() + "/SAMPLE7?");
    EXPECT_EQ(texts[2], "Import Complete, 20 Error(s).\nImport error file VRLLOAD.RPT (also copied to AB.IEL) will be "
                        "displayed next.");
    // Locals die in reverse order, commands before form and form before controller, so both
    // pointers are dropped while their targets still live.
    form.SetCommands(nullptr);
    controller.AttachWindow(nullptr);
  }
  // This state outlives the controller, so it is cleared for the tests that follow in the same
  // process.
  current_header_copy.Clear();
}

}  // namespace
}  // namespace plox
