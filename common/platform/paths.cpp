/*
 * Builds file paths, finds files without regard to letter case, changes the case of text and
 * measures free disk space. A name passes IsPlainFileName before SafeJoin or FindFileNoCase joins
 * it to a folder, and a symbolic link found there counts only when StaysInside accepts where it
 * leads. The one state kept between calls is the program folder override, which ProgramFolder
 * consults first.
 */
#include "common/platform/paths.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <system_error>

namespace plox {

namespace {
fs::path& ProgramFolderOverride() {
  static fs::path folder;
  return folder;
}

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when `target` lies inside `folder` once both are resolved.
bool StaysInside(const fs::path& folder, const fs::path& target) {
  std::error_code ec;
  fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  fs::path resolved = fs::weakly_canonical(target, ec);
  if (ec) return false;
  // Compared part by part, not as text: /data/ab is not inside /data/a, though its text begins the
  // same. The folder itself counts as inside.
  auto b = base.begin();
  auto r = resolved.begin();
  for (; b != base.end(); ++b, ++r) {
    if (r == resolved.end() || *b != *r) return false;
  }
  return true;
}
}  // namespace

fs::path JoinPath(const fs::path& folder, std::string_view name) {
  if (folder.empty()) return fs::path(std::string(name));
  // An absolute name would replace the folder altogether here; SafeJoin refuses such names
  // beforehand.
  return folder / std::string(name);
}

fs::path ReplaceKind(const fs::path& path, std::string_view kind) {
  fs::path result = path;
  // The dot is added when `kind` lacks one, and an empty kind takes the extension away: A.DBF with
  // CDX gives A.CDX.
  result.replace_extension(std::string(kind));
  return result;
}

fs::path ProgramFolder() {
  // An empty override means none is set, so setting an empty path brings back the lookup of the
  // executable.
  if (!ProgramFolderOverride().empty()) return ProgramFolderOverride();
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec);
  return exe.parent_path();
}

void SetProgramFolder(const fs::path& folder) { ProgramFolderOverride() = folder; }

char UpperAnsi(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 'a' + 'A');
  // Tested as unsigned, since a plain char may be negative from 0x80 up. 0xE9 becomes 0xC9; 0xFF
  // lies outside the range because its partner is 0x9F, not 0xDF.
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 0x20);
  switch (b) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return c;
  }
}

char LowerAnsi(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  if (b >= 'A' && b <= 'Z') return static_cast<char>(b - 'A' + 'a');
  // The reverse of UpperAnsi; 0xDF stays as it is, for adding 0x20 would give 0xFF, the partner of
  // 0x9F.
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<char>(b + 0x20);
  switch (b) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return c;
  }
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerChar(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only a to z are folded, so bytes above 0x7F must match exactly.
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  // Refuses a drive prefix such as C:x; a colon further on is let through.
  if (name.size() >= 2 && name[1] == ':') return false;
  return true;
}

std::optional<fs::path> SafeJoin(const fs::path& folder, std::string_view name) {
  if (!IsPlainFileName(name)) return std::nullopt;
  return JoinPath(folder, name);
}

std::optional<fs::path> FindFileNoCase(const fs::path& folder, std::string_view name) {
  if (!IsPlainFileName(name)) return std::nullopt;
  std::error_code ec;
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  auto usable = [&](const fs::path& p) {
    std::error_code e;
    if (fs::is_symlink(fs::symlink_status(p, e))) return StaysInside(dir, p);
    return true;
  };
  fs::path exact = JoinPath(folder, name);
  // The exact spelling wins when names differ only in case; otherwise the first match in directory
  // order, which is unspecified, is taken.
  if (fs::exists(fs::symlink_status(exact, ec)) && usable(exact)) return exact;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::nullopt;
  for (const auto& entry : it) {
    const std::string entryName = entry.path().filename().string();
    // Joined to `folder` as given, so an empty folder yields the bare name and not ./name.
    if (EqualsNoCase(entryName, name) && usable(entry.path())) return JoinPath(folder, entryName);
  }
  return std::nullopt;
}

std::optional<unsigned long long> FreeDiskSpace(const fs::path& path) {
  struct statvfs info {};
  if (statvfs(path.c_str(), &info) != 0) return std::nullopt;
  // Widened before multiplying; f_bavail counts blocks open to unprivileged users, in units of
  // f_frsize: 1000 blocks of 4096 give 4096000 bytes.
  return static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
}

long long DiskFreeBytes(const fs::path& path) {
  constexpr unsigned long long kLargest = 2147483647ULL;
  auto space = FreeDiskSpace(path);
  // -1 means the space is unknown, 0 that the disk is full; 3000000000 free bytes come back as
  // 2147483647.
  if (!space) return -1;
  return static_cast<long long>(*space > kLargest ? kLargest : *space);
}

}  // namespace plox
