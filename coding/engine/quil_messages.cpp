/*
 * Turns the decision states of a record into numbered lines of the .QMS message file and lines of
 * the .QRJ reject list, and keeps the reject statistics. The state table steers this:
 * WriteRejectMessage takes a row, composes its text, raises the counters, writes the reject line
 * the row asks for and then the message line. Line buffer, message number and per-record flags
 * live in the shared Engine() state, so a record needs its head line, cleared flags and a
 * restarted numbering before its first message. The later functions read finished files back to
 * build the listings.
 */
#include "coding/engine/quil_messages.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "coding/engine/quil_files.h"
#include "coding/engine/quil_stage.h"
#include "coding/engine/text_lines.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/paths.h"

namespace plox::quil {

namespace {

using R = Recording;
using T = StateText;
using C = StateCounter;

// A row's position must equal its state number: DecisionStateOf indexes by position, while the
// counters are raised under the row's own `state` value. Texts that take an argument end exactly
// where it is appended, so their trailing blank matters.
constexpr DecisionState kStates[kDecisionStates] = {
    {0, "", T::kFixed, R::kRejectOnce, C::kNone},
    {1, "TOO MANY LINES", T::kFixed, R::kRejectOnce, C::kNone},
    {2, "WRONG LENGTH CODE", T::kFixed, R::kRejectOnce, C::kNone},
    {3, "REJECT CODE=9", T::kFixed, R::kMessageOnly, C::kReject9},
    {4, "TOO MANY CODES PER LINE", T::kFixed, R::kRejectOnce, C::kNone},
    {5, "INVALID DIGIT IN CODE", T::kFixed, R::kRejectOnce, C::kNone},
    {6, "INVALID CODE ", T::kCode5, R::kRejectOnce, C::kNone},
    {7, "IGNORE INCONSISTENT DURATION", T::kFixed, R::kMessageOnly, C::kNone},
    {8, "NO ENTRY IN TABLE C FOR CODE ", T::kCode5, R::kRejectOnce, C::kNoTableAddress},
    {9, "CIRCULAR LINKAGE LOOP", T::kFixed, R::kRejectAlways, C::kCircular},
    {10, "INVALID CODE IN PARENTHESES ", T::kCode5, R::kRejectOnce, C::kNone},
    {11, "REJECT CODE=", T::kText, R::kMessageOnly, C::kOther},
    {12, "TOO MANY *'S", T::kFixed, R::kRejectOnce, C::kNone},
    {13, "INVALID MANUAL UC ", T::kCode5, R::kRejectOnce, C::kNone},
    {14, "REJECT CODE=5", T::kFixed, R::kMessageOnly, C::kReject5},
    {15, "No TUC - REJECTED", T::kFixed, R::kRejectOnce, C::kNone},
    {16, "MUC Different from TUC", T::kFixed, R::kRejectAlways, C::kDisagree},
    {17, "REJECT FOR 'MAYBE'", T::kFixed, R::kRejectAlways, C::kAmbivalent},
    {18, "NO UC CODED", T::kFixed, R::kRejectOnce, C::kNone},
    {19, "MUC AND TUC AGREE", T::kFixed, R::kMessageOnly, C::kAgree},
    {20, "INVALID UC - ", T::kText, R::kRejectOnce, C::kInvalidUc},
    {21, "REJECT DUE TO FIELD VALIDATION FAILURE", T::kFixed, R::kRejectOnce, C::kNone},
    {22, "NATURE OF INJURY AND EXTERNAL CAUSE CODE BOTH REQUIRED.", T::kFixed, R::kRejectAlways, C::kOther},
    {23, "INFINITE LOOP - ", T::kText, R::kRejectOnce, C::kOther},
};

// A text handed in as the rules hand it: up to its first terminator.
std::string_view UpToTerminator(std::string_view text) {
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// The line's text field: the text cut at 245 characters and blank-padded.
void SetLineText(std::string& line, std::string_view text) {
  // The resize comes first because replace throws when the offset lies beyond the end of the
  // string.
  line.resize(kQmsLength, ' ');
  const size_t n = text.size() < kQmsTextLength ? text.size() : kQmsTextLength;
  line.replace(kQmsTextOffset, n, text.substr(0, n));
  // Blanks out what a longer, earlier text left in the shared line.
  std::fill(line.begin() + static_cast<std::ptrdiff_t>(kQmsTextOffset + n), line.end(), ' ');
}

// The message number + 1 as two digits ("%02d" cut to its first two: 100 gives "10").
std::string NextMessageNumber(const std::string& number) {
  const long n = to_long(number) + 1;
  // The result has two characters for each value: "01" gives "02", "09" gives "10", and "99" gives
  // 100, of which "10" remains.
  if (n >= 0 && n < 100) return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  char digits[32];
  std::snprintf(digits, sizeof digits, "%02ld", n);
  return std::string(digits, 2);
}

// `number` must be two characters long; another length would shift the text field and change the
// line length.
void SetLineNumber(std::string& line, const std::string& number) {
  line.resize(kQmsLength, ' ');
  line.replace(12, 2, number);
}

// Characters of a record line, blanks beyond its end.
std::string Field(const std::string& record, size_t at, size_t n) { return Fit(substring(record, static_cast<int>(at), static_cast<int>(n)), n); }

// Whether the record comes back reprocessed: its reject mark is "2".
bool Reprocessed(const QuilRecordState& record) { return record.work.size() > 43 && record.work[43] == '2'; }

}  // namespace

// The row of state 0 has an empty text but rejects once, so an unknown state still gives the
// record a reject line.
const DecisionState& DecisionStateOf(int state) { return kStates[state >= 0 && state < kDecisionStates ? state : 0]; }

std::string ComposeStateMessage(int state, std::string_view text) {
  const DecisionState& s = DecisionStateOf(state);
  std::string message = s.text;
  // The terminator cut comes first, then the cut to five: "I2190X" gives "I2190", and "I10" stays
  // as it is.
  if (s.arg == T::kCode5) message += UpToTerminator(text).substr(0, 5);
  else if (s.arg == T::kText) message += UpToTerminator(text);
  return message;
}

bool OpenQmsFile() { return Outputs().qms.Create(Engine().files.InData(Engine().files.messageName)); }
bool CloseQmsFile() { return Outputs().qms.Close(); }

// The later message lines of the record reuse this buffer and change only number and text, so the
// year, state and certificate copied here identify them all. Field pads a short input record,
// which keeps each replacement at its exact width.
void MakeQmsHeadLine(const std::string& qin, std::string& line) {
  line.assign(kQmsLength, ' ');
  line.replace(0, 12, Field(qin, 0, 12));
  line.replace(12, 2, "01");
  line.replace(kQmsTextOffset, 120, Field(qin, 50, 120));
}

bool WriteQmsLine(const std::string& line) {
  RunOutputFile& qms = Outputs().qms;
  if (!qms.IsOpen()) return false;
  return line.size() == kQmsLength ? qms.WriteLine(line) : qms.WriteLine(Fit(line, kQmsLength));
}

// The head line already carries "01", so the next message gets "02". Without this call the numbers
// would run on from record to record until the hundredth-line stop.
void RestartMessageNumbering() { Engine().messages.messageNumber = "01"; }

void WriteQuilMessage() {
  QuilEngine& e = Engine();
  QuilMessageState& m = e.messages;
  const std::string number = NextMessageNumber(m.messageNumber);
  // With "99" held, the sum is 100 and the buffered text is not written; state 23 takes its place.
  // WriteRejectMessage numbers its own line, so this function is not entered again.
  if (to_long(m.messageNumber) + 1 == 100) {
    const std::string certificate = e.record.CertificateNumber();
    bool written = false;
    WriteRejectMessage(23, written, certificate);
    ShowMessage("Error in record # " + certificate + "\nReport occurence to ZORN.");
    // The throw skips the clearing further down, so the buffer is emptied here to keep this text
    // out of the next record.
    m.messageBuffer.clear();
    throw RecordRunaway(certificate);
  }
  m.messageNumber = number;
  SetLineNumber(m.qmsLine, number);
  SetLineText(m.qmsLine, m.messageBuffer);
  WriteQmsLine(m.qmsLine);
  m.messageBuffer.clear();
  SetLineText(m.qmsLine, {});
}

// Text already collected in the buffer is replaced, not extended.
void WriteQuilMessage(std::string_view text) {
  Engine().messages.messageBuffer.assign(text);
  WriteQuilMessage();
}

// Each call writes a message line and raises the state's counters, while the reject line and the
// record counts also depend on the flags in the record. The text goes straight into the line, so
// messageBuffer keeps its content. `written` is only ever set to true; the caller clears it.
void WriteRejectMessage(int state, bool& written, std::string_view text) {
  QuilEngine& e = Engine();
  QuilMessageState& m = e.messages;
  QuilRecordState& record = e.record;
  const DecisionState& s = DecisionStateOf(state);
  SetLineText(m.qmsLine, ComposeStateMessage(s.state, text));
  QuilCounters& c = e.counters;
  // Uses the row's state, not the argument: a state out of range has become 0 here, which keeps
  // the index inside the array.
  ++c.states[static_cast<size_t>(s.state)];
  ++c.byCounter[static_cast<size_t>(s.counter)];
  // Only a new record not yet counted as rejected adds an agreement. The flag lets a later reject
  // take it back: 19 followed by 22 ends with no agreement and one new reject.
  if (!Reprocessed(record) && s.counter == StateCounter::kAgree && !record.rejectCounted) {
    ++c.newAgreements;
    record.agreementCounted = true;
  }
  // The first state that gives the record a reject line places it, once.
  if (s.recording != R::kMessageOnly) CountRejectedRecord(s.state);
  // The flag serves the reject-once states: 18 followed by 6 writes one line, while 9 raised twice
  // writes two.
  if (s.recording == R::kRejectOnce) {
    if (!record.rejectLineWritten) {
      WriteQrjLine(record.qrjLine);
      record.rejectLineWritten = true;
    }
  } else if (s.recording == R::kRejectAlways) {
    WriteQrjLine(record.qrjLine);
  }
  m.messageNumber = NextMessageNumber(m.messageNumber);
  SetLineNumber(m.qmsLine, m.messageNumber);
  WriteQmsLine(m.qmsLine);
  SetLineText(m.qmsLine, {});
  written = true;
}

void CountRejectedRecord(int state) {
  QuilEngine& e = Engine();
  QuilRecordState& record = e.record;
  QuilCounters& c = e.counters;
  if (record.rejectCounted) return;
  record.rejectCounted = true;
  // No agreement has to be taken back on this path, because WriteRejectMessage counts none for
  // reprocessed records.
  if (Reprocessed(record)) {
    ++c.reprocessedRejects;
    return;
  }
  const StateCounter counter = DecisionStateOf(state).counter;
  if (RejectsDuringProcessing(counter)) ++c.rejectedDuring[static_cast<size_t>(counter)];
  else if (counter != StateCounter::kReject5 && counter != StateCounter::kReject9) ++c.newRejects;
  if (record.agreementCounted) {
    --c.newAgreements;
    record.agreementCounted = false;
  }
}

bool OpenQrjFile() { return Outputs().qrj.Create(Engine().files.InData(Engine().files.rejectName)); }
bool CloseQrjFile() { return Outputs().qrj.CloseRemovingWhenEmpty(); }

bool WriteQrjLine(const std::string& line) {
  QuilEngine& e = Engine();
  // Counted before the destination is chosen, so redirected lines are included. The redirect
  // ignores `line` and writes the work record.
  ++e.counters.rejectLines;
  if (e.batchFlag && !e.reprocessFlag) return WriteOinWorkRecord();
  return Outputs().qrj.WriteLine(line);
}

bool FormatRejectReport(fs::path& path) {
  const fs::path input = path;
  std::string name = input.string();
  name = name.size() >= 4 ? name.substr(0, name.size() - 4) + ".RPT" : ".RPT";
  path = name;
  LineReader in(ExistingFile(input));
  if (!in.IsOpen()) return true;
  AtomicFile report(path);
  if (!report.Open()) return false;
  std::string out;
  std::string line;
  long count = 0;
  while (in.Next(line)) {
    line = line.substr(0, 299);
    // Counts 0, 25 and 50 open pages 1, 2 and 3. The heading takes its state code from the first
    // record of the page.
    if (count % 25 == 0) {
      out += "VOREL:  RESULTING QUIL INPUT                    PAGE: " + std::to_string(count / 25 + 1) + "\r\n\r\n";
      out += "FILE NAME:   " + input.string() + "\r\n";
      out += "STATE CODE:  " + substring(line, 4, 2) + "\r\n\r\n";
      out += "          QUIL QUIL  INT\r\n";
      out += "ST CERT_#  REJ  UC   REJ PI   MULT CAUSE\r\n";
    }
    // Field returns exact widths even for a short line, so the columns stay under their headings
    // and taking character [0] is valid.
    std::string row(30, ' ');
    row.replace(0, 2, Field(line, 4, 2));
    row.replace(3, 6, Field(line, 6, 6));
    row[11] = Field(line, 43, 1)[0];
    row.replace(16, 4, Field(line, 45, 4));
    row[22] = Field(line, 42, 1)[0];
    row[26] = Field(line, 44, 1)[0];
    row += substring(line, 50, 120);
    out += row + "\r\n\r\n";
    ++count;
    if (count % 25 == 0) out += "\f\r\n";
  }
  out += "Total Records = " + std::to_string(count) + "\r\n\f";
  return report.Write(out) && report.Commit();
}

bool ViewQuilInput(std::string_view kind) {
  const RunFileSet& files = Engine().files;
  fs::path input = ExistingFile(files.InData(files.baseName + std::string(kind)));
  std::error_code ec;
  if (!fs::exists(input, ec)) return false;
  // This call replaces `input` by the report's path, so the check after it looks for the .RPT.
  FormatRejectReport(input);
  return fs::exists(input, ec);
}

bool FormatRejectMessages(fs::path& path) {
  const fs::path qmsPath = ExistingFile(path);
  const fs::path qrjPath = ExistingFile(ReplaceKind(path, ".QRJ"));
  path = ReplaceKind(path, ".RMS");
  LineReader qrj(qrjPath);
  if (!qrj.IsOpen()) return ShowEngineError(5, qrjPath.string());
  LineReader qms(qmsPath);
  if (!qms.IsOpen()) return ShowEngineError(5, qmsPath.string());
  AtomicFile report(path);
  if (!report.Open()) return ShowEngineError(5, path.string());
  std::string out = "MESSAGES FOR QUIL REJECT FILE: " + qrjPath.string() + "\r\n";
  std::string reject;
  std::string message;
  bool haveMessage = qms.Next(message);
  while (qrj.Next(reject)) {
    out += "\r\n";
    const std::string certificate = substring(reject, 3, 6);
    // One pass over both files, which needs both in ascending order of certificate: lower messages
    // are skipped, equal ones copied, and a higher one stays in `message` for the next reject.
    while (haveMessage) {
      const int order = substring(message, 6, 6).compare(certificate);
      if (order > 0) break;
      if (order == 0) out += message + "\r\n";
      haveMessage = qms.Next(message);
    }
  }
  if (!report.Write(out) || !report.Commit()) return ShowEngineError(5, path.string());
  return true;
}

bool ViewQuilRejectMessages() {
  const RunFileSet& files = Engine().files;
  const fs::path qrj = ExistingFile(files.InData(files.rejectName));
  fs::path qms = ExistingFile(files.InData(files.messageName));
  std::error_code ec;
  // On failure file_size returns the largest value, which passes the size test, so `ec` is checked
  // after it.
  if (!fs::is_regular_file(qrj, ec) || fs::file_size(qrj, ec) < 6 || ec) return false;
  if (!fs::exists(qms, ec)) return false;
  if (!FormatRejectMessages(qms)) return false;
  return fs::exists(qms, ec);
}

bool ReadLastCertificates(std::FILE* file, std::string& first, std::string& last, long fileSize) {
  first = "000000";
  last = "000000";
  if (file == nullptr) return false;
  std::optional<std::string> line = read_line(file, 409);
  if (!line) return false;
  first = last = substring(*line, 6, 6);
  // Only the tail is read for the last number, or the whole file when it is shorter. The seek can
  // land inside a line; whole records read after that piece replace what it gave.
  const long from = fileSize - 411 > 0 ? fileSize - 411 : 0;
  std::fseek(file, from, SEEK_SET);
  // A line too short to hold the whole number (an empty line at the end, say) is no record.
  while ((line = read_line(file, 409)))
    if (line->size() >= 12) last = substring(*line, 6, 6);
  // Also clears the end-of-file state the loop ran into.
  std::rewind(file);
  return true;
}

std::string SubstringAfter(std::string_view text, size_t position, size_t count) {
  // substr would throw for a position beyond the end; a count beyond the end is merely cut.
  if (text.size() <= position) return {};
  return std::string(text.substr(position, count));
}

}  // namespace plox::quil
