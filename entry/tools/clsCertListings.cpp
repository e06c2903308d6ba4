// View/Reports: the place-of-injury, additional-information, rare-cause and non-unit duration
// listings; and the .ERN file that Generate VOREL200 File writes.
#include <functional>
#include <string>

#include "common/base/ProgramEnd.h"
#include "common/base/SessionEndStop.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/paths.h"
#include "common/tables/clsVorelFile.h"
#include "entry/batchfiles/clsImportExport.h"
#include "entry/literal/access.h"
#include "entry/tools/clsListingFrame.h"
#include "entry/tools/clsListings.h"
#include "entry/tools/clsToolHost.h"

namespace plox {

const std::array<const char*, 81> kDurationWords = {
    "YEAR",    "YEARS",      "YR",       "YRS",          "YE",           "Y",               "YS",
    "MO",      "MON",        "MONS",     "MTHS",         "MONTH",        "MONTHS",          "MOS",
    "MTH",     "MOTNHS",     "WEEK",     "WEEKS",        "WK",           "WKS",             "WE",
    "W",       "DAY",        "DAYS",     "DA",           "D",            "DYS",             "DY",
    "HOUR",    "HOURS",      "HR",       "HRS",          "HO",           "H",               "MIN",
    "MINS",    "MINUTE",     "MINUTES",  "MI",           "ACUTE",        "BIRTH",           "BRIEF",
    "BRIEFLY", "CHRONIC",    "CONGENITAL", "DECADE",     "DECADES",      "IMM",             "IMMED",
    "IMMEDIATE", "IMMEDIATELY", "INFANT", "INST",        "INSTANTANEOUS", "INSTANTANEOUSLY", "INSTANTLY",
    "LIFE",    "LONG STANDING", "LONGSTANDING", "MOMENT", "LONG TERM",   "LONGTERM",        "MOMENTS",
    "NEWBORN", "RECENT",     "RECENTLY", "OLD",          "SHORT",        "SINCE BIRTH",     "SINCEBIRTH",
    "SUDDEN",  "SUDDENLY",   "UNKNOWN",  "UNK",          "SEC",          "SECOND",          "SECONDS",
    "SECS",    "INSTANT",    "UNKN",     "RAPID",
};

namespace {

struct ListingSpec {
  const char* kind;
  const char* title;
  const char* caption;
  const char* nothingLine;   // written at the end when nothing was listed
  const char* nothingText;   // the message then
};

constexpr ListingSpec kPlaceOfInjury = {".POI", "OmniVOREL Non-Blank Place of Injury Listing",
                                        "Getting Non-Blank POI Records... (ESC to Exit)",
                                        "\nNo non-blank Place of Injury records found.",
                                        "There are no non-blank Place of Injury records to view."};
constexpr ListingSpec kAICertificates = {".AIL", "OmniVOREL Additional Information Certificate Listing",
                                         "Getting Additional Information Records... (ESC to Exit)",
                                         "\nNo AI records were found.", "There are no AI records to view."};
constexpr ListingSpec kRareCauses = {".RCL", "OmniVOREL Rare Causes Listing", "Getting Rare Causes Records... (ESC to Exit)",
                                     "\nNo Rare Causes records found.", "There are no Rare Causes records to view."};
constexpr ListingSpec kNonUnitDurations = {".DUR", "OmniVOREL Non-Unit Durations Listing",
                                           "Getting Non-Unit Duration Records... (ESC to Exit)",
                                           "\nNo Non-Unit Duration records found.",
                                           "There are no Non-Unit Duration records to view."};

TVorelFile* OpenFile(TVorelFile* file) { return file != nullptr && file->IsOpen() ? file : nullptr; }

// One pass over the main file in which a certificate's additional-information record, when there
// is one, stands in for its main record: `visit` gets the main record, the chosen one and whether
// that is the additional-information record. False when cancelled.
bool ReplacedPass(IToolHost& host, const std::string& caption, const std::string& question,
                  const std::function<void(const CertRecord& main, const CertRecord& chosen, bool additional)>& visit) {
  TVorelFile* main = OpenFile(host.MainFile());
  if (main == nullptr) return true;
  TVorelFile* ai = OpenFile(host.AIFile());
  CertRecord record;
  CertRecord aiRecord;
  TListingPass pass(*main, caption, question);
  return pass.Run(record, [&](CertRecord& r) {
    const bool additional = ai != nullptr && ai->Seek(aiRecord, r.certNumber.View()) == 0;
    visit(r, additional ? aiRecord : r, additional);
  });
}

// The action-log line of an .ERN file that could not be written (the report has said so).
std::string ErnNotWrittenLogText(const std::filesystem::path& path) {
  return std::string(TImportExport::kVorel200Action) + " -- failed: the file " + path.string() + " could not be written";
}

// The heading of the .POI, .AIL and .RCL listings.
std::string Heading(IToolHost& host, const char* title) {
  const ListingHeadingLines l = ListingHeading(host.CurrentFileName(), host.HeaderCopy(), host.Clock());
  return Format("%s\n\n%s\n%s\n%s\n\n", CenteredTitle(title).c_str(), l.file.c_str(), l.state.c_str(), l.lot.c_str());
}

// The ending every listing shares: the closing line when nothing was listed, the report closed,
// then shown, or the message that there is nothing to view.
bool FinishListing(IToolHost& host, TListingReport& report, const ListingSpec& spec, int count,
                   const std::string& listedLine = {}) {
  report.Write(count == 0 ? std::string(spec.nothingLine) : listedLine);
  if (!report.Close()) return false;
  if (count == 0) {
    ShowMessage(spec.nothingText);
    return false;
  }
  host.ViewReportFile(report.Path().string());
  return true;
}

// The bit of an entry's QRYLEVEL (the BBD row of its text); false when the text is not a key.
bool QueryBit(std::string_view text, int bit) {
  int32_t level = 0;
  return term_query_level(text, level) == 1 && bit_is_set(level, bit) != 0;
}

}  // namespace

bool TListings::ListPlaceOfInjury() {
  const ListingSpec& spec = kPlaceOfInjury;
  if (!StateTableFound(host_)) return false;
  TListingReport report(ReportPath(host_.CurrentFileName(), spec.kind));
  if (!report.Open()) return false;
  report.Write(Heading(host_, spec.title));
  report.Write("Certificate    Code    Place of Injury Text\n");
  report.Write("-----------    ----    ----------------------------------------\n\n");
  int count = 0;
  const bool ended = ReplacedPass(host_, spec.caption, kReportCancelQuestion, [&](const CertRecord& main, const CertRecord& chosen, bool) {
    (void)main;
    const std::string place = trim(chosen.placeOfInjury.View());
    if (place.empty()) return;
    report.Write(Format("  %.6s        %.2s      %.40s\n", chosen.certNumber.c_str(), chosen.placeOfInjuryCode.c_str(), place.c_str()));
    ++count;
  });
  if (!ended) {
    report.Close();
    return false;
  }
  return FinishListing(host_, report, spec, count);
}

bool TListings::ListAICertificates() {
  const ListingSpec& spec = kAICertificates;
  if (!StateTableFound(host_)) return false;
  TListingReport report(ReportPath(host_.CurrentFileName(), spec.kind));
  if (!report.Open()) return false;
  report.Write(Heading(host_, spec.title));
  report.Write("Certificate\n");
  report.Write("-----------\n");
  int count = 0;
  TVorelFile* ai = OpenFile(host_.AIFile());
  TVorelFile* main = OpenFile(host_.MainFile());
  if (ai != nullptr && ai->Count(kCountLive) > 0) {
    CertRecord record;
    CertRecord parent;
    TListingPass pass(*ai, spec.caption, kReportCancelQuestion);
    const bool ended = pass.Run(record, [&](CertRecord& r) {
      report.Write(Format("  %.6s", r.certNumber.c_str()));
      const bool held = main != nullptr && main->Seek(parent, r.certNumber.View()) == 0;
      report.Write(held ? "\n" : "  ==> Not in 'parent' file!\n");
      ++count;
    });
    if (!ended) {
      report.Close();
      return false;
    }
  }
  return FinishListing(host_, report, spec, count, Format("\n(%d) records total in AI file.", count));
}

bool TListings::ListRareCauses() {
  const ListingSpec& spec = kRareCauses;
  if (!StateTableFound(host_)) return false;
  TListingReport report(ReportPath(host_.CurrentFileName(), spec.kind));
  if (!report.Open()) return false;
  open_dictionary_tables();
  report.Write(Heading(host_, spec.title));
  report.Write("Certificate    Rare Cause Text\n");
  report.Write("-----------    ----------------------------------------\n\n");
  int count = 0;
  const bool ended = ReplacedPass(host_, spec.caption, kReportCancelQuestion, [&](const CertRecord&, const CertRecord& chosen, bool) {
    entries_.ParseEntityString(chosen.codedEntity.View());
    for (const TCodedEntityEntry& e : entries_.Entries) {
      if (!QueryBit(e.text.View(), 0)) continue;
      report.Write(Format("  %.6s       %.40s\n", chosen.certNumber.c_str(), e.text.c_str()));
      ++count;
    }
  });
  if (!ended) {
    report.Close();
    return false;
  }
  return FinishListing(host_, report, spec, count);
}

std::string TListings::DurationBlock(const CertRecord& record, bool additional) {
  std::string lines;
  for (int i = 0; i < 4; ++i) {
    const std::string stored = trim(record.lines[i].duration.View());
    const std::string rest = trim(remove_chars(stored, "0123456789.+"));
    if (rest.empty()) continue;
    const std::string padded = " " + rest + " ";
    bool unit = false;
    for (const char* word : kDurationWords) {
      if (padded.find(std::string(" ") + word + " ") != std::string::npos) {
        unit = true;
        break;
      }
    }
    if (unit) continue;
    lines += Format("  I%c: %40s %-20s  %-3s\n", 'A' + i, " ", stored.c_str(),
                    entries_.LineDurations[static_cast<size_t>(i)].c_str());
  }
  if (lines.empty()) return lines;
  const std::string date = ListedDeathDate(record.dateOfDeath.View(), host_.HeaderCopy().dataYear.View());
  return Format(additional ? "\nCertificate:*%-6s, Death_Date: %-10s, Duration_Text         Proc._Code\n"
                           : "\nCertificate: %-6s, Death_Date: %-10s, Duration_Text         Proc._Code\n",
                record.certNumber.c_str(), date.c_str()) +
         lines;
}

bool TListings::ListNonUnitDurations() {
  const ListingSpec& spec = kNonUnitDurations;
  if (!StateTableFound(host_)) return false;
  TListingReport report(ReportPath(host_.CurrentFileName(), spec.kind));
  if (!report.Open()) return false;
  const ListingHeadingLines l = ListingHeading(host_.CurrentFileName(), host_.HeaderCopy(), host_.Clock());
  report.Write(Format("%s\n%s\n\n%s\n%s\n%s\n", CenteredTitle(spec.title).c_str(),
                      CenteredTitle("(* = additional information record)").c_str(), l.file.c_str(), l.state.c_str(),
                      l.lot.c_str()));
  report.Write(std::string(kListingWidth, '_') + "\n\n");
  int count = 0;
  const bool ended = ReplacedPass(host_, spec.caption, kReportCancelQuestion, [&](const CertRecord&, const CertRecord& chosen, bool additional) {
    entries_.ParseEntityString(chosen.codedEntity.View());
    const std::string block = DurationBlock(chosen, additional);
    if (block.empty()) return;
    report.Write(block);
    ++count;
  });
  if (!ended) {
    report.Close();
    return false;
  }
  return FinishListing(host_, report, spec, count);
}

bool TListings::WriteErnFile() {
  TVorelFile* main = OpenFile(host_.MainFile());
  if (main == nullptr) return false;
  const std::string batch = host_.CurrentFileName();
  TListingReport report(ReportPath(batch, ".ERN"));
  const std::filesystem::path& path = report.Path();
  if (!report.Open()) {
    host_.LogAction(ErnNotWrittenLogText(path));
    return false;
  }
  const bool multiple = host_.ProcessingMultiple();
  const std::string caption =
      multiple ? "Generating ERN File for: " + std::filesystem::path(batch).filename().string() + " - " +
                     std::to_string(host_.MultiFileIndex()) + " of " + std::to_string(host_.MultiFileCount())
               : std::string(kErnCaption);
  const HeaderRecord& header = host_.HeaderCopy();
  const long total = main->Count(kCountLive);
  long visited = 0;
  int count = 0;
  const bool ended = ReplacedPass(host_, caption, kErnCancelQuestion, [&](const CertRecord& mainRecord, const CertRecord& chosen, bool) {
    ++visited;
    // Every line keeps its 18 columns: a short header value is padded with blanks.
    const std::string prefix =
        pad_right(header.dataYear.View(), 4) + pad_right(header.alphaState.View(), 2) + pad_right(mainRecord.certNumber.View(), 6);
    entries_.ParseEntityString(chosen.codedEntity.View());
    for (const TCodedEntityEntry& e : entries_.Entries) {
      if (e.ern.Empty() || e.ern == kUncodedErn) continue;
      report.Write(prefix + e.ern.Str() + "\n");
      ++count;
    }
  });
  if (!ended && ProgramEndRequested()) {
    // Stopped by the program's end, which no Part describes: what was written is not the
    // batch's file, and the earlier one stays.
    report.Discard();
    const bool earlier = FindFileNoCase(path.parent_path(), path.filename().string()).has_value();
    const std::string name = path.filename().string();
    const std::string howFar = CountOf(visited, total, "certificate", "certificates");
    ShowMessage(SessionEndStopMessage("The ERN file", howFar,
                                      earlier ? "the earlier " + name + " was kept" : "no " + name + " was written"));
    host_.LogAction(SessionEndStopLogLine(TImportExport::kVorel200Action, howFar + " of the ERN file"));
    return false;
  }
  if (!ended) {
    // Esc, and Yes to the question: the file as written so far, and nothing said.
    report.Close();
    return false;
  }
  if (count == 0) report.Write("\nNo ERNs in database!");
  if (!report.Close()) {
    // Said by the report; the earlier file stays.
    host_.LogAction(ErnNotWrittenLogText(path));
    return false;
  }
  if (!multiple) ShowMessage(kErnDoneText);
  return count > 0;
}

}  // namespace plox
