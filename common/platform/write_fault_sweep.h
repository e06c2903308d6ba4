// The sweep of a run's write points (write_faults.h) that the tests of every batch road make:
// the run is made once without a fault, counting its points, then once for each point n with
// the nth point failing, from the same files each time. At every n the run must either complete
// with the files an unfailed run leaves, or fail; a failed run leaves every file that was there
// before as it was (a file the run removes on purpose at its start may be gone, or be the
// unfailed run's complete file), and adds no file but complete files of the unfailed run (never
// a file cut short, never a temporary file left behind).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/platform/write_faults.h"

namespace plox {

// The regular files of a folder (not of its sub-folders) by name, with their bytes; a sub-folder
// is an entry of its name followed by "/", without bytes.
using FolderFiles = std::map<std::string, std::string>;
FolderFiles ReadFolderFiles(const std::filesystem::path& folder);

struct WriteFaultSweep {
  // Puts the files back as they were before the run (called before every run).
  std::function<void()> restore;
  // The run; true when it reported success.
  std::function<bool()> run;
  // The files the sweep compares (one folder or several, with names that tell them apart).
  std::function<FolderFiles()> files;
  // Files the run removes on purpose at its start: after a failed run each is as it was, gone,
  // or the unfailed run's.
  std::function<bool(const std::string& name)> removedOnPurpose = [](const std::string&) { return false; };
  // Files a step of the run that came to its end has put in place before a later step failed:
  // after a failed run each is as it was or the unfailed run's, never gone or cut short.
  std::function<bool(const std::string& name)> madeAnew = [](const std::string&) { return false; };
  // Files a failed run leaves on purpose when they were not there before: the copy of what it
  // could not save, kept for recovery.
  std::function<bool(const std::string& name)> keptWhenFailed = [](const std::string&) { return false; };
  // Files left out of the comparison (a log that every run appends to).
  std::function<bool(const std::string& name)> ignored = [](const std::string&) { return false; };
  // What the road requires of a run that failed (its message, its log line, its status), asked
  // after each failed run: empty when it was right, else what was wrong.
  std::function<std::string()> failedProperly = [] { return std::string(); };
  WriteFaultMode mode = WriteFaultMode::kOnce;
};

struct WriteFaultSweepResult {
  unsigned long long points = 0;     // the write points of the unfailed run
  unsigned long long failedRuns = 0;  // the points at which the run failed
  std::vector<std::string> problems;  // one line for each point at which the run misbehaved
};

WriteFaultSweepResult SweepWriteFaults(const WriteFaultSweep& sweep);

// What is wrong with the files after a run (empty when nothing is): `before` as the run found
// them, `unfailed` as an unfailed run left them, `after` as this run left them.
std::string JudgeFaultedRun(const FolderFiles& before, const FolderFiles& unfailed, const FolderFiles& after,
                            bool reportedSuccess, const WriteFaultSweep& rules);

}  // namespace plox
