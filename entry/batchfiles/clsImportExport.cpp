#include "entry/batchfiles/clsImportExport.h"

#include <ctime>

#include "common/base/strfuns.h"

namespace plox {

namespace {

bool AllBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// A start past the end gives an empty part, where substr alone would throw; short date texts rely
// on this.
std::string_view Part(std::string_view text, size_t pos, size_t n) {
  if (pos >= text.size()) return {};
  return text.substr(pos, n);
}

// A part of a date: a number when, without blanks at both ends, it is digits only.
int PartNumber(std::string_view part, int otherwise) {
  // Outer blanks are dropped, so " 5" gives 5, but "1 2" gives `otherwise` because of its inner
  // blank.
  const size_t b = part.find_first_not_of(' ');
  if (b == std::string_view::npos) return otherwise;
  const size_t e = part.find_last_not_of(' ');
  part = part.substr(b, e - b + 1);
  int v = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return otherwise;
    v = v * 10 + (c - '0');
  }
  return v;
}

struct DateParts {
  int month = 0;
  int day = 0;
  int year = 0;
};

DateParts ReadDate(std::string_view text, int badDayMonth, int badYear) {
  return {PartNumber(Part(text, 0, 2), badDayMonth), PartNumber(Part(text, 2, 2), badDayMonth),
          PartNumber(Part(text, 4, 4), badYear)};
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Later than `other`, with the unknown parts (99, 9999) never later.
bool LaterThan(const DateParts& d, const DateParts& other) {
  // Each unit counts only when the larger ones are equal. Against 06102004, 99152004 is not later:
  // month 99 is excluded here and differs from 6 below.
  if (d.year > other.year && d.year != 9999) return true;
  if (d.year == other.year && d.month > other.month && d.month != 99) return true;
  return d.year == other.year && d.month == other.month && d.day > other.day && d.day != 99;
}

}  // namespace

std::string TImportListing::Heading() {
  std::string title(kTitle);
  // The title has 30 characters, so the margin is 40 - 15 = 25 blanks.
  const int margin = 40 - static_cast<int>(title.size()) / 2;
  std::string line = std::string(static_cast<size_t>(margin > 0 ? margin : 0), ' ') + title;
  line = pad_right(line, 80);
  return line + "\r\n\r\n";
}

void TImportListing::Add(std::string_view certificate, std::string_view message) {
  std::string line = "Certificate ";
  line += certificate;
  line += ": ";
  line += message;
  line += "\r\n";
  ++errors_;
  if (sink) {
    sink(line);
  } else {
    lines_ += line;
  }
}

TImportExport::TImportExport(const std::string& tableFolder) { states_.Load(tableFolder); }

TImportExport::~TImportExport() = default;

void TImportExport::SetWorkingRecords(CertRecord* record, HeaderRecord* header) {
  record_ = record != nullptr ? record : &ownRecord_;
  header_ = header != nullptr ? header : &ownHeader_;
}

int TImportExport::IsBlankRecord(std::string_view line) {
  // Also guarantees that the substr calls below start inside the line.
  if (line.size() <= 42) return 0;
  if (line.substr(33, 9) != "0000 9999") return 0;
  std::string_view rest = line.substr(42);
  const size_t b = rest.find_first_not_of(' ');
  if (b == std::string_view::npos) return 0;
  const size_t e = rest.find_last_not_of(' ');
  return rest.substr(b, e - b + 1) == "1" ? 1 : 0;
}

std::string TImportExport::Today() const {
  if (today_) return today_();
  // The date of the clock's second, worked out again when the second changes (an import asks
  // for it three times a certificate).
  const std::time_t now = std::time(nullptr);
  if (now == todayAt_ && !todayText_.empty()) return todayText_;
  std::tm local{};
  // Read back as 99, 99 and 9999, this text makes no date later than today.
  if (localtime_r(&now, &local) == nullptr) return "99999999";
  char text[48];
  std::snprintf(text, sizeof text, "%02d%02d%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  todayAt_ = now;
  todayText_ = text;
  return todayText_;
}

int TImportExport::CheckImportDate(std::string_view date, std::string_view comparison) const {
  return CheckImportDate(date, comparison, Today());
}

int TImportExport::CheckImportDate(std::string_view date, std::string_view comparison, std::string_view todayText) {
  // An unreadable month becomes 88 and ends as result 2; an unreadable day 88 exceeds every
  // month's last day and gives 1.
  DateParts d = ReadDate(date, 88, 8888);
  const DateParts cmp = ReadDate(comparison, 88, 8888);
  // Only a wholly blank date counts as unknown; a single blank part keeps its 88 or 8888.
  if (AllBlank(Part(date, 0, 2)) && AllBlank(Part(date, 2, 2)) && AllBlank(Part(date, 4, 4))) d = {99, 99, 9999};

  int result = 0;
  if (d.month != 99) {
    int last = 0;
    switch (d.month) {
      case 1: case 3: case 5: case 7: case 8: case 10: case 12: last = 31; break;
      case 4: case 6: case 9: case 11: last = 30; break;
      case 2: last = IsLeapYear(d.year) ? 29 : 28; break;
      default: result = 2; break;
    }
    if (result == 0 && d.day != 99 && (d.day < 1 || d.day > last)) result = 1;
  }
  // A calendar fault is answered before any comparison with today.
  if (result != 0) return result;

  const DateParts today = ReadDate(todayText, 99, 9999);
  if (d.year < 1900) result = 3;
  // Today is tested first, so a date later than both today and the comparison gives 4, not 5.
  if (LaterThan(d, today)) {
    result = 4;
  } else if (LaterThan(d, cmp)) {
    result = 5;
  }
  return result;
}

void TImportExport::StripExtension(std::string& path) {
  const size_t sep = path.find_last_of("\\:/");
  // Searching from behind the last separator spares dots in folder names: C:\A.B\NAME.X.Y becomes
  // C:\A.B\NAME.
  const size_t dot = path.find('.', sep == std::string::npos ? 0 : sep + 1);
  if (dot != std::string::npos) path.erase(dot);
}

}  // namespace plox
