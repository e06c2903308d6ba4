// The import run: a state input file into a new batch of the data folder, in the run's steps:
// the set-up checks, the header from the first line, the batch made ready, the load of every
// line, and the end of the run. The input is read once, a line at a time; nothing of it is held
// in memory beyond the line being loaded, and its copy into the data folder goes a block at a
// time.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "common/base/ProgramEnd.h"
#include "common/base/ProgressDialog.h"
#include "common/base/SessionEndStop.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/batch_files.h"
#include "common/platform/paths.h"
#include "common/tables/EngineErrorWatch.h"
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
// no longer line follows it. When one does, the run of short lines passed over gets one listing
// line, so that the certificates after it are loaded and the listing says what was skipped.
class InputLines {
 public:
  InputLines(std::FILE* file, TImportListing& listing) : reader_(file), listing_(listing) {}

  bool First(TWholeLine& line) { return reader_.Next(line); }

  // Whether a line that could hold a certificate (one of 2 characters or more) is still to come:
  // the load stopped before the input's end only then.
  bool CertificateLineFollows() {
    TWholeLine line;
    while (reader_.Next(line)) {
      if (line.length >= 2) return true;
    }
    return false;
  }

  bool Next(TWholeLine& line) {
    long firstShort = 0;
    long lastShort = 0;
    for (;;) {
      if (!reader_.Next(line)) return false;
      if (line.length < 2) {
        if (firstShort == 0) firstShort = line.number;
        lastShort = line.number;
        continue;
      }
      if (firstShort == lastShort && firstShort != 0) {
        listing_.Add("", "Empty or Short Line " + std::to_string(firstShort) + " Skipped");
      } else if (firstShort != 0) {
        listing_.Add("", "Empty or Short Lines " + std::to_string(firstShort) + " to " + std::to_string(lastShort) +
                             " Skipped");
      }
      return true;
    }
  }

 private:
  E10LineReader reader_;
  TImportListing& listing_;
};

}  // namespace

// What one run works with, from the set-up to its end.
struct TImportExport::ImportRun {
  ImportRun(TVorelFile& main, TVorelFile& ai, const std::string& input, const std::string& batch)
      : mainFile(main),
        aiFile(ai),
        inputPath(input),
        name(batch),
        dataFolder(main.Folder()),
        inputName(FileNamePart(input)),
        listingPath(JoinPath(dataFolder, kListingName)),
        listingFile(listingPath) {}

  TVorelFile& mainFile;
  TVorelFile& aiFile;
  const std::string inputPath;
  const std::string name;  // NAME: the batch
  const fs::path dataFolder;
  const std::string inputName;  // the input file's name without its folder
  bool inputInDataFolder = false;

  std::unique_ptr<std::FILE, FileCloser> input;
  TImportListing listing;
  std::optional<InputLines> lines;
  TWholeLine firstRead;  // the first line as read
  std::string first;     // the first line, cleaned
  long long expected = 0;

  TProgressDialog progress;
  const fs::path listingPath;
  AtomicFile listingFile;
  bool listingOpen = false;
  std::string listingError;
  long count = 0;

  // How far the load got: the last line read, and the rows stored in each table.
  long lastLine = 0;
  long keptMain = 0;
  long keptAdditional = 0;
  // Why the load ended before the input's end: Esc or the progress form's Cancel, or the
  // program's end (which stops it as a Cancel does).
  enum class Stop { kNone, kOperator, kSessionEnd };
  Stop stop = Stop::kNone;
  // The tables that could not be written to their end, one line each; empty when both were.
  std::string tableFailure;
  void AddTableFailure(const std::string& text) { tableFailure += (tableFailure.empty() ? "" : "\n") + text; }
  // Why the main or the additional-information table could not be made; empty when it was.
  std::string mainFailure;
  std::string aiFailure;
  // The additional-information records that found no table to go into.
  long lostAdditional = 0;
  // The certificates a table refused to store (a failed write), and the first cause, for the
  // main table [0] and the additional-information table [1].
  long notStored[2] = {0, 0};
  std::string notStoredCause[2];
};

