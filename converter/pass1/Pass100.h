// The first pass of the converter, VOREL100 records to .2IN records: the record layouts of the
// .10N file, the checks of a record, the splitting of its coded cause text into lines and terms,
// the coding of each term into a six-digit entity number against the dictionary tables and the
// word files, the .2IN record, the message lines and the statistics of the pass.
//
// The engine works one record at a time over fixed-width, blank-padded texts, as the .10N, .2IN
// and message files lay them out. Positions are 0-based. Lines are numbered 1 to 12 (1 to 9
// Part I, 10 to 12 Part II and the injury description) and positions on a line 1 to 12; every
// store into the code and duration grids is bounded, so no text of a record can write outside
// them.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/base/LocalClock.h"
#include "common/tables/clsVorelFile.h"
#include "common/xbase/xbase.h"
#include "converter/pass1/FirstPass.h"
#include "converter/pass1/WordFiles.h"

namespace plox::vorel200 {

inline constexpr size_t kVorel100Length = 504;  // a VOREL100 record as the pass works on it
inline constexpr size_t kVorel100Length2002 = 490;
inline constexpr size_t k2InLength = 430;        // a .2IN record without its line end
inline constexpr size_t kReadLimit = 512;        // characters of a .10N line read at once
inline constexpr size_t kEstimateReadLimit = 499;
inline constexpr int kLines = 12;
inline constexpr int kPositions = 12;
inline constexpr int kCodesAreaEntries = 15;
inline constexpr size_t kTermLimit = 77;         // characters a term keeps
inline constexpr size_t kMessageLimit = 360;     // characters of a message text
inline constexpr size_t kErrorTextLimit = 120;   // characters of a reject reason's text
inline constexpr int kPart2Start = 360;          // the injury description (part 2 of the text)
inline constexpr int kPart2End = 419;

inline constexpr const char* kUnknownLayoutMessage = "Unable to determine format of input file.";
inline constexpr const char* kNotFound = "999999";
inline constexpr const char* kEmptyCode = "000000";
inline constexpr const char* kEmptiedTerm = "000194";

// Where the fields of a VOREL100 record stand; -1 for a field the layout does not have.
struct TLayoutOffsets {
  int year = 0;
  int state = 4;
  int certificate = 6;
  int coderStatus = 12;
  int lot = 13;
  int section = 17;
  int shipment = 18;
  int filler = 21;
  int fillerLength = 8;
  int recordCode = 29;
  int manner = 346;
  int placeCode = 461;
  int activity = 460;
  int sex = 37;
  int month = 33;
  int day = 35;
  int age = 38;
  int ageLength = 4;
  int review = 42;
  int injuryDate = 347;
  int injuryAtWork = 359;
  int surgeryDate = 452;
  int part1 = 43;
  int tobacco = 343;
  int pregnancy = 344;
  int femaleEdit = 345;
  int injuryTime = 355;
  int part2 = kPart2Start;
  int autopsy = 420;
  int autopsyFindings = 421;
  int certifier = 422;
  int auxFile = 462;
  int stateData = 474;
};

// The counters of a pass, printed in its .1ST.
struct TPass100Counters {
  long recordsRead = 0;
  long recordsWritten = 0;   // .2IN records
  long recordsRejected = 0;
  long messageLines = 0;
  long termsEntered = 0;
  long dictionaryMatches = 0;
  long enteredAsNumber = 0;
  long enteredAsText = 0;
  long enteredAsQuestion = 0;
  long externalTerms = 0;
  long externalMatches = 0;
  long firstAttemptMatches = 0;
  long secondAttempts = 0;
  long secondAttemptMatches = 0;
  long thirdAttempts = 0;
  long thirdAttemptMatches = 0;
  long durationsAssumed = 0;       // "DURATION ASSUMED 771/772"
  long durationsOverridden = 0;    // "INPUT DURATION OVER-RIDDEN"
  long cancerWithPrimary = 0;      // "CANCER TERM WITH PRIMARY"
  long oldRemoteHealed = 0;        // "OLD,REMOTE,HEALED WITH I219"
  long congenitalMultiple = 0;     // "CONGENITAL MALFORM, WITH MULTIPLE"
  long bothBilateral = 0;          // "BOTH, BILATERAL(Y) WITH INJURY"
  long rightOrLeft = 0;            // "RIGHT OR LEFT WITH C189"
  long degreeWithBurns = 0;        // "DEGREE WITH BURNS"
  long totalBodyBurns = 0;         // "TOTAL BODY BURN(S)": no step raises it
  std::array<long, 15> reasons{};  // reason counters 1 to 14
};

// The qualifier words a variant search removed from a term.
struct TQualifierFlags {
  bool primary = false;      // PRIMARY, SECONDARY, AREA
  bool upper = false;        // UPPER, LOWER, MIDDLE
  bool degree = false;       // 1ST, 2ND, 3RD DEGREE
  bool history = false;      // OLD, REMOTE, HEALED, HISTORY, HX
  bool multiple = false;     // MULT..., MULTIPLE
  bool acquired = false;
  bool both = false;         // BOTH, BILATERAL, BILATERALLY
  bool side = false;         // RIGHT, RT, LEFT, LT
  bool spontaneous = false;
  bool severity = false;     // ADVANCED, GRAVE, SEVERE
};

class TPass100 {
 public:
  TPass100();
  ~TPass100();
  TPass100(const TPass100&) = delete;
  TPass100& operator=(const TPass100&) = delete;

