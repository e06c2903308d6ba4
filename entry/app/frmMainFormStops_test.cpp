// File > Import, File > Export and the .ERN file of Process > Generate VOREL200 File, each
// stopped in the ways a user has, in the main window offscreen with the forms installed as at
// start-up: Esc on the progress form, the window's close box, and an end signal (SIGTERM,
// SIGHUP) while a chosen certificate is on the gauge. A stop that the Parts describe (Esc) keeps
// the Parts' result and message; the close box is refused while a long command's frame holds the
// window; a stop by the program's end stops the command as its Cancel would, says so with how far
// it got in place of "Complete", logs it, keeps the earlier complete file, and the window closes.
// (Each command's writes failing in turn: clsShellCommandsStopFaults_test.cpp.)
// Before the toolkit's headers, whose "slots" keyword would rewrite a member of the engine's.
#include "entry/literal/engine_state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ProgramEnd.h"
#include "common/base/ProgressDialog.h"
#include "common/base/ScriptedDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/dlgReportVwr.h"
#include "common/platform/atomic_file.h"
#include "entry/app/OmnVorelWindow_test.h"
#include "entry/app/app_test_support.h"
#include "entry/batchfiles/clsImportExport.h"
#include "entry/batchfiles/import_test_support.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing::ModalDriver;
using testing::WaitFor;
using testing_support::OmnVorelWindow;
using testing_support::ScriptedDialogs;

constexpr const char* kStates = "AD0160Aldermoor\r\nZA0151Zarland\r\n";
constexpr const char* kExit = "Are you sure you want to exit OmniVOREL?";
constexpr const char* kStamp = "03/18/2010, 02:07:45 PM  --  ";
constexpr int kCertificates = 20;

std::string Number(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", i);
  return text;
}

// Does `action` once, when the program's progress form first stands with a caption that begins
// with `caption` and a text line that begins with `text` (the gauge's line of a certificate).
class AtProgress {
 public:
  AtProgress(std::string caption, std::string text, std::function<void()> action)
      : caption_(std::move(caption)), text_(std::move(text)), action_(std::move(action)) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      IProgressView* view = ProgressDlg();
      auto* form = dynamic_cast<QWidget*>(view);
      if (done_ || form == nullptr || !form->isVisible()) return;
      if (form->windowTitle().toStdString().rfind(caption_, 0) != 0 || view->Text().rfind(text_, 0) != 0) return;
      done_ = true;
      timer_.stop();
      action_();
    });
    timer_.start();
  }
  bool Done() const { return done_; }

 private:
  std::string caption_, text_;
  std::function<void()> action_;
  QTimer timer_;
  bool done_ = false;
};

enum class Road { kEsc, kCloseBox, kSigterm, kSighup };

const char* RoadName(Road road) {
  switch (road) {
    case Road::kEsc: return "Esc on the progress form";
    case Road::kCloseBox: return "the close box";
    case Road::kSigterm: return "SIGTERM";
    case Road::kSighup: return "SIGHUP";
  }
  return "";
}

bool ByTheProgramsEnd(Road road) { return road == Road::kSigterm || road == Road::kSighup; }

class StopRoadsTest : public testing_support::ControllerTest {
 protected:
  void TearDown() override {
    EndWindow();
    ControllerTest::TearDown();
  }

