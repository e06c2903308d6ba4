// The controller's tests: folders, scripted boxes and shared dialogs, and the controller with
// its state-only window and the main window's commands.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>


#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/base/FakeSharedDialogs.h"
#include "common/base/ProgressDialog.h"
#include "common/base/ScriptedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/dialogs/StartedBackupDlg_test.h"
#include "common/dialogs/clsVorelMergeFiles.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "entry/app/HeaderDialog.h"
#include "entry/app/ShellWindow.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/app/clsHeaderChecks.h"
#include "entry/app/clsShellCommands.h"
#include "common/tables/clsVorelFile.h"
#include "entry/literal/engine_state.h"

namespace plox::testing_support {

// Scripted boxes that also note each text shown while the program's progress form is visible.
class ProgressWatchingDialogs : public ScriptedDialogs {
 public:
  int Ask(const DialogRequest& request) override {
    const IProgressView* form = ProgressDlg();
    if (form != nullptr && form->Visible()) underProgress.push_back(request.text);
    return ScriptedDialogs::Ask(request);
  }
  std::vector<std::string> underProgress;
};

inline constexpr const char* kTestHeader = "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";

// A certificate of a fixture batch: its number, the text of its first cause line, and the first
// cause line of its additional-information record when it has one.
struct FixtureCert {
  std::string number;
  std::string cause;
  std::string additional;  // empty: no additional-information record
};

// A batch of live certificates in `folder` (NAME.DBF and, when a certificate has one, NAMEA.DBF
// with the additional-information records), with the header `header` (none when empty).
inline void MakeFixtureBatch(const std::filesystem::path& folder, const std::string& name,
                             const std::vector<FixtureCert>& certificates, const std::string& header = kTestHeader) {
  xbase::Code4 code;
  TVorelFile batch(code, name + ".DBF", folder, kMainFile);
  ASSERT_TRUE(batch.IsOpen()) << name;
  std::unique_ptr<TVorelFile> additional;
  for (const FixtureCert& c : certificates) {
    CertRecord record;
    record.certNumber = c.number;
    record.sex = "F";
    record.lines[0].text = c.cause;
    ASSERT_EQ(batch.Append(record), 0) << name << " " << c.number;
    if (c.additional.empty()) continue;
    if (!additional) additional = std::make_unique<TVorelFile>(code, name + "A.DBF", folder, kMainFile);
    record.lines[0].text = c.additional;
    ASSERT_EQ(additional->Append(record), 0) << name << "A " << c.number;
  }
  if (!header.empty()) {
    ASSERT_TRUE(WriteFileAtomically(folder / (name + ".HDR"), header));
  }
}

// The header information dialog as an operator fills it: the batch's shipment `shipment` with lot
// 0042, section 1, data year 2009, state ZA and coder status 3, checked against the state table
// `states` in the data year 2010 and accepted; OK when the header was written, else Cancel.
inline int AcceptHeader(const HeaderDialogRequest& request, const char* states, const std::string& shipment) {
  TStateList list;
  list.LoadFromText(states);
  const THeaderChecks checks(&list, 2010);
  const auto result = checks.Accept({shipment, "0042", "1", "2009", "ZA", "3"}, request.target, *request.currentHeader);
  return int(result.written ? mrOk : mrCancel);
}

// A batch of `count` live certificates numbered from 000001, each dead on 03/14/2009 with one coded
// entity (300000 + its number) and the first cause line `cause(i)`; the first `additional` of them
// with an additional-information record whose first line is `amended(i)`; and the test header.
inline void MakeCodedBatch(const std::filesystem::path& folder, const std::string& name, int count, int additional,
                           const std::function<std::string(int)>& cause, const std::function<std::string(int)>& amended) {
  {
    xbase::Code4 code;
    TVorelFile batch(code, name + ".DBF", folder, kMainFile);
    ASSERT_TRUE(batch.IsOpen()) << name;
    std::unique_ptr<TVorelFile> ai;
    if (additional > 0) ai = std::make_unique<TVorelFile>(code, name + "A.DBF", folder, kMainFile);
    for (int i = 1; i <= count; ++i) {
      std::string number = std::to_string(i);
      number.insert(0, number.size() < 6 ? 6 - number.size() : 0, '0');
      CertRecord record;
      record.certNumber = number;
      record.sex = "F";
      record.dateOfDeath = "03/14/2009";
      record.lines[0].text = cause(i);
      record.codedEntity = std::to_string(300000 + i);
      ASSERT_EQ(batch.Append(record), 0) << name << " " << number;
      if (i > additional) continue;
      record.lines[0].text = amended(i);
      ASSERT_EQ(ai->Append(record), 0) << name << "A " << number;
    }
    ASSERT_EQ(batch.Close(), 0) << name;
    if (ai) {
      ASSERT_EQ(ai->Close(), 0) << name;
    }
  }
  ASSERT_TRUE(WriteFileAtomically(folder / (name + ".HDR"), kTestHeader));
}

// The certificates of a table whose rows carry the flag `flag`, in certificate order; none when the
// table does not open.
inline std::vector<std::string> FlaggedCertificates(const std::filesystem::path& folder, const std::string& table,
                                                    uint32_t flag) {
  std::vector<std::string> numbers;
  if (!std::filesystem::exists(folder / table)) return numbers;
  xbase::Code4 code;
  TVorelFile file(code, folder, kMainFile);
  if (file.Open(table) != 0) return numbers;
  file.SelectTag(1);
  CertRecord r;
  if (file.Count(kCountLive) <= 0) return numbers;
  for (int rc = file.First(r); rc == 0 && file.IsOnRow(); rc = file.Next(r)) {
    if (static_cast<uint32_t>(r.flags) & flag) numbers.push_back(r.certNumber.Str());
  }
  return numbers;
}

// The live certificates of a table as number -> first cause line; empty when the table is
// missing or does not open.
inline std::map<std::string, std::string> TableCauses(const std::filesystem::path& folder, const std::string& table) {
  std::map<std::string, std::string> rows;
  if (!std::filesystem::exists(folder / table)) return rows;
  xbase::Code4 code;
  TVorelFile file(code, folder, kMainFile);
  if (file.Open(table) != 0) return rows;
  CertRecord record;
  file.SelectTag(1);
  if (file.Count(kCountLive) == 0) return rows;
  file.First(record);
  do {
    std::string cause = record.lines[0].text.Str();
    while (!cause.empty() && cause.back() == ' ') cause.pop_back();
    rows[record.certNumber.Str()] = cause;
  } while (file.Next(record) == 0);
  return rows;
}

// The names of a folder's entries, sorted.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The picker as the operator would use it: the files chosen by name, the box checked or not,
// and OK or Cancel.
struct PickerScript {
  std::vector<std::string> choose;
  bool checkBox = false;
  bool ok = true;
  std::vector<std::string> offered;  // what the source list held when shown
  std::string caption, srcLabel, dstLabel, checkBoxCaption;
  int shown = 0;
};

class ScriptedPicker : public TVorelMergeFilesDlg {
 public:
  explicit ScriptedPicker(PickerScript& script) : script_(script) {}
  int ShowModal() override {
    ++script_.shown;
    script_.offered = SourceItems();
    script_.caption = caption;
    script_.srcLabel = srcLabel;
    script_.dstLabel = dstLabel;
    script_.checkBoxCaption = checkBoxCaption;
    for (const std::string& name : script_.choose) {
      const auto& items = SourceItems();
      for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == name) {
          Select(List::Source, static_cast<int>(i));
          IncludeBtnClick();
          break;
        }
      }
    }
    checkBoxChecked = script_.checkBox;
    if (script_.ok) return mrOk;
    CancelBtnClick();
    return mrCancel;
  }

 private:
  PickerScript& script_;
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

// Another program holding a table: a child process keeps `table` of `folder` open while `body`
// runs in the test's process, and ends after it.
inline void WhileAnotherProcessHolds(const std::filesystem::path& folder, const std::string& table, const std::function<void()>& body) {
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FakeUserDialogs quiet;
    ScopedUserDialogs scoped(quiet);
    xbase::Code4 code;
    TVorelFile held(code, table, folder, kMainFile);
    const char flag = held.IsOpen() ? 'y' : 'n';
    (void)!::write(ready[1], &flag, 1);
    char end;
    (void)!::read(done[0], &end, 1);
    ::_exit(0);
  }
  char flag = 0;
  ASSERT_EQ(::read(ready[0], &flag, 1), 1);
  EXPECT_EQ(flag, 'y');
  body();
  (void)!::write(done[1], "x", 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

}  // namespace plox::testing_support
