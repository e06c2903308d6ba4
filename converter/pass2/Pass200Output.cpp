// The QIN record of a converted certificate and its writers: the QIN file, the reject file, the
// .2ER lines and the echo of the record into the message file.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

namespace {

constexpr size_t kStateDataColumn = 231;

// The state-specific data (.2IN columns 400 to 429) into columns 231 to 260; the image ends
// after column 260.
void PutStateData(TWorkRecord& rec) {
  if (rec.output.Length() < kQinLength) rec.output.Append(std::string(kQinLength - rec.output.Length(), ' '));
  rec.SetOutput(kStateDataColumn, rec.Field(400, 30));
}

// Writes the packed image as one line; false after the failure's message.
bool WriteImage(TPass200& p, TPass200Output& file, const char* failureText) {
  PackCodesField(p.rec.output);
  std::string reason;
  if (file.WriteLine(p.rec.output.View(), reason)) return true;
  ShowErrorMessage(std::string(failureText) + reason);
  p.outputFailed = true;
  return false;
}

}  // namespace

void WriteAttentionLine(TPass200& p) {
  if (!MessagesOn(p)) return;
  std::string reason;
  // A refused line is kept by the file, whose Close then fails the pass.
  static_cast<void>(p.files.attention.WriteLine(p.rec.identification.View(), reason));
}

int PackCodesField(FixedText<kQinLength>& image) {
  // The field as the image holds it, blanks past the image's end.
  const size_t imageLength = image.Length();
  const size_t held = imageLength > kCodesFieldStart ? std::min(kCodesFieldLength, imageLength - kCodesFieldStart) : 0;
  char* const column = image.data + kCodesFieldStart;
  size_t end = held;
  constexpr uint64_t kEightBlanks = 0x2020202020202020ull;
  for (uint64_t word; end >= 8; end -= 8) {
    std::memcpy(&word, column + end - 8, 8);
    if (word != kEightBlanks) break;
  }
  while (end > 0 && column[end - 1] == ' ') --end;
  // A blank before a blank, a '/' or a '*' goes; the blanks past the end of the codes too.
  char packed[kCodesFieldLength];
  size_t length = 0;
  for (size_t i = 0; i < end; ++i) {
    const char next = i + 1 < end ? column[i + 1] : '\0';
    if (column[i] == ' ' && (next == ' ' || next == '/' || next == '*')) continue;
    packed[length++] = column[i];
  }
  if (length > 0) std::memcpy(column, packed, length);
  if (held > length) std::memset(column + length, ' ', held - length);
  return 1;
}

RecordWrite WriteOutput(TPass200& p) {
  TWorkRecord& rec = p.rec;
  if (rec.header.firstPassStatus == '1' && (p.multipleCauseActive || p.noRecord)) {
    WriteAttentionLine(p);
    rec.SetOutput(kRejectColumn, '1');
    return WriteReject(p) == RecordWrite::kFailed ? RecordWrite::kFailed : RecordWrite::kToReject;
  }
  PutStateData(rec);
  if (!WriteImage(p, p.files.qin, "Error writing to output file - ")) return RecordWrite::kFailed;
  ++p.counts.recordsWritten;
  WriteEcho(p);
  return RecordWrite::kToQin;
}

RecordWrite WriteReject(TPass200& p) {
  TWorkRecord& rec = p.rec;
  PutStateData(rec);
  if (!WriteImage(p, p.files.reject, "Error writing to reject file - ")) return RecordWrite::kFailed;
  if (!p.multipleCauseActive && !p.noRecord) {
    std::string r99(kCodesFieldLength, ' ');
    r99.replace(0, 3, "R99");
    rec.SetOutput(kCodesFieldStart, r99);
    rec.SetOutput(kRejectColumn, '2');
    if (WriteOutput(p) == RecordWrite::kFailed) return RecordWrite::kFailed;
  }
  ++p.counts.recordsRejected;
  WriteEcho(p);
  return RecordWrite::kToReject;
}

int WriteEcho(TPass200& p) {
  TWorkRecord& rec = p.rec;
  if (MessagesOn(p)) {
    const std::string_view codes = rec.CodesField();
    const char place = rec.OutputAt(kPlaceColumn);
    const char intentional = rec.OutputAt(kIntentionalColumn);
    const char reject = rec.OutputAt(kRejectColumn);
    const char manner = rec.OutputAt(kMannerColumn);
    WriteMessage200(p, {"VOREL OUTPUT:           ", codes.substr(0, 78)});
    WriteMessage200(p, {"VOREL OUTPUT: PLACE OF INJURY:   ", std::string_view(&place, 1), "      INTENTIONAL REJECT: ",
                        std::string_view(&intentional, 1)});
    WriteMessage200(p, {"VOREL REJECT:   ", std::string_view(&reject, 1), "     MANNER OF DEATH: ", std::string_view(&manner, 1)});
  }

  CountCodingChange(p);
  TPass200Counts& c = p.counts;
  const auto echo = [&](EchoFlag flag) { return rec.echo.IsSet(flag); };
  if (echo(EchoFlag::kMoreThan8Codes) || echo(EchoFlag::kDuplicateCode)) ++c.Record(RecordCount::kCodeChangeBeforeQuil);
  if (echo(EchoFlag::kIllDefinedDeleted)) ++c.Record(RecordCount::kIllDefinedDeleted);
  if (echo(EchoFlag::kExternalReformat)) ++c.Record(RecordCount::kExternalReformat);
  if (echo(EchoFlag::kSuicideCode)) ++c.Record(RecordCount::kSuicide);
  if (echo(EchoFlag::kHomicideCode)) ++c.Record(RecordCount::kHomicide);
  if (echo(EchoFlag::kUndeterminedCause)) ++c.Record(RecordCount::kUndetermined);
  if (echo(EchoFlag::kDurationRejectCode)) ++c.Record(RecordCount::kDurationReject);
  if (echo(EchoFlag::kPrimarySiteUnknown)) ++c.Record(RecordCount::kPrimarySiteUnknown);
  if (echo(EchoFlag::kMoreThan5Lines)) {
    ++c.Record(RecordCount::kMoreThan5Lines);
    WriteMessage200(p, "RECORD HAS MORE THAN 5 LINE IN PART I");
  }
  return 1;
}

}  // namespace plox::vorel200
