/*
 * Renders certificates as fixed-width text into a listing file in the data folder, then prints
 * that file. PrintCertificates and PrintRejects share one path: write the listing, close it, store
 * its path in printFile_, then call PrintReport, which reads the pages back from disk. The
 * listings load table rows into HeldRecord, so that record changes as they advance, and
 * EntityEntries is refilled for each certificate whose processed data is written. The printer and
 * the state picker come from one process-wide services object, which must be installed before a
 * viewer is built if the viewer is to hold a picker.
 */
#include "entry/tools/clsReportViewer.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/tables/clsVorelFile.h"
#include "entry/literal/access.h"
#include "entry/literal/coded_entity.h"
#include "entry/tools/clsListingFrame.h"
#include "entry/tools/clsToolHost.h"

namespace plox {

namespace fs = std::filesystem;

namespace {

// The static is built on first use and shared by every viewer in the process.
ReportViewerServices& Services() {
  static ReportViewerServices services;
  return services;
}

// Characters `from` (from 0) to `to` of a text; empty beyond its end.
std::string Piece(std::string_view text, size_t from, size_t to) {
  // std::string_view::substr throws when the start lies past the end, so short texts are caught
  // here. A 70-character line gives 64 characters for (0, 64), 6 for (64, 128) and nothing for
  // (128, 192). `to` must not be less than `from`.
  if (from >= text.size()) return std::string();
  return std::string(text.substr(from, to - from));
}

// A formatted piece with its first "(null)" replaced by six blanks.
std::string Nulled(std::string piece) {
  // The marker is six characters long, as are the blanks, so the columns to its right do not move.
  const size_t at = piece.find("(null)");
  if (at != std::string::npos) piece.replace(at, 6, "      ");
  return piece;
}

// `text` centred in `width`: width/2 - length/2 blanks, the text cut at the width, blanks to the
// width.
std::string Centred(std::string_view text, int width) {
  // For "PROCESSED DATA" in 80 the margin is 40 - 7 = 33, and the 47 characters are then filled up
  // to 80. A text longer than the width gives a negative margin, which counts as none.
  const int margin = width / 2 - static_cast<int>(text.size()) / 2;
  std::string out(static_cast<size_t>(margin > 0 ? margin : 0), ' ');
  out.append(text.substr(0, static_cast<size_t>(width)));
  if (out.size() < static_cast<size_t>(width)) out.resize(static_cast<size_t>(width), ' ');
  return out;
}

const char* MannerWord(char code) {
  switch (code) {
    case 'A': return "ACCIDENT";
    case 'C': return "UNDETERMINED";
    case 'H': return "HOMICIDE";
    case 'N': return "NATURAL CAUSES";
    case 'P': return "PENDING";
    case 'S': return "SUICIDE";
    case 'U': return "UNDETERMINED";
    default: return "";
  }
}

// The columns (from 0) of the certificate number in a reject file of that kind; none for a file
// of another kind.
bool CertificateColumns(const std::string& rejectFileName, size_t& first) {
  // The extension is compared in capitals, so ".vrj" works too. `first` is left untouched when the
  // answer is false.
  const std::string kind = UpperAscii(fs::path(rejectFileName).extension().string());
  if (kind == ".VRJ" || kind == ".QIN") {
    first = 6;
    return true;
  }
  if (kind == ".QRJ") {
    first = 3;
    return true;
  }
  return false;
}

void RemoveFile(const fs::path& path) {
  // The error_code overload does not throw, and a file that is not there is no error. Callers
  // notice trouble with the path when Open or Close fails.
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

// Replaces the whole set: an empty ReportViewerServices removes both functions, which is why the
// viewer tests each one before calling it.
void SetReportViewerServices(ReportViewerServices services) { Services() = std::move(services); }
const ReportViewerServices& CurrentReportViewerServices() { return Services(); }

int DecodePrintedEntities(std::string_view codedEntity, size_t width,
                          std::array<TCodedEntityEntry, kEntityEntryCount>& entries) {
  // Clearing first keeps entries of a longer, earlier decoding from showing behind a shorter one.
  entries.fill(TCodedEntityEntry{});
  const ErnTermLookup lookup = ern_table_lookup();
  int filled = 0;
  for (const CodedEntry& read : read_coded_entities(codedEntity)) {
    // Entries beyond the array's capacity are dropped; without this stop the index below would run
    // past its end.
    if (filled == kEntityEntryCount) break;
    const CodedEntityEntry decoded = coded_entity_entry(read, lookup);
    TCodedEntityEntry& entry = entries[static_cast<size_t>(filled++)];
    entry.line = decoded.line;
    entry.position = decoded.position;
    // The cut comes before the trim, so leading blanks use up part of `width` and the result can
    // be shorter than it.
    entry.text = trim(std::string_view(decoded.entityText).substr(0, width));
    entry.ern = read.kind == CodedEntryKind::kUnknownPrimary ? std::string_view("?") : decoded.ern.View();
    entry.duration = decoded.duration.View();
  }
  return filled;
}

// The record is copied into HeldRecord, but the host is kept by reference and must outlive the
// viewer. The picker is held until the viewer is destroyed.
TReportViewer::TReportViewer(IToolHost& host, const CertRecord& record) : HeldRecord(record), host_(host) {
  if (Services().holdStatePicker) picker_ = Services().holdStatePicker(host_.TablePath());
}

// Delegating holds the picker just once. RecordFile is a plain pointer to the caller's table,
// which must stay alive while the listings run.
TReportViewer::TReportViewer(IToolHost& host, const CertRecord& record, TVorelFile& file)
    : TReportViewer(host, record) {
  RecordFile = &file;
}

TReportViewer::~TReportViewer() = default;

// The plox:: qualifier is needed: without it the name would find this member and call itself
// without end.
std::string TReportViewer::PadRight(const std::string& text, int width) { return plox::PadRight(text, width); }

int TReportViewer::ParseEntityString(std::string_view codedEntity) {
  return DecodePrintedEntities(codedEntity, kPrintedEntityWidth, EntityEntries);
}

std::string TReportViewer::RunDate() const {
  const LocalDateTime now = host_.Clock()();
  // Only the last two digits of the clock's year count: 0 to 89 print as 2000 to 2089 and 90 to 99
  // as 1990 to 1999, so 2009 gives 9 and prints 2009.
  const int twoDigits = now.year % 100;
  return Format("%02d/%02d/%04d", now.month, now.day, twoDigits < 90 ? 2000 + twoDigits : 1900 + twoDigits);
}

// Serves both the main record and the additional-information record. The file name, state and data
// year come from the host in both cases, not from `record`.
void TReportViewer::WriteCertificate(TListingReport& file, const CertRecord& record) {
  const HeaderRecord& header = host_.HeaderCopy();
  file.Write(Format("%s\n", Centred("Certificate Information", 80).c_str()));
  // The widths in these formats are minimums: a longer value is printed in full and pushes the
  // rest of its row to the right.
  file.Write(Format("\nFile: %-50s", UpperAscii(host_.CurrentFileName()).c_str()));
  std::string death = trim(record.dateOfDeath.View());
  // Five characters are taken as month and day: "03/15" with data year 2009 becomes "03/15/2009".
  // Other lengths print as stored.
  if (death.size() == 5) death += "/" + trim(header.dataYear.View());
  file.Write(Format("\nCertificate: %-13s    Sex:  %-14s    Date of Death:  %-10s\n", record.certNumber.Str().c_str(),
                    record.sex.Str().c_str(), trim(death).c_str()));
  file.Write(Format("Age:         %-13s    Unit: %-14s    State of Death: %-2s\n",
                    Piece(record.age.View(), 0, 3).c_str(), record.ageUnit.Str().c_str(),
                    header.alphaState.Str().c_str()));
  file.Write(Format("\n%s", Centred("Conditions Causing Death", 64).c_str()));
  // 64 centred characters and six blanks put this word at column 70 (from 0), where the rows below
  // start their duration: four for the label, 64 of text, two blanks.
  file.Write(Format("      %s\n", "Duration"));
  file.Write(std::string(80, '-') + "\n");

  // The zero only fills the place of line a; the test `i > 0` keeps it from being used as a flag.
  static constexpr uint32_t kContinued[4] = {0, kCertContinuedIb, kCertContinuedIc, kCertContinuedId};
  for (size_t i = 0; i < 4; ++i) {
    const std::string_view text = record.lines[i].text.View();
    const std::string_view duration = record.lines[i].duration.View();
    const std::string first = Piece(text, 0, 64);
    const std::string lead = i > 0 && record.HasFlag(kContinued[i])
                                 ? Nulled(Format("    %-64s", first.c_str()))
                                 : Nulled(Format("I%1c: %-64s", static_cast<char>('a' + i), first.c_str()));
    file.Write(Format("%s  ", lead.c_str()));
    file.Write(Format("%s\n", Nulled(Format("%-10s", Piece(duration, 0, 10).c_str())).c_str()));
    // An absent or all-blank second half trims to nothing and writes no row of its own.
    const std::string second = trim_left(Nulled(Format("%-64s", Piece(text, 64, 128).c_str())));
    if (!second.empty()) file.Write(Format("    %s", second.c_str()));
    const std::string secondDuration = trim_left(Nulled(Format("%-10s", Piece(duration, 10, 20).c_str())));
    if (!secondDuration.empty()) {
      // 64 blanks here and six in the next write put the second duration at column 70, right under
      // the first.
      if (second.empty()) file.Write(std::string(64, ' '));
      file.Write(Format("      %s", secondDuration.c_str()));
    }
    if (!second.empty() || !secondDuration.empty()) file.Write("\n");
  }

  const std::string_view partII = record.lines[4].text.View();
  const std::string partIIFirst = Piece(partII, 0, 76);
  const std::string partIILead = record.HasFlag(kCertContinuedPartII)
                                     ? Nulled(Format("    %-76s", partIIFirst.c_str()))
                                     : Nulled(Format("II: %-76s", partIIFirst.c_str()));
  file.Write(Format("\n%s\n", partIILead.c_str()));
  // Part II prints as up to four rows of 76, starting at 0, 76, 152 and 228; text past 304 is not
  // printed. Blank pieces are skipped, so later ones move up.
  for (size_t from = 76; from < 304; from += 76) {
    const std::string rest = trim(Nulled(Format("%-76s", Piece(partII, from, from + 76).c_str())));
    if (!rest.empty()) file.Write(Format("    %s\n", rest.c_str()));
  }

  // An empty field is passed on as a blank, which has no word and leaves the manner column empty.
  const char* manner = MannerWord(record.mannerOfDeath.Length() > 0 ? record.mannerOfDeath.data[0] : ' ');
  file.Write(Format("\nAutopsy Performed?: %-1s         Autopsy Findings?: %-1s         Tobacco Use->Death: %-1s",
                    record.autopsyPerformed.Str().c_str(), record.autopsyFindings.Str().c_str(),
                    record.tobaccoUse.Str().c_str()));
  file.Write(Format("\nPregnancy: %-1s       Manner of Death: %-14s   Date of Surgery: %-10s\n",
                    record.pregnancy.Str().c_str(), manner, record.dateOfSurgery.Str().c_str()));
  file.Write(Format("\nDate of Injury: %-10s    Time of Injury: %-5s%-1s       Inj at Work?: %-1s\n",
                    record.dateOfInjury.Str().c_str(), record.timeOfInjury.Str().c_str(),
                    record.timeOfInjuryUnit.Str().c_str(), record.injuryAtWork.Str().c_str()));
  file.Write(Format("Injury Place: (%s) %-50s\n", record.placeOfInjuryCode.Str().c_str(),
                    record.placeOfInjury.Str().c_str()));
  file.Write("Injury Description:\n");
  const std::string_view injury = record.injuryDescription.View();
  // The first row is written even when the description is blank; the rows after it only when they
  // hold text.
  file.Write(Format("%s\n", Nulled(Format("    %s", Piece(injury, 0, 76).c_str())).c_str()));
  for (size_t from = 76; from < 304; from += 76) {
    const std::string rest = trim(Nulled(Format("    %s", Piece(injury, from, from + 76).c_str())));
    if (!rest.empty()) file.Write(Format("    %s\n", rest.c_str()));
  }
  file.Write(Format("Transportation Injury, Specify: %-30s\n\n", record.transportInjury.Str().c_str()));
  file.Write(Format("Activity Code: %s     Certifier: %s\n", record.activity.Str().c_str(), record.certifier.Str().c_str()));
  file.Write(Format("State-Specific Data: %s\n", record.additionalInfo.Str().c_str()));
}

// `fileName` is the batch in the full listing and the reject file in the rejects listing, while
// state, data year and lot come from the host's header in both.
void TReportViewer::WriteHeading(TListingReport& file, const char* title, const std::string& fileName) {
  const HeaderRecord& header = host_.HeaderCopy();
  file.Write(Format("\n%s\n", Centred(title, 80).c_str()));
  file.Write(Format("\nFile: %-50s    Run Date: %-10s", UpperAscii(fileName).c_str(), RunDate().c_str()));
  file.Write(Format("\nState: %-50s   Data Year: %-10s", header.alphaState.Str().c_str(), header.dataYear.Str().c_str()));
  file.Write(Format("\nLot No: %s", header.lot.Str().c_str()));
  file.Write("\n" + std::string(83, '-') + "\n\n");
}

void TReportViewer::WriteAIBlock(TListingReport& file, const CertRecord& record) {
  TVorelFile* ai = host_.AIFile();
  if (ai == nullptr || !ai->IsOpen()) return;
  // A record of its own is needed because `record` is usually HeldRecord itself; seeking into that
  // would make the processed data that follows come from the wrong row.
  CertRecord aiRecord;
  if (ai->Seek(aiRecord, record.certNumber.View()) != 0) return;
  const std::string rule(80, '_');
  file.Write("\n" + rule + "\n");
  file.Write(Format("%s\n", Centred("ADDITIONAL INFORMATION", 80).c_str()));
  file.Write(rule + "\n");
  WriteCertificate(file, aiRecord);
}

void TReportViewer::WriteProcessedData(TListingReport& file, const CertRecord& record) {
  const int count = ParseEntityString(record.codedEntity.View());
  if (count == 0) {
    file.Write(std::string(80, '-') + "\n");
    file.Write(Format("\n%s\n\n", Centred("NO PROCESSED DATA TO PRINT", 80).c_str()));
    return;
  }
  const std::string rule(80, '_');
  file.Write("\n" + rule + "\n");
  file.Write(Format("%s\n", Centred("PROCESSED DATA", 80).c_str()));
  file.Write(rule + "\n");
  file.Write(" L/T  Entity                                                          DUR  ERN\n");
  file.Write(std::string(80, '-') + "\n");
  for (int i = 0; i < count; ++i) {
    const TCodedEntityEntry& e = EntityEntries[static_cast<size_t>(i)];
    // The texts were decoded to 68 characters but are cut to 62 here: six columns for line and
    // position, 62 of text and two blanks keep the duration at column 70.
    file.Write(Format("%2d/%-2d %-62s  %-3s %-6s\n", e.line, e.position, Piece(e.text.View(), 0, 62).c_str(),
                      e.duration.Str().c_str(), e.ern.Str().c_str()));
  }
}

bool TReportViewer::PrintCertificates(int mode) {
  // The decoding reads the ERN table, the one dictionary table the printout needs.
  open_ern_table();
  const fs::path path = fs::path(host_.DataPath()) / kPrintFileName;
  RemoveFile(path);
  TListingReport file(path);
  if (!file.Open()) return false;
  const std::string batch = host_.CurrentFileName();
  if (mode == 0) {
    std::string beginning, ending;
    long total = 0;
    // With no table or no live row the listing still gets its trailer, with blank numbers and a
    // total of 0, and is printed.
    if (RecordFile != nullptr && RecordFile->First(HeldRecord) == 0) {
      beginning = ending = HeldRecord.certNumber.Str();
      total = 1;
      for (;;) {
        WriteHeading(file, "OmniVOREL Certificate Listing", batch);
        WriteCertificate(file, HeldRecord);
        WriteAIBlock(file, HeldRecord);
        WriteProcessedData(file, HeldRecord);
        // The loop ends before writing a form feed, and the one after the loop closes the last
        // page: three certificates give two here and one there.
        if (RecordFile->Next(HeldRecord) != 0) break;
        ending = HeldRecord.certNumber.Str();
        // The total is asked of the table after each step, not counted up; a listing of one
        // certificate keeps the 1 set above.
        total = RecordFile->Count(1);
        file.Write("\f\n");
      }
    }
    file.Write("\f\n");
    file.Write(Format("\nCertificate Listing for file %-50s\n\n", batch.c_str()));
    file.Write(Format("Beginning Certificate Number: %s\n", beginning.c_str()));
    file.Write(Format("Ending Certificate Number:    %s\n", ending.c_str()));
    file.Write(Format("Total Records:                %ld", total));
  } else {
    WriteCertificate(file, HeldRecord);
    WriteAIBlock(file, HeldRecord);
    WriteProcessedData(file, HeldRecord);
  }
  // Closing must succeed before printFile_ is set, since PrintReport reads the finished file from
  // disk. A failure here returns without a message.
  if (!file.Close()) return false;
  printFile_ = path.string();
  const std::string title = mode == 0 ? std::string(kAllCertificatesTitle) : "Certificate #" + HeldRecord.certNumber.Str();
  if (!PrintReport(title)) return false;
  ShowMessage(kCertificatesPrintedText);
  return true;
}

bool TReportViewer::PrintRejects(const std::string& rejectFileName) {
  open_ern_table();
  const fs::path path = fs::path(host_.DataPath()) / kPrintRejectsFileName;
  RemoveFile(path);
  TListingReport file(path);
  if (!file.Open()) return false;
  std::string bytes;
  // A reject file that cannot be read is treated as empty: the trailer shows zero records and the
  // question is still asked.
  if (!ReadWholeFile(rejectFileName, bytes)) bytes.clear();
  const std::vector<std::string> lines = split_lines(bytes);
  size_t first = 0;
  const bool lookedUp = CertificateColumns(rejectFileName, first);
  std::string beginning, ending;
  long found = 0;
  for (const std::string& line : lines) {
    // A line that does not hold all six characters of the number is not sought: a shorter key
    // would find a certificate whose number only begins so.
    if (!lookedUp || RecordFile == nullptr || line.size() < first + 6) continue;
    // In a .VRJ line "2009ZA000004" the number starts at 6, in a .QRJ line "08 000001" at 3.
    const std::string number = line.substr(first, 6);
    if (RecordFile->Seek(HeldRecord, number) != 0) continue;
    // Certificates print in the order of the reject file, and one listed twice prints twice.
    // Beginning and ending are therefore the first and last found, not the lowest and highest
    // number.
    if (found == 0) beginning = HeldRecord.certNumber.Str();
    WriteHeading(file, "OmniVOREL Rejected Certificates Listing", rejectFileName);
    WriteCertificate(file, HeldRecord);
    WriteAIBlock(file, HeldRecord);
    file.Write("\f\n");
    ending = HeldRecord.certNumber.Str();
    ++found;
  }
  file.Write(Format("\nRejects Listing for file %-50s\n", UpperAscii(rejectFileName).c_str()));
  file.Write(Format("  using certificate file %-50s\n\n", host_.CurrentFileName().c_str()));
  file.Write(Format("Beginning Certificate Number: %s\n", beginning.c_str()));
  file.Write(Format("Ending Certificate Number:    %s\n\n", ending.c_str()));
  file.Write(Format("Total Records Found:          %ld\n", found));
  // Every line that led to no printout counts as not found, including blank, short and heading
  // lines: eight lines with three found give 5.
  file.Write(Format("Total Records Not Found:      %ld", static_cast<long>(lines.size()) - found));
  if (!file.Close()) return false;
  // The listing is already closed by now, so any answer but Yes leaves it in the data folder
  // unprinted.
  if (AskConfirmation(std::to_string(found) + kRejectsPrintQuestionSuffix) != mrYes) return false;
  if (!fs::exists(path)) return false;
  printFile_ = path.string();
  if (!PrintReport(kAllRejectsTitle)) return false;
  ShowMessage(kRejectsPrintedText);
  return true;
}

bool TReportViewer::PrintReport(const std::string& title) {
  std::string bytes;
  if (printFile_.empty() || !ReadWholeFile(printFile_, bytes)) {
    ShowMessage(kPrintFailedText);
    return false;
  }
  const std::vector<ReportPage> pages = ReportPages(split_lines(bytes));
  // This is asked before a printer is made, so the operator sees the question even when no printer
  // is installed.
  const bool setup = AskYesNo(kPrintSetupQuestion);
  std::unique_ptr<IReportPrinter> printer = Services().makePrinter ? Services().makePrinter() : nullptr;
  // Starting from failed covers a missing makePrinter, one that returns null and a Print that
  // answers false; all three end in the same message.
  PrintOutcome outcome = PrintOutcome::kFailed;
  if (printer && setup) {
    outcome = printer->PrintAfterSetup(title, pages);
  } else if (printer && printer->Print(title, pages)) {
    outcome = PrintOutcome::kPrinted;
  }
  if (outcome == PrintOutcome::kCancelled) {
    ShowMessage(kPrintCancelledText);
    return false;
  }
  if (outcome == PrintOutcome::kFailed) {
    ShowMessage(kPrintFailedText);
    return false;
  }
  // Success is not announced here; each caller shows its own text.
  return true;
}

}  // namespace plox
