// The writers of the files that leave the data-entry program for the later stages: the
// VOREL200 input file (.10N) with the run of the external coder over it, and the
// identification-only QIN file of a QC sample. Both walk the batch's live certificates in
// certificate-number order under the percent gauge, moving it at most once per percent, and
// write their file under a temporary name that takes the final name when the file is complete.
#include <cstdio>
#include <system_error>

#include "common/base/ProgressDialog.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/child_process.h"
#include "common/platform/paths.h"
#include "common/tables/AgeCode.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/clsVorelHeader.h"
#include "entry/batchfiles/clsImportExport.h"
#include "entry/batchfiles/clsQDWExport.h"

namespace plox {

namespace {

bool AboveBlank(char c) { return static_cast<unsigned char>(c) > ' '; }

// Copies `text` over the record from `pos`, never past `width` characters nor the record's end.
void Put(std::string& record, size_t pos, size_t width, std::string_view text) {
  if (pos >= record.size()) return;
  size_t n = text.size() < width ? text.size() : width;
  if (n > record.size() - pos) n = record.size() - pos;
  record.replace(pos, n, text.substr(0, n));
}

std::string_view Slice(std::string_view text, size_t pos, size_t n) {
  if (pos >= text.size()) return {};
  return text.substr(pos, n);
}

std::string WithoutSlashes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '/') out += c;
  }
  return out;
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

std::string Gauge(std::string_view cert, long count, long total) {
  char text[64];
  std::snprintf(text, sizeof text, "CERT# %.6s    Record # %.5ld of %.5ld", std::string(cert).c_str(), count, total);
  return text;
}

// The live rows of a batch's main table in certificate-number order, read into `record`, under
// the percent gauge that moves at most once per percent. Visit answers false to stop.
class GaugedWalk {
 public:
  GaugedWalk(TVorelFile& file, long total, std::string_view title) : file_(file), total_(total) {
    progress_.SetProgressStyle(ptPercent);
    progress_.SetStartPosition(0);
    progress_.SetProgressTitle(std::string(title));
    progress_.SetProgressTextVisible(true);
  }

  void StartGauge() {
    if (!started_) progress_.Execute();
    started_ = true;
  }

  // Runs `visit` for each row until the rows end, the gauge is cancelled or `visit` stops.
  template <typename Visit>
  void Run(CertRecord& record, Visit&& visit) {
    if (file_.Count(kCountLive) == 0) return;
    file_.First(record);
    if (!file_.IsOnRow()) return;
    StartGauge();
    while (!progress_.Cancelled()) {
      ++count_;
      const int percent = total_ > 0 ? static_cast<int>(static_cast<double>(count_) / total_ * 100.0) : 0;
      if (percent > shown_) {
        shown_ = percent;
        progress_.setPosition(percent);
        progress_.setProgressText(Gauge(record.certNumber.View(), count_, total_));
      }
      if (!visit()) return;
      if (file_.Next(record) != 0) return;
    }
  }

  bool Cancelled() const { return progress_.Cancelled(); }

 private:
  TVorelFile& file_;
  long total_;
  long count_ = 0;
  int shown_ = 0;
  bool started_ = false;
  TProgressDialog progress_;
};

}  // namespace

// ---- the record ---------------------------------------------------------------------------------

std::string TImportExport::ToMilitaryTime(std::string_view time, std::string_view unit) {
  const std::string_view hh = Slice(time, 0, 2);
  const std::string_view mm = Slice(time, 3, 2);
  std::string asTheyStand = std::string(hh) + std::string(mm);
  if (unit == "A" && hh == "12") return "00" + std::string(mm);
  if (unit == "P" && hh != "12") {
    // An hour that is not a number, or one that would need three digits (the unknown time 99:99),
    // is written as it stands, like a time of any other unit.
    const std::string hour = trim(hh);
    bool digits = !hour.empty();
    for (char c : hour) digits = digits && c >= '0' && c <= '9';
    if (digits) {
      const int value = LeadingNumber(hour) + 12;
      if (value < 100) return std::to_string(value) + std::string(mm);
    }
  }
  return asTheyStand;
}

std::string TImportExport::IdentificationPart(const CertRecord& record, const HeaderRecord& header) {
  std::string part(kIdentificationLength, ' ');
  Put(part, 0, 4, header.dataYear.View());
  Put(part, 4, 2, header.alphaState.View());
  Put(part, 6, 6, record.certNumber.View());
  Put(part, 12, 1, header.coderStatus.View());
  Put(part, 13, 4, header.lot.View());
  Put(part, 17, 1, header.section.View());
  Put(part, 18, 3, header.shipment.View());
  Put(part, 21, 8, "00000000");
  return part;
}

char TImportExport::PlaceOfInjuryCode(const CertRecord& record, const std::function<int(std::string_view)>& category) {
  const std::string place = RemoveControlCharacters(record.placeOfInjury.View());
  if (place.empty() || !AboveBlank(place[0])) return ' ';
  const char given = record.placeOfInjuryCode.At(0);
  if (AboveBlank(given)) return given;
  const int letter = category ? category(place) : -1;
  return letter >= 'A' && letter <= 'Q' ? static_cast<char>(letter) : ' ';
}

