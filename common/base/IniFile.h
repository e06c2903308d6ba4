// A sectioned settings file of the Windows kind:
//
//   [Section]
//   Name=Value
//
// Sections and names are matched without regard to letter case (ASCII); names and values are
// trimmed of blanks and tabs, and a value written between a pair of quotes loses them. Lines
// starting with ';' are comments. The first of repeated sections or names counts.
//
// Changing a value rewrites only the line of that name; every other line — other sections,
// unknown names, comments, blank lines and their CR LF or LF line ends — stays byte for byte.
// New lines end in CR LF. A UTF-8 byte-order mark at the start of the file is kept and is no
// part of its first line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plox {

class IniFile {
 public:
  IniFile() = default;
  static IniFile Parse(std::string_view bytes);

  // Reads the file; a missing file gives an empty settings file and answers false.
  bool Load(const std::filesystem::path& path);
  // The file as bytes, as read plus the changes made.
  std::string Bytes() const;

  bool HasSection(std::string_view section) const;
  // The Name=Value pairs of a section in file order, names as written. Names with an empty value
  // are left out (they read as absent).
  std::vector<std::pair<std::string, std::string>> SectionValues(std::string_view section) const;
  // The value of a name, nothing when the section or the name is absent.
  std::optional<std::string> Read(std::string_view section, std::string_view name) const;
  bool HasKey(std::string_view section, std::string_view name) const;

  // Sets a value, creating the section (at the end of the file) or the name (after the last
  // name of its section) when needed. An unchanged value leaves its line as it was.
  void Write(std::string_view section, std::string_view name, std::string_view value);

 private:
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n" or "" for a last line without a line break
  };
  // Index of the first line of a section's header, or nothing.
  std::optional<size_t> FindSection(std::string_view section) const;
  // Index of a name's line within the section whose header is at `header`.
  std::optional<size_t> FindKey(size_t header, std::string_view name) const;
  size_t SectionEnd(size_t header) const;

  std::vector<Line> lines_;
  std::string mark_;  // the UTF-8 byte-order mark the file starts with, or empty
};

// Writes the settings file atomically (temporary file in the same folder, then renamed over
// it), keeping the permission bits of the file it replaces. False when it cannot be written.
bool SaveIniFile(const std::filesystem::path& path, const IniFile& ini, std::string* error = nullptr);

}  // namespace plox
