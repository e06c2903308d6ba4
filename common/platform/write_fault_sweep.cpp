/*
 * Tests how a run copes with failing writes by comparing snapshots of its files, by name and
 * bytes. SweepWriteFaults takes from one counting run both the number of points and the files to
 * measure against, then repeats the run with one point armed at a time. JudgeFaultedRun turns
 * three snapshots into one text of findings. The fault switch is process-wide, so two sweeps must
 * not overlap in a process.
 */
#include "common/platform/write_fault_sweep.h"

#include <set>
#include <system_error>

#include "common/platform/atomic_file.h"

namespace plox {

namespace fs = std::filesystem;

FolderFiles ReadFolderFiles(const fs::path& folder) {
  FolderFiles files;
  std::error_code ec;
  // A folder that cannot be opened gives an empty map, and an error midway ends the loop with the
  // entries read so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    // A folder left behind (a staging folder, say) counts as an entry of its own.
    if (it->is_directory(kind)) {
      files.emplace(it->path().filename().string() + "/", std::string());
      continue;
    }
    if (!it->is_regular_file(kind)) continue;
    std::string bytes;
    // The marker keeps an unreadable file in the map, so it is not taken for a missing one.
    if (!ReadWholeFile(it->path(), bytes)) bytes = "(unreadable)";
    files.emplace(it->path().filename().string(), std::move(bytes));
  }
  return files;
}

namespace {

std::string Describe(const FolderFiles& files, const std::string& name) {
  const auto it = files.find(name);
  return it == files.end() ? std::string("none") : std::to_string(it->second.size()) + " bytes";
}

}  // namespace

std::string JudgeFaultedRun(const FolderFiles& before, const FolderFiles& unfailed, const FolderFiles& after,
                            bool reportedSuccess, const WriteFaultSweep& rules) {
  // Names from all three snapshots are needed: a file that was removed or added is missing from at
  // least one of them.
  std::set<std::string> names;
  for (const FolderFiles* files : {&before, &unfailed, &after})
    for (const auto& [name, bytes] : *files) names.insert(name);
  std::string problems;
  auto problem = [&](const std::string& name, const std::string& what) {
    problems += (problems.empty() ? "" : "; ") + name + " " + what + " (before " + Describe(before, name) +
                ", unfailed " + Describe(unfailed, name) + ", now " + Describe(after, name) + ")";
  };
  for (const std::string& name : names) {
    if (rules.ignored(name)) continue;
    const auto was = before.find(name);
    const auto good = unfailed.find(name);
    const auto now = after.find(name);
    // Absent on both sides counts as equal, so a file the unfailed run does not leave must be
    // absent now.
    const bool asUnfailed = good == unfailed.end() ? now == after.end() : now != after.end() && now->second == good->second;
    if (reportedSuccess) {
      if (!asUnfailed) problem(name, "differs from the unfailed run's though the run reported success");
      continue;
    }
    const bool asBefore = was == before.end() ? now == after.end() : now != after.end() && now->second == was->second;
    if (asBefore) continue;
    if (was == before.end() && rules.keptWhenFailed(name)) continue;
    // Asked before removedOnPurpose, so a file under both rules must still exist: "old" before,
    // "new" unfailed and gone now is a problem here, while the last branch would let it pass.
    if (was != before.end() && rules.madeAnew(name)) {
      if (!asUnfailed) problem(name, "was changed by a failed run and is not the unfailed run's");
    } else if (was != before.end() && !rules.removedOnPurpose(name)) {
      problem(name, "was changed by a failed run");
    } else if (now != after.end() && !asUnfailed) {
      // Reached by new files and by those removed on purpose: being gone is accepted, being there
      // with other bytes is not.
      problem(name, "was left by a failed run and is not the unfailed run's");
    }
  }
  return problems;
}

WriteFaultSweepResult SweepWriteFaults(const WriteFaultSweep& sweep) {
  WriteFaultSweepResult result;
  sweep.restore();
  const FolderFiles before = sweep.files();
  CountWriteCalls();
  const bool unfailedDone = sweep.run();
  result.points = WriteCallsSeen();
  DisarmWriteFaults();
  // Taken after disarming, so nothing that files() does is counted or made to fail.
  const FolderFiles unfailed = sweep.files();
  if (!unfailedDone) result.problems.push_back("the run without a fault failed");
  for (unsigned long long n = 1; n <= result.points; ++n) {
    sweep.restore();
    // Armed after the restore, so that putting the files back uses up no points.
    ArmWriteFault(n, sweep.mode);
    const bool done = sweep.run();
    const bool fired = WriteFaultFired();
    DisarmWriteFaults();
    std::string problem = JudgeFaultedRun(before, unfailed, sweep.files(), done, sweep);
    // The fault at n was not met, so this run proves nothing about point n, even when its files
    // are right.
    if (!fired) problem += (problem.empty() ? "" : "; ") + std::string("the run passed fewer write points than unfailed");
    if (!done) {
      ++result.failedRuns;
      const std::string improper = sweep.failedProperly();
      if (!improper.empty()) problem += (problem.empty() ? "" : "; ") + improper;
    }
    if (!problem.empty()) result.problems.push_back("write point " + std::to_string(n) + ": " + problem);
  }
  return result;
}

}  // namespace plox
