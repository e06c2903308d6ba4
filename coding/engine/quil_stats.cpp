/*
 * Turns the engine's counters into the two-page text of the statistics report and writes it to the
 * data folder. The first page splits the records into nested groups, each printed with its share
 * of a larger group, and leaves out blocks whose base is empty. The second page compares the
 * answers of the table lookups. The text is built from the live engine state, so it has to be
 * requested before the counters are reset for another run.
 */
#include "coding/engine/quil_stats.h"

#include <cstdio>

#include "coding/engine/quil_state.h"
#include "coding/engine/text_lines.h"
#include "common/platform/atomic_file.h"

namespace plox::quil {

namespace {

// Being a plain pointer, it can only be joined to a std::string, which is why many literals below
// are wrapped before the first plus sign.
constexpr const char* kEnd = "\r\n";

double Percent(long count, long base) { return base == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(base) * 100.0; }

// A count right-aligned in 6 positions at column 38.
std::string CountLine(const char* label, long count) { return FormatText("%-38s%6ld", label, count) + kEnd; }

// A count and its percentage, right-aligned in 6 positions with two decimals at column 59;
// `end` follows.
std::string PercentLine(const char* label, long count, double percent, const char* end = kEnd) {
  // The widths add up to 38 + 6 + 15 + 6 positions before the percent sign; 100.00 just fills its
  // six. A count of seven digits would push the percentage one column to the right.
  return FormatText("%-38s%6ld%15s%6.2f%%", label, count, "", percent) + end;
}

}  // namespace

std::string QuilStatisticsText() {
  const QuilEngine& e = Engine();
  const QuilCounters& c = e.counters;
  const RunFileSet& f = e.files;
  LocalDateTime now;
  GetLocalDateTime(now);
  // The date is taken once, so both pages show the same day even when midnight passes while the
  // text is built.
  const std::string today = FormatDate(now, 2);

  // Each record is counted once: in the reprocessed block, or as a new record rejected without
  // processing (W), rejected during processing (D) or free of problems (F = P - D), so that no
  // figure goes below 0 and each line is a part of the whole it is a percentage of.
  long T = c.newRecords + c.reprocessedRecords;
  // For example, 1 new reject, 1 reject 9 and 1 reject 5 among 3 new records give W = 3 and P = 0,
  // which suppresses the processing block.
  const long W = c.newRejects + c.Count(StateCounter::kReject9) + c.Count(StateCounter::kReject5);
  const long P = c.newRecords - W;
  // RejectedDuring is used here instead of Count because Count rises each time a state is raised;
  // a record passing through two such states would be subtracted twice and F could fall below 0.
  const long D = c.RejectedDuring(StateCounter::kAmbivalent) + c.RejectedDuring(StateCounter::kNoTableAddress) +
                 c.RejectedDuring(StateCounter::kCircular) + c.RejectedDuring(StateCounter::kInvalidUc) +
                 c.RejectedDuring(StateCounter::kDisagree);
  const long F = P - D;
  // With 4 reprocessed records and 1 of them rejected, A is 3, printed as 75.00%.
  const long A = c.reprocessedRecords - c.reprocessedRejects;

  std::string out;
  out += std::string("                       STATISTICAL SUMMARY FOR QUIL CYCLE") + kEnd + kEnd;
  out += "QUIL RAN ON.....: " + today + kEnd;
  out += "INPUT FILE NAME.: " + f.inputName + kEnd;
  out += "OUTPUT FILE NAME: " + f.oinName + kEnd;
  out += "REJECT FILE NAME: " + f.rejectName + kEnd;
  out += std::string(39, ' ') + "NUMBER" + kEnd;
  out += std::string("                                     OF RECORDS           PERCENT") + kEnd + kEnd;

  if (c.newRecords != 0) {
    out += PercentLine("TOTAL RECORDS", T, 100.0) + kEnd;
    out += PercentLine("RECORDS REJECTED W/O PROCESSING", W, Percent(W, T));
    out += PercentLine("  INVALID M/C DATA OR FORMAT", c.newRejects, Percent(c.newRejects, T));
    out += PercentLine("  REJECT 5", c.Count(StateCounter::kReject5), Percent(c.Count(StateCounter::kReject5), T));
    out += PercentLine("  REJECT 9", c.Count(StateCounter::kReject9), Percent(c.Count(StateCounter::kReject9), T)) + kEnd;
    // The line end of this line comes with the block that follows.
    out += PercentLine("RECORDS PROCESSED BY QUIL", P, Percent(P, T), "");
    if (P != 0) {
      out += std::string(kEnd) + "RECORDS REJECTED DURING" + kEnd;
      // From here the rejection lines are shares of P, the processed records, and no longer of T.
      out += PercentLine("  PROCESSING", D, Percent(D, P));
      out += std::string("  AMBIVALENT DECISION") + kEnd;
      const std::pair<const char*, StateCounter> during[] = {{"    TABLE ENTRY", StateCounter::kAmbivalent},
                                                             {"    NO CR TABLE ADDRESS", StateCounter::kNoTableAddress},
                                                             {"    CIRCULAR LINKAGE LOOP", StateCounter::kCircular},
                                                             {"    INVALID UNDERLYING CAUSE", StateCounter::kInvalidUc}};
      for (const auto& [label, counter] : during)
        out += PercentLine(label, c.RejectedDuring(counter), Percent(c.RejectedDuring(counter), P));
      out += std::string("    QUIL-MANUAL UNDERLYING") + kEnd;
      const long disagree = c.RejectedDuring(StateCounter::kDisagree);
      out += PercentLine("      CAUSE DISAGREE", disagree, Percent(disagree, P)) + kEnd;
      out += std::string("RECORDS FREE OF DATA AND") + kEnd;
      // The base returns to T for this line, while the agreement lines under it are shares of F.
      out += PercentLine("  SYSTEM PROBLEMS", F, Percent(F, T));
      if (F != 0) {
        out += std::string("    QUIL-MANUAL UNDERLYING") + kEnd;
        out += PercentLine("      CAUSE AGREE", c.newAgreements, Percent(c.newAgreements, F));
        double noUc = Percent(c.noManualCause, F);
        // The count is not restricted to new records, whereas F is, so the quotient can pass 100.
        // With F = 1 and a count of 2 it would be 200.00% and is printed as 100.00%; the count
        // itself stays 2.
        if (noUc > 100.0) noUc = 100.0;
        out += PercentLine("    NO UC CODED", c.noManualCause, noUc);
      }
    }
  }
  if (c.reprocessedRecords != 0) {
    if (T == 0) T = c.reprocessedRecords;
    // When P is 0 this ends the processed line, which was left open above; otherwise it adds a
    // blank line.
    out += kEnd;
    out += PercentLine("TOTAL REPROCESSED RECORDS", c.reprocessedRecords, Percent(c.reprocessedRecords, T));
    out += PercentLine("INVALID M/C DATA, MANUAL UC OR FORMAT", c.reprocessedRejects,
                       Percent(c.reprocessedRejects, c.reprocessedRecords));
    out += PercentLine("REPROCESSED RECORDS ACCEPTED", A, Percent(A, c.reprocessedRecords)) + kEnd;
  }
  // Without a reprocessed block, this is what closes the processed line when P is 0, so it must
  // stay outside both conditions.
  out += kEnd;
  out += CountLine("TOTAL RECORDS WITH RARE CAUSES", c.rareCauses) + kEnd;
  // The records the run wrote to the .OIN file (its rejects too, in batch mode).
  out += CountLine("TOTAL RECORDS IN .OIN FILE", c.oinRecords);
  out += CountLine("TOTAL RECORDS IN .QRJ FILE", c.rejectLines);

  // The comparison page.
  out += std::string("\f                      ZORN RECORDS BUREAU") + kEnd;
  out += std::string("                           UNDERLYING CAUSE COMPARISON") + kEnd + kEnd;
  out += std::string(35, ' ') + today + kEnd + kEnd;
  out += std::string("                                                                PERCENT") + kEnd;
  out += std::string("           TOTAL       POSITIVE      NEGATIVE     AMBIVALENT   AMBIVALENT") + kEnd;
  out += std::string("TABLE    ENCOUNTERS  RELATIONSHIP  RELATIONSHIP  RELATIONSHIP   OF TOTAL") + kEnd + kEnd;

  // This table also counts its negative answers, so they belong to the total: 3 yes, 4 no and 1
  // maybe give 8 encounters and 12.50% ambivalent.
  const long crTotal = c.tableAYes + c.tableANo + c.tableAMaybe;
  out += FormatText("CR        %9ld     %9ld   %9ld     %9ld     %6.2f%%", crTotal, c.tableAYes, c.tableANo, c.tableAMaybe,
                Percent(c.tableAMaybe, crTotal)) + kEnd + kEnd;
  // The outcome pairs hold no negative count, hence the dashes. The total is the sum of the pair,
  // so 6 positive and 2 ambivalent give 8 and 25.00%.
  auto kindRow = [&](const char* label, int kind) {
    const long positive = c.outcomes[static_cast<size_t>(kind)][0];
    const long ambivalent = c.outcomes[static_cast<size_t>(kind)][1];
    const long total = positive + ambivalent;
    return FormatText("%-10s%9ld     %9ld        ----     %9ld     %6.2f%%", label, total, positive, ambivalent,
                  Percent(ambivalent, total)) + kEnd + kEnd;
  };
  out += kindRow("DS", 1);
  out += kindRow("DSC", 2);
  out += kindRow("SENDC", 3);
  out += kindRow("SENMC", 4);
  // Kind 12 is printed out of numeric order, ahead of the linkage kinds 5 to 11.
  out += kindRow("IDDC", 12);
  // Only hits are counted for this table, so the same number serves as encounters and as positive
  // relationships.
  out += FormatText("TRIV      %9ld     %9ld        ----          ----       ----", c.trivialCodes, c.trivialCodes) + kEnd + kEnd;
  // The position in this list is the kind less 5: LMP is kind 5 and SMC kind 11. Reordering the
  // names would put them against the wrong counts.
  const char* const linkage[] = {"LMP", "LDP", "LMC", "LDC", "SMP", "SDC", "SMC"};
  for (int kind = 5; kind <= 11; ++kind) out += kindRow(linkage[kind - 5], kind);
  out += FormatText("CONVRSION %9ld     %9ld        ----          ----        ----", c.conversions, c.conversions) + kEnd;
  return out;
}

bool WriteQuilStatistics() {
  const RunFileSet& f = Engine().files;
  return WriteFileAtomically(f.InData(f.statsName), QuilStatisticsText());
}

void GetLocalDateTime(LocalDateTime& record) { record = EngineClock()(); }

// Zero padding keeps the text at ten characters for years up to 9999, so the year 999 prints as
// 0999.
std::string FormatDate(const LocalDateTime& when, int style) {
  if (style != 2) return {};
  return FormatText("%02d/%02d/%04d", when.month, when.day, when.year);
}

}  // namespace plox::quil
