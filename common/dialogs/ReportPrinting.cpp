#include "common/dialogs/ReportPrinting.h"

namespace plox {

std::vector<ReportPage> ReportPages(const std::vector<std::string>& lines) {
  constexpr int kLinesPerPageLimit = kReportLinesPerPage + 1;
  std::vector<ReportPage> pages(1);
  bool brokenByFormFeed = false;  // the last page was opened by a form feed and holds nothing yet
  int counter = 0;
  for (const std::string& source : lines) {
    ++counter;
    std::string line = source.empty() ? std::string(" ") : source;
    if (line[0] == '\f') {
      // Each form feed at the line's start opens a page; what follows them on the line is that
      // page's first line (a letter of the query letters begins right after its form feed).
      size_t feeds = 0;
      while (feeds < line.size() && line[feeds] == '\f') {
        pages.emplace_back();
        ++feeds;
      }
      brokenByFormFeed = true;
      counter = 0;
      if (feeds == line.size()) continue;
      line.erase(0, feeds);
      counter = 1;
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
    brokenByFormFeed = false;
  }
  // A form feed that ends the report (the last letter's) ends its page; it opens no empty sheet.
  if (brokenByFormFeed && pages.size() > 1 && pages.back().empty()) pages.pop_back();
  return pages;
}

}  // namespace plox
