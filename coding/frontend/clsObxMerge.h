// File > Merge Multiple OBLONIX Files: several second-stage output files (.OBX) of the data
// folder joined into one new, sorted .OBX file that holds one record per certificate (a record
// of a later file replaces the record of the same year, state and certificate number from an
// earlier one), then handed to the sequence check. Files of other states or data years are
// merged only after the operator confirms. Nothing is written until the whole merge has worked;
// the result is written once, under a temporary name first. On every way out the controller has
// no current file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace plox {
class TProgressDialog;
}

namespace plox::quil {

class TQuil;

inline constexpr const char* kMergeTargetExists = "File already exists.  Merge cancelled.";
inline constexpr const char* kMergeCancelled = "Merge Cancelled";
inline constexpr const char* kMergeStatesQuestion = "State is not same for all files.  Merge anyway?";
inline constexpr const char* kMergeYearsQuestion = "Years are not same for all files.  Merge anyway?";
inline constexpr const char* kMergeStopQuestion = "Stop processing and return to menu?";
inline constexpr const char* kMergeAddFailed = "Unable to add to merge file.\nProcess Aborted.";
inline constexpr const char* kMergeProgressTitle = "Merging Oblonix Files";
// Files of more bytes than this together are merged under the progress gauge.
inline constexpr std::uintmax_t kMergeProgressThreshold = 1000000;
// The bytes of one .OBX record with its line end, for the estimates.
inline constexpr std::uintmax_t kObxRecordBytes = 409;

// The merged list: whole lines in the order of their texts without regard to letter case (equal
// texts in the order they came).
struct TCaseInsensitiveLess {
  bool operator()(std::string_view a, std::string_view b) const;
  using is_transparent = void;
};
using TMergedList = std::multiset<std::string, TCaseInsensitiveLess>;

// The merge of the records of `files` (each the lines of one file, the first the base) as the
// merge makes them, without files or questions: every record of a later file replaces the entry
// of the same first 12 characters (year, state, certificate), and one that equals an entry is not
// added again. The fuzz target and the benchmark run it.
TMergedList MergeRecords(const std::vector<std::vector<std::string>>& files);

class TObxMerge {
 public:
  explicit TObxMerge(TQuil& controller);

  // The command, every step of it.
  void Run();

  // What the last run did.
  struct Counters {
    std::uintmax_t totalSize = 0;
    long recordCounter = 0;
    long estimatedTotal = 0;
    std::uintmax_t bytesDone = 0;
    int lastPosition = 0;
    bool progressShown = false;
    bool stopped = false;
    bool written = false;
  };
  const Counters& Done() const { return counters_; }
  const std::filesystem::path& Target() const { return target_; }

 private:
  // The steps after the choice of files; false when the merge ends without a file.
  bool Merge(const std::vector<std::string>& chosen);
  // With the gauge shown and its Cancel pressed: the stop question. True when the merge stops.
  bool StopAsked(TProgressDialog& progress);
  // The line of a further file into the merged list; false when the merge ends.
  bool AddLine(const std::string& line, TProgressDialog& progress);

  TQuil& controller_;
  std::filesystem::path target_;
  Counters counters_;
  TMergedList merged_;
};

}  // namespace plox::quil
