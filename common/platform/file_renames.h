// Groups of renames that happen all together or not at all, and the swap of a set of files
// prepared in a staging folder into their final folder.
//
// A command that changes several files of a batch (a merge into the open batch, a new batch
// built from others) writes the new files in a staging folder beside the data folder's files;
// only when they are complete do they take the places of the files they replace, which are held
// in a backup folder until every new file stands and are then deleted. A failed rename puts back
// every rename done before it, so that the folder holds either the old files or the new ones.
#pragma once

#include <filesystem>
#include <string>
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
// earlier run that stopped left there is removed first. False when it cannot be made, or when
// `path` is something else than a folder of ours (a file, a symbolic link).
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
// and memo file stand beside it; otherwise by name.
std::vector<std::string> StagedFileNames(const std::filesystem::path& staging);

// The files `names` of `staging` take their places in `folder`, in the order given: a file of
// the same name in `folder` (found without regard to letter case) is first moved into `backup`
// (a new folder, which must not exist yet), then each new file is moved in; when every rename is
// done the backup folder and the staging folder are removed. Names missing from `staging` are
// skipped. The files of `folder` named in `removed` (found without regard to letter case) go
// with the replaced ones, without a new file in their place; a folder is never replaced or
// removed (the swap then fails). Every staged file is synced to the
// disk before the first rename. All or none: on failure `folder` is as it was, the staged files
// are back in `staging` and false comes back.
[[nodiscard]] bool SwapIntoFolder(const std::filesystem::path& staging, const std::filesystem::path& folder,
                                  const std::filesystem::path& backup, const std::vector<std::string>& names,
                                  std::string* why = nullptr, const std::vector<std::string>& removed = {});

}  // namespace plox
