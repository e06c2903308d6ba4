// A batch's files in a data folder, and the one rule for deleting them.
//
// A batch is named by seven letters or digits (IsBatchName); its files are the entries of the
// folder whose names begin with that name in any letter case: "ABCDEFG.DBF", "abcdefg.hdr",
// "ABCDEFGA.CDX" (the additional-information table), "ABCDEFG.EBK". The commands that delete by
// the batch name and "*.*" take them all; the others name the kinds they delete ("A.FPT",
// ".HDR"). Whatever they ask:
//   - nothing is deleted for a name that is not a batch name (no other folder, no other batch
//     whose name merely contains it, no file of a name the program did not make);
//   - files still being written under a temporary name ("*.tmp$", AtomicFile) are never touched;
//   - folders are never deleted, and symbolic links are removed as links, never followed;
//   - a read-only file (its owner may not write it: the read-only mark of a file that comes from
//     Windows) is not deleted, as the Windows programs could not delete it; it counts as a
//     deletion that failed.
// Other files are deleted and renamed by their exact name only, not through these functions.
//
// Removing a batch keeps its backup archives and their recovery copies (kBackupArchiveKinds);
// File > Delete keeps the action log as well (kActionLogKind).
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plox {

inline constexpr size_t kBatchNameLength = 7;

// Exactly seven ASCII letters or digits: the only names a batch's files are made under.
bool IsBatchName(std::string_view name);

// Asked with the rest of a file's name after the batch name, in capitals (".DBF", "A.CDX",
// ".EBK"): true when the file is one of those wanted.
using BatchFileTest = std::function<bool(std::string_view rest)>;

// A test that wants the kinds named, each being the rest of the name after the batch name
// (".CDX", "A.DBF"), compared without regard to letter case.
BatchFileTest BatchKinds(std::initializer_list<std::string_view> kinds);

// Every file of the batch except the kinds named (the rest of the name after the batch name, as
// in BatchKinds): a batch removed but for its archives.
BatchFileTest AllBatchFilesExcept(std::span<const std::string_view> kinds);
BatchFileTest AllBatchFilesExcept(std::initializer_list<std::string_view> kinds);

// The kinds a batch's removal keeps: its backup archives (full, central office, special) and the
// recovery copies of each that a new archive leaves.
inline constexpr std::string_view kBackupArchiveKinds[] = {".EBK", ".OMN", ".EFB", ".EF$", ".EB$", ".OM$"};
// The batch's action log, which File > Delete keeps too.
inline constexpr std::string_view kActionLogKind = ".EEL";

// The batch a table belongs to: the table's file name without its last four characters (its
// kind, ".DBF"), when that is a batch name; nothing otherwise ("ABCDEF.DBF", "VRLTIME.DBF" has
// one: it is seven letters).
std::optional<std::string> BatchNameOfTable(const std::filesystem::path& table);

// The batch's files in `folder` that `wanted` accepts (every file of the batch when it is
// empty), in the order of the folder's listing. Nothing for a name that is not a batch name or a
// folder that cannot be listed.
std::vector<std::filesystem::path> BatchFiles(const std::filesystem::path& folder, std::string_view batch,
                                              const BatchFileTest& wanted = {});

struct BatchFileDeletion {
  int deleted = 0;
  int failed = 0;  // files that were found but could not be deleted (a read-only folder, ...)
  bool Complete() const { return failed == 0; }
};

// Deletes the batch's files of BatchFiles(folder, batch, wanted). Absent files are not failures.
BatchFileDeletion DeleteBatchFiles(const std::filesystem::path& folder, std::string_view batch,
                                   const BatchFileTest& wanted = {});

}  // namespace plox
