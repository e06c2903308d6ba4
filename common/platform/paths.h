// Paths of the suite: joining, kinds (extensions), the program folder, case-insensitive look-up
// of existing files, and the refusal of names that would leave their folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plox {

namespace fs = std::filesystem;

// folder / name. An empty folder gives the name alone.
fs::path JoinPath(const fs::path& folder, std::string_view name);

// The path with its kind (extension) replaced; `kind` includes the dot (".HDR").
// A path without a kind gets one.
fs::path ReplaceKind(const fs::path& path, std::string_view kind);

// The folder of the running program's file. Tests and the demo may set it.
fs::path ProgramFolder();
void SetProgramFolder(const fs::path& folder);

// ASCII letter-case helpers (texts are 8-bit bytes; only a-z and A-Z change case).
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Windows-1252 letter case of one byte: a-z, the accented letters and the few letters above 0x80
// that have a case (the tables and the forms hold Windows-1252 text).
char UpperAnsi(char c);
char LowerAnsi(char c);

// True when `name` is a plain file name that stays in its folder: not empty, not "." or "..",
// no '/', '\\' or NUL, no drive prefix such as "C:".
bool IsPlainFileName(std::string_view name);

// The existing entry of `folder` whose name equals `name` without regard to letter case (an exact
// match wins). Names that are not plain file names, and symbolic links that lead out of the
// folder, are never found.
std::optional<fs::path> FindFileNoCase(const fs::path& folder, std::string_view name);

// `folder` joined with `name` when `name` is a plain file name; nothing otherwise.
std::optional<fs::path> SafeJoin(const fs::path& folder, std::string_view name);

// Free bytes for an unprivileged user on the file system that holds `path`; nothing when the
// path cannot be examined.
std::optional<unsigned long long> FreeDiskSpace(const fs::path& path);

// The free-space figure the engines test before each record: the free bytes of FreeDiskSpace
// clamped to 2147483647 (the largest figure the runs compare against), -1 when the path cannot be
// examined.
long long DiskFreeBytes(const fs::path& path);

}  // namespace plox
