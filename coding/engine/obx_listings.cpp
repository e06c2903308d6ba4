/*
 * Turns a finished .OBX file into its two listings in a single pass. Each record goes at once as a
 * line into the .OXA, while the .OXO line is gathered in a blank buffer until it holds four pairs.
 * Both listings are written through AtomicFile and committed only after the last record, the .OXO
 * first.
 */
#include "coding/engine/obx_listings.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "coding/engine/quil_files.h"
#include "coding/engine/quil_state.h"
#include "coding/engine/text_lines.h"
#include "common/platform/atomic_file.h"

namespace plox::quil {

namespace {

constexpr size_t kBodyLength = 79;
constexpr int kFirstColumn = 3;
// Pairs start at columns 3, 20, 37 and 54; the next step of 17 gives 71, which is tested by
// equality, so the first column, the step and this value must change together.
constexpr int kLastColumn = 71;  // after the fourth pair
constexpr int kPageLines = 59;

// A text as a text-mode writer writes it: each "\n" becomes CR LF.
std::string TextMode(std::string_view text) {
  // Expects bare "\n": a text that already holds CR LF would come out as CR CR LF.
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

}  // namespace

bool ObxListingFileExists(const std::filesystem::path& obxPath) {
  std::error_code ec;
  return fs::exists(ExistingFile(obxPath), ec);
}

ObxListingNames MakeObxListingNames(const std::filesystem::path& obxPath) {
  const fs::path folder = obxPath.parent_path();
  const std::string base = obxPath.stem().string();
  return {folder / (base + ".OXO"), folder / (base + ".OXA")};
}

bool FormatObxListing(const std::filesystem::path& obxPath) {
  if (!ObxListingFileExists(obxPath)) return false;
  const ObxListingNames names = MakeObxListingNames(obxPath);
  return WriteObxListings(obxPath, names.oxo, names.oxa);
}

bool WriteObxListings(const std::filesystem::path& obxPath, const std::filesystem::path& oxoName,
                      const std::filesystem::path& oxaName) {
  LineReader obx;
  if (!obx.Open(ExistingFile(obxPath))) {
    ShowEngineMessage(FormatText("%s%s %s", "Cannot open ", obxPath.string().c_str(), std::strerror(errno)));
    return false;
  }
  AtomicFile oxo(oxoName);
  if (!oxo.Open()) return ShowEngineError(5, oxoName.string());
  AtomicFile oxa(oxaName);
  if (!oxa.Open()) return ShowEngineError(5, oxaName.string());

  const std::string base = obxPath.stem().string();
  std::string heading;
  heading += FormatText("                          %s\n", "MULTIPLE CAUSE OF DEATH DATA");
  heading += FormatText("                                 %s\n", "UC CONTROL TABLE");
  heading += FormatText("         %s.OBX\n\n", base.c_str());
  heading += FormatText("   %s%s%s%s\n\n", "     CERT_#   UC ", "     CERT_#   UC ", "     CERT_#   UC ", "     CERT_#   UC ");
  heading = TextMode(heading);

  int lineCount = 1;
  int page = 1;
  int column = 0;
  std::string body(kBodyLength, ' ');
  std::string line;
  bool ok = true;
  // Tells the two failures apart after the loop, so that the message names the right listing.
  bool listed = true;  // the .OXA writes
  while (ok && obx.Next(line)) {
    // Padding a short line keeps the fixed offsets below within the record.
    const std::string record = Fit(line, 409);
    const std::string certificate = record.substr(6, 6);
    const std::string cause = record.substr(50, 5);
    ok = listed = oxa.Write(certificate + " " + cause + "   \r\n");
    if (lineCount == 1) {
      ok = ok && oxo.Write(TextMode(FormatText("%40s%d -\n", "- ", page++))) && oxo.Write(heading);
      lineCount = 9;
      column = kFirstColumn;
    }
    body.replace(static_cast<size_t>(column + 5), 6, certificate);
    body.replace(static_cast<size_t>(column + 13), 5, cause);
    column += 17;
    if (column == kLastColumn) {
      ok = ok && oxo.Write(body + "\r\n");
      body.assign(kBodyLength, ' ');
      column = kFirstColumn;
      if (++lineCount == kPageLines) {
        ok = ok && oxo.Write("\f\r\n");
        lineCount = 1;
      }
    }
  }
  // Written even when the buffer is blank: an empty .OBX, or one of exactly 200 records, ends with
  // a blank line and a form feed.
  ok = ok && oxo.Write(body + "\r\n\f");
  obx.Close();
  if (!listed) {
    oxo.Discard();
    return ShowEngineError(5, oxaName.string());
  }
  if (!ok || !oxo.Commit()) {
    oxa.Discard();
    return ShowEngineError(5, oxoName.string());
  }
  if (!oxa.Commit()) return ShowEngineError(5, oxaName.string());
  return true;
}

}  // namespace plox::quil
