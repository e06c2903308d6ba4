#include "common/dialogs/ReportPrinting.h"

namespace plox {

std::vector<ReportPage> ReportPages(const std::vector<std::string>& lines) {
  constexpr int kLinesPerPageLimit = kReportLinesPerPage + 1;
  std::vector<ReportPage> pages(1);
  int counter = 0;
  for (const std::string& source : lines) {
    ++counter;
    std::string line = source.empty() ? std::string(" ") : source;
    if (line[0] == '\f') {
      pages.emplace_back();
      counter = 0;
      continue;
    }
    for (char& c : line) {
      const unsigned char b = static_cast<unsigned char>(c);
      if (b < 32 || b > 126) c = ' ';
    }
    if (counter >= kLinesPerPageLimit) {
      pages.emplace_back();
      counter = 1;
    }
    pages.back().push_back(line);
  }
  return pages;
}

}  // namespace plox