  // A fresh program folder, data folder and table folder for each road.
  void Fresh() {
    EndWindow();
    fs::remove_all(dir.path() / "prog");
    fs::remove_all(dir.path() / "data");
    fs::remove_all(dir.path() / "in");
    MakeFolders();
    fs::create_directories(inbox());
    CopySampleTables(kStates);
    dialogs = ScriptedDialogs();
    unattended = ScriptedDialogs();
  }
  // The main window as the program starts it, watching the end signals; what it says once the
  // program is ending goes to `unattended`, as the program's own hook sends it to standard error.
  void StartWindow() {
    p = std::make_unique<OmnVorelWindow>(program());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p->form));
    p->controller.SetActionLogClock([] { return LocalDateTime{2010, 3, 18, 14, 7, 45}; });
    p->form.ProgramEnd().SetUnattendedHook([this] { SetUserDialogs(&unattended); });
    ASSERT_TRUE(p->form.ProgramEnd().Watch());
    dialogs.texts.clear();  // what the start said of its tables
  }
  void EndWindow() {
    SetUserDialogs(&dialogs);
    p.reset();
    ClearProgramEndRequest();
    current_header_copy.Clear();
  }
  // Opens the batch as File > Open does.
  void OpenBatch(const std::string& name) {
    p->Open(Table(name));
    p->form.UpdateCaption(Table(name).string());
  }

  fs::path inbox() const { return dir.path() / "in"; }
  fs::path Table(const std::string& name) const { return data() / (name + ".DBF"); }
  fs::path File(const std::string& name) const { return data() / name; }

  // What the program said: its boxes, then what it said once nobody was there to answer.
  std::vector<std::string> Said() const {
    std::vector<std::string> said = dialogs.texts;
    said.insert(said.end(), unattended.texts.begin(), unattended.texts.end());
    return said;
  }
  static bool AnyComplete(const std::vector<std::string>& said) {
    for (const std::string& text : said) {
      if (text.find("Complete") != std::string::npos || text.find("generated") != std::string::npos) return true;
    }
    return false;
  }
  // The lines of the batch's action log after the stamp.
  std::vector<std::string> LogLines(const std::string& batch) const {
    std::vector<std::string> lines;
    const std::string bytes = FileBytes(File(batch + ".EEL"));
    for (size_t at = 0; at < bytes.size();) {
      const size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) break;
      std::string line = bytes.substr(at, end - at);
      if (line.rfind(kStamp, 0) == 0) line = line.substr(std::string(kStamp).size());
      lines.push_back(line);
      at = end + 2;
    }
    return lines;
  }
  // The program ended as its close ends it: the window gone and the batch closed.
  void ExpectClosedAsAtExit() {
    EXPECT_TRUE(WaitFor([&] { return !p->form.isVisible(); }));
    EXPECT_EQ(p->controller.MainFile, nullptr);
  }

  // What `road` does when its moment has come.
  std::function<void()> Stop(Road road) {
    switch (road) {
      case Road::kEsc:
        return [] {
          if (auto* form = dynamic_cast<QWidget*>(ProgressDlg())) QTest::keyClick(form, Qt::Key_Escape);
        };
      case Road::kCloseBox:
        return [this] {
          QCloseEvent close;
          QCoreApplication::sendEvent(p->form.windowHandle(), &close);
        };
      case Road::kSigterm: return [] { std::raise(SIGTERM); };
      case Road::kSighup: return [] { std::raise(SIGHUP); };
    }
    return {};
  }

  // A batch of `kCertificates` live certificates, each with one coded entity, the first
  // `additional` of them with an additional-information row, the test header, and the earlier
  // files `earlier` (kind -> bytes).
  void MakeBatch(const std::string& name, int additional, const std::vector<std::pair<std::string, std::string>>& earlier) {
    ASSERT_NO_FATAL_FAILURE(testing_support::MakeCodedBatch(
        data(), name, kCertificates, additional, [](int) { return std::string("PNEUMONIA"); },
        [](int) { return std::string("AMENDED PNEUMONIA"); }));
    for (const auto& [kind, bytes] : earlier) ASSERT_TRUE(WriteFileAtomically(File(name + kind), bytes));
  }
  // The certificates of a table whose rows carry `flag`, read once the program has closed it.
  std::vector<std::string> Flagged(const std::string& table, uint32_t flag) const {
    return testing_support::FlaggedCertificates(data(), table, flag);
  }
  static std::vector<std::string> Numbers(int from, int to) {
    std::vector<std::string> numbers;
    for (int i = from; i <= to; ++i) numbers.push_back(Number(i));
    return numbers;
  }

  std::unique_ptr<OmnVorelWindow> p;
  ScriptedDialogs unattended;
};

// ---- File > Import ----

// The input: certificates 1 to 20, the separator and two additional-information records.
std::string ImportInput() {
  std::string bytes;
  for (int i = 1; i <= kCertificates; ++i) bytes += import_testing::ValidLine(Number(i)).LineWithEnd();
  bytes += std::string(e10::kSeparatorLine) + "\r\n";
  for (int i = 1; i <= 2; ++i) bytes += import_testing::ValidLine(Number(i)).LineWithEnd();
  return bytes;
}

