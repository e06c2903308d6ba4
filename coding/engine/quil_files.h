// The run file set of the batch the coding front end has open, the engine's entry points (the
// first stage over the input or over the rejects of an earlier run, the second stage) and the
// file utilities that go with them: the merges after a rerun of rejects, the sort of a file in
// place with its .BAK copy, the rebuild of the .OIN file from the .OBX file and the engine's
// error boxes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "coding/engine/quil_state.h"

namespace plox::quil {

// The temporary files of a rerun of rejects, in the data folder.
inline constexpr const char* kTempOin = "TEMP$$$.OIN";
inline constexpr const char* kTempQrj = "TEMP$$$.QRJ";
inline constexpr const char* kTempQms = "TEMP$$$.QMS";

// The message of a stage whose drive is full or one of whose writes failed.
inline constexpr const char* kOutOfDiskMessage = "Out of disk space.  Clear space on drive and reprocess.";

// Sets the whole run file set from the input path (the part after its last "." is the kind)
// and the table folder text (taken as it stands). Every name is the whole base name followed by
// its kind, whatever the base name's length.
void SetRunFileNames(const std::string& inputPath, const std::string& tableFolder);
const std::string& GetTablePath();
const RunFileSet& RunFiles();

// The first stage over data folder + input name, reject mode off.
void RunQuilInput();
// Reruns the certificates of the current reject list and merges the new output into the old.
// True when the run ended with a merge and the new .QRJ is not empty. A rerun that does not work
// to its end (stopped, not started, a missing table, no new .OIN, or a merge that could not be
// written, which counts as a stop by a failed write) puts the previous .OIN, .QRJ and .QMS back
// under their names.
bool RunQuilRejects();
// The second stage over data folder + .OIN name (RunOblonixStage unless another is installed);
// the stage's result.
int RunOblonix(bool trace);
// The outcome of the last run of a stage.
const StageOutcome& LastStageOutcome();

// True when the run's .QRJ has a size other than 0.
bool QrjFileHasRecords();
// MakeBakCopy, then the lines sorted as text without regard to letter case and written back.
// False after the error box when the copy or the sort failed; the file then is as it was. A file
// that both would give back byte for byte (its record lines in order, each ended by CR LF, and
// nothing else) is not touched, and gets no .BAK copy. A line ends in LF, CR LF or a CR alone.
// The memory it takes is bounded: a file of more than 8 MB of lines is sorted in runs of that
// size, kept in unnamed files in its folder, which are merged 64 at a time.
[[nodiscard]] bool SortFileInPlace(const std::filesystem::path& path);
// The sort's run size in bytes and the runs merged at a time (the defaults for 0); for tests.
void SetSortLimits(size_t runBytes, size_t mergeWays);
// Keeps the file as its .BAK namesake and writes back its lines whose character 6 is a digit.
// False after an error box; when it fails after the move, the file is moved back.
[[nodiscard]] bool MakeBakCopy(const std::filesystem::path& path);
// Writes the .OIN namesake of the .OBX file anew from it (the earlier .OIN kept as ".OI$").
[[nodiscard]] bool RebuildOinFromObx(const std::filesystem::path& obxPath);

// The merges of a rerun of rejects (RunQuilRejects calls them): the rerun's .OIN (or .QMS) and
// the earlier one kept as "TEMP$$$.OIN" (or "TEMP$$$.QMS") become the batch's file, and the
// earlier one goes. False when the merge could not be written: the rerun's file and the earlier
// one are then as they were.
[[nodiscard]] bool MergeOinAfterRejectRun();
[[nodiscard]] bool MergeQmsAfterRejectRun();

// Error box by code: 2 "Unable to delete ", 3 "Unable to rename file - ", 5 "Unable to create
// temp file ", 7 "Unable to open file - ", each followed by the text. False.
bool ShowEngineError(int code, const std::string& text);
// A plain message box.
void ShowEngineMessage(const std::string& text);

}  // namespace plox::quil
