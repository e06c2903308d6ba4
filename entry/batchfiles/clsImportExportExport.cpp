// The export file (.EEX): the open batch written back in the layout of the state input file, so
// that it can be imported again. Every live certificate of the main table, then, when the batch
// has additional-information rows, the separator line and those rows; each row written is marked
// with flag bit 7. The file is written under a temporary name and takes its name when complete.
#include <cstdio>
#include <optional>
#include <vector>

#include "common/base/ProgramEnd.h"
#include "common/base/ProgressDialog.h"
#include "common/base/SessionEndStop.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/tables/AgeCode.h"
#include "common/tables/clsVorelFile.h"
#include "entry/batchfiles/WriterSupport.h"
#include "entry/batchfiles/clsImportExport.h"

namespace plox {

namespace {

// The output buffer, given to the stream (a stream asked for a size without a buffer of its own
// keeps its 4 KB one).
constexpr size_t kWriteBuffer = 1 << 16;

void Put(RecordImage& image, const E10Field& field, std::string_view text) { image.Put(field.pos, field.width, text); }
void PutClean(RecordImage& image, const E10Field& field, std::string_view text) {
  image.PutClean(field.pos, field.width, text);
}
template <size_t N>
void PutChar(RecordImage& image, const E10Field& field, const FixedText<N>& text) {
  image.PutChar(field.pos, text);
}

std::string_view TrimmedBlanks(std::string_view text) {
  const size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

// A stored mm/dd/yyyy as MMDDYYYY (characters 0-1, 3-4 and 6-9; a character the stored text
// lacks stays blank); the empty date "/  /" leaves the field blank.
void PutDate(RecordImage& image, const E10Field& field, std::string_view stored) {
  if (TrimmedBlanks(stored) == "/  /") return;
  image.Put(field.pos, 2, Slice(stored, 0, 2));
  image.Put(field.pos + 2, 2, Slice(stored, 3, 2));
  image.Put(field.pos + 4, 4, Slice(stored, 6, 4));
}

// A stored hh:mm as hhmm; the empty time ":" leaves the field blank.
void PutTime(RecordImage& image, const E10Field& field, std::string_view stored) {
  if (TrimmedBlanks(stored) == ":") return;
  image.Put(field.pos, 2, Slice(stored, 0, 2));
  image.Put(field.pos + 2, 2, Slice(stored, 3, 2));
}

void PutMark(RecordImage& image, const E10Field& field, const CertRecord& record, uint32_t bit) {
  if (record.HasFlag(bit)) image[field.pos] = '1';
}

}  // namespace

void TImportExport::FormatExportRecord(ExportLine& line, const CertRecord& r) const {
  using namespace e10;
  RecordImage image(line.data(), kLineLength);
  const HeaderRecord& h = *header_;
  Put(image, kDataYear, h.dataYear.View());
  Put(image, kStateCode, h.alphaState.View());
  Put(image, kCertNumber, r.certNumber.View());
  PutChar(image, kCoderStatus, h.coderStatus);
  Put(image, kLot, h.lot.View());
  PutChar(image, kSection, h.section);
  Put(image, kShipment, h.shipment.View());
  Put(image, kFiller8, "00000000");
  Put(image, kFiller4, "1010");
  const std::string_view death = r.dateOfDeath.View();
  Put(image, kDeathMonth, Slice(death, 0, 2));
  Put(image, kDeathDay, Slice(death, 3, 2));
  PutChar(image, kSex, r.sex);
  Put(image, kAgeCode, FormatAgeCode(r.age.View(), r.ageUnit.View()));
  for (int i = 0; i < 4; ++i) {
    PutClean(image, kCauseText[i], r.lines[i].text.View());
    PutClean(image, kCauseDuration[i], r.lines[i].duration.View());
  }
  PutClean(image, kPartTwo, r.lines[4].text.View());
  PutChar(image, kTobaccoUse, r.tobaccoUse);
  PutChar(image, kFemaleStatus, r.pregnancy);
  PutChar(image, kFemeditF, r.femeditF);
  PutChar(image, kMannerOfDeath, r.mannerOfDeath);
  PutDate(image, kInjuryDate, r.dateOfInjury.View());
  PutTime(image, kInjuryTime, r.timeOfInjury.View());
  PutChar(image, kTimeUnit, r.timeOfInjuryUnit);
  PutClean(image, kPlaceText, r.placeOfInjury.View());
  PutChar(image, kInjuryAtWork, r.injuryAtWork);
  PutClean(image, kInjuryDescription, r.injuryDescription.View());
  PutClean(image, kTransportInjury, r.transportInjury.View());
  PutChar(image, kAutopsyPerformed, r.autopsyPerformed);
  PutChar(image, kAutopsyFindings, r.autopsyFindings);
  PutClean(image, kCertifier, r.certifier.View());
  PutDate(image, kSurgeryDate, r.dateOfSurgery.View());
  PutMark(image, kIncomplete, r, kCertIncomplete);
  PutMark(image, kContinuesIb, r, kCertContinuedIb);
  PutMark(image, kContinuesIc, r, kCertContinuedIc);
  PutMark(image, kContinuesId, r, kCertContinuedId);
  PutMark(image, kContinuesPartII, r, kCertContinuedPartII);
  PutChar(image, kActivity, r.activity);
  PutChar(image, kPlaceCode, r.placeOfInjuryCode);
  Put(image, kAuxFile, r.auxFile.View());
  PutClean(image, kStateData, r.additionalInfo.View());
  if (image[kLineLength - 1] == ' ') image[kLineLength - 1] = '.';
  line[kLineLength] = '\0';
}

std::string TImportExport::ExportRecord(const CertRecord& record) const {
  ExportLine line;
  FormatExportRecord(line, record);
  return std::string(line.data(), e10::kLineLength);
}

bool TImportExport::ExportFile(TVorelFile& mainFile, const std::string& mainTablePath, TVorelFile& aiFile) {
  TProgressDialog progress;
  progress.SetProgressStyle(ptPercent);
  progress.SetStartPosition(0);
  progress.SetProgressTextVisible(true);
  const bool twoPasses = aiFile.IsOpen() && aiFile.Count(kCountLive) > 0;

  const fs::path tablePath(trim(mainTablePath));
  if (tablePath.empty()) return false;
  const fs::path path = ReplaceKind(tablePath, ".EEX");
  AtomicFile out(path);
  if (!out.OpenBuffered(kWriteBuffer)) return false;

  // The rows this run marks as exported, with the flags they had: a run whose file does not take
  // its place gives them back, so that no row says it was exported into a file that is not there.
  struct Marked {
    TVorelFile* file;
    std::string number;
    int32_t flags;
  };
  std::vector<Marked> marked;

  CertRecord& record = *record_;
  ExportLine line;
  bool writing = true;
  bool stopped = false;  // Cancel (or the program's end) came before the last row
  long written = 0;      // certificates whose lines were written
  std::string failure;   // a row that could not be marked; empty: the file's own error
  TVorelFile* const passes[2] = {&mainFile, &aiFile};
  for (int pass = 0; pass < (twoPasses ? 2 : 1) && writing; ++pass) {
    TVorelFile& file = *passes[pass];
    if (pass == 0) {
      progress.SetProgressTitle(replace_substring(kExportTitle, "%s", tablePath.filename().string(), kGeneralLimit));
      progress.Execute();
    }
    const long total = file.Count(kCountLive);
    long count = 0;
    bool read = false;
    if (total > 0 && !progress.Cancelled()) {
      file.SelectTag(1);
      file.First(record);
      read = file.IsOnRow();
    } else if (total > 0) {
      stopped = true;
    }
    while (read && !progress.Cancelled()) {
      ++count;
      progress.setPosition(static_cast<int>(static_cast<long long>(count) * 100 / total));
      progress.setProgressText(GaugeText(record.certNumber.View(), count, total));
      FormatExportRecord(line, record);
      if (!out.Write(std::string_view(line.data(), e10::kLineLength)) || !out.Write("\r\n")) {
        writing = false;
        break;
      }
      ++written;
      if (!record.HasFlag(kCertExported)) marked.push_back({&file, record.certNumber.Str(), record.flags});
      record.SetFlag(kCertExported, true);
      if (file.Update(record, record.certNumber.View()) != 0) {
        failure = "certificate " + std::string(record.certNumber.View()) + " could not be marked as exported";
        writing = false;
        break;
      }
      read = file.Next(record) == 0;
    }
    if (read && writing) stopped = true;
    if (pass == 0 && twoPasses && writing) {
      writing = out.Write(e10::kSeparatorLine) && out.Write("\r\n");
    }
  }
  progress.Close();

  // Gives back the marks of this run; the number of rows whose mark could not be given back.
  // (The rows reach their files with the batch's next flush, which says so when it fails.)
  const auto takeBack = [&]() -> long {
    long kept = 0;
    for (const Marked& m : marked) {
      if (m.file->UpdateFlags(m.number, m.flags) != 0) ++kept;
    }
    return kept;
  };
  // The file of the name that stays where this run's file does not take its place (the run's own
  // file is written under a temporary name until then): looked for only on those roads.
  const auto earlierFile = [&path] { return FindFileNoCase(path.parent_path(), path.filename().string()); };
  const auto stillMarked = [](long kept) {
    return kept == 0 ? std::string()
                     : " (the exported mark could not be taken back from " + CountOf(kept, "certificate", "certificates") + ")";
  };

  if (writing && stopped && ProgramEndRequested()) {
    // Stopped by the program's end, which no Part describes: the file of this run is not the
    // batch, so it does not take the place of the earlier one.
    out.Discard();
    const long kept = takeBack();
    const std::string howFar = CountOf(written, "certificate", "certificates");
    const std::optional<fs::path> earlier = earlierFile();
    const std::string leaves = earlier ? "the earlier " + earlier->filename().string() + " was kept"
                                       : "no export file was written";
    ShowMessage(SessionEndStopMessage("The export", howFar, leaves + stillMarked(kept)));
    if (actionLog_) actionLog_(SessionEndStopLogLine("File|Export", howFar));
    return false;
  }
  if (!writing || !CommitReplacing(out)) {
    const std::string reason = failure.empty() ? out.Error() : failure;
    out.Discard();
    const long kept = takeBack();
    std::string message = "The export file " + path.string() + " could not be written (" + reason + ").";
    if (earlierFile()) message += " The earlier export file was kept.";
    if (kept > 0) message += " The exported mark could not be taken back from " + CountOf(kept, "certificate", "certificates") + ".";
    ShowMessage(message);
    if (actionLog_) {
      actionLog_(std::string(kExportLogText) + "-- failed: the export file " + path.string() + " could not be written (" +
                 reason + ")");
    }
    return false;
  }
  ShowMessage(std::string(kExportComplete));
  if (actionLog_) actionLog_(std::string(kExportLogText) + path.string());
  return true;
}

}  // namespace plox
