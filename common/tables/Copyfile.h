// Text-file copy and header comparison, for the commands that build one batch from others (the
// merges, the renaming of an additional-information table, the filter and reject-database
// tools): a batch's .HDR file is copied as text, and the data year (line 4) and alpha state code
// (line 5) of two headers are compared so that batches of different states or years are never
// combined.
//
// Lines are read with CR LF or a bare LF at their ends; the copy writes CR LF.
#pragma once

#include <filesystem>
#include <string>

namespace plox {

inline constexpr const char* kCouldNotOpenFilePrefix = "Couldn't open file: ";
// The longest value a header line gives (the rest of a longer line is dropped).
inline constexpr size_t kHeaderLineLimit = 499;

// Copies the text file `source` line by line into `target`, every line followed by CR LF. The
// target is written under a temporary name and takes its place only when complete, so that a
// copy that fails leaves the old target as it was. A source that cannot be opened shows
// "Couldn't open file: " + its path. True when the copy is complete.
bool CopyTextFile(const std::filesystem::path& source, const std::filesystem::path& target);

// The fourth and fifth lines of a header file as they stand (without their line ends), into
// `dataYear` and `stateCode`; a value of a line the file does not have, or of a file that cannot
// be read, is left as it was.
void ReadHeaderStateAndYear(const std::filesystem::path& header, std::string& dataYear, std::string& stateCode);

// True when the header file's fourth line, trimmed of blanks, equals `dataYear` trimmed, and its
// fifth line `stateCode` trimmed; false for a file that cannot be read or has fewer than five
// lines.
bool HeaderMatches(const std::filesystem::path& header, const std::string& dataYear, const std::string& stateCode);

}  // namespace plox
