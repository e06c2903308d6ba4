#include "common/dialogs/clsSeqCheck.h"

#include <cinttypes>
#include <cstdio>
#include <memory>

#include "common/base/Utilfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"

namespace plox {

namespace {

constexpr const char* kPrior = "  PRIOR RECORDS";
constexpr const char* kMissing = "  MISSING RECORDS";
constexpr const char* kReceived = "  RECEIVED";
constexpr const char* kFuture = "  FUTURE RECORDS";

// "%06lu": six digits, leading zeros.
std::string Six(uint64_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%06" PRIu64, n);
  return text;
}

// A count that may come out negative: "-" and its magnitude in six digits.
std::string SignedSix(int64_t n) {
  if (n >= 0) return Six(static_cast<uint64_t>(n));
  return "-" + Six(static_cast<uint64_t>(-(n + 1)) + 1u);
}

const char* TitleOf(int kind) {
  switch (kind) {
    case kSequenceStandard: return "\nSEQUENCE CHECK 'STANDARD' REPORT";
    case kSequenceActual: return "\nSEQUENCE CHECK 'ACTUAL' REPORT";
    default: return "\nSEQUENCE CHECK 'SERIES' REPORT";
  }
}

// The report's lines: every line ends in CR LF, and a "\n" inside a text gives an empty line.
// The text goes to the file a block at a time.
class ReportText {
 public:
  explicit ReportText(AtomicFile& file) : file_(file) {}

  void Line(const std::string& text) {
    for (char c : text) {
      if (c == '\n') {
        text_ += "\r\n";
      } else {
        text_ += c;
      }
    }
    text_ += "\r\n";
    if (text_.size() >= kBlock) Flush();
  }
  // "  a - b" and the label; a range of one number keeps the label in the same column.
  void Range(uint32_t a, uint32_t b, const char* label) {
    const std::string first = Six(a);
    const std::string last = Six(b);
    if (first == last) {
      Line("  " + first + "   " + "      " + label);
    } else {
      Line("  " + first + " - " + last + label);
    }
  }
  void Duplicate(uint32_t n) { Line("  " + Six(n) + "  DUPLICATE RECORD"); }
  bool Flush() {
    const bool ok = ok_ && file_.Write(text_);
    text_.clear();
    ok_ = ok;
    return ok;
  }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  AtomicFile& file_;
  std::string text_;
  bool ok_ = true;
};

// The walk over the certificate numbers, one record at a time.
class SequenceWalk {
 public:
  SequenceWalk(ReportText& out, uint32_t begin, uint32_t end, int kind)
      : out_(out), B_(begin), E_(end), series_(kind == kSequenceSeries), actual_(kind == kSequenceActual) {}

  void Record(uint32_t n) {
    N_ = n;
    bool seriesStart = false;
    if (series_) {
      const uint32_t digit = n / 100000u;
      if (!inSeries_ || digit != seriesDigit_) {
        if (inSeries_) EndSeries();
        out_.Line("\nBeginning Certificate Number    : " + Six(n) + "  --------" + std::to_string(digit) + "--------");
        inSeries_ = true;
        seriesDigit_ = digit;
        seriesFirst_ = n;
        seriesCount_ = 0;
        F_ = 0;
        seriesStart = true;
      }
    }
    ++records_;
    ++seriesCount_;
    if (seriesStart) {
      // Every series starts as inside the range.
      P_ = n;
      Z_ = 1;
    } else {
      P_ = previous_;
    }
    uint32_t G = N_ - P_;
    if (F_ == 0) {
      F_ = N_;
      R_ = N_;
      G = 1;
    }

    if (N_ < B_) {
      ++prior_;
      if (G > 1) {
        out_.Range(R_, P_, kPrior);
        R_ = N_;
      }
      if (G == 0) Duplicate();
    } else if (N_ > E_) {
      ++future_;
      if (G == 0) {
        Duplicate();
      } else if (Z_ == 0) {
        if (P_ != 0) out_.Range(R_, P_, kPrior);
        out_.Range(B_, E_, kMissing);
        R_ = N_;
      } else if (Z_ == 1) {
        if (G > 1 && P_ != E_) out_.Range(P_ + 1, E_, kMissing);
        R_ = N_;
      }
      Z_ = 2;
    } else {
      ++found_;
      if (Z_ == 0) {
        if (P_ != 0) out_.Range(R_, P_, kPrior);
        if (N_ > B_) out_.Range(B_, N_ - 1, kMissing);
        R_ = N_;
      } else if (Z_ == 1 && actual_) {
        if (G > 1) {
          out_.Range(P_ - C_, P_, kReceived);
          C_ = 0;
        } else if (G == 1) {
          ++C_;
        }
      } else if (Z_ == 1) {
        if (G == 0) Duplicate();
        if (G > 1) out_.Range(P_ + 1, N_ - 1, kMissing);
        R_ = N_;
      }
      Z_ = 1;
    }
    previous_ = N_;
  }

  // After the last record: the footer of the last series and the lines that close the walk.
  void End() {
    if (records_ == 0) return;
    if (inSeries_) EndSeries();
    if (actual_) out_.Range(N_ - C_, N_, kReceived);
    if (N_ < E_) {
      if (Z_ == 1) out_.Range(N_ + 1, E_, kMissing);
      if (Z_ == 0) {
        out_.Range(R_, N_, kPrior);
        out_.Range(B_, E_, kMissing);
      }
    } else if (N_ > E_) {
      out_.Line("");
      out_.Range(R_, N_, kFuture);
    }
  }

