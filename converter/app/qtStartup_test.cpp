// Starts the built converter in separate processes: the batch mode without a display, the exit
// statuses, and the window on the offscreen platform.
#include "converter/app/qtStartup.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/dialogs/ProgramSession_test.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "converter/app/ConverterTables.h"

namespace plox::vorel200 {
namespace {

namespace fs = std::filesystem;
using plox::testing::Stop;
using plox::testing::WaitForError;

const QString kProgram = QStringLiteral(PLOX_BINARY_DIR "/bin/VOREL200");

// A private session for VOREL200 with its settings, data folder and table folder.
class Session : public plox::testing::Session {
 public:
  Session() : plox::testing::Session(kProgram) {
    fs::create_directories(Data());
    fs::create_directories(Tables());
    // The sample dictionary, the first pass's word files, the second pass's tables, the state
    // table.
    const fs::path sample = fs::path(PLOX_BINARY_DIR) / "sample" / "Tables";
    for (const char* name : {"BBD.DBF", "BBD.CDX", "ERN.DBF", "ERN.CDX", "DELWORD.FIL"})
      fs::copy_file(sample / name, Tables() / name);
    for (const plox::vorel200::TConverterTableFile& file : plox::vorel200::ConverterTableFiles())
      for (const std::string& name : {file.name, file.otherwise})
        if (!name.empty()) fs::copy_file(sample / name, Tables() / name);
    fs::copy_file(fs::path(PLOX_SOURCE_DIR) / "sample" / "tables" / "States03.txt", Tables() / "States03.txt");
    EXPECT_TRUE(WriteFileAtomically(Folder() / "PLOX2003.INI", "[VOREL200]\r\nDataPath=" + Data().string() +
                                                        "\r\nTablePath=" + Tables().string() +
                                                        "\r\nMultipleCauseActive=true\r\n"));
  }
  fs::path Data() const { return Folder() / "Data"; }
  fs::path Tables() const { return Folder() / "Tables"; }
  void Make10N(const char* name) {
    EXPECT_TRUE(WriteFileAtomically(Data() / name, "2009ZA000001" + std::string(492, ' ') + "\r\n2009ZA000002" +
                                           std::string(492, ' ') + "\r\n"));
  }
  // Runs the program to its end; answers its exit status.
  int Run(const QStringList& arguments, QByteArray* errors = nullptr) {
    QProcess process;
    Start(process, arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    if (errors != nullptr) *errors = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// SIGTERM (a logout, `kill`) and SIGHUP end the window as its close does, with nobody asked.
TEST(ConverterProcess, AnEndSignalClosesTheWindow) {
  for (const int signo : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signo);
    Session session;
    QByteArray error;
    EXPECT_EQ(plox::testing::StartAndEndOnSignal(session, signo, error), 0) << error.toStdString();
  }
}

TEST(ConverterProcess, BatchModeConvertsEveryNamedBatchWithoutADisplay) {
  Session session;
  session.WithoutDisplay();
  session.Make10N("AL10001.10N");
  session.Make10N("AL10002.10N");
  EXPECT_TRUE(WriteFileAtomically(session.Data() / "VRL2BAT.LOG", "an earlier run\r\n"));
  EXPECT_EQ(session.Run({"$", "AL10001", "AL10002"}), 0);
  const std::string log = FileBytes(session.Data() / "VRL2BAT.LOG");
  EXPECT_EQ(log.rfind("an earlier run\r\nBATCH RAN ON.....: ", 0), 0u) << log;
  EXPECT_TRUE(Contains(log, "\r\nFile processed:  - " + (session.Data() / "AL10001.10N").string() + "\r\nFile processed:  - " +
                                (session.Data() / "AL10002.10N").string() + "\r\n"))
      << log;
}

// VOREL200 $ B1 over the sample .10N: the first pass's files (the empty conversion table of the
// session leaves the second pass nothing to convert); the .2IN and .1TE are those of the first
// pass's golden files.
TEST(ConverterProcess, TheFirstPassOfTheSampleBatch) {
  Session session;
  session.WithoutDisplay();
  const fs::path golden = fs::path(PLOX_SOURCE_DIR) / "converter" / "pass1" / "testdata";
  fs::copy_file(fs::path(PLOX_SOURCE_DIR) / "sample" / "data" / "ADCONV1.10N", session.Data() / "B1.10N");
  EXPECT_EQ(session.Run({"$", "B1"}), 0);
  EXPECT_EQ(FileBytes(session.Data() / "B1.2IN"), FileBytes(golden / "ADCONV1.2IN"));
  EXPECT_EQ(FileBytes(session.Data() / "B1.1TE"), FileBytes(golden / "ADCONV1.1TE"));
  const std::string statistics = FileBytes(session.Data() / "B1.1ST");
  EXPECT_TRUE(Contains(statistics, "TOTAL RECORDS READ                     13      100%\r\n")) << statistics;
  EXPECT_TRUE(Contains(statistics, "\r\n   196  NUMBER MESSAGE RECORDS CREATED\r\n")) << statistics;
  const std::string messages = FileBytes(session.Data() / "B1.1MS");
  EXPECT_EQ(messages.rfind("2003AD0001010114210070000000010100104M1067 113872;094200/HEART FAILURE&012*905000", 0), 0u);
  EXPECT_TRUE(fs::exists(session.Data() / "B1.1RJ"));
  EXPECT_FALSE(fs::exists(session.Data() / "B1.1EE"));  // empty, so cleaned away
  EXPECT_TRUE(Contains(FileBytes(session.Data() / "VRL2BAT.LOG"), "File processed:  - " + (session.Data() / "B1.10N").string()));
}

// The converter's files of the fixture .10N against golden files in testdata/, with the dates of
// the run (after "RUNDATE " and "RUN DATE ") left out. PLOX_WRITE_GOLDEN=1 in the environment writes them anew (for
// a reviewed change of a format).
void ExpectGolden(const std::string& name, std::string actual) {
  const fs::path golden = fs::path(PLOX_SOURCE_DIR) / "converter" / "app" / "testdata" / name;
  for (const std::string marker : {"RUNDATE ", "RUN DATE "})
    for (size_t at = actual.find(marker); at != std::string::npos; at = actual.find(marker, at + marker.size())) {
      const size_t end = actual.find('\r', at);
      if (end != std::string::npos) actual.replace(at + marker.size(), end - at - marker.size(), "");
    }
  const char* write = std::getenv("PLOX_WRITE_GOLDEN");
  if (write != nullptr && std::string(write) == "1") {
    fs::create_directories(golden.parent_path());
    ASSERT_TRUE(WriteFileAtomically(golden, actual));
    return;
  }
  EXPECT_EQ(actual, FileBytes(golden)) << name;
}

// Both passes over the sample tables, of sample/converter/CONV20.10N, of the sample batch, of
// one record per anchor-and-subanchor family and of the end-to-end batch ADWHOLE.10N: QIN, the
// reject file and .2ST; with MultipleCauseActive off the .2RJ and the "R99" copies in QIN; with
// "$" the message files. The twenty certificates of CONV20: plain diseases, E-codes under every
// manner of death and place of injury, the suicide and homicide codes added, a poison term,
// durations that contradict each other, seven Part I lines, a term deleted as a duplicate,
// cancers, Part II, an old injury.
TEST(ConverterProcess, BothPassesOfTheFixtureBatch) {
  struct Case {
    const char* name;
    bool multipleCause;
    bool messages;
    std::vector<const char*> files;
    const char* input = "converter/CONV20.10N";  // below sample/
  } cases[] = {
      {"CONV20A", true, false, {".QIN", ".VRJ", ".2ST"}},
      {"CONV20B", false, false, {".QIN", ".2RJ", ".2ST"}},
      {"CONV20C", true, true, {".QIN", ".VRJ", ".2ST", ".2MS", ".3MS"}},
      // The sample batch.
      {"ADCONV1", true, false, {".QIN", ".VRJ", ".2ST"}, "data/ADCONV1.10N"},
      {"ADCONV2", false, false, {".QIN", ".2RJ", ".2ST"}, "data/ADCONV1.10N"},
      {"ADCONV3", true, true, {".QIN", ".VRJ", ".2ST", ".2MS", ".3MS"}, "data/ADCONV1.10N"},
      // One record per anchor-and-subanchor family of the second pass.
      {"ADFAMIL", true, true, {".QIN", ".2MS"}, "data/ADFAMIL.10N"},
      // The surgery steps: a surgery date alone, SURGERY NOS under its condition, a post-operative
      // condition and a SURGERY NOS beside a post-operative condition.
      {"ADSURGY", true, true, {".QIN", ".VRJ", ".2MS"}, "data/ADSURGY.10N"},
      // A poisoning below a toxic anchor, a drug-therapy complication, a therapy recoded as a
      // poison.
      {"ADPOISN", true, true, {".QIN", ".VRJ", ".2MS"}, "data/ADPOISN.10N"},
      // An injury with its late effect, a traumatic recode and an intent-of-certifier conversion.
      {"ADINJUR", true, true, {".QIN", ".2MS"}, "data/ADINJUR.10N"},
      // The end-to-end batch: every instruction family, the rheumatic heart disease instructions
      // one record each; with the switch off its rejects in .2RJ and their "R99" copies.
      {"ADWHOLE", true, true, {".QIN", ".VRJ", ".1ST", ".2ST", ".2MS", ".3MS"}, "data/ADWHOLE.10N"},
      {"ADWHOL2", false, false, {".QIN", ".2RJ", ".2ST"}, "data/ADWHOLE.10N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    session.WithoutDisplay();
    const fs::path sample = fs::path(PLOX_BINARY_DIR) / "sample" / "Tables";
    for (const auto& e : fs::directory_iterator(sample))
      fs::copy_file(e.path(), session.Tables() / e.path().filename(), fs::copy_options::overwrite_existing);
    if (!c.multipleCause) {
      EXPECT_TRUE(WriteFileAtomically(session.Folder() / "PLOX2003.INI", "[VOREL200]\r\nDataPath=" + session.Data().string() +
                                                                 "\r\nTablePath=" + session.Tables().string() +
                                                                 "\r\nMultipleCauseActive=false\r\n"));
    }
    fs::copy_file(fs::path(PLOX_SOURCE_DIR) / "sample" / c.input, session.Data() / "B1.10N");
    EXPECT_EQ(session.Run(c.messages ? QStringList{"$", "B1"} : QStringList{"B1"}), 0);
    for (const char* kind : c.files) ExpectGolden(std::string(c.name) + kind, FileBytes(session.Data() / ("B1" + std::string(kind))));
  }
}

// A record as sample/data/make_sample_10n.py's record() writes it: the sample batch's fixed fields
// (data year 2003, state AD, coder status 2, lot 0042, section 1, shipment 007, tobacco, manner
// and autopsy 'N'), the given ones, and the end mark '.'.
std::string SampleRecord(const std::string& cert, const std::string& sex, const std::string& age,
                         const std::string& part1) {
  std::string line(504, ' ');
  const auto put = [&](size_t at, const std::string& text) { line.replace(at, text.size(), text); };
  put(0, "2003AD" + cert + "200421007" + "00000000" + "1010" + "0104" + sex + age);
  put(43, part1);
  put(343, "N");
  put(346, "N");
  put(420, "NN");
  line[503] = '.';
  return line;
}

// A session whose table folder holds every sample table.
void CopySampleTables(const Session& session) {
  const fs::path sample = fs::path(PLOX_BINARY_DIR) / "sample" / "Tables";
  for (const auto& e : fs::directory_iterator(sample))
    fs::copy_file(e.path(), session.Tables() / e.path().filename(), fs::copy_options::overwrite_existing);
}

std::vector<std::string> LinesOf(const fs::path& path) {
  std::vector<std::string> lines;
  const std::string bytes = FileBytes(path);
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? bytes.size() : end + 2;
  }
  return lines;
}

// Rheumatic fever with a heart condition of list 09 whose duration is not stated, in a man of 40:
// instruction 7/8 converts nothing and goes on, so rheumatic fever keeps its code and
// instruction 12 gives the list-08 code above the list-04 code its non-rheumatic table-3 code.
TEST(ConverterProcess, RheumaticFeverStaysWhenInstruction78ConvertsNothing) {
  Session session;
  session.WithoutDisplay();
  CopySampleTables(session);
  EXPECT_TRUE(WriteFileAtomically(session.Data() / "B1.10N", SampleRecord("000901", "M", "1040", "200800/200900/079322/200400") + "\r\n"));
  ASSERT_EQ(session.Run({"$", "B1"}), 0);
  const std::vector<std::string> qin = LinesOf(session.Data() / "B1.QIN");
  ASSERT_EQ(qin.size(), 1u);
  EXPECT_EQ(qin[0].substr(50, 20), "I341/I429/I00/I330  ");
  std::vector<std::string> rhd;
  for (const std::string& line : LinesOf(session.Data() / "B1.2MS")) {
    if (line.size() > 17 && line.compare(17, 8, "   RHEUM") == 0) rhd.clear();
    if (!rhd.empty() || (line.size() > 17 && line.compare(17, 8, "   RHEUM") == 0)) rhd.push_back(line.substr(17));
    if (!rhd.empty() && line.size() > 17 && line.compare(17, 15, "SET N & E FLAGS") == 0) break;
  }
  EXPECT_EQ(rhd, (std::vector<std::string>{
                     "   RHEUMATIC HEART DISEASES ARE INVOLVED ON THIS RECORD",
                     "   INSTRUCTION 7 &/ OR 8 APPLICABLE",
                     "     ANCHOR FROM LIST 09 IS 200900 ON LINE 02 TERM# 01",
                     "     NEITHER DURATION NOR AGE SATISFY THE CONDITIONS.  FIND ANOTHER ANCHOR CODE.",
                     "      CONDITIONS NOT APPROPRIATE TO CONVERT CODES",
                     "   INSTRUCTION 12 APPLICABLE",
                     "     ANCHOR FROM LIST 04 IS 200400 ON LINE 04 TERM# 01",
                     "     SUBANCHOR IS 200800 ON LINE 01 TERM# 01",
                     "     SUBANCHOR CODE CONVERTED TO 200803",
                     "SET N & E FLAGS",
                 }));
  const std::string statistics = FileBytes(session.Data() / "B1.2ST");
  EXPECT_TRUE(Contains(statistics, "38. RHD: RHEUMATIC FEVER DELETED                  0      0.00%")) << statistics;
  EXPECT_TRUE(Contains(statistics, "48. RHD: VALVULAR HEART CNVT NON-RHEUM            1    100.00%")) << statistics;
}

// A .10N file with one record and five lines that are no record: a 1,500-character line, a
// 13-character line, a NUL in a certificate number, a cause text written in UTF-8, a line of
// blanks. The record's
// QIN line is what it is alone; each other line is one reject, never in QIN; the log names them;
// the batch is converted.
TEST(ConverterProcess, LinesThatAreNoRecordAreRejectsOfAConvertedBatch) {
  const std::string good = SampleRecord("000901", "M", "1040", "200800/200900/079322/200400");
  std::string nul = SampleRecord("000904", "M", "1040", "200800");
  nul[10] = '\0';
  std::string utf8 = SampleRecord("000905", "M", "1040", "200800;\xC9TAT");
  utf8.replace(50, 1, "\xC3\x89");
  const std::string hostile = good + "\r\n" + SampleRecord("000902", "M", "1040", "200800") + std::string(996, 'Y') +
                              "\r\n" + "2003AD0009031\r\n" + nul + "\r\n" + utf8 + "\r\n" +
                              std::string(504, ' ') + "\r\n";
  for (bool multipleCause : {true, false}) {
    SCOPED_TRACE(multipleCause);
    Session session;
    session.WithoutDisplay();
    CopySampleTables(session);
    if (!multipleCause) {
      EXPECT_TRUE(WriteFileAtomically(session.Folder() / "PLOX2003.INI", "[VOREL200]\r\nDataPath=" + session.Data().string() +
                                                                 "\r\nTablePath=" + session.Tables().string() +
                                                                 "\r\nMultipleCauseActive=false\r\n"));
    }
    EXPECT_TRUE(WriteFileAtomically(session.Data() / "ALONE.10N", good + "\r\n"));
    EXPECT_TRUE(WriteFileAtomically(session.Data() / "MIXED.10N", hostile));
    ASSERT_EQ(session.Run({"ALONE", "MIXED"}), 0);
    EXPECT_EQ(LinesOf(session.Data() / "MIXED.QIN"), LinesOf(session.Data() / "ALONE.QIN"));
    const std::vector<std::string> rejects = LinesOf(session.Data() / (multipleCause ? "MIXED.VRJ" : "MIXED.2RJ"));
    ASSERT_EQ(rejects.size(), 5u);
    for (const std::string& reject : rejects) {
      EXPECT_EQ(reject[43], '1') << reject;
      EXPECT_EQ(reject.substr(50, 4), "R99 ") << reject;
      EXPECT_EQ(reject.find('\0'), std::string::npos);
    }
    EXPECT_EQ(rejects[1].substr(0, 13), "2003AD0009031");
    EXPECT_EQ(rejects[2].substr(0, 12), "2003AD0009 4");
    const std::string name = (session.Data() / "MIXED.10N").string();
    const std::string log = FileBytes(session.Data() / "VRL2BAT.LOG");
    EXPECT_TRUE(Contains(log, "\r\n**Error** FORMAT ERROR, line 2: the line has 1500 characters; a record has 504 - " + name +
                                  "\r\n**Error** FORMAT ERROR, line 3: the line has 13 characters; a record has 504 - " + name +
                                  "\r\n**Error** FORMAT ERROR, line 4: a control byte (hex 00) at position 11 - " + name +
                                  "\r\n**Error** FORMAT ERROR, line 5: a multi-byte UTF-8 character at position 51 makes the "
                                  "line 505 bytes long; a record has 504 - " + name +
                                  "\r\n**Error** FORMAT ERROR, line 6: the data year, state and certificate number are "
                                  "blank - " + name +
                                  "\r\nFile processed:  - " + name + "\r\n"))
        << log;
    const std::string statistics = FileBytes(session.Data() / "MIXED.1ST");
    EXPECT_TRUE(Contains(statistics, "TOTAL RECORDS READ                      6      100%")) << statistics;
    EXPECT_TRUE(Contains(statistics, "\r\n              FORMAT ERRORS\r\n")) << statistics;
    EXPECT_TRUE(Contains(statistics, "\r\n                 OTHER                          5     83.33\r\n")) << statistics;
  }
}

// A file whose layout the first pass cannot tell fails its batch; the others still run.
TEST(ConverterProcess, AFileOfUnknownLayoutFailsItsBatch) {
  Session session;
  session.WithoutDisplay();
  EXPECT_TRUE(WriteFileAtomically(session.Data() / "B2.10N", std::string(480, '1') + "\r\n"));
  fs::copy_file(fs::path(PLOX_SOURCE_DIR) / "sample" / "data" / "ADCONV1.10N", session.Data() / "B3.10N");
  QByteArray errors;
  EXPECT_EQ(session.Run({"B2", "B3"}, &errors), 1);
  EXPECT_TRUE(errors.contains("Unable to determine format of input file.")) << errors.toStdString();
  EXPECT_TRUE(fs::exists(session.Data() / "B3.1ST"));
  EXPECT_FALSE(fs::exists(session.Data() / "B2.1ST"));
  EXPECT_FALSE(fs::exists(session.Data() / "B2.QIN"));
  const std::string log = FileBytes(session.Data() / "VRL2BAT.LOG");
  EXPECT_TRUE(Contains(log, "\r\nUnable to determine format of input file. - " + (session.Data() / "B2.10N").string() +
                                "\r\nFile processed:  - " + (session.Data() / "B3.10N").string() + "\r\n"))
      << log;
  EXPECT_FALSE(Contains(log, "File processed:  - " + (session.Data() / "B2.10N").string())) << log;
}

TEST(ConverterProcess, AMissingBatchFailsTheRun) {
  Session session;
  session.WithoutDisplay();
  session.Make10N("AL10001.10N");
  session.Make10N("AL10002.10N");
  EXPECT_EQ(session.Run({"AL10001", "AL10009", "AL10002"}), 1);
  const std::string log = FileBytes(session.Data() / "VRL2BAT.LOG");
  EXPECT_TRUE(Contains(log, "**ERROR** File not found:  - " + (session.Data() / "AL10009.10N").string() + "\r\n")) << log;
  EXPECT_TRUE(Contains(log, "File processed:  - " + (session.Data() / "AL10002.10N").string())) << log;
}

TEST(ConverterProcess, AProgramFolderThatIsNoFolderStopsTheStart) {
  Session session;
  session.Env().insert("PLOX_PROGRAM_FOLDER", QString::fromStdString((session.Folder() / "missing").string()));
  QByteArray errors;
  EXPECT_EQ(session.Run({"AL10001"}, &errors), 2);
  EXPECT_TRUE(errors.contains("PLOX_PROGRAM_FOLDER names no folder")) << errors.toStdString();
  EXPECT_FALSE(fs::exists(session.Data() / "VRL2BAT.LOG"));
}

TEST(ConverterProcess, TheWindowNeedsADisplay) {
  Session session;
  session.WithoutDisplay();
  QByteArray errors;
  EXPECT_EQ(session.Run({}, &errors), 2);
  EXPECT_TRUE(errors.contains("needs a display")) << errors.toStdString();
}

TEST(ConverterProcess, TheWindowRunsOffscreenUntilItIsStopped) {
  Session session;
  QProcess program;
  session.Start(program);
  QByteArray errors;
  EXPECT_TRUE(WaitForError(program, errors, "Ctor - Vrl100200 class", 15000)) << errors.toStdString();
  QTest::qWait(300);
  EXPECT_EQ(program.state(), QProcess::Running);
  Stop(program);
}

}  // namespace
}  // namespace plox::vorel200