  // ---- the run's tables and word files ----
  // Loads the deleted-word list of the table folders; false, with "Cannot open NAME REASON",
  // when DELWORD.FIL is missing.
  bool PrepareDictionary(const std::filesystem::path& folder1, const std::filesystem::path& folder2);
  // Frees the word files (the engine's close step).
  void FreeDictionary();
  // The dictionary table BBD and the entity-number table ERN of the table folder. Each answers
  // its count of rows, -1 when the table is not open.
  long OpenDictionaryTable(xbase::Code4& code, const std::filesystem::path& tableFolder);
  long OpenErnTable(xbase::Code4& code, const std::filesystem::path& tableFolder);
  void CloseDictionaryTable();
  void CloseErnTable();

  // ---- the pass ----
  // The pass over the input of `files` into its outputs; false when Cancel was pressed.
  bool RunPass100(TFirstPassFiles& files);
  bool LayoutUnknown() const { return layoutUnknown_; }
  // The .2IN records of the pass (numbered from 1) made of lines that were no record.
  const std::vector<long>& NoRecords() const { return noRecords_; }
  // 2002, 2003, or 0 with "Unable to determine format of input file.".
  static int DetectInputLayout(std::string_view line);
  void SetLayoutOffsets(int layout);
  // One record of the input, padded to 504 characters.
  void ProcessRecord100(const std::string& record);
  // What makes a line of the input no record of `recordLength` characters, or "" for a sound
  // one: a control byte or a byte that the file's single-byte character set (Windows-1252) does
  // not hold among its first `recordLength` characters, a multi-byte UTF-8 character among them
  // in a line longer than that (blanks past them included), characters other than blanks past
  // them, fewer characters than a record has, or a blank identification or certificate number.
  // `text` holds the line's first characters (at least `recordLength` of them when the line has
  // them), `length` its length and `usedLength` its length without the blanks at its end.
  static std::string RecordLineFault(std::string_view text, size_t length, size_t usedLength, size_t recordLength);
  // A line of the input that is no record, padded or cut to 504 characters: it is rejected with a
  // format error, its control and foreign bytes made blanks, and none of its fields is checked or
  // coded.
  void ProcessFormatError100(const std::string& record);
  // The .1ST of the pass; false when it could not be written (and said why).
  [[nodiscard]] bool WriteStats100(const std::filesystem::path& path);
  // The .3MS listing `listing` merged from the message files of both passes; `batchFileName` is
  // the .10N file's name that the listing's heading shows.
  [[nodiscard]] static bool MergeMessageFiles(const std::filesystem::path& messages1, const std::filesystem::path& messages2,
                                const std::filesystem::path& listing, const std::string& batchFileName,
                                const LocalClock& clock);

  // ---- state seen by the statistics and the tests ----
  const TPass100Counters& Counters() const { return counters_; }
  const TLayoutOffsets& Offsets() const { return offsets_; }
  int Layout() const { return layout_; }
  void SetClock(LocalClock clock) { clock_ = std::move(clock); }
  // The state table: the two-letter code of each numeric state code (empty when not listed).
  bool LoadStateTable();
  const std::array<std::string, 100>& StateTable() const { return stateTable_; }
  // The number a two-character state field indexes: its two digits, or 0 for any other text.
  static int StateNumber(std::string_view text);

