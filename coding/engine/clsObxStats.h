// The counts of one run of the multiple-cause stage and their report, the .OST file named like
// the stage's input: its heading when the run starts and the summary table when it ends. Each
// line is written as a text-mode writer writes it: every "\n" inside a text becomes CR LF, and
// every line is followed by CR LF.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "coding/engine/run_output.h"

namespace plox::quil {

class TOBXstats {
 public:
  // The sixteen counters, in the order of the report.
  enum Counter {
    kRecordsRead,           // every non-empty .OIN line
    kRecordsConverted,      // every .OBX record written
    kWithConversions,       // statistics character "3" or "4"
    kCreatedOnly,           // "6": no linkages, created codes converted
    kCreatedConverted,      // one per conversion of a created code
    kDuplicatesOnly,        // "5": no conversion, duplicate codes deleted
    kNoAction,              // any other character, the blank included
    kNonAmbivalentUsed,     // + 0, 1, 2: tables 1 ("CD"), 2 ("CM") and 3 (deletion)
    kMaybesMet = kNonAmbivalentUsed + 3,
    kAmbivalentUsed = kMaybesMet + 3,
    kCounters = kAmbivalentUsed + 3,
  };

  TOBXstats() = default;
  void Reset() { counters_.fill(0); }

  // Creates the input's namesake of kind ".OST" and writes the heading (the date, the input
  // path, the path of the run's .OBX file); whether the file is open.
  bool WriteHeader(const std::filesystem::path& inputPath);
  bool OpenReport(const std::filesystem::path& inputPath);
  // One more record of the statistics character.
  void Count(char statistics);
  // The summary table when the file is open, then CloseReport. True.
  bool WriteSummary();
  // The text and a line end; false when the file is not open or the write failed.
  bool WriteLine(const std::string& text);
  // Gives the report its name; false when what was written could not be completed.
  [[nodiscard]] bool CloseReport();
  // Discards the report written so far and the earlier report of its name.
  void DiscardReport();
  // False when a write or the closing of the report failed.
  bool Written() const { return !failed_; }

  long Get(int counter) const { return counters_[static_cast<size_t>(counter)]; }
  void Raise(int counter, int table = 1) { ++counters_[static_cast<size_t>(counter + table - 1)]; }
  void Raise(Counter counter) { ++counters_[static_cast<size_t>(counter)]; }

 private:
  std::array<long, kCounters> counters_{};
  RunOutputFile report_;
  bool failed_ = false;
};

}  // namespace plox::quil
