// The writers of the files that leave the data-entry program for the later stages: the
// VOREL200 input file (.10N) with the run of the external coder over it, and the
// identification-only QIN file of a QC sample. Both walk the batch's live certificates in
// certificate-number order under the percent gauge, moving it at most once per percent, and
// write their file under a temporary name that takes the final name when the file is complete.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "common/base/ProgramEnd.h"
#include "common/base/ProgressDialog.h"
#include "common/base/SessionEndStop.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/child_process.h"
#include "common/platform/paths.h"
#include "common/tables/AgeCode.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/clsVorelHeader.h"
#include "entry/batchfiles/clsImportExport.h"
#include "entry/batchfiles/WriterSupport.h"
#include "entry/batchfiles/clsQDWExport.h"

namespace plox {

namespace {

// The output buffer of the VOREL200 input file, given to its stream (a stream asked for a size
// without a buffer of its own keeps its 4 KB one): large writes, in which the system takes a
// large file's pages in larger pieces.
constexpr size_t kWriteBuffer = 256 * 1024;

std::string_view TrimBlanks(std::string_view text) {
  const size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

// The number of the leading digits after any leading blanks; 0 when there are none.
int LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// A month or day of death: its two characters as they stand while their number lies in the range.
std::string_view DatePart(std::string_view date, size_t pos, int last) {
  const std::string_view part = Slice(date, pos, 2);
  const int value = LeadingNumber(part);
  return value >= 1 && value <= last ? part : std::string_view("99");
}

char SexCode(char sex) {
  if (sex == 'M' || sex == '1') return 'M';
  if (sex == 'F' || sex == '2') return 'F';
  return 'U';
}

// The live rows of a batch's main table in certificate-number order (`total` of them), read into
// the record, under the percent gauge that moves at most once per percent.
class GaugedWalk {
 public:
  GaugedWalk(TVorelFile& file, long total, std::string_view title) : file_(file), total_(total) {
    progress_.SetProgressStyle(ptPercent);
    progress_.SetStartPosition(0);
    progress_.SetProgressTitle(std::string(title));
    progress_.SetProgressTextVisible(true);
  }

  // The gauge closed before the run's closing message.
  void Close() { progress_.Close(); }

  void StartGauge() {
    if (!started_) progress_.Execute();
    started_ = true;
  }

  // Runs `visit` for each row, its `columns` read into the record, until the rows end, the gauge
  // is cancelled or `visit` answers false (a write failed); true when every row was visited.
  template <typename Visit>
  bool Run(CertRecord& record, CertColumns columns, Visit&& visit) {
    if (total_ <= 0) return true;
    file_.First(record, columns);
    if (!file_.IsOnRow()) return true;
    StartGauge();
    while (true) {
      if (cancelled_ || progress_.Cancelled()) return false;
      ++count_;
      const int percent = total_ > 0 ? static_cast<int>(static_cast<double>(count_) / total_ * 100.0) : 0;
      if (percent > shown_) {
        shown_ = percent;
        progress_.setPosition(percent);
        progress_.setProgressText(GaugeText(record.certNumber.View(), count_, total_));
        // The waiting messages are processed with the new text: an Esc or Cancel among them
        // stops the walk after this certificate.
        const IProgressView* form = ProgressDlg();
        cancelled_ = cancelled_ || (form != nullptr && form->Cancelled());
      }
      if (!visit()) return false;
      if (file_.Next(record, columns) != 0) return true;
    }
  }

 private:
  TVorelFile& file_;
  long total_;
  long count_ = 0;
  int shown_ = 0;
  bool started_ = false;
  bool cancelled_ = false;
  TProgressDialog progress_;
};

}  // namespace

// ---- the record ---------------------------------------------------------------------------------

std::string TImportExport::ToMilitaryTime(std::string_view time, std::string_view unit) {
  const std::string_view hh = Slice(time, 0, 2);
  const std::string_view mm = Slice(time, 3, 2);
  if (unit == "A" && hh == "12") return "00" + std::string(mm);
  if (unit == "P" && hh != "12") {
    // An hour that is not a number, or one that would need three digits (the unknown time 99:99),
    // is written as it stands, like a time of any other unit.
    const std::string_view hour = TrimBlanks(hh);
    bool digits = !hour.empty();
    for (char c : hour) digits = digits && c >= '0' && c <= '9';
    if (digits) {
      const int value = LeadingNumber(hour) + 12;
      if (value < 100) return std::to_string(value) + std::string(mm);
    }
  }
  return std::string(hh) + std::string(mm);
}

namespace {

void PutIdentification(RecordImage& image, const CertRecord& record, const HeaderRecord& header) {
  image.Put(0, 4, header.dataYear.View());
  image.Put(4, 2, header.alphaState.View());
  image.Put(6, 6, record.certNumber.View());
  image.PutChar(12, header.coderStatus);
  image.Put(13, 4, header.lot.View());
  image.PutChar(17, header.section);
  image.Put(18, 3, header.shipment.View());
  image.Put(21, 8, "00000000");
}

}  // namespace

std::string TImportExport::IdentificationPart(const CertRecord& record, const HeaderRecord& header) {
  std::string part(kIdentificationLength, ' ');
  RecordImage image(part.data(), part.size());
  PutIdentification(image, record, header);
  return part;
}

char TImportExport::PlaceOfInjuryCode(const CertRecord& record, const std::function<int(std::string_view)>& category) {
  const std::string_view text = record.placeOfInjury.View();
  // The first character that is not a control character decides whether there is a place.
  size_t first = 0;
  while (first < text.size() && IsFieldControl(text[first])) ++first;
  if (first == text.size() || !AboveBlank(text[first])) return ' ';
  const char given = record.placeOfInjuryCode.At(0);
  if (AboveBlank(given)) return given;
  const int letter = category ? category(RemoveControlCharacters(text)) : -1;
  return letter >= 'A' && letter <= 'Q' ? static_cast<char>(letter) : ' ';
}

void TImportExport::BuildVorel100Record(const CertRecord& r, const HeaderRecord& header, char placeCode, char* out) {
  RecordImage record(out, kVorel100Length);
  PutIdentification(record, r, header);
  record.Put(29, 4, "1010");
  const std::string_view death = r.dateOfDeath.View();
  record.Put(33, 2, DatePart(death, 0, 12));
  record.Put(35, 2, DatePart(death, 3, 31));
  record[37] = SexCode(r.sex.At(0));
  record.Put(38, 4, FormatAgeCode(r.age.View(), r.ageUnit.View()));
  if (r.HasFlag(kCertReview)) {
    record[42] = '2';
  } else if (r.HasFlag(kCertIncomplete)) {
    record[42] = '1';
  }
  const std::string_view coded = r.codedEntity.View();
  record.Put(43, 300, Slice(coded, 0, 300));
  record.PutChar(343, r.tobaccoUse);
  record.PutChar(344, r.pregnancy);
  record.PutChar(345, r.femeditF);
  record.PutChar(346, r.mannerOfDeath);
  const std::string_view injury = TrimBlanks(r.dateOfInjury.View());
  if (!injury.empty() && injury != "/  /") record.PutWithoutSlashes(347, 8, r.dateOfInjury.View());
  record.Put(355, 4, ToMilitaryTime(r.timeOfInjury.View(), r.timeOfInjuryUnit.View()));
  record.PutChar(359, r.injuryAtWork);
  record.Put(360, 60, Slice(coded, 300, 60));
  record.PutChar(420, r.autopsyPerformed);
  record.PutChar(421, r.autopsyFindings);
  record.PutClean(422, 30, r.certifier.View());
  record.PutWithoutSlashes(452, 8, r.dateOfSurgery.View());
  record.PutChar(460, r.activity);
  record[461] = placeCode;
  record.Put(462, 12, r.auxFile.View());
  record.PutClean(474, 30, r.additionalInfo.View());
  if (record[503] == ' ') record[503] = '.';
}

std::string TImportExport::Vorel100Record(const CertRecord& r, const HeaderRecord& header, char placeCode) {
  std::string record(kVorel100Length, ' ');
  BuildVorel100Record(r, header, placeCode, record.data());
  return record;
}

// ---- the steps both writers share -----------------------------------------------------------------

bool TImportExport::HeaderComplete(const HeaderRecord& header) {
  return AboveBlank(header.shipment.At(0)) && AboveBlank(header.lot.At(0)) && AboveBlank(header.dataYear.At(0)) &&
         AboveBlank(header.numericState.At(0));
}

bool TImportExport::SettleHeader(TVorelFile& mainFile, const fs::path& mainTablePath, bool quiet) {
  while (!HeaderComplete(*header_)) {
    if (quiet) return false;
    ShowMessage(std::string(kHeaderIncomplete));
    if (!services_.editHeaderInformation || !services_.editHeaderInformation()) {
      ShowMessage(std::string(kHeaderNotSpecified));
      return false;
    }
  }
  mainFile.Header() = *header_;
  bool written = false;
  if (TVorelHeader* headerFile = mainFile.HeaderFile()) {
    written = headerFile->Write();
  } else {
    HeaderRecord copy = *header_;
    written = TVorelHeader(mainTablePath.parent_path(), ReplaceKind(mainTablePath.filename(), ".HDR").string(), 0, copy,
                           TVorelFile::GetHeaderStateLookup())
                  .Write();
  }
  if (!written) {
    // The file would go out with a header its batch does not keep: the run ends here.
    ShowMessage("The header file of " + mainTablePath.string() + " could not be written.");
    return false;
  }
  return true;
}

bool TImportExport::MayReplace(const fs::path& path, std::string_view question, bool ask) {
  const std::optional<fs::path> existing = FindFileNoCase(path.parent_path(), path.filename().string());
  return !existing || !ask || MessageDlg(std::string(question), DlgType::Confirmation, mbYes | mbNo) == mrYes;
}

bool TImportExport::CommitReplacing(AtomicFile& out) {
  // The old file of the name goes when the new one stands complete: the rename replaces it, and
  // one that differs only in letter case is removed then.
  const fs::path& path = out.Target();
  const std::optional<fs::path> existing = FindFileNoCase(path.parent_path(), path.filename().string());
  if (!out.Commit()) return false;
  std::error_code ec;
  if (existing && existing->filename() != path.filename()) fs::remove(*existing, ec);
  return true;
}

// ---- the VOREL200 input file ----------------------------------------------------------------------

bool TImportExport::CreateVorel200InputFile(TVorelFile& mainFile, TVorelFile& aiFile, const std::string& mainTablePath) {
  const fs::path tablePath(trim(mainTablePath));
  const fs::path path = ReplaceKind(tablePath, ".10N");
  // The stop by the program's end: the earlier file stays as it is (or there is none), and the
  // run says how far it got, also where nobody answers any more, and logs it.
  auto stoppedByEnd = [&](long written, long total) {
    const std::string howFar = CountOf(written, total, "certificate", "certificates");
    ShowMessage(Vorel200StoppedByEndText(howFar, path, FindFileNoCase(path.parent_path(), path.filename().string())));
    if (actionLog_) actionLog_(SessionEndStopLogLine(kVorel200Action, howFar));
    return false;
  };
  // A program that is ending starts no new file.
  if (ProgramEndRequested()) return stoppedByEnd(0, mainFile.IsOpen() ? mainFile.Count(kCountLive) : 0);
  const bool quiet = services_.quiet;
  if (!SettleHeader(mainFile, tablePath, quiet)) return false;
  const long total = mainFile.Count(kCountLive);
  if (services_.openDictionaryTables) services_.openDictionaryTables();

  if (!MayReplace(path, kVorel200Exists, !quiet)) return false;
  AtomicFile out(path);
  if (tablePath.empty() || !out.OpenBuffered(kWriteBuffer)) {
    ShowMessage(std::string(kVorel200NotCreated));
    return false;
  }

  const HeaderRecord& header = *header_;
  CertRecord& record = *record_;
  CertRecord aiRecord;
  std::string failure;
  long written = 0;
  char line[kVorel100Length + 2];
  line[kVorel100Length] = '\r';
  line[kVorel100Length + 1] = '\n';
  GaugedWalk walk(mainFile, total, kVorel200Title);
  // Each row is read as far as its VOREL100 record needs, and only its flags are written back:
  // the certificate's texts stay as they are stored.
  const bool whole = walk.Run(record, CertColumns::kVorel100, [&] {
    // The additional-information row of the certificate takes the main row's place.
    const bool fromAi = aiFile.IsOpen() && aiFile.Seek(aiRecord, record.certNumber.View()) == 0;
    if (fromAi) record = aiRecord;
    BuildVorel100Record(record, header, PlaceOfInjuryCode(record, services_.placeOfInjuryCategory), line);
    if (!out.Write(std::string_view(line, sizeof line))) {
      failure = out.Error();
      return false;
    }
    record.SetFlag(kCertWritten10N, true);
    if ((fromAi ? aiFile : mainFile).UpdateFlags(record.certNumber.View(), record.flags) != 0) {
      failure = "certificate " + std::string(record.certNumber.View()) + " could not be marked as written";
      return false;
    }
    ++written;
    return true;
  });

  walk.Close();
  // The walk stopped short because the program is ending (the gauge answers cancelled then), not
  // by the operator's Esc.
  const bool endStop = !whole && failure.empty() && ProgramEndRequested();
  // The marks of the rows written reach their files before the file stands: a table that could
  // not take them (a row stored as the walk moved on, say) fails the run.
  if (failure.empty() && written > 0) {
    for (TVorelFile* file : {&mainFile, &aiFile}) {
      if (file->IsOpen() && file->Flush() != 0) failure = TableNotWrittenText(file->TablePath());
    }
  }
  if (failure.empty() && endStop) {
    // The records written so far are not the batch: they never take the name of its file.
    out.Discard();
    return stoppedByEnd(written, total);
  }
  if (!failure.empty() || !CommitReplacing(out)) {
    ShowMessage(std::string(kVorel200NotWritten) + " (" + (failure.empty() ? out.Error() : failure) + ")");
    return false;
  }
  // A run the operator stopped keeps the certificates written so far under the file's name and
  // says what a whole run says.
  if (!quiet) ShowMessage(std::string(kVorel200Complete));
  // The external coder runs over a stopped file too, unless the program is ending.
  if (services_.externalsActive && services_.externalsActive() && !ProgramEndRequested()) {
    return RunQdwExport(path.string()) && whole;
  }
  return whole;
}

std::string TImportExport::Vorel200StoppedByEndText(std::string_view howFar, const fs::path& vorel200Path,
                                                    const std::optional<fs::path>& earlier) {
  const std::string leaves = earlier ? "the earlier " + earlier->filename().string() + " stays as it was"
                                     : vorel200Path.filename().string() + " was not written";
  return SessionEndStopMessage("The VOREL200 input file", howFar, leaves);
}

bool TImportExport::RunQdwExport(const std::string& vorel200Path) {
  const fs::path folder = trim(services_.qdwFolder).empty() ? ProgramFolder() : fs::path(services_.qdwFolder);
  const std::optional<fs::path> program = FindFileNoCase(folder, kQdwProgram);
  std::error_code ec;
  if (!program || !fs::is_regular_file(*program, ec)) {
    ShowMessage(std::string(kQdwNotFound));
    return false;
  }
  const fs::path input(vorel200Path);
  const std::string batch = fs::path(input).replace_extension().string();
  const ChildResult run = RunChildProcess(*program, {program->string(), batch});
  if (!run.started) {
    ShowMessage(std::string(kQdwNotRun));
    return false;
  }

  const fs::path kept = fs::path(input).replace_extension(".10S");
  const fs::path output = fs::path(input.string() + "_");
  fs::remove(kept, ec);
  if (!fs::exists(output, ec)) {
    ShowMessage(std::string(kQdwNoOutput));
    return false;
  }
  fs::rename(input, kept, ec);
  if (!ec) fs::rename(output, input, ec);
  if (ec) {
    ShowMessage(std::string(kQdwRenameFailed));
    return false;
  }
  return true;
}

// ---- the QIN identification-only file ---------------------------------------------------------------

bool TImportExport::CreateQuilInputFile(TVorelFile& mainFile, const std::string& mainTablePath, bool quiet) {
  const fs::path tablePath(trim(mainTablePath));
  if (!SettleHeader(mainFile, tablePath, quiet)) return false;
  const long total = mainFile.Count(kCountLive);
  const fs::path path = ReplaceKind(tablePath, ".QIN");
  if (!MayReplace(path, kQuilExists, true)) return false;
  AtomicFile out(path);
  if (tablePath.empty() || !out.Open()) {
    ShowMessage(std::string(kQuilNotCreated));
    return false;
  }

  const HeaderRecord& header = *header_;
  CertRecord& record = *record_;
  bool writing = true;
  GaugedWalk walk(mainFile, total, kQuilTitle);
  walk.StartGauge();
  walk.Run(record, CertColumns::kAll, [&] {
    std::string line = IdentificationPart(record, header);
    line.resize(kQinLength, ' ');
    line += "\r\n";
    writing = out.Write(line);
    return writing;
  });

  walk.Close();
  if (!writing || !CommitReplacing(out)) {
    ShowMessage(std::string(kQuilNotWritten) + " (" + out.Error() + ")");
    return false;
  }
  ShowMessage(std::string(kQuilComplete));
  return true;
}

}  // namespace plox