  // The look-ups of the pass (public for their tests).
  // Key text: the candidate without trailing blanks, '_' appended up to three characters.
  bool LookUpWord(std::string_view candidate, std::string& ern, int& attributeClass);
  // The dictionary's answers kept at most, in its two generations together.
  static constexpr size_t kKeptWordAnswers = 4096;
  size_t KeptWordAnswers() const { return wordAnswers_.size() + olderWordAnswers_.size(); }
  // The text of an entity number (trailing blanks removed); false when the table has no row.
  bool LookUpErn(long number, std::string& term);
  // The substitute of an entity number in SUBERN.FIL.
  std::optional<long> SearchSubernFile(long number);
  TWordFiles& Words() { return words_; }

  // The term coding of one text or number term (the buffer is the term as read, 77 characters
  // at most, a text term followed by one blank); answers whether it matched, with `result`.
  bool MatchTermInDictionary(std::string& term, std::string& result);
  int MatchedVariant() const { return matchedVariant_; }
  const TQualifierFlags& Qualifiers() const { return qualifiers_; }
  // Message texts a test gathers without message files (every text WriteMessage100 is handed).
  void CollectMessages(std::vector<std::string>* sink) { collected_ = sink; }
  // The .2IN records as they are written, for a check that keeps no file.
  void CollectRecords(std::vector<std::string>* sink) { collectedRecords_ = sink; }

 private:
  friend class TPass100Test;

  // ---- records (Pass100Run.cpp) ----
  void ClearPassState();
  void ClearRecordState();
  void CheckRecord();
  void ReportRecordError(int reason);
  void WriteRawReject();
  int FindFreePlace() const;

  // ---- splitting (Pass100Split.cpp) ----
  int SplitTerms();
  void ProcessTerms();
  void WalkTerms(int end, bool partOne);
  char CodeDuration(int end);
  void SetRejectedCode();

  // ---- terms (Pass100Terms.cpp) ----
  char CodeTerm(int end);
  char CodeExternalTerm(int end);
  char ReadTerm(int end, std::string& term);
  void WriteTermError(const std::string& termAsTyped);
  bool MatchNumber(std::string& term, std::string& result);

  // ---- the variant search (Pass100Variants.cpp) ----
  bool MatchText(std::string& term, std::string& result);
  bool NextTermVariant(int k, std::string& text);
  std::string Preprocess(const std::string& text);
  bool DeletedWordStep(std::string& text);
  bool MultipleStep(std::string& text);
  void SplitOff(std::string& text, size_t place, size_t length);
  bool SubstituteSynonym(std::string& text);
  bool RejectedByQualifiers(int attributeClass);

  // ---- output (Pass100Output.cpp) ----
  void CopyRecordHeader();
  void BuildCodesArea();
  void WritePass200Input();
  void WriteMessage100(std::string_view text) { WriteMessageParts(&text, 1); }
  // The message whose text is the pieces one after the other.
  void WriteMessageParts(const std::string_view* pieces, size_t count);
  void WriteFirstMessage();
  char& Status() { return out_[387]; }

  // Characters of the record; blanks past its end.
  char At(int position) const {
    return position >= 0 && static_cast<size_t>(position) < record_.size() ? record_[static_cast<size_t>(position)]
                                                                           : ' ';
  }
  std::string Field(int position, int width) const;
  // The code and duration grids, bounded: a code is kept in 6 characters, a duration in 3
  // (blank-padded, cut); outside the grid nothing is kept and "" is read.
  void SetCode(int line, int position, std::string_view code);
  std::string_view Code(int line, int position) const {
    if (!InGrid(line, position)) return {};
    const auto& slot = codes_[static_cast<size_t>(line)][static_cast<size_t>(position)];
    return std::string_view(slot.data(), slot.size());
  }
  void SetDuration(int line, int position, std::string_view duration);
  std::string_view Duration(int line, int position) const {
    if (!InGrid(line, position)) return {};
    const auto& slot = durations_[static_cast<size_t>(line)][static_cast<size_t>(position)];
    return std::string_view(slot.data(), slot.size());
  }
  static bool InGrid(int line, int position) {
    return line >= 0 && line <= kLines && position >= 0 && position <= kPositions;
  }
  // Whether message texts go anywhere (message files on, or a collector): they are built only
  // then.
  bool MessagesWanted() const { return collected_ != nullptr || (files_ != nullptr && files_->messageFiles); }
  // "LINE nn TERM# nn" and the pieces of `rest` as a message line.
  void WritePositionMessage(std::initializer_list<std::string_view> rest) {
    if (MessagesWanted()) WritePositionParts(rest);
  }
  void WritePositionParts(std::initializer_list<std::string_view> rest);