namespace {

std::string Counted(long n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The listing line of a load that stopped before the input's end: who stopped it, after which
// line of the input, and what it kept.
std::string StopListingText(bool bySessionEnd, long lastLine, const std::string& inputName, long keptMain,
                            long keptAdditional) {
  std::string kept = Counted(keptMain, "certificate", "certificates");
  if (keptAdditional > 0) {
    kept += " and " + Counted(keptAdditional, "additional-information record", "additional-information records");
  }
  return std::string("Load stopped by ") + (bySessionEnd ? "the end of the session" : "the operator") + " after line " +
         std::to_string(lastLine) + " of " + inputName + "; " + kept + " kept, the rest of the file was not read";
}

// Makes the empty table `name` of the record file's folder (its open creates a missing table);
// when that fails, `failure` says which table and why: the engine's first report, else the
// system's error text.
bool MakeTable(TVorelFile& file, const std::string& name, std::string& failure) {
  const TEngineErrorWatch engine(file.Code());
  errno = 0;
  if (file.Open(name) == 0 && file.IsOpen()) return true;
  const std::string cause = engine.Cause(errno, "it could not be created");
  failure = "The batch table " + JoinPath(file.Folder(), name).string() + " could not be made (" + cause + ").";
  return false;
}

}  // namespace

int TImportExport::ImportE10File(TVorelFile& mainFile, const std::string& batchTablePath, TVorelFile& aiFile,
                                 const std::string& inputPath) {
  if (inputPath.empty()) {
    ShowMessage(std::string(kNoFileSelected));
    return 0;
  }
  std::string name = FileNamePart(batchTablePath);
  StripExtension(name);
  ImportRun run(mainFile, aiFile, inputPath, name);
  return RunImport(run);
}

int TImportExport::RunImport(ImportRun& run) {
  listingWritten_ = false;
  if (!CheckNames(run)) return 0;
  run.input.reset(std::fopen(run.inputPath.c_str(), "rb"));
  if (!run.input) return 0;
  run.lines.emplace(run.input.get(), run.listing);
  if (!ReadHeaderLine(run)) return 0;
  if (!PrepareBatch(run)) return FailRun(run);
  LoadLines(run);
  return FinishRun(run);
}

bool TImportExport::CheckNames(ImportRun& run) const {
  // The batch name becomes part of every file name made below: seven letters or digits only.
  if (!IsBatchName(run.name)) {
    ShowMessage(Format1(kBadBatchName, run.name));
    return false;
  }
  if (FindFileNoCase(run.dataFolder, run.name + ".DBF")) {
    ShowMessage(Format1(kBatchExists, JoinPath(run.dataFolder, run.name + ".DBF").string()));
    return false;
  }
  if (std::optional<fs::path> same = FindFileNoCase(run.dataFolder, run.inputName)) {
    std::error_code ec;
    run.inputInDataFolder =
        fs::equivalent(*same, fs::path(run.inputPath), ec) || EqualsNoCase(same->string(), run.inputPath);
    if (!run.inputInDataFolder) {
      ShowMessage(Format1(kInputInDataFolder, run.inputPath));
      return false;
    }
  }
  return true;
}

bool TImportExport::ReadHeaderLine(ImportRun& run) {
  if (!run.lines->First(run.firstRead)) run.firstRead = TWholeLine();
  run.first = CleanE10Line(run.firstRead.text);
  const size_t firstLength = run.first.size();
  if (firstLength != e10::kLineLength && firstLength != e10::kOlderLength && firstLength != e10::kDemographicLength) {
    ShowMessage(std::string(kBadLength));
    return false;
  }
  if (firstLength == e10::kOlderLength) {
    MessageDlg(std::string(kOlderInput), DlgType::Error, mbOK);
    return false;
  }
  if (firstLength == e10::kDemographicLength) MessageDlg(std::string(kDemographicOnly), DlgType::Information, mbOK);

  HeaderRecord& header = *header_;
  header.Clear();
  const std::string line = PadE10Line(run.first);
  std::string year = e10::kDataYear.Read(line);
  if (year == "    ") year = "0000";
  header.dataYear = year;
  const long yearNumber = to_long(year);
  const long thisYear = to_long(Today().substr(4, 4));
  if (yearNumber < 1990 || yearNumber > thisYear) {
    ShowMessage(std::string(kBadDataYear));
    return false;
  }
  const std::string alpha = e10::kStateCode.Read(line);
  header.alphaState = alpha;
  const std::optional<size_t> at = TStateList::IndexOf(states_.AlphaCodes(), alpha);
  const std::vector<std::string>& numeric = states_.NumericCodes(yearNumber);
  if (!at || *at >= numeric.size()) {
    ShowMessage(std::string(kBadStateCode));
    return false;
  }
  header.numericState = numeric[*at];

  // Each field from the line when it is valid, else its replacement with a warning; the run goes
  // on after each.
  auto take = [](auto& field, bool valid, const std::string& value, const char* replacement, std::string_view warning) {
    if (valid) {
      field = value;
    } else {
      field = replacement;
      ShowMessage(std::string(warning));
    }
  };
  const std::string coder = e10::kCoderStatus.Read(line);
  take(header.coderStatus, IsDigit(coder[0]), coder, "0", kBadCoderStatus);
  const std::string lot = e10::kLot.Read(line);
  const std::string lotDigits = trim(lot);
  bool lotValid = !lotDigits.empty();
  for (char c : lotDigits) lotValid = lotValid && IsDigit(c);
  take(header.lot, lotValid && to_long(lotDigits) >= 1, lot, "0001", kBadLot);
  const std::string section = e10::kSection.Read(line);
  take(header.section, IsDigit(section[0]), section, "0", kBadSection);
  const std::string shipment = e10::kShipment.Read(line);
  const std::string s = trim(shipment);
  take(header.shipment, s.size() == 3 && IsLetterOrDigit(s[0]) && IsDigit(s[1]) && IsDigit(s[2]), shipment, "001",
       kBadShipment);
  return true;
}

bool TImportExport::PrepareBatch(ImportRun& run) {
  // Expected count, for the gauge only.
  const long long size = static_cast<long long>(file_size(run.inputPath));
  if (run.first.size() == e10::kLineLength) {
    run.expected = size >= 1278 ? (size - 1278) / 1279 + 1 : 1;
  } else {
    run.expected = size >= 41 ? (size - 41) / 42 + 1 : 1;
  }

  // Leftover files of an earlier batch of this name. An additional-information record file that
  // the caller opened is closed first, so that none of its old rows survive.
  // Its files go: what the close could not write no longer matters.
  if (run.aiFile.IsOpen()) static_cast<void>(run.aiFile.Close());
  DeleteBatchFiles(run.dataFolder, run.name,
                   BatchKinds({".CDX", ".FPT", ".HDR", ".SEQ", ".DLT", "A.CDX", "A.FPT", "A.DBF", "A.SEQ", "A.DLT"}));
  // The batch's two tables, made empty here and nowhere later: a table that could not be made
  // stays unmade, so that what its open said of it holds to the end of the run. Without its
  // main table the batch can hold nothing, and the run goes no further.
  if (!MakeTable(run.mainFile, run.name + ".DBF", run.mainFailure)) return false;
  static_cast<void>(MakeTable(run.aiFile, run.name + "A.DBF", run.aiFailure));

  run.progress.SetProgressStyle(ptPercent);
  run.progress.SetProgressTitle("Loading File " + run.inputName + ". (ESC to Exit)");
  run.progress.SetProgressTextVisible(true);
  run.progress.Execute();

  run.listingOpen = run.listingFile.Open() && run.listingFile.Write(TImportListing::Heading());
  if (!run.listingOpen) run.listingError = run.listingFile.Error();
  run.listing.sink = [&run](const std::string& text) {
    if (run.listingOpen) run.listingOpen = run.listingFile.Write(text);
  };
  return true;
}

int TImportExport::FailRun(ImportRun& run) {
  // The run made nothing of the batch but its tables (the name's table was not there before the
  // run, and its leftovers went): they go, so that the batch can be imported again.
  static_cast<void>(run.mainFile.Close());
  static_cast<void>(run.aiFile.Close());
  DeleteBatchFiles(run.dataFolder, run.name, BatchKinds({".DBF", ".CDX", ".FPT", "A.DBF", "A.CDX", "A.FPT"}));
  ShowMessage("The import of " + run.inputName + " failed: nothing was imported.\n" + run.mainFailure);
  return 0;
}

void TImportExport::LoadLines(ImportRun& run) {
  bool additional = false;
  bool cancelled = false;
  TWholeLine current = std::move(run.firstRead);
  for (bool more = true; more; more = run.lines->Next(current)) {
    run.lastLine = current.number;
    std::string cleaned = CleanE10Line(current.text);
    if (!additional && IsSeparatorLine(cleaned)) {
      // The additional-information table was made with the main table.
      additional = true;
      if (!run.lines->Next(current)) break;
      run.lastLine = current.number;
      cleaned = CleanE10Line(current.text);
    }
    if (IsBlankRecord(cleaned)) {
      run.listing.Add(cleaned.substr(6, 6), "Blank Record.");
    } else {
      LoadCertificate(run, cleaned, ReadingNote(current.text, current.length, current.usedLength),
                      additional ? run.aiFile : run.mainFile);
    }
    if (run.progress.Cancelled()) {
      cancelled = true;
      break;
    }
  }
  // A stop before the input's end is listed with where it came and what the batch kept, so that
  // the batch is not taken for the whole file later; a Cancel after the last line stopped
  // nothing.
  if (cancelled && run.lines->CertificateLineFollows()) {
    run.stop = ProgramEndRequested() ? ImportRun::Stop::kSessionEnd : ImportRun::Stop::kOperator;
    run.listing.Add("", StopListingText(run.stop == ImportRun::Stop::kSessionEnd, run.lastLine, run.inputName,
                                        run.keptMain, run.keptAdditional));
  }
  // A read error ends the input like its end does; it is listed so that the run does not look
  // complete.
  if (!cancelled && std::ferror(run.input.get())) {
    run.listing.Add("", "The input file could not be read to its end.");
  }
  run.input.reset();
  for (TVorelFile* file : {&run.mainFile, &run.aiFile}) {
    if (file->IsOpen() && file->Flush() != 0) {
      const std::string text = TableNotWrittenText(file->TablePath());
      run.listing.Add("", text);
      run.AddTableFailure(text);
    }
  }
  // Certificates that a table could not store: the batch does not hold them, and the run does
  // not say that it completed (each is listed as well).
  for (int table = 0; table < 2; ++table) {
    if (run.notStored[table] == 0) continue;
    const std::string text = CountOf(run.notStored[table], "certificate", "certificates") +
                             " could not be stored in the batch table " +
                             (table == 0 ? run.mainFile : run.aiFile).TablePath().string() + " (" +
                             run.notStoredCause[table] + ").";
    run.AddTableFailure(text);
  }
  // Records after the separator that found no table: the batch does not hold them.
  if (run.lostAdditional > 0) {
    run.listing.Add("", run.aiFailure);
    run.AddTableFailure(run.aiFailure);
  }
}

void TImportExport::LoadCertificate(ImportRun& run, const std::string& cleaned, const std::string& readingNote,
                                    TVorelFile& target) {
  const ImportLine in = PrepareImportLine(cleaned);
  ++run.count;
  CertRecord& record = *record_;
  record.Clear();

  const HeaderRecord& header = *header_;
  const std::string certText = trim(e10::kCertNumber.Read(in.line));
  // What the reading changed comes first: it may be why a check below fails.
  if (!readingNote.empty()) run.listing.Add(certText, readingNote);
  bool certValid = certText.size() == 6;
  for (char c : certText) certValid = certValid && IsDigit(c);
  const std::string state = e10::kStateCode.Read(in.line);
  const bool sameBatch = e10::kDataYear.Read(in.line) == header.dataYear.View() &&
                         (state == header.numericState.View() || state == header.alphaState.View());
  if (!certValid) run.listing.Add(certText, "Invalid Certificate Number");
  if (!sameBatch) run.listing.Add(certText, "Data Year and/or State Code does not match that of first record");
  if (!certValid || !sameBatch) return;

  record.certNumber = certText;
  int position = 0;
  if (run.expected > 0) {
    position = static_cast<int>(static_cast<double>(run.count) / static_cast<double>(run.expected) * 100.0 + 0.5);
  }
  run.progress.setPosition(position);
  char text[96];
  std::snprintf(text, sizeof text, "CERT# %.6s -- Record # %.6ld of %.6lld", certText.c_str(), run.count, run.expected);
  run.progress.setProgressText(text);

  ConvertImportRecord(in, record, run.listing);
  errno = 0;
  const int stored = target.Append(record);
  if (stored == 0) {
    ++(&target == &run.aiFile ? run.keptAdditional : run.keptMain);
  } else if (stored == -1) {
    const int err = errno;
    run.listing.Add(certText, err != 0 ? std::string(std::strerror(err)) : std::string("The record could not be stored."));
    const int table = &target == &run.aiFile ? 1 : 0;
    if (!target.IsOpen()) {
      ++run.lostAdditional;
    } else if (run.notStored[table]++ == 0) {
      run.notStoredCause[table] = err != 0 ? std::string(std::strerror(err)) : std::string("its write failed");
    }
  }
}

int TImportExport::FinishRun(ImportRun& run) {
  // The gauge is gone before the messages that end the run.
  run.progress.Close();
  // The batch header.
  HeaderRecord& header = *header_;
  run.mainFile.Header() = header;
  bool headerWritten = false;
  TVorelHeader* headerFile = run.mainFile.HeaderFile();
  const fs::path headerPath = headerFile != nullptr ? headerFile->Path() : JoinPath(run.dataFolder, run.name + ".HDR");
  errno = 0;
  if (headerFile != nullptr) {
    headerWritten = headerFile->Write();
  } else {
    HeaderRecord copy = header;
    headerWritten = TVorelHeader(run.dataFolder, run.name + ".HDR", 0, copy, TVorelFile::GetHeaderStateLookup()).Write();
  }
  if (!headerWritten) {
    // The batch has no header of its own then: said now, and listed.
    const int err = errno;
    run.listing.Add("", "The header file " + run.name + ".HDR could not be written.");
    ShowMessage("The header file " + headerPath.string() + " could not be written" +
                (err != 0 ? " (" + std::string(std::strerror(err)) + ")" : std::string()) +
                ": the batch has no header.");
  }

  // A copy of the input beside the batch, unless it was taken from there. The set-up refused a
  // different file of that name, so one that is there now was made by this run (an input named
  // like the batch's table, header or listing): it is kept, never replaced by the input's text.
  if (!run.inputInDataFolder && !FindFileNoCase(run.dataFolder, run.inputName)) {
    std::string why;
    if (!CopyFileAtomically(run.inputPath, JoinPath(run.dataFolder, run.inputName), &why)) {
      run.listing.Add("", "The input file could not be copied into the data folder (" + why + ").");
    }
  }

  // The listing and its copy beside the batch. What the end of the run says of the listing
  // follows what became of it: shown next only when it was written, its copy named only when
  // that was made.
  std::string ielName = run.inputName;
  StripExtension(ielName);
  ielName += kListingCopyKind;
  std::string why;
  bool copied = false;
  listingWritten_ = run.listingOpen && run.listingFile.Commit();
  if (!listingWritten_) {
    if (run.listingError.empty()) run.listingError = run.listingFile.Error();
  } else if (CopyFileAtomically(run.listingPath, JoinPath(run.dataFolder, ielName), &why)) {
    copied = true;
  } else {
    ShowMessage("The import error listing could not be copied to " + ielName + " (" + why + ").");
  }
  const std::string listingNotWritten =
      "The import error listing " + run.listingPath.string() + " could not be written (" + run.listingError + ").";
  const std::string listingNext =
      listingWritten_ ? "Import error file VRLLOAD.RPT" + (copied ? " (also copied to " + ielName + ")" : std::string()) +
                            " will be displayed next."
                      : listingNotWritten;

  const int errors = run.listing.Errors();
  if (run.stop == ImportRun::Stop::kSessionEnd) {
    // Stopped as a Cancel stops it, but by nobody's choice: no "Complete", and the log says so.
    if (!listingWritten_) ShowMessage(listingNotWritten);
    const std::string howFar = CountOf(run.keptMain + run.keptAdditional, "certificate", "certificates");
    std::string message = SessionEndStopMessage("The import", howFar, "the rest of " + run.inputName + " was not read");
    if (!run.tableFailure.empty()) message += "\n" + run.tableFailure;
    ShowMessage(message);
    if (actionLog_) actionLog_(SessionEndStopLogLine("File|Import", howFar));
    return errors == 0 ? 1 : 2;
  }
  if (!run.tableFailure.empty()) {
    // The batch's tables do not hold everything loaded: the import did not complete.
    ShowMessage("The import of " + run.inputName + " did not complete.\n" + run.tableFailure + "\n" + listingNext);
    if (actionLog_) actionLog_("File|Import " + run.inputPath + " -- did not complete (Errors captured in .IEL)");
    return 2;
  }
  if (errors == 0) {
    if (!listingWritten_) ShowMessage(listingNotWritten);
    ShowMessage("Import Complete. No Errors.");
    if (actionLog_) actionLog_("File|Import " + run.inputPath + " (No Errors)");
    return 1;
  }
  ShowMessage("Import Complete, " + std::to_string(errors) + " Error(s).\n" + listingNext);
  if (actionLog_) actionLog_("File|Import " + run.inputPath + " (Errors captured in .IEL)");
  return 2;
}

}  // namespace plox
