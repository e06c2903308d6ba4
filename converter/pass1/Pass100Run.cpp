// The pass over the .10N file and the checks of one record: the layout of the file, the
// duplicate, no-conditions, tobacco and pregnancy checks, the reject reasons of a record, the
// state table and the processing tables.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "common/base/LineReader.h"
#include "common/base/ProgressDialog.h"
#include "common/base/Utilfuns.h"
#include "common/platform/paths.h"
#include "converter/pass1/Pass100.h"
#include "converter/pass1/Pass100Text.h"

namespace plox::vorel200 {

namespace fs = std::filesystem;
using namespace pass100;

namespace {

// The end-of-file mark of older text files (Ctrl-Z).
constexpr char kEndOfFileMark = 26;

long FileSize(std::FILE* file) {
  if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  return size < 0 ? 0 : size;
}

struct ReasonRow {
  const char* text;
  int counter;   // the reason counter it is counted under
  int onceMark;  // 0: every time; otherwise the mark shared by the reasons counted once a record
};

// The reject reasons 1 to 14 (12 is not a reason; 13 is counted as 12; 11 is counted as 9 and
// shares its mark).
const ReasonRow* Reason(int reason) {
  static const ReasonRow rows[15] = {
      {nullptr, 0, 0},
      {"*ERROR: MORE THAN 12 LINES ON RECORD", 1, 0},
      {nullptr, 2, 0},
      {"*ERROR: NO CONDITIONS ENTERED", 3, 0},
      {"*ERROR: ONLY ONE * ALLOWED", 4, 0},
      {"*ERROR: DURATION CODE MUST BE THREE-DIGITS LONG", 5, 5},
      {"*ERROR: DURATION CODE MUST BE NUMERIC", 6, 6},
      {"*ERROR: TOO MANY CODES ON LINE", 7, 7},
      {"*ERROR: MORE THAN 15 ERN ON RECORD", 8, 0},
      {"*ERROR: NO MATCH FOR TERM IN DICTIONARY", 9, 9},
      {"*ERROR: NUMERIC ENTRY EXCEEDS 6 POSITIONS  CANNOT BE A LF#", 10, 10},
      {"*ERROR: NO MATCH FOR TERM IN E-DICTIONARY", 9, 9},
      {nullptr, 0, 0},
      {"*ERROR: FORMAT ERROR", 12, 0},
      {"*ERROR: REJECTED FOR MANUAL REVIEW", 14, 0},
  };
  return reason >= 1 && reason <= 14 && (rows[reason].text != nullptr || reason == 2) ? &rows[reason] : nullptr;
}

}  // namespace

TPass100::TPass100() { ClearRecordState(); }
TPass100::~TPass100() = default;

// ---- tables and word files --------------------------------------------------------------------

bool TPass100::PrepareDictionary(const fs::path& folder1, const fs::path& folder2) {
  words_.SetFolders(folder1, folder2);
  return words_.LoadDeletedWords();
}

void TPass100::FreeDictionary() { words_.Free(); }

long TPass100::OpenDictionaryTable(xbase::Code4& code, const fs::path& tableFolder) {
  // Look-ups only: no message box from the engine for a table that cannot be opened (the run
  // says so itself), and the tables kept in memory for the run.
  xbase::code4openError(code, 0);
  xbase::code4optimize(code, 1);
  if (!dictionary_) dictionary_ = std::make_unique<TVorelFile>(code, "BBD", tableFolder, kBbdFile);
  return dictionary_->IsOpen() ? dictionary_->Count(kCountAll) : -1;
}

long TPass100::OpenErnTable(xbase::Code4& code, const fs::path& tableFolder) {
  xbase::code4openError(code, 0);
  xbase::code4optimize(code, 1);
  if (!entityNumbers_) entityNumbers_ = std::make_unique<TVorelFile>(code, "ERN", tableFolder, kErnFile);
  xbase::Data4* table = entityNumbers_->IsOpen() ? entityNumbers_->Data() : nullptr;
  return table != nullptr ? xbase::d4recCount(table) : -1;
}

void TPass100::CloseDictionaryTable() {
  dictionary_.reset();
  wordAnswers_.clear();
  olderWordAnswers_.clear();
}

void TPass100::CloseErnTable() {
  entityNumbers_.reset();
  ernAnswers_.clear();
  ernAnswers_.shrink_to_fit();
  ernTexts_.clear();
}

bool TPass100::LookUpWord(std::string_view candidate, std::string& ern, int& attributeClass) {
  if (!dictionary_ || !dictionary_->IsOpen()) return false;
  std::string key = TrimRight(candidate);
  while (key.size() < 3) key += '_';
  auto kept = wordAnswers_.find(key);
  if (kept == wordAnswers_.end()) {
    WordAnswer answer;
    const auto older = olderWordAnswers_.find(key);
    if (older != olderWordAnswers_.end()) {
      answer = std::move(older->second);
      olderWordAnswers_.erase(older);
    } else {
      BbdEntry entry;
      if (dictionary_->LookupKeyText(entry, key) == 0) {
        answer.found = true;
        answer.ern = TrimRight(entry.ERN.View());
        answer.attributeClass = static_cast<unsigned char>(entry.ATTRIB.At(0)) - '0';
      }
    }
    if (wordAnswers_.size() >= kKeptWordAnswers) {
      olderWordAnswers_ = std::move(wordAnswers_);
      wordAnswers_.clear();
    }
    kept = wordAnswers_.emplace(std::move(key), std::move(answer)).first;
  }
  if (!kept->second.found) return false;
  ern = kept->second.ern;
  attributeClass = kept->second.attributeClass;
  return true;
}

bool TPass100::LookUpErn(long number, std::string& term) {
  if (!entityNumbers_ || !entityNumbers_->IsOpen() || number < 0 || number > 0xFFFFFFFFL) return false;
  constexpr long kKeptNumbers = 1000000;
  const bool keep = number < kKeptNumbers;
  if (keep) {
    if (ernAnswers_.empty()) ernAnswers_.assign(kKeptNumbers, 0);
    const int32_t kept = ernAnswers_[static_cast<size_t>(number)];
    if (kept != 0) {
      if (kept < 0) return false;
      term = ernTexts_[static_cast<size_t>(kept - 1)];
      return true;
    }
  }
  ErnEntry entry;
  // A row whose number is not a number is no hit.
  const bool found = entityNumbers_->LookupErn(entry, static_cast<uint32_t>(number)) == 0 && !entry.ERN.Empty() &&
                     AllDigits(entry.ERN.View());
  if (found) term = TrimRight(entry.TERM.View());
  if (keep) {
    if (found) ernTexts_.push_back(term);
    ernAnswers_[static_cast<size_t>(number)] = found ? static_cast<int32_t>(ernTexts_.size()) : -1;
  }
  return found;
}

std::optional<long> TPass100::SearchSubernFile(long number) { return words_.SearchSubernFile(number); }

// ---- the state table --------------------------------------------------------------------------

int TPass100::StateNumber(std::string_view text) {
  if (text.size() != 2 || !IsDigit(text[0]) || !IsDigit(text[1])) return 0;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

bool TPass100::LoadStateTable() {
  fs::path tried;
  std::optional<fs::path> path = words_.Find("STATES03.TXT", "states03.txt", &tried);
  std::string bytes;
  if (!path || !ReadWholeFile(*path, bytes)) {
    ShowMessage("Cannot open " + (path ? *path : tried).string() + " " + std::strerror(path ? EIO : ENOENT));
    return false;
  }
  stateTable_.fill(std::string());
  for (const std::string& line : TextPieces(bytes, 49)) {
    // Characters 3-4 (1-based) hold the number; only two digits name one, any other text is 00.
    const std::string_view view(line);
    const int number = StateNumber(view.size() > 2 ? view.substr(2, 2) : std::string_view());
    stateTable_[static_cast<size_t>(number)] = std::string(view.substr(0, 2));
  }
  return true;
}

// ---- the pass ---------------------------------------------------------------------------------

int TPass100::DetectInputLayout(std::string_view line) {
  if (line.size() == kVorel100Length2002) return 2002;
  if (line.size() == kVorel100Length) return 2003;
  auto at = [&](size_t i) { return i < line.size() ? line[i] : ' '; };
  if (at(21) == ' ') {
    if (at(27) != ' ') return 2002;
    if (at(29) != ' ') return 2003;
  }
  const char sex = at(37);
  if (sex == 'M' || sex == 'F' || sex == 'U') return 2003;
  ShowMessage(kUnknownLayoutMessage);
  return 0;
}

void TPass100::SetLayoutOffsets(int layout) {
  layout_ = layout;
  offsets_ = TLayoutOffsets();
  if (layout != 2002) return;
  TLayoutOffsets& o = offsets_;
  o.fillerLength = 6;
  o.recordCode = 27;
  o.manner = 31;
  o.placeCode = 32;
  o.activity = 33;
  o.sex = 34;
  o.month = 35;
  o.day = 37;
  o.age = 39;
  o.ageLength = 3;
  o.review = 59;
  o.injuryDate = 42;
  o.injuryAtWork = 50;
  o.surgeryDate = 51;
  o.part1 = 60;
  o.tobacco = -1;
  o.pregnancy = -1;
  o.femaleEdit = -1;
  o.injuryTime = -1;
  o.autopsy = -1;
  o.autopsyFindings = -1;
  o.certifier = -1;
  o.auxFile = -1;
  o.stateData = 460;
}

void TPass100::ClearPassState() {
  counters_ = TPass100Counters();
  stateTableLoaded_ = false;
  previousIdentification_.clear();
  lastRecord_.clear();
  layout_ = 0;
  layoutUnknown_ = false;
  noRecords_.clear();
  offsets_ = TLayoutOffsets();
}

bool TPass100::RunPass100(TFirstPassFiles& files) {
  files_ = &files;
  ClearPassState();
  std::FILE* in = files.inputStream;

  // The estimate: reads of at most 499 characters up to the end of the input.
  long estimate = 0;
  const long size = FileSize(in);
  estimate = CountLineReads(in, kEstimateReadLimit);
  if (in != nullptr) std::fseek(in, 0, SEEK_SET);
  if (estimate < 1) estimate = 1;

  TProgressDialog progress;
  std::string title = files.batchName;
  if (title.find('.') == std::string::npos) title += ".10N";
  progress.SetProgressTitle("Processing VOREL100 file:  " + title + " ...");
  progress.SetCenterOnMainForm(true);
  progress.SetProgressTextVisible(true);
  progress.Execute();

  // Whole lines, whatever their length: the rest of a long line is never read as a record.
  TWholeLineReader reader(in, kReadLimit);
  TWholeLine line;
  bool first = true;
  std::string certificate;
  while (reader.Read(line)) {
    // The end-of-file mark that older editors write on a line of its own after the last record.
    const bool endOfFileMark = line.length == 1 && line.text[0] == kEndOfFileMark;
    if (line.length > 0 && !endOfFileMark) {
      ++counters_.recordsRead;
      std::string& record = line.text;
      if (first) {
        first = false;
        const int layout = DetectInputLayout(record);
        if (layout == 0) {
          layoutUnknown_ = true;
          record.resize(kVorel100Length, ' ');
          lastRecord_.assign(record, 0, 17);
          break;
        }
        SetLayoutOffsets(layout);
        // 506 bytes a record with its line end; never below one record.
        if (layout == 2003) estimate = size / 506 > 0 ? size / 506 : 1;
      }
      const std::string fault = RecordLineFault(record, line.length, line.usedLength,
                                                layout_ == 2002 ? kVorel100Length2002 : kVorel100Length);
      record.resize(kVorel100Length, ' ');
      // What the statistics print of the last record: its year, lot and coder status.
      lastRecord_.assign(record, 0, 17);
      certificate.assign(record, 6, 6);
      if (fault.empty()) {
        ProcessRecord100(record);
      } else {
        ProcessFormatError100(record);
        if (files.formatFault) files.formatFault(line.number, fault);
      }
    }
    progress.setPosition(static_cast<int>(counters_.recordsRead * 100 / estimate));
    if (progress.Cancelled()) {
      files_ = nullptr;
      return false;
    }
    if (ProgressDlg() != nullptr)
      progress.setProgressText(Format("%.12s   Record # %.5d of %.5d", ("Cert# " + certificate).c_str(),
                                      static_cast<int>(counters_.recordsRead), static_cast<int>(estimate)));
  }
  files_ = nullptr;
  return true;
}

// ---- one record -------------------------------------------------------------------------------

namespace {

// Bytes that Windows-1252 leaves without a character.
bool UndefinedIn1252(unsigned char c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }
bool ControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Whether the text holds a control byte or one that Windows-1252 leaves without a character (a
// record seldom does: one table look-up a byte before the search for which and where).
bool HoldsFaultyByte(std::string_view text) {
  static const std::array<bool, 256> faulty = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
      t[static_cast<size_t>(c)] = ControlByte(static_cast<unsigned char>(c)) || UndefinedIn1252(static_cast<unsigned char>(c));
    return t;
  }();
  // Eight characters at a time: only a word that holds a byte below a blank or above '~' is
  // looked at byte by byte.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  size_t i = 0;
  for (uint64_t word; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    const uint64_t belowBlank = (word - kOnes * 0x20) & ~word & kHighs;
    const uint64_t aboveTilde = ((word + kOnes * (127 - 126)) | word) & kHighs;
    if ((belowBlank | aboveTilde) == 0) continue;
    for (size_t j = i; j < i + 8; ++j)
      if (faulty[static_cast<unsigned char>(text[j])]) return true;
  }
  for (; i < text.size(); ++i)
    if (faulty[static_cast<unsigned char>(text[i])]) return true;
  return false;
}

// The length of the well-formed multi-byte UTF-8 character at the start of `text`, 0 for none.
size_t Utf8CharacterAt(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t size = 0;
  if (lead >= 0xC2 && lead <= 0xDF) size = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) size = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) size = 4;
  if (size == 0 || text.size() < size) return 0;
  for (size_t i = 1; i < size; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return size;
}

std::string Hex(unsigned char c) { return Format("%02X", static_cast<unsigned>(c)); }
std::string Characters(size_t n) { return std::to_string(n) + (n == 1 ? " character" : " characters"); }

}  // namespace

std::string TPass100::RecordLineFault(std::string_view text, size_t length, size_t usedLength, size_t recordLength) {
  const std::string_view record = text.substr(0, std::min(text.size(), recordLength));
  const bool faulty = HoldsFaultyByte(record);
  for (size_t i = 0; faulty && i < record.size(); ++i) {
    const auto c = static_cast<unsigned char>(record[i]);
    if (ControlByte(c)) return "a control byte (hex " + Hex(c) + ") at position " + std::to_string(i + 1);
    if (UndefinedIn1252(c))
      return "a byte outside the character set (hex " + Hex(c) + ") at position " + std::to_string(i + 1);
  }
  const auto lengths = [&] { return "; a record has " + std::to_string(recordLength); };
  // A line longer than a record that holds a UTF-8 character has every field after that character
  // moved, even when only blanks are past the record's length.
  if (length > recordLength)
    for (size_t i = 0; i < record.size(); ++i)
      if (Utf8CharacterAt(record.substr(i)) != 0)
        return "a multi-byte UTF-8 character at position " + std::to_string(i + 1) + " makes the line " +
               std::to_string(length) + " bytes long" + lengths();
  if (usedLength > recordLength) return "the line has " + Characters(length) + lengths();
  if (length < recordLength) return "the line has " + Characters(length) + lengths();
  // A line of blanks, or one whose identification or certificate number is blank, names no
  // certificate: its record would reach the output under no number at all.
  constexpr size_t kIdentificationLength = 12;
  constexpr size_t kCertificateStart = 6;
  constexpr size_t kCertificateLength = 6;
  if (record.substr(0, kIdentificationLength).find_first_not_of(' ') == std::string_view::npos)
    return "the data year, state and certificate number are blank";
  if (record.substr(kCertificateStart, kCertificateLength).find_first_not_of(' ') == std::string_view::npos)
    return "the certificate number is blank";
  return {};
}

void TPass100::ProcessFormatError100(const std::string& record) {
  record_.assign(record);
  if (record_.size() < kVorel100Length) record_.resize(kVorel100Length, ' ');
  for (char& c : record_)
    if (ControlByte(static_cast<unsigned char>(c)) || UndefinedIn1252(static_cast<unsigned char>(c))) c = ' ';
  ident_ = record_.substr(0, 12);
  messageNumber_ = 0;
  CopyRecordHeader();
  WriteFirstMessage();
  ClearRecordState();
  // Its identification is not taken as the previous one: the next record is compared with the
  // last record that was one.
  ReportRecordError(13);
  SetRejectedCode();
  BuildCodesArea();
  noRecords_.push_back(counters_.recordsWritten);
}

std::string TPass100::Field(int position, int width) const {
  std::string out(static_cast<size_t>(width), ' ');
  if (position < 0) return out;
  for (int i = 0; i < width; ++i) out[static_cast<size_t>(i)] = At(position + i);
  return out;
}

void TPass100::ClearRecordState() {
  // Every slot of both grids '0' (the grids are arrays of characters, one block each).
  static_assert(sizeof codes_ == (kLines + 1) * (kPositions + 1) * 6 && sizeof durations_ == (kLines + 1) * (kPositions + 1) * 3);
  std::memset(codes_.data(), '0', sizeof codes_);
  std::memset(durations_.data(), '0', sizeof durations_);
  termCounts_.fill(0);
  lastPart1Line_ = 0;
  lastLine_ = 0;
  line_ = 1;
  position_ = 1;
  cursor_ = 0;
  part2Seen_ = false;
  tobaccoFlag_ = false;
  pregnancyFlag_ = '0';
  injuryTextSeen_ = false;
  primaryUnknown_ = false;
  injuryWithoutPart2_ = false;
  textEnd_ = 342;
  endPart1_ = -1;
  endPart2_ = -1;
  injuryStart_ = kPart2Start;
  injuryEnd_ = -1;
  lastNonBlank_ = -1;
  rejected_ = false;
  onceMarks_.fill(false);
  duplicate_ = false;
  skipCoding_ = false;
}

void TPass100::ProcessRecord100(const std::string& record) {
  record_.assign(record);
  if (record_.size() < kVorel100Length) record_.resize(kVorel100Length, ' ');
  ident_ = record_.substr(0, 12);
  messageNumber_ = 0;
  CopyRecordHeader();
  WriteFirstMessage();
  ClearRecordState();
  CheckRecord();
  if (!duplicate_) BuildCodesArea();
}

int TPass100::FindFreePlace() const {
  for (int p = kPart2Start; p <= 412; ++p)
    if (At(p) == ' ' && At(p + 1) == ' ') return p;
  return -1;
}

void TPass100::CheckRecord() {
  // 1. The same identification as the record before: dropped.
  const bool same = !previousIdentification_.empty() && ident_ == previousIdentification_;
  previousIdentification_ = ident_;
  if (same) {
    ReportRecordError(2);
    duplicate_ = true;
    return;
  }

  // 2. No conditions: the 360 characters from the start of the cause text are blanks.
  const int start = offsets_.part1;
  const size_t from = std::min(record_.size(), static_cast<size_t>(start));
  const size_t to = std::min(record_.size(), static_cast<size_t>(start) + 360);
  const bool blank = std::all_of(record_.begin() + static_cast<long>(from), record_.begin() + static_cast<long>(to),
                                 [](char c) { return c == ' '; });
  if (blank) {
    if (At(offsets_.manner) == '7') {
      record_.replace(static_cast<size_t>(start), 6, "093924");
    } else {
      ReportRecordError(3);
      SetRejectedCode();
      return;
    }
  }

  if (layout_ != 2002) {
    // 3. Tobacco.
    const char tobacco = At(offsets_.tobacco);
    if (tobacco == 'Y' || tobacco == 'P') tobaccoFlag_ = true;
    int place = tobaccoFlag_ ? FindFreePlace() : -1;
    if (tobaccoFlag_ && place >= 0) {
      WriteMessage100("ERN 077828 ADDED BASED ON TOBACCO FLAG.");
      record_.replace(static_cast<size_t>(place), place == kPart2Start ? 6 : 7,
                      place == kPart2Start ? "077828" : ";077828");
    }
    // 4. Pregnancy.
    const char pregnancy = At(offsets_.pregnancy);
    if (IsDigit(pregnancy)) pregnancyFlag_ = pregnancy;
    place = pregnancyFlag_ != '0' ? FindFreePlace() : -1;
    if (place >= 0 && pregnancyFlag_ != '0') {
      WriteMessage100("PREGNANCY FLAG DETECTED.");
      if (place != kPart2Start) record_[static_cast<size_t>(place++)] = ';';
      if (pregnancyFlag_ == '2' || pregnancyFlag_ == '3' || pregnancyFlag_ == '4') {
        record_.replace(static_cast<size_t>(place), 6, "094041");
        WriteMessage100("PREGNANCY CODE ADDED.");
      }
    }
  }

  // 5 and 6. The splitting, then the coding of the terms.
  const int reason = SplitTerms();
  if (reason == 1 || reason == 13) return;
  ProcessTerms();
}

void TPass100::WriteRawReject() {
  if (files_ == nullptr || !files_->messageFiles) return;
  files_->rawRejectsFile.Write(UpToNul(record_));
  files_->rawRejectsFile.Write("\r\n");
}

void TPass100::ReportRecordError(int reason) {
  const ReasonRow* row = Reason(reason);
  if (row == nullptr) return;
  if (row->onceMark == 0 || !onceMarks_[static_cast<size_t>(row->onceMark)]) {
    ++counters_.reasons[static_cast<size_t>(row->counter)];
    if (row->onceMark != 0) onceMarks_[static_cast<size_t>(row->onceMark)] = true;
  }
  if (reason == 2) return;
  if (!rejected_) {
    ++counters_.recordsRejected;
    rejected_ = true;
    WriteRawReject();
  }
  if (Status() == '0') Status() = '1';
  WriteMessage100(std::string(row->text).substr(0, kErrorTextLimit));
}

}  // namespace plox::vorel200
