#include "coding/frontend/QuilRecordLines.h"

namespace plox::quil {

bool NextRecord(LineReader& reader, std::string& line, size_t* raw) {
  size_t bytes = 0;
  while (reader.Next(line, &bytes)) {
    if (raw != nullptr) *raw = bytes;
    // The last line of a file may end in the end-of-file mark instead of a line end, or in the
    // mark and a CR without its LF: the record is the one the line gives with its CR LF.
    if (reader.LastLineEnd() != LineReader::LineEnd::kLf) {
      while (!line.empty() && line.back() == kEndOfFileMark) line.pop_back();
    }
    if (line.empty() || line.find_first_not_of(kEndOfFileMark) == std::string::npos) continue;
    return true;
  }
  return false;
}

void AppendRecordLine(std::string& out, std::string_view record, size_t width) {
  out.append(record.substr(0, width));
  out.append("\r\n");
}

bool WriteRecordLine(AtomicFile& file, std::string_view record, size_t width) {
  std::string line;
  line.reserve(std::min(record.size(), width) + 2);
  AppendRecordLine(line, record, width);
  return file.Write(line);
}

bool RewriteRecords(const std::filesystem::path& source, const std::filesystem::path& target, size_t width,
                    const std::function<void(std::string&)>& change) {
  LineReader reader;
  if (!reader.Open(source)) return false;
  AtomicFile out(target);
  if (!out.Open()) return false;
  std::string line;
  while (NextRecord(reader, line)) {
    change(line);
    if (!WriteRecordLine(out, line, width)) return false;
  }
  return out.Commit();
}

}  // namespace plox::quil