  // The run.
  TFirstPassFiles* files_ = nullptr;
  std::unique_ptr<TVorelFile> dictionary_;
  std::unique_ptr<TVorelFile> entityNumbers_;
  // The answers of the two tables during a run, hits and misses: the tables are open read-only
  // and held in memory for the run, so a key asked again gets the answer the table gave. The
  // dictionary's answers are kept in two generations of at most kKeptWordAnswers each: a key
  // asked again is taken into the recent one, and when that is full the older one goes, so that
  // a long batch of varied words keeps the answers it asks for often in a bounded memory.
  struct WordAnswer {
    bool found = false;
    std::string ern;
    int attributeClass = 0;
  };
  std::unordered_map<std::string, WordAnswer> wordAnswers_;
  std::unordered_map<std::string, WordAnswer> olderWordAnswers_;
  // By entity number below 1,000,000: 0 not asked yet, -1 no row, else 1 + the index of its
  // text in ernTexts_.
  std::vector<int32_t> ernAnswers_;
  std::vector<std::string> ernTexts_;
  std::string ernText_;  // the text of the number being matched
  TWordFiles words_;
  LocalClock clock_ = SystemLocalTime;
  std::vector<std::string>* collected_ = nullptr;
  std::vector<std::string>* collectedRecords_ = nullptr;

  // The pass.
  int layout_ = 0;
  bool layoutUnknown_ = false;
  std::vector<long> noRecords_;
  TLayoutOffsets offsets_;
  TPass100Counters counters_;
  std::string previousIdentification_;
  std::string lastRecord_;
  bool stateTableLoaded_ = false;
  std::array<std::string, 100> stateTable_;

  // The record.
  std::string record_;   // the input record, changed by the checks and the splitting
  std::string out_;      // the .2IN record
  std::string ident_;    // year, state as in the input, certificate number
  std::string lastStart_;  // the first 17 characters of the last record read (.1ST)
  int messageNumber_ = 0;
  std::array<std::array<std::array<char, 6>, kPositions + 1>, kLines + 1> codes_{};
  std::array<std::array<std::array<char, 3>, kPositions + 1>, kLines + 1> durations_{};
  std::array<int, kLines + 1> termCounts_{};
  int lastPart1Line_ = 0;
  int lastLine_ = 0;
  bool splitDone_ = false;
  int line_ = 1;
  int position_ = 1;
  int cursor_ = 0;
  bool part2Seen_ = false;
  bool tobaccoFlag_ = false;
  char pregnancyFlag_ = '0';
  bool injuryTextSeen_ = false;
  bool primaryUnknown_ = false;
  bool injuryWithoutPart2_ = false;
  int textEnd_ = 342;
  int endPart1_ = -1;
  int endPart2_ = -1;
  int injuryStart_ = kPart2Start;
  int injuryEnd_ = -1;
  int lastNonBlank_ = -1;
  bool rejected_ = false;
  std::array<bool, 15> onceMarks_{};
  bool duplicate_ = false;
  bool skipCoding_ = false;

  // The cycle state of a text term.
  std::string previousText_;
  std::string preprocessed_;
  std::string qualifierText_;
  TQualifierFlags qualifiers_;
  bool durationQualifier_ = false;
  bool subaFlag_ = false;
  bool chronicDuration_ = false;
  int lungFlag_ = 0;
  bool synonymUsed_ = false;
  bool firstMRetryUsed_ = false;
  bool secondMRetryUsed_ = false;
  int matchedVariant_ = -1;
  bool variant3Changed_ = false;
  bool variant5Changed_ = false;
  bool variant4Counted_ = false;
  bool variant6Counted_ = false;
};

}  // namespace plox::vorel200