std::string TImportExport::Vorel100Record(const CertRecord& r, const HeaderRecord& header, char placeCode) {
  std::string record(kVorel100Length, ' ');
  Put(record, 0, kIdentificationLength, IdentificationPart(r, header));
  Put(record, 29, 4, "1010");
  const std::string_view death = r.dateOfDeath.View();
  Put(record, 33, 2, DatePart(death, 0, 12));
  Put(record, 35, 2, DatePart(death, 3, 31));
  record[37] = SexCode(r.sex.At(0));
  Put(record, 38, 4, FormatAgeCode(r.age.View(), r.ageUnit.View()));
  if (r.HasFlag(kCertReview)) {
    record[42] = '2';
  } else if (r.HasFlag(kCertIncomplete)) {
    record[42] = '1';
  }
  const std::string_view coded = r.codedEntity.View();
  Put(record, 43, 300, Slice(coded, 0, 300));
  Put(record, 343, 1, r.tobaccoUse.View());
  Put(record, 344, 1, r.pregnancy.View());
  Put(record, 345, 1, r.femeditF.View());
  Put(record, 346, 1, r.mannerOfDeath.View());
  const std::string injury = trim(r.dateOfInjury.View());
  if (!injury.empty() && injury != "/  /") Put(record, 347, 8, WithoutSlashes(r.dateOfInjury.View()));
  Put(record, 355, 4, ToMilitaryTime(r.timeOfInjury.View(), r.timeOfInjuryUnit.View()));
  Put(record, 359, 1, r.injuryAtWork.View());
  Put(record, 360, 60, Slice(coded, 300, 60));
  Put(record, 420, 1, r.autopsyPerformed.View());
  Put(record, 421, 1, r.autopsyFindings.View());
  Put(record, 422, 30, RemoveControlCharacters(r.certifier.View()));
  Put(record, 452, 8, WithoutSlashes(r.dateOfSurgery.View()));
  Put(record, 460, 1, r.activity.View());
  record[461] = placeCode;
  Put(record, 462, 12, r.auxFile.View());
  Put(record, 474, 30, RemoveControlCharacters(r.additionalInfo.View()));
  if (record[503] == ' ') record[503] = '.';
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
  if (!written) ShowMessage("The header file of " + mainTablePath.string() + " could not be written.");
  return true;
}

bool TImportExport::MayReplace(const fs::path& path, std::string_view question, bool ask) {
  const std::optional<fs::path> existing = FindFileNoCase(path.parent_path(), path.filename().string());
  if (!existing) return true;
  if (ask && MessageDlg(std::string(question), DlgType::Confirmation, mbYes | mbNo) != mrYes) return false;
  std::error_code ec;
  fs::remove(*existing, ec);
  return true;
}

// ---- the VOREL200 input file ----------------------------------------------------------------------

bool TImportExport::CreateVorel200InputFile(TVorelFile& mainFile, TVorelFile& aiFile, const std::string& mainTablePath) {
  const bool quiet = services_.quiet;
  const fs::path tablePath(trim(mainTablePath));
  if (!SettleHeader(mainFile, tablePath, quiet)) return false;
  const long total = mainFile.Count(kCountLive);
  if (services_.openDictionaryTables) services_.openDictionaryTables();

  const fs::path path = ReplaceKind(tablePath, ".10N");
  if (!MayReplace(path, kVorel200Exists, !quiet)) return false;
  AtomicFile out(path);
  if (tablePath.empty() || !out.Open()) {
    ShowMessage(std::string(kVorel200NotCreated));
    return false;
  }

  const HeaderRecord& header = *header_;
  CertRecord& record = *record_;
  CertRecord aiRecord;
  bool writing = true;
  GaugedWalk walk(mainFile, total, kVorel200Title);
  walk.Run(record, [&] {
    // The additional-information row of the certificate takes the main row's place.
    const bool fromAi = aiFile.IsOpen() && aiFile.Seek(aiRecord, record.certNumber.View()) == 0;
    if (fromAi) record = aiRecord;
    std::string line = Vorel100Record(record, header, PlaceOfInjuryCode(record, services_.placeOfInjuryCategory));
    line += "\r\n";
    writing = writing && out.Write(line);
    record.SetFlag(kCertWritten10N, true);
    (fromAi ? aiFile : mainFile).Update(record, record.certNumber.View());
    return true;
  });

  if (!writing || !out.Commit()) {
    ShowMessage(std::string(kVorel200NotWritten) + " (" + out.Error() + ")");
    return false;
  }
  if (!quiet) ShowMessage(std::string(kVorel200Complete));
  if (services_.externalsActive && services_.externalsActive()) return RunQdwExport(path.string());
  return true;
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
  walk.Run(record, [&] {
    std::string line = IdentificationPart(record, header);
    line.resize(kQinLength, ' ');
    line += "\r\n";
    writing = writing && out.Write(line);
    return true;
  });

  if (!writing || !out.Commit()) {
    ShowMessage(std::string(kQuilNotWritten) + " (" + out.Error() + ")");
    return false;
  }
  ShowMessage(std::string(kQuilComplete));
  return true;
}

}  // namespace plox
