// How the report viewer lays a report out on paper: the pages and the lines of each page. A
// form feed at the start of a line starts a new page and is not printed; the rest of that line,
// when there is any, is the new page's first line, so a letter written right after the form feed
// that ended the one before keeps its first line; a form feed that ends the report opens no empty
// page. An empty line is printed as one blank so that it keeps its height; characters outside 32
// to 126 print as blanks; a page holds 59 lines, so the line that would be the 60th starts the
// next page.
#pragma once

#include <string>
#include <vector>

namespace plox {

using ReportPage = std::vector<std::string>;

// The lines of a full page.
inline constexpr int kReportLinesPerPage = 59;

std::vector<ReportPage> ReportPages(const std::vector<std::string>& lines);

enum class PrintOutcome { kPrinted, kCancelled, kFailed };

// Where the pages go: the default printer in the program, a recorder in the tests.
class IReportPrinter {
 public:
  virtual ~IReportPrinter() = default;
  // Prints the pages as one print job of that title; false when nothing could be printed.
  virtual bool Print(const std::string& title, const std::vector<ReportPage>& pages) = 0;
  // Shows the printer setup first; its Cancel prints nothing (kCancelled), else the pages are
  // printed as Print does (kPrinted, or kFailed when nothing could be printed). A printer without
  // a setup prints at once.
  virtual PrintOutcome PrintAfterSetup(const std::string& title, const std::vector<ReportPage>& pages) {
    return Print(title, pages) ? PrintOutcome::kPrinted : PrintOutcome::kFailed;
  }
};

}  // namespace plox