  void Totals(int kind) {
    const bool standard = kind == kSequenceStandard;
    if (standard) {
      out_.Line("\nTotal Records Found         : " + Six(found_));
      out_.Line("\nBeginning Certificate Number: " + Six(F_));
      out_.Line("Ending Certificate Number   : " + Six(N_));
    }
    out_.Line("\nTotal Records in File       : " + Six(records_));
    if (standard) {
      // Duplicates inside the range count as found.
      const int64_t expected = int64_t{E_} - int64_t{B_} + 1;
      out_.Line("Total Missing Records       : " + Six(Missing(expected, found_)));
      out_.Line("Total Prior Records         : " + Six(prior_));
      out_.Line("Total Future Records        : " + Six(future_));
      out_.Line("Total Duplicate Records     : " + Six(duplicates_));
    } else if (series_) {
      out_.Line("Total Missing Records       : " + Six(missingSum_));
    }
  }

 private:
  void Duplicate() {
    out_.Duplicate(N_);
    ++duplicates_;
  }
  // Numbers expected less the records received, never below 0: more duplicates than gaps (or
  // numbers out of order) leave nothing missing.
  static uint64_t Missing(int64_t expected, uint64_t received) {
    const int64_t missing = expected - static_cast<int64_t>(received);
    return missing > 0 ? static_cast<uint64_t>(missing) : 0u;
  }
  void EndSeries() {
    // Duplicates count as records of the series.
    const uint64_t missing = Missing(int64_t{previous_} - int64_t{seriesFirst_} + 1, seriesCount_);
    out_.Line("Ending Certificate Number       : " + Six(previous_));
    out_.Line("Matched Records Found in Series : " + Six(seriesCount_));
    out_.Line("Missing Records in Series       : " + Six(missing));
    missingSum_ += missing;
  }

  ReportText& out_;
  const uint32_t B_;
  const uint32_t E_;
  const bool series_;
  const bool actual_;
  uint32_t N_ = 0;         // the current record's number
  uint32_t P_ = 0;         // the number before it
  uint32_t previous_ = 0;  // the previous record's number (0 before the first)
  uint32_t R_ = 0;         // first number of the run being collected
  uint32_t F_ = 0;         // number of the first record (per series in a SERIES report)
  uint32_t C_ = 0;         // length of the current received run minus one
  int Z_ = 0;              // 0 nothing inside or beyond the range yet, 1 inside, 2 beyond
  uint64_t records_ = 0, found_ = 0, prior_ = 0, future_ = 0, duplicates_ = 0;
  bool inSeries_ = false;
  uint32_t seriesDigit_ = 0;
  uint32_t seriesFirst_ = 0;
  uint64_t seriesCount_ = 0;
  uint64_t missingSum_ = 0;
};

}  // namespace

std::filesystem::path SequenceReportPath(const std::filesystem::path& checkedFile) {
  return ReplaceKind(checkedFile, ".ESQ");
}

TSequenceCheck::TSequenceCheck(TDataWrapper& wrapper) : wrapper_(wrapper) {}

void TSequenceCheck::Prepare(ISequenceCheckDlg& dialog) {
  // A text file that cannot be opened has been reported by the wrapper; the check goes on with
  // what it reads.
  wrapper_.Open();
  fileName_ = wrapper_.FileName();
  if (begin_ == 0 && wrapper_.First()) begin_ = wrapper_.GetCertNumber();
  if (end_ == 0 && wrapper_.Last()) end_ = wrapper_.GetCertNumber();
  wrapper_.First();
  dialog.SetBeginNumber(begin_);
  dialog.SetEndNumber(end_);
}

bool TSequenceCheck::WriteFromDialog(const ISequenceCheckDlg& dialog) {
  const uint32_t begin = dialog.GetBeginNumber();
  const uint32_t end = dialog.GetEndNumber();
  const int kind = dialog.GetReportKind();
  UserDialogs().ShowBusy(kSequenceBusyCaption, kSequenceBusyText);
  const bool written = WriteReport(fileName_, begin, end, kind);
  UserDialogs().HideBusy();
  return written;
}

bool TSequenceCheck::Run() {
  std::unique_ptr<ISequenceCheckDlg> dialog = SharedDialogs().CreateSequenceCheckDlg();
  Prepare(*dialog);
  if (dialog->ShowModal() != mrOk) return false;
  return WriteFromDialog(*dialog);
}

bool TSequenceCheck::RunBatch() {
  std::unique_ptr<ISequenceCheckDlg> dialog = SharedDialogs().CreateSequenceCheckDlg();
  Prepare(*dialog);
  return WriteFromDialog(*dialog);
}

bool TSequenceCheck::WriteReport(const std::string& fileName, uint32_t begin, uint32_t end, int kind) {
  AtomicFile file(SequenceReportPath(fileName));
  auto failed = [&file] {
    ShowMessage("File " + file.Target().string() + ", could not be written.");
    return false;
  };
  if (!file.Open()) return failed();
  ReportText out(file);

  out.Line(TitleOf(kind));
  out.Line("  for Shipment: " + fileName);
  out.Line("\nBeginning Requested Number  : " + Six(begin));
  out.Line("Ending Requested Number     : " + Six(end));
  if (kind == kSequenceStandard || kind == kSequenceActual) {
    out.Line("Total Records Expected      : " + SignedSix(int64_t{end} - int64_t{begin} + 1));
    out.Line("");
  }

  // Kinds other than STANDARD and ACTUAL are written as SERIES, the dialog's first choice.
  const int walkKind = kind == kSequenceStandard || kind == kSequenceActual ? kind : kSequenceSeries;
  SequenceWalk walk(out, begin, end, walkKind);
  for (bool more = wrapper_.First(); more; more = wrapper_.Next()) walk.Record(wrapper_.GetCertNumber());
  walk.End();
  walk.Totals(walkKind);

  if (!out.Flush() || !file.Commit()) return failed();
  return true;
}

}  // namespace plox