TEST_F(StopRoadsTest, FileImport) {
  struct Case {
    Road road;
    // The certificates the batch keeps when the stop comes while certificate 5 is on the gauge:
    // a signal is seen before the next line, Esc when the gauge next moves, after one more; the
    // close box is refused and the import runs to its end.
    int kept;
  };
  for (const Case& c : {Case{Road::kEsc, 6}, Case{Road::kCloseBox, kCertificates}, Case{Road::kSigterm, 5},
                        Case{Road::kSighup, 5}}) {
    SCOPED_TRACE(RoadName(c.road));
    Fresh();
    ASSERT_TRUE(WriteFileAtomically(inbox() / "STOPS01.E10", ImportInput()));
    const std::string input = (inbox() / "STOPS01.E10").string();
    dialogs.answers[kExit] = {mrYes};
    StartWindow();
    const bool ending = ByTheProgramsEnd(c.road);
    const bool listed = c.road == Road::kEsc;  // the stop's listing line makes the run one with errors

    AtProgress at("Loading File STOPS01.E10.", "CERT# 000005", Stop(c.road));
    ModalDriver driver;
    driver.Then([&](QWidget* shown) {
      auto* dialog = qobject_cast<QFileDialog*>(shown);
      ASSERT_NE(dialog, nullptr);
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      QTest::keyClicks(name, QString::fromStdString(input));
      QTest::keyClick(name, Qt::Key_Return);
    });
    // The listing is shown after a run with listing lines, unless the program is ending.
    if (listed) driver.Then([](QWidget* shown) { static_cast<QDialog*>(shown)->reject(); });
    p->Choose("FileImport");
    ASSERT_TRUE(at.Done());

    const std::string stopLine =
        std::string("Certificate : Load stopped by ") + (ending ? "the end of the session" : "the operator") +
        " after line " + std::to_string(c.kept) + " of STOPS01.E10; " + std::to_string(c.kept) +
        " certificates kept, the rest of the file was not read\r\n";
    const std::string listing = TImportListing::Heading() + (c.road == Road::kCloseBox ? "" : stopLine);
    EXPECT_EQ(FileBytes(File("STOPS01.IEL")), listing);
    EXPECT_TRUE(fs::exists(File("STOPS01.HDR")));
    EXPECT_EQ(FileBytes(File("STOPS01.E10")), ImportInput());
    const std::string kept = std::to_string(c.kept) + " certificates";
    switch (c.road) {
      case Road::kEsc:
        // The Part's Cancel: its batch and its message, the count taking in the stop's line.
        EXPECT_EQ(Said(), std::vector<std::string>{"Import Complete, 1 Error(s).\nImport error file VRLLOAD.RPT (also "
                                                   "copied to STOPS01.IEL) will be displayed next."});
        EXPECT_EQ(LogLines("STOPS01"), std::vector<std::string>{"File|Import " + input + " (Errors captured in .IEL)"});
        EXPECT_TRUE(p->form.isVisible());
        EXPECT_TRUE(p->controller.FileIsOpen());
        break;
      case Road::kCloseBox:
        // No close box while the import holds the window: nothing is asked, nothing stops.
        EXPECT_EQ(Said(), std::vector<std::string>{"Import Complete. No Errors."});
        EXPECT_EQ(LogLines("STOPS01"), std::vector<std::string>{"File|Import " + input + " (No Errors)"});
        EXPECT_TRUE(p->form.isVisible());
        EXPECT_TRUE(p->controller.FileIsOpen());
        break;
      default:
        EXPECT_EQ(Said(), std::vector<std::string>{"The import was stopped by the end of the session after " + kept +
                                                   "; the rest of STOPS01.E10 was not read."});
        EXPECT_EQ(LogLines("STOPS01"),
                  std::vector<std::string>{"File|Import -- stopped by the end of the session after " + kept});
        ExpectClosedAsAtExit();
        break;
    }
    EXPECT_FALSE(AnyComplete(Said()) && ending);
    p.reset();
    EXPECT_EQ(testing_support::TableCauses(data(), "STOPS01.DBF").size(), static_cast<size_t>(c.kept));
    EXPECT_EQ(testing_support::TableCauses(data(), "STOPS01A.DBF").size(), c.road == Road::kCloseBox ? 2u : 0u);
  }
}

// ---- File > Export ----

