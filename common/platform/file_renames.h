// Groups of renames that happen all together or not at all, and the swap of a set of files
// prepared in a staging folder into their final folder.
//
// A command that changes several files of a batch (a merge into the open batch, a new batch
// built from others) writes the new files in a staging folder beside the data folder's files;
// only when they are complete do they take the places of the files they replace, which are held
// in a backup folder until every new file stands and are then deleted. A failed rename puts back
// every rename done before it, so that the folder holds either the old files or the new ones.
//
// A swap can itself be cut short: the program killed, the machine stopped between two renames.
// Before its first rename the swap writes a record of itself in the staging folder (every rename
// it is about to make, in order) and holds it locked while it runs; once every rename is done it
// removes the record. A record found without its lock is that of a swap whose program has gone:
// RecoverInterruptedSwaps (and MakeStagingFolder, for its own folder) undoes it, so that the
// folder holds the files it held before that swap, whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plox {

struct FileRename {
  std::filesystem::path from;
  std::filesystem::path to;
};

// Gives the file `from` the name `to` only when no file of that name exists: the name taken is
// never replaced, and on failure both files are as they were. False, `why` (when given) saying
// why, when `to` exists or the rename fails.
[[nodiscard]] bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::string* why = nullptr);

// Renames each in turn. A rename whose target exists already fails (nothing is overwritten); when
// one fails, those done are undone in reverse order and false comes back, `why` (when given)
// saying which and why.
[[nodiscard]] bool RenameAllOrNone(const std::vector<FileRename>& renames, std::string* why = nullptr);

// An empty staging folder at `path` (in the folder of the files it will replace): what an
// earlier run that stopped left there is removed first, after the swap it recorded there, if it
// was cut short, has been undone. False when it cannot be made, when such a swap is still running
// or cannot be undone, or when `path` is something else than a folder of ours (a file, a symbolic
// link).
[[nodiscard]] bool MakeStagingFolder(const std::filesystem::path& path, std::string* why = nullptr);

// Copies `source` into the folder `staging` under its own name (which must not be there yet). The
// copy is not synced: SwapIntoFolder syncs every staged file before it takes its place. False,
// `why` saying why, on failure, with no partial copy left.
[[nodiscard]] bool CopyIntoStaging(const std::filesystem::path& source, const std::filesystem::path& staging,
                     std::string* why = nullptr);

// Removes a staging or backup folder with what it holds (a symbolic link as a link).
void RemoveStagingFolder(const std::filesystem::path& path);

// The names of the files in a staging folder in the order they take their places: the tables
// (kind .DBF, any letter case) last, so that a table stands under its name only when its index
// and memo file stand beside it; otherwise by name. A swap's record is none of them.
std::vector<std::string> StagedFileNames(const std::filesystem::path& staging);

// The files `names` of `staging` take their places in `folder`, in the order given: the files of
// the same names in `folder` (found without regard to letter case) are first moved into `backup`
// (a new folder, which must not exist yet), in the reverse order, then the files of `removed`,
// then each new file is moved in. So a file that tells a later reader to wait (a .VRJ beside its
// QIN) is named before the file that reader takes: it arrives first and leaves last, and a
// removed one leaves after every replaced one. When every rename is done the backup folder and
// the staging folder are removed. Names missing from `staging` are skipped. The files of
// `folder` named in `removed` (found without regard to letter case) go with the replaced ones,
// without a new file in their place; a folder is never replaced or removed (the swap then
// fails). Every staged file is synced to the disk before the first rename. All or none: on
// failure `folder` is as it was, the staged files are back in `staging` and false comes back.
// When `staging` and `backup` stand in `folder` (as every caller's do), the swap is recorded
// while it runs (above), so that a swap cut short by a kill is undone at the next recovery.
[[nodiscard]] bool SwapIntoFolder(const std::filesystem::path& staging, const std::filesystem::path& folder,
                                  const std::filesystem::path& backup, const std::vector<std::string>& names,
                                  std::string* why = nullptr, const std::vector<std::string>& removed = {});

// Undoes every swap into `folder` of files of the batch `batch` (a name that begins with it, in
// any letter case; every file when it is empty) that a program stopped in its middle: a record in
// one of the folder's sub-folders whose lock can be had. The files it moved in go back to its
// staging folder and the files it set aside back to `folder`, and its record goes; the staging
// folder is left for its owner's next run to empty. True when no such swap is left unfinished;
// false, `why` saying which and why, when one is still running in another program, its record
// cannot be read or locked, or it cannot be undone. Swaps of other files are left alone.
[[nodiscard]] bool RecoverInterruptedSwaps(const std::filesystem::path& folder, std::string_view batch,
                                           std::string* why = nullptr);

// The backup folder `backup` of a swap (SwapIntoFolder) that a program left behind when it was
// stopped before the swap's record stood or after the record had gone: removed when it is empty,
// after RecoverInterruptedSwaps has put back what a recorded swap had set aside there. True when
// no such folder is left; false, `why` naming it, when it still holds files: nothing records what
// they replaced, and they may be the only copies of a batch's files.
[[nodiscard]] bool RemoveEmptyBackupFolder(const std::filesystem::path& backup, std::string* why = nullptr);

// The name of a swap's record in its staging folder (and the start of the name its temporary
// file has while it is written).
inline constexpr const char* kSwapRecordName = "~swap-record$";

}  // namespace plox
