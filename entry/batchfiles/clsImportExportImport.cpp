// The import run: a state input file into a new batch of the data folder.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>

#include "common/base/ProgressDialog.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/clsVorelHeader.h"
#include "entry/batchfiles/clsImportExport.h"

namespace plox {

namespace {

std::string Format1(std::string_view pattern, const std::string& value) {
  std::string text(pattern);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

std::string Trim(std::string_view text) { return trim_left(trim_right(text)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The file name part of a path written with either separator.
std::string FileNamePart(const std::string& path) {
  const size_t sep = path.find_last_of("\\/");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};

// The lines of the input with the end rule: a line shorter than 2 characters ends the input when
// no longer line follows it; when one does, each short line passed over is reported, so that the
// certificates after it are loaded and the listing says what was skipped.
class InputLines {
 public:
  InputLines(std::FILE* file, TImportListing& listing) : reader_(file), listing_(listing) {}

  std::optional<std::string> First() {
    std::optional<std::string> line = reader_.Next();
    if (line) ++number_;
    return line;
  }

  std::optional<std::string> Next() {
    std::deque<long> shortLines;
    for (;;) {
      std::optional<std::string> line = reader_.Next();
      if (!line) return std::nullopt;
      ++number_;
      if (line->size() < 2) {
        shortLines.push_back(number_);
        continue;
      }
      for (long n : shortLines) {
        listing_.Add("", "Empty or Short Line " + std::to_string(n) + " Skipped");
      }
      return line;
    }
  }

 private:
  E10LineReader reader_;
  TImportListing& listing_;
  long number_ = 0;
};

}  // namespace

int TImportExport::ImportE10File(TVorelFile& mainFile, const std::string& batchTablePath, TVorelFile& aiFile,
                                 const std::string& inputPath) {
  if (inputPath.empty()) {
    ShowMessage(std::string(kNoFileSelected));
    return 0;
  }
  std::string name = FileNamePart(batchTablePath);
  StripExtension(name);
  return RunImport(mainFile, aiFile, inputPath, name);
}

int TImportExport::RunImport(TVorelFile& mainFile, TVorelFile& aiFile, const std::string& inputPath,
                             const std::string& name) {
  TProgressDialog progress;
  const fs::path dataFolder = mainFile.Folder();

  // The batch name becomes part of every file name made below: seven letters or digits only.
  bool nameValid = name.size() == 7;
  for (char c : name) nameValid = nameValid && IsLetterOrDigit(c);
  if (!nameValid) {
    ShowMessage(Format1(kBadBatchName, name));
    return 0;
  }
  if (std::optional<fs::path> existing = FindFileNoCase(dataFolder, name + ".DBF")) {
    ShowMessage(Format1(kBatchExists, JoinPath(dataFolder, name + ".DBF").string()));
    return 0;
  }
  const std::string inputName = FileNamePart(inputPath);
  bool inputInDataFolder = false;
  if (std::optional<fs::path> same = FindFileNoCase(dataFolder, inputName)) {
    std::error_code ec;
    inputInDataFolder = fs::equivalent(*same, fs::path(inputPath), ec) || EqualsNoCase(same->string(), inputPath);
    if (!inputInDataFolder) {
      ShowMessage(Format1(kInputInDataFolder, inputPath));
      return 0;
    }
  }

  std::unique_ptr<std::FILE, FileCloser> input(std::fopen(inputPath.c_str(), "rb"));
  if (!input) return 0;

  TImportListing listing;
  InputLines lines(input.get(), listing);
  std::optional<std::string> raw = lines.First();
  std::string first = CleanE10Line(raw ? *raw : std::string());
  const size_t firstLength = first.size();
  if (firstLength != e10::kLineLength && firstLength != e10::kOlderLength && firstLength != e10::kDemographicLength) {
    ShowMessage(std::string(kBadLength));
    return 0;
  }
  if (firstLength == e10::kOlderLength) {
    MessageDlg(std::string(kOlderInput), DlgType::Error, mbOK);
    return 0;
  }
  if (firstLength == e10::kDemographicLength) MessageDlg(std::string(kDemographicOnly), DlgType::Information, mbOK);

  // The header from the first line.
  HeaderRecord& header = *header_;
  header.Clear();
  {
    const std::string line = PadE10Line(first);
    std::string year = e10::kDataYear.Read(line);
    if (year == "    ") year = "0000";
    header.dataYear = year;
    const long yearNumber = to_long(year);
    const long thisYear = to_long(Today().substr(4, 4));
    if (yearNumber < 1990 || yearNumber > thisYear) {
      ShowMessage(std::string(kBadDataYear));
      return 0;
    }
    const std::string alpha = e10::kStateCode.Read(line);
    header.alphaState = alpha;
    const std::optional<size_t> at = TStateList::IndexOf(states_.AlphaCodes(), alpha);
    const std::vector<std::string>& numeric = states_.NumericCodes(yearNumber);
    if (!at || *at >= numeric.size()) {
      ShowMessage(std::string(kBadStateCode));
      return 0;
    }
    header.numericState = numeric[*at];

    const char coder = e10::kCoderStatus.Read(line)[0];
    if (IsDigit(coder)) {
      header.coderStatus = std::string(1, coder);
    } else {
      header.coderStatus = "0";
      ShowMessage(std::string(kBadCoderStatus));
    }
    const std::string lot = e10::kLot.Read(line);
    const std::string lotDigits = Trim(lot);
    bool lotValid = !lotDigits.empty();
    for (char c : lotDigits) lotValid = lotValid && IsDigit(c);
    if (lotValid && to_long(lotDigits) >= 1) {
      header.lot = lot;
    } else {
      header.lot = "0001";
      ShowMessage(std::string(kBadLot));
    }
    const char section = e10::kSection.Read(line)[0];
    if (IsDigit(section)) {
      header.section = std::string(1, section);
    } else {
      header.section = "0";
      ShowMessage(std::string(kBadSection));
    }
    const std::string shipment = e10::kShipment.Read(line);
    const std::string s = Trim(shipment);
    if (s.size() == 3 && IsLetterOrDigit(s[0]) && IsDigit(s[1]) && IsDigit(s[2])) {
      header.shipment = shipment;
    } else {
      header.shipment = "001";
      ShowMessage(std::string(kBadShipment));
    }
  }

  // Expected count, for the gauge only.
  const long long size = static_cast<long long>(file_size(inputPath));
  long long expected = 0;
  if (firstLength == e10::kLineLength) {
    expected = size >= 1278 ? (size - 1278) / 1279 + 1 : 1;
  } else {
    expected = size >= 41 ? (size - 41) / 42 + 1 : 1;
  }

  // Leftover files of an earlier batch of this name. The additional-information record file that
  // the command made is closed first, so that none of its old rows survive, and made again empty.
  const std::string aiName = name + "A.DBF";
  const bool aiWasOpen = aiFile.IsOpen();
  if (aiWasOpen) aiFile.Close();
  for (const std::string& kind : {std::string(".CDX"), std::string(".FPT"), std::string(".HDR"), std::string(".SEQ"),
                                  std::string(".DLT"), std::string("A.CDX"), std::string("A.FPT"), std::string("A.DBF"),
                                  std::string("A.SEQ"), std::string("A.DLT")}) {
    if (std::optional<fs::path> leftover = FindFileNoCase(dataFolder, name + kind)) {
      std::error_code ec;
      fs::remove(*leftover, ec);
    }
  }
  if (mainFile.Open(name + ".DBF") == 0 && (aiWasOpen || FindFileNoCase(dataFolder, aiName))) aiFile.Open(aiName);

  progress.SetProgressStyle(ptPercent);
  progress.SetProgressTitle("Loading File " + inputName + ". (ESC to Exit)");
  progress.SetProgressTextVisible(true);
  progress.Execute();

  const fs::path listingPath = JoinPath(dataFolder, kListingName);
  AtomicFile listingFile(listingPath);
  const bool listingOpen = listingFile.Open();
  if (listingOpen) listingFile.Write(TImportListing::Heading());
  listing.sink = [&](const std::string& text) {
    if (listingOpen) listingFile.Write(text);
  };

  CertRecord& record = *record_;
  long count = 0;
  bool additional = false;
  std::optional<std::string> current = first;
  while (current) {
    std::string cleaned = CleanE10Line(*current);
    if (additional == false && IsSeparatorLine(cleaned)) {
      additional = true;
      aiFile.Open(aiName);
      current = lines.Next();
      if (!current) break;
      cleaned = CleanE10Line(*current);
    }
    if (IsBlankRecord(cleaned)) {
      listing.Add(cleaned.substr(6, 6), "Blank Record.");
      current = lines.Next();
      continue;
    }

    const ImportLine in = PrepareImportLine(cleaned);
    ++count;
    record.Clear();

    const std::string certText = Trim(e10::kCertNumber.Read(in.line));
    bool certValid = certText.size() == 6;
    for (char c : certText) certValid = certValid && IsDigit(c);
    const bool sameBatch = e10::kDataYear.Read(in.line) == header.dataYear.View() &&
                           (e10::kStateCode.Read(in.line) == header.numericState.View() ||
                            e10::kStateCode.Read(in.line) == header.alphaState.View());
    if (!certValid) listing.Add(certText, "Invalid Certificate Number");
    if (!sameBatch) listing.Add(certText, "Data Year and/or State Code does not match that of first record");
    if (certValid && sameBatch) {
      record.certNumber = certText;
      int position = 0;
      if (expected > 0) position = static_cast<int>(static_cast<double>(count) / static_cast<double>(expected) * 100.0 + 0.5);
      progress.setPosition(position);
      char text[96];
      std::snprintf(text, sizeof text, "CERT# %.6s -- Record # %.6ld of %.6lld", certText.c_str(), count, expected);
      progress.setProgressText(text);

      ConvertImportRecord(in, record, listing);
      TVorelFile& target = additional ? aiFile : mainFile;
      errno = 0;
      const int appended = target.Append(record);
      if (appended == -1) {
        const int err = errno;
        listing.Add(certText, err != 0 ? std::string(std::strerror(err)) : std::string("The record could not be stored."));
      }
    }
    if (progress.Cancelled()) break;
    current = lines.Next();
  }
  // A read error ends the input like its end does; it is listed so that the run does not look
  // complete.
  if (!progress.Cancelled() && std::ferror(input.get())) {
    listing.Add("", "The input file could not be read to its end.");
  }
  input.reset();
  mainFile.Flush();
  aiFile.Flush();

  // The listing and its copy beside the batch.
  std::string ielName = inputName;
  StripExtension(ielName);
  ielName += kListingCopyKind;
  if (listingOpen && listingFile.Commit()) {
    std::string bytes;
    if (ReadWholeFile(listingPath, bytes)) WriteFileAtomically(JoinPath(dataFolder, ielName), bytes);
  } else {
    const std::string bytes = TImportListing::Heading() + listing.Lines();
    WriteFileAtomically(listingPath, bytes);
    WriteFileAtomically(JoinPath(dataFolder, ielName), bytes);
  }

  int result = 1;
  if (listing.Errors() == 0) {
    ShowMessage("Import Complete. No Errors.");
    if (actionLog_) actionLog_("File|Import " + inputPath + " (No Errors)");
  } else {
    ShowMessage("Import Complete, " + std::to_string(listing.Errors()) +
                " Error(s).\nImport error file VRLLOAD.RPT (also copied to " + ielName + ") will be displayed next.");
    result = 2;
    if (actionLog_) actionLog_("File|Import " + inputPath + " (Errors captured in .IEL)");
  }

  // The batch header.
  mainFile.Header() = header;
  if (TVorelHeader* headerFile = mainFile.HeaderFile()) {
    headerFile->Write();
  } else {
    HeaderRecord copy = header;
    TVorelHeader(dataFolder, name + ".HDR", 0, copy, TVorelFile::GetHeaderStateLookup()).Write();
  }

  // A copy of the input beside the batch, unless it was taken from there. The set-up refused a
  // different file of that name, so one that is there now was made by this run (an input named
  // like the batch's table, header or listing): it is kept, never replaced by the input's text.
  if (!inputInDataFolder && !FindFileNoCase(dataFolder, inputName)) {
    std::string bytes;
    if (ReadWholeFile(inputPath, bytes)) WriteFileAtomically(JoinPath(dataFolder, inputName), bytes);
  }
  return result;
}

}  // namespace plox