TEST_F(StopRoadsTest, FileExport) {
  struct Case {
    Road road;
    int written;  // the certificates of the main table written before the stop was seen (as above)
  };
  for (const Case& c : {Case{Road::kEsc, 6}, Case{Road::kCloseBox, kCertificates}, Case{Road::kSigterm, 5},
                        Case{Road::kSighup, 5}}) {
    SCOPED_TRACE(RoadName(c.road));
    Fresh();
    const std::string earlier = "the earlier export\r\n";
    ASSERT_NO_FATAL_FAILURE(MakeBatch("EXPORT1", 2, {{".EEX", earlier}}));
    dialogs.answers[kExit] = {mrYes};
    StartWindow();
    OpenBatch("EXPORT1");
    const bool ending = ByTheProgramsEnd(c.road);

    AtProgress at("Exporting file EXPORT1.DBF", "CERT# 000005", Stop(c.road));
    p->Choose("FileExport");
    ASSERT_TRUE(at.Done());

    const std::string eex = FileBytes(File("EXPORT1.EEX"));
    const std::string path = File("EXPORT1.EEX").string();
    const std::string written = std::to_string(c.written) + " certificates";
    switch (c.road) {
      case Road::kEsc:
        // The Part's Cancel: the lines written so far, the separator, "Export Complete", the log.
        EXPECT_EQ(eex.size(), 6u * 1281 + std::string(e10::kSeparatorLine).size() + 2);
        EXPECT_EQ(Said(), std::vector<std::string>{"Export Complete"});
        EXPECT_EQ(LogLines("EXPORT1"), std::vector<std::string>{"File|Export " + path});
        EXPECT_TRUE(p->form.isVisible());
        break;
      case Road::kCloseBox:
        EXPECT_EQ(eex.size(), 22u * 1281 + std::string(e10::kSeparatorLine).size() + 2);
        EXPECT_EQ(Said(), std::vector<std::string>{"Export Complete"});
        EXPECT_EQ(LogLines("EXPORT1"), std::vector<std::string>{"File|Export " + path});
        EXPECT_TRUE(p->form.isVisible());
        break;
      default:
        // The earlier complete file stands, and no row says it was exported.
        EXPECT_EQ(eex, earlier);
        EXPECT_EQ(Said(), std::vector<std::string>{"The export was stopped by the end of the session after " + written +
                                                   "; the earlier EXPORT1.EEX was kept."});
        EXPECT_EQ(LogLines("EXPORT1"),
                  std::vector<std::string>{"File|Export -- stopped by the end of the session after " + written});
        ExpectClosedAsAtExit();
        break;
    }
    EXPECT_FALSE(AnyComplete(Said()) && ending);
    p.reset();
    const std::vector<std::string> marked = ending ? std::vector<std::string>{} : Numbers(1, c.written);
    EXPECT_EQ(Flagged("EXPORT1.DBF", kCertExported), marked);
    EXPECT_EQ(Flagged("EXPORT1A.DBF", kCertExported), c.road == Road::kCloseBox ? Numbers(1, 2) : std::vector<std::string>{});
    for (const auto& entry : fs::directory_iterator(data())) {
      EXPECT_EQ(entry.path().string().find("tmp$"), std::string::npos) << entry.path();
    }
  }
}

// ---- the .ERN file of Generate VOREL200 File ----

TEST_F(StopRoadsTest, GenerateVorel200FileErnFile) {
  struct Case {
    Road road;
    int visited;  // the certificates the ERN file had taken when the stop was seen
  };
  for (const Case& c : {Case{Road::kEsc, 5}, Case{Road::kCloseBox, 5}, Case{Road::kSigterm, 5}, Case{Road::kSighup, 5}}) {
    SCOPED_TRACE(RoadName(c.road));
    Fresh();
    const std::string earlier = "2009ZA000001399999\r\n";
    ASSERT_NO_FATAL_FAILURE(MakeBatch("ERNFILE", 0, {{".ERN", earlier}}));
    dialogs.answers[kExit] = {mrYes};
    dialogs.answers["Are you sure you want to Cancel the ERN File generation?"] = {mrYes};
    StartWindow();
    OpenBatch("ERNFILE");
    // As the processing run leaves it: Generate VOREL200 File is there.
    p->form.SetMenuState(3);
    const bool ending = c.road != Road::kEsc;  // a confirmed close ends the program too

    AtProgress at("Generating ERN File", "CERT# 000005", Stop(c.road));
    p->Choose("Process200");
    ASSERT_TRUE(at.Done());

    std::string lines;
    for (int i = 1; i <= c.visited; ++i) lines += "2009ZA" + Number(i) + std::to_string(300000 + i) + "\r\n";
    const std::string howFar = std::to_string(c.visited) + " of 20 certificates";
    std::vector<std::string> said = {".10N File Complete"};
    if (c.road == Road::kEsc) {
      // The Part's Cancel: Yes to the question keeps the lines written so far, and says nothing.
      EXPECT_EQ(FileBytes(File("ERNFILE.ERN")), lines);
      said.push_back("Are you sure you want to Cancel the ERN File generation?");
      EXPECT_EQ(Said(), said);
      EXPECT_EQ(LogLines("ERNFILE"), std::vector<std::string>{});
      EXPECT_TRUE(p->form.isVisible());
    } else {
      EXPECT_EQ(FileBytes(File("ERNFILE.ERN")), earlier);
      if (c.road == Road::kCloseBox) said.push_back(kExit);
      said.push_back("The ERN file was stopped by the end of the session after " + howFar +
                     "; the earlier ERNFILE.ERN was kept.");
      EXPECT_EQ(Said(), said);
      EXPECT_EQ(LogLines("ERNFILE"),
                std::vector<std::string>{"Process|Generate_VOREL200_File -- stopped by the end of the session after " +
                                         howFar + " of the ERN file"});
      ExpectClosedAsAtExit();
    }
    EXPECT_FALSE(ending && std::find(said.begin(), said.end(), "ERN file generated.") != said.end());
    for (const auto& entry : fs::directory_iterator(data())) {
      EXPECT_EQ(entry.path().string().find("tmp$"), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
}  // namespace plox
