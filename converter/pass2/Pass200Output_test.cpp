/*
 * Runs the record writers on a loaded .2IN line and compares the QIN file, the reject file, the
 * attention lines, the message texts and the counters with fixed expectations. A case sets codes
 * or echo flags directly in the record, calls WriteOutput or WriteReject, closes the run and only
 * then reads the files, because a file gets its name at Close. Failures come from /dev/full, a
 * stream opened for reading or an injected fault, and have to show in the result, in the dialog
 * text or in the later Close. One case runs convert_records as a child process and judges it by
 * its exit status and error text.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "common/platform/write_faults.h"
#include "converter/pass2/pass2_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::Pass2In;
using testing_support::Pass2Run;
namespace fs = std::filesystem;

// Pads the expected codes to the full width of the codes field, since the images are compared by
// fixed columns.
std::string Codes(std::string_view text) {
  std::string codes(text);
  codes.resize(kCodesFieldLength, ' ');
  return codes;
}

// Writes the loaded record as the record conversion ends: a first-pass reject with reason 13, a
// second-pass reject with a reason, else to QIN.
RecordWrite Finish(TPass200& p, bool secondPassReject) {
  // The first-pass status is tested before the second-pass flag, so a record with status '2' gets
  // reason 13 whatever the flag says. The reason comes before WriteReject because that call writes
  // the image as it stands at that moment.
  if (p.rec.header.firstPassStatus == '2') {
    WriteRejectReason(p, 13);
    return WriteReject(p);
  }
  if (secondPassReject) {
    WriteRejectReason(p, 9);
    return WriteReject(p);
  }
  // WriteOutput can still choose the reject file itself: status '1' together with multiple cause
  // or a line that was no record ends there.
  return WriteOutput(p);
}

TEST(Pass200Output, RoutingByFirstPassStatusRejectAndMultipleCause) {
  struct Case {
    const char* status;
    bool rejected;
    bool multipleCause;
    RecordWrite result;
    const char* qin;     // reject code and codes of the QIN record, empty: none
    const char* reject;  // the same of the reject record
    bool attention;      // a .2ER line
    bool noRecord = false;  // made of a line of the .10N file that was no record
  };
  // Row "0", rejected, no multiple cause: the reject file gets '3' with the codes, then
  // WriteReject puts R99 and '2' into the same image and passes it to WriteOutput, so QIN gets
  // "2R99". With multiple cause that copy is left out and QIN stays empty.
  const Case cases[] = {
      {"0", false, true, RecordWrite::kToQin, "0I21 J189", "", false},
      {"0", true, true, RecordWrite::kToReject, "", "3I21 J189", true},
      {"1", false, true, RecordWrite::kToReject, "", "1I21 J189", true},
      {"1", true, true, RecordWrite::kToReject, "", "1I21 J189", true},
      {"2", false, true, RecordWrite::kToReject, "", "2I21 J189", true},
      {"0", false, false, RecordWrite::kToQin, "0I21 J189", "", false},
      {"0", true, false, RecordWrite::kToReject, "2R99", "3I21 J189", true},
      {"1", false, false, RecordWrite::kToQin, "1I21 J189", "", false},
      {"1", true, false, RecordWrite::kToReject, "2R99", "1I21 J189", true},
      {"2", false, false, RecordWrite::kToReject, "2R99", "2I21 J189", true},
      // A line that was no record: the reject file alone, with either setting.
      {"1", false, false, RecordWrite::kToReject, "", "1I21 J189", true, true},
      {"1", true, false, RecordWrite::kToReject, "", "1I21 J189", true, true},
      {"1", false, true, RecordWrite::kToReject, "", "1I21 J189", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("status ") + c.status + (c.rejected ? " rejected" : "") +
                 (c.multipleCause ? " MultipleCauseActive" : "") + (c.noRecord ? " no record" : ""));
    Pass2Run run;
    run.Open(true, c.multipleCause);
    run.p->noRecord = c.noRecord;
    run.Load(Pass2In().Set("status", c.status).Set("stateData", "STATE-SPECIFIC").Line());
    // The two blanks between the codes make the row cover the packing as well: the file has to
    // hold "I21 J189".
    run.p->rec.SetOutput(kCodesFieldStart, "I21  J189");
    EXPECT_EQ(Finish(*run.p, c.rejected), c.result);
    run.Close();
    const std::vector<std::string> qin = run.Lines("B1.QIN");
    // The setting also decides the reject file's name, so a wrong name here would read as a
    // missing record.
    const std::vector<std::string> rejects = run.Lines(c.multipleCause ? "B1.VRJ" : "B1.2RJ");
    const auto check = [&](const std::vector<std::string>& lines, const char* expected) {
      if (*expected == '\0') {
        EXPECT_TRUE(lines.empty());
        return;
      }
      // An ASSERT leaves only this lambda. The checks after the call still run for the same row.
      ASSERT_EQ(lines.size(), 1u);
      ASSERT_EQ(lines[0].size(), kQinLength);
      EXPECT_EQ(lines[0][43], expected[0]);
      EXPECT_EQ(lines[0].substr(kCodesFieldStart, kCodesFieldLength), Codes(expected + 1));
      // The state data fills columns 231 to 260: 14 characters of text and 16 blanks make its 30
      // places.
      EXPECT_EQ(lines[0].substr(231), "STATE-SPECIFIC" + std::string(16, ' '));
    };
    check(qin, c.qin);
    check(rejects, c.reject);
    EXPECT_EQ(run.Lines("B1.2ER"), c.attention ? std::vector<std::string>{"2003AD000001"} : std::vector<std::string>{});
    // A reject with an R99 copy counts in both totals, one record written and one rejected,
    // because the copy goes through WriteOutput.
    EXPECT_EQ(run.p->counts.recordsWritten, *c.qin != '\0' ? 1 : 0);
    EXPECT_EQ(run.p->counts.recordsRejected, *c.reject != '\0' ? 1 : 0);
    EXPECT_FALSE(run.p->outputFailed);
  }
}

// The record is rejected without multiple cause, so it passes through both writers, and each echo
// line and each flag count appears twice.
TEST(Pass200Output, EchoLinesAndRecordCounts) {
  Pass2Run run;
  run.Open(true, false);
  run.Load(Pass2In().Set("manner", "H").Line());
  TWorkRecord& rec = run.p->rec;
  rec.SetOutput(kCodesFieldStart, "X599 /T149");
  // Column 42 comes back in the echo as the intentional reject and column 44 as the place of
  // injury.
  rec.SetOutput(42, '5');
  rec.SetOutput(44, '9');
  // The duplicate flag and the flag for more than 8 codes share one counter and raise it once per
  // echo, so two echoes give 2 and not 4.
  for (EchoFlag flag : {EchoFlag::kDuplicateCode, EchoFlag::kMoreThan8Codes, EchoFlag::kHomicideCode, EchoFlag::kMoreThan5Lines})
    rec.echo.Set(flag);
  WriteRejectReason(*run.p, 7);
  EXPECT_EQ(WriteReject(*run.p), RecordWrite::kToReject);
  run.Close();
  const std::vector<std::string> texts = run.MessageTexts();
  const std::string r99Echo = "VOREL OUTPUT:           R99" + std::string(75, ' ');  // 78 places of the codes
  const std::vector<std::string> echo = {r99Echo,
                                         "VOREL OUTPUT: PLACE OF INJURY:   9      INTENTIONAL REJECT: 5",
                                         "VOREL REJECT:   3     MANNER OF DEATH: H", "RECORD HAS MORE THAN 5 LINE IN PART I"};
  // The start, the reason, then the echo of the reject record and of its R99 copy in QIN.
  ASSERT_EQ(texts.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(texts.begin() + 2, texts.begin() + 6),
            (std::vector<std::string>{echo[0], echo[1], "VOREL REJECT:   2     MANNER OF DEATH: H", echo[3]}))
      << "the QIN copy is written and echoed first";
  EXPECT_EQ(std::vector<std::string>(texts.begin() + 6, texts.end()),
            (std::vector<std::string>{echo[0], echo[1], "VOREL REJECT:   2     MANNER OF DEATH: H", echo[3]}))
      << "the reject record's echo follows with the image as it now stands";
  const TPass200Counts& c = run.p->counts;
  EXPECT_EQ(c.Record(RecordCount::kCodeChangeBeforeQuil), 2) << "counted by both writers";
  EXPECT_EQ(c.Record(RecordCount::kHomicide), 2);
  EXPECT_EQ(c.Record(RecordCount::kMoreThan5Lines), 2);
  EXPECT_EQ(c.Record(RecordCount::kSuicide), 0);
  EXPECT_EQ(c.recordsWritten, 1);
  EXPECT_EQ(c.recordsRejected, 1);
  // The reject line was written before R99 replaced the codes, so it still shows them. Packing
  // took the blank before the '/', and one blank fills the place this frees.
  EXPECT_EQ(run.Lines("B1.2RJ")[0].substr(kCodesFieldStart, 10), "X599/T149 ");
}

TEST(Pass200Output, PackCodesField) {
  struct Case {
    const char* field;
    const char* packed;
  };
  // In "I21  //I10  *J189" the first blank of each pair goes because a blank follows it, the
  // second because a '/' or a '*' follows. In "  I21" the second blank stays, since a code letter
  // follows it.
  const Case cases[] = {
      {"I21  J189", "I21 J189"},        {"I219 /I10", "I219/I10"},   {"I21 J189", "I21 J189"},
      {"I21  //I10  *J189", "I21//I10*J189"}, {"&X599  I21", "&X599 I21"}, {"I21    ", "I21"},
      {"   ", ""},                      {"  I21", " I21"},           {"", ""},
  };
  for (const Case& c : cases) {
    // The image is filled with '#' so that a write outside the codes field would show in the
    // comparisons before and behind it.
    FixedText<kQinLength> image(std::string(kQinLength, '#'));
    for (size_t i = 0; i < kCodesFieldLength; ++i) image.SetAt(kCodesFieldStart + i, i < std::strlen(c.field) ? c.field[i] : ' ');
    PackCodesField(image);
    const std::string text(image.View());
    EXPECT_EQ(text.substr(kCodesFieldStart, kCodesFieldLength), Codes(c.packed)) << c.field;
    EXPECT_EQ(text.substr(0, kCodesFieldStart), std::string(kCodesFieldStart, '#'));
    // The codes field ends before column 170, so the rest of the image from there on has to be
    // untouched.
    EXPECT_EQ(text.substr(kCodesFieldStart + kCodesFieldLength), std::string(kQinLength - 170, '#'));
  }
}

TEST(Pass200Output, AFailedWriteIsReportedAndTheRecordNotCounted) {
  struct Case {
    const char* target;
    const char* mode;
    bool multipleCause;
    bool toReject;
    const char* message;
  };
  // The third row would also make an R99 copy, but the reject write fails first and WriteReject
  // returns before the copy, so a single message is expected. In the last row the stream is open
  // for reading only, which makes the write itself fail.
  const Case cases[] = {
      {"/dev/full", "w", true, false, "Error writing to output file - No space left on device"},
      {"/dev/full", "w", true, true, "Error writing to reject file - No space left on device"},
      {"/dev/full", "w", false, true, "Error writing to reject file - No space left on device"},
      {"/dev/null", "r", true, false, "Error writing to output file - Bad file descriptor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + (c.toReject ? " reject" : " QIN"));
    Pass2Run run;
    run.Open(false, c.multipleCause);
    std::FILE* target = std::fopen(c.target, c.mode);
    ASSERT_NE(target, nullptr);
    // Without a buffer the error reaches the WriteLine call. A buffered stream could take the line
    // and fail only when flushed.
    std::setvbuf(target, nullptr, _IONBF, 0);
    (c.toReject ? run.p->files.reject : run.p->files.qin).UseStream(target);
    run.Load(Pass2In().Line());
    const RecordWrite result = c.toReject ? WriteReject(*run.p) : WriteOutput(*run.p);
    EXPECT_EQ(result, RecordWrite::kFailed);
    EXPECT_TRUE(run.p->outputFailed);
    EXPECT_EQ(run.dialogs.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(run.p->counts.recordsWritten, 0);
    EXPECT_EQ(run.p->counts.recordsRejected, 0);
    std::string reason;
    // Close has to fail too, so that a caller who looks only at the end still learns of the lost
    // line. The stream stays the test's own and is closed by it afterwards.
    EXPECT_FALSE((c.toReject ? run.p->files.reject : run.p->files.qin).Close(reason));
    std::fclose(target);
  }
}

TEST(Pass200Output, AFailedQinCopyOfARejectFailsTheReject) {
  Pass2Run run;
  run.Open(false, false);
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);
  run.p->files.qin.UseStream(full);
  run.Load(Pass2In().Line());
  // Here the reject record itself is written and only its R99 copy fails. WriteReject then returns
  // before it raises recordsRejected.
  EXPECT_EQ(WriteReject(*run.p), RecordWrite::kFailed);
  EXPECT_EQ(run.p->counts.recordsRejected, 0);
  // The stream is taken away from the QIN file before it is closed, so that the run keeps no
  // pointer to a closed stream.
  run.p->files.qin.UseStream(nullptr);
  std::fclose(full);
}

// A caller's stream (convert_records writes its messages to standard output) whose write failed
// fails its close, also when the stream itself holds no error and takes the flush.
TEST(Pass200Output, AStreamWhoseWriteFailedFailsItsClose) {
  Pass2Run run;
  const fs::path path = run.dir / "messages.txt";
  std::FILE* stream = std::fopen(path.c_str(), "wb");
  ASSERT_NE(stream, nullptr);
  TPass200Output output;
  output.UseStream(stream);
  std::string reason;
  {
    // The fault ends with this block. The second line is written outside it and has to fail
    // because the first failure is remembered.
    ScopedWriteFault fault(1);
    EXPECT_FALSE(output.WriteLine("first", reason));
  }
  EXPECT_EQ(reason, "No space left on device");
  reason.clear();
  EXPECT_FALSE(output.WriteLine("second", reason)) << "a later line after a failed one";
  reason.clear();
  EXPECT_FALSE(output.Close(reason));
  // Close gives the reason of the first failure, although the stream reports no error of its own
  // by then.
  EXPECT_EQ(reason, "No space left on device");
  std::fclose(stream);
  // A stream whose lines were all written closes.
  stream = std::fopen(path.c_str(), "wb");
  ASSERT_NE(stream, nullptr);
  // Giving the same object a stream again starts it afresh: the earlier failure must not carry
  // over to the new stream.
  output.UseStream(stream);
  EXPECT_TRUE(output.WriteLine("whole", reason));
  EXPECT_TRUE(output.Close(reason));
  std::fclose(stream);
  EXPECT_EQ(FileBytes(path), "whole\r\n");
}

// convert_records ends with status 1 and says so when its output could not be written.
TEST(Pass200Output, ConvertRecordsFailsWhenItsOutputCannotBeWritten) {
  Pass2Run run;
  const fs::path input = run.dir / "ONE.2IN";
  ASSERT_TRUE(WriteFileAtomically(input, Pass2In().Term(1, 1, "100000").Line() + "\r\n"));
  const fs::path program = fs::path(PLOX_BINARY_DIR) / "bin" / "convert_records";
  const fs::path errors = run.dir / "errors.txt";
  struct Case {
    const char* output;
    int status;
  };
  // /dev/null takes the output and is the counter-check: status 0 and nothing on standard error.
  // /dev/full refuses it.
  for (const Case& c : {Case{"/dev/null", 0}, Case{"/dev/full", 1}}) {
    SCOPED_TRACE(c.output);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      const int out = ::open(c.output, O_WRONLY);
      const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // The codes 99 and 98 tell a failed set-up and a failed start from the program's own status.
      // _exit leaves out the exit handlers and stream buffers that the child inherited from the
      // test process.
      if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(99);
      const std::string tables = testing_support::SampleTables().string();
      ::execl(program.c_str(), "convert_records", tables.c_str(), input.c_str(), static_cast<char*>(nullptr));
      ::_exit(98);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status, so this is checked before WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    const std::string said = FileBytes(errors);
    if (c.status == 0) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find("convert_records: the output could not be written: No space left on device"), std::string::npos)
          << said;
    }
  }
}

TEST(Pass200Output, FilesArePutInPlaceOnlyWhenClosed) {
  Pass2Run run;
  run.Open();
  run.Load(Pass2In().Line());
  WriteOutput(*run.p);
  EXPECT_FALSE(fs::exists(run.dir / "B1.QIN"));
  run.Close();
  // The line is the full image followed by CR and LF, hence two bytes more than kQinLength.
  EXPECT_EQ(run.File("B1.QIN").size(), kQinLength + 2);
  EXPECT_EQ(run.File("B1.QIN").substr(kQinLength), "\r\n");
  TPass200Output output;
  std::string reason;
  EXPECT_FALSE(output.Open(run.dir / "no such folder" / "B1.QIN", reason));
  EXPECT_EQ(reason, "No such file or directory");
  // After the failed Open, Write and Close both return true, so a caller must take the failure
  // from Open itself.
  EXPECT_TRUE(output.Write("x", reason)) << "a file not open is skipped";
  EXPECT_TRUE(output.Close(reason));
}

}  // namespace
}  // namespace plox::vorel200
