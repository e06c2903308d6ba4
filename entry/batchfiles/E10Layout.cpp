#include "entry/batchfiles/E10Layout.h"

#include <stdio.h>

#include <cstdlib>

#include "common/platform/paths.h"

namespace plox {

std::string E10Field::Read(std::string_view line) const {
  std::string text(width, ' ');
  if (pos < line.size()) {
    const std::string_view part = line.substr(pos, width);
    text.replace(0, part.size(), part);
  }
  return text;
}

namespace e10 {

std::string_view PlaceTextOfCode(char code) {
  static constexpr std::string_view kTexts[] = {
      "HOME",
      "FARM",
      "RESIDENTIAL INSTITUTION",
      "MILITARY RESIDENCE",
      "HOSPITAL",
      "SCHOOL, OTHER INTITUTION",
      "INDUSTRIAL/CONSTRUCTION AREA",
      "GARAGE/WAREHOUSE",
      "TRADE AND SERVICE AREAS",
      "MINE OR QUARRY",
      "STREET/HIGHWAY",
      "PUBLIC RECREATION AREA",
      "INSTITUTIONAL RECREATION AREA",
      "SPORTS AND ATHLETICS AREA",
      "OTHER BUILDING",
      "OTHER SPECIFIED",
      "UNSPECIFIED",
  };
  if (code >= 'A' && code <= 'Q') return kTexts[code - 'A'];
  return " ";
}

}  // namespace e10

E10LineKind KindOfLine(size_t cleanedLength) {
  if (cleanedLength == e10::kLineLength) return E10LineKind::Layout2003;
  if (cleanedLength == e10::kDemographicLength) return E10LineKind::Demographic;
  return E10LineKind::Older;
}

std::string CleanE10Line(std::string_view raw) {
  std::string line(raw.substr(0, e10::kLineLength));
  if (raw.size() != e10::kDemographicLength && raw.size() != e10::kOlderLength) {
    for (char& c : line) {
      // 32 to 126 is the one range for which b - 32 is at most 94.
      const auto b = static_cast<unsigned char>(c);
      c = static_cast<unsigned char>(b - 32) > 94 ? ' ' : c;
    }
  }
  return line;
}

std::string PadE10Line(std::string_view cleaned) {
  std::string line = UpperAscii(cleaned.substr(0, e10::kLineLength));
  line.resize(e10::kLineLength, ' ');
  return line;
}

bool IsSeparatorLine(std::string_view cleaned) { return cleaned.substr(0, 3) == e10::kSeparatorMark; }

E10LineReader::~E10LineReader() { std::free(buffer_); }

std::optional<std::string> E10LineReader::Next() {
  if (file_ == nullptr) return std::nullopt;
  const ssize_t n = ::getline(&buffer_, &capacity_, file_);
  if (n <= 0) return std::nullopt;
  size_t length = static_cast<size_t>(n);
  if (buffer_[length - 1] == '\n') --length;
  if (length > e10::kReadLimit) length = e10::kReadLimit;
  while (length > 0 && (buffer_[length - 1] == '\r' || buffer_[length - 1] == '\n')) --length;
  return std::string(buffer_, length);
}

void E10LineWriter::Put(const E10Field& field, std::string_view text) {
  if (field.pos >= line_.size()) return;
  const size_t room = field.width < line_.size() - field.pos ? field.width : line_.size() - field.pos;
  const size_t n = text.size() < room ? text.size() : room;
  line_.replace(field.pos, n, text.substr(0, n));
  line_.replace(field.pos + n, room - n, room - n, ' ');
}

}  // namespace plox
