// The records of the coding front end's text files as its tools read and write them: each line
// read whole, whatever its length, without its line end (LF, CR LF or a CR alone); an empty line
// or an end-of-file mark (character 26) is no record and is passed over. Each record is written
// cut to the width of its kind and followed by CR LF.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "coding/engine/text_lines.h"
#include "common/platform/atomic_file.h"

namespace plox::quil {

inline constexpr size_t kQinRecordWidth = 261;
inline constexpr size_t kObxRecordWidth = 407;
inline constexpr char kEndOfFileMark = 26;

// The next record of the reader; false at the end of the file. `raw` (when given) is the bytes
// the record took with its line end.
bool NextRecord(LineReader& reader, std::string& line, size_t* raw = nullptr);

// The record cut to `width` characters, with CR LF.
void AppendRecordLine(std::string& out, std::string_view record, size_t width);
bool WriteRecordLine(AtomicFile& file, std::string_view record, size_t width);

// Every record of `source` changed by `change` (which may leave it as it is) and written to
// `target` through a temporary file, each as at most `width` characters and CR LF. False when the
// source cannot be opened or the target cannot be written (the target is then as it was).
bool RewriteRecords(const std::filesystem::path& source, const std::filesystem::path& target, size_t width,
                    const std::function<void(std::string&)>& change);

}  // namespace plox::quil
