// The processing run of the literal coding engine and its per-certificate coding.
//
// TProcessCoder codes one certificate held in work_record: it builds the date text, prepares the
// five cause lines and the injury description, codes the lines in an unjoined and a joined pass
// (keeping the better one), codes the injury description, runs the external-cause pass, asks the
// coder about uncoded terms in the rejects and additional-information modes, assembles the coded
// entity string (VRL100) with one error-listing entry per uncoded term, applies the post rules and
// sets the certificate flags. It also writes the error listing (.EER) of a run.
//
// TProcess adds the run over a whole batch: selection by mode, write-back, the additional-
// information rows, progress and Cancel, the external-cause XML file and the results.
//
// The certificate form that the error prompt opens is reached through ICertificateFormFactory
// (the entry form implements it; tests use a scripted fake, process_test_support.h). Message
// boxes go through the UserDialogs seam.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "common/base/FixedText.h"
#include "common/platform/atomic_file.h"
#include "common/tables/CertRecord.h"
#include "entry/literal/durations.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/line_join.h"
#include "entry/literal/process_services.h"
#include "entry/literal/token.h"

namespace plox {

class TVorelFile;
class TProgressDialog;
class TQDWExport;

// The modes of a processing run.
enum ProcessMode : int {
  kProcessAll = 0,         // Process > All Records: every live record, no prompt
  kProcessRejects = 1,     // Process > Rejects: rejected records, prompt, then a recount pass
  kProcessAdditional = 2,  // Process > Additional Information: edited records, prompt
};

// --- The certificate form as the error prompt opens it ------------------------------------------

// What the error prompt asks of a certificate form.
struct CertificateFormRequest {
  // The form is opened on a row of the additional-information file (its caption gets
  // " - Additional Information", its main panel the additional-information colour); otherwise on
  // the data file's current record in edit mode, with the processing-pass marker set.
  bool additionalInformation = false;
  std::string certNumber;  // CERT_NMB of work_record
  // work_record as it stands; for a data-file form it is first copied into the controller's
  // current certificate record.
  CertRecord record;
  TVorelFile* dataFile = nullptr;  // the run's data file (may be null in tests)
  std::string captionSuffix;       // " - Additional Information" or empty
};

// One certificate form opened by the error prompt.
class ICertificateForm {
 public:
  virtual ~ICertificateForm() = default;
  // Shows the form without blocking (while the confirmation box is up).
  virtual void ShowNonBlocking() = 0;
  // Shows the form modally until the coder closes it.
  virtual void ShowModal() = 0;
  // Closes the form (it is freed by its owner).
  virtual void Close() = 0;
  // After a modal edit: the record the form holds (its certificate record for a data-file form,
  // its additional-information record for an additional-information form).
  virtual CertRecord EditedRecord() const = 0;
};

// Creates the certificate forms of the error prompt.
class ICertificateFormFactory {
 public:
  virtual ~ICertificateFormFactory() = default;
  virtual std::unique_ptr<ICertificateForm> OpenCertificateForm(const CertificateFormRequest& request) = 0;
};

// --- Buffers ------------------------------------------------------------------------------------

inline constexpr size_t kPreparedLineWidth = 266;  // a prepared cause line: 267-byte buffer
inline constexpr size_t kLineTextWidth = 244;      // line_text: 245 bytes
inline constexpr size_t kEntityTextWidth = 699;    // EntityText, EntityShadow: 700 bytes
inline constexpr size_t kInjuryTextWidth = 266;    // InjuryText: 267 bytes
inline constexpr size_t kListingLineWidth = 80;    // a listing heading line: 81 bytes
inline constexpr int kLineNoteCount = 5;

using PreparedLine = FixedText<kPreparedLineWidth>;
using PreparedLines = std::array<PreparedLine, kCauseLineCount>;
using IntervalBuffers = std::array<IntervalText, kCauseLineCount>;
using LineNotes = std::array<int32_t, kLineNoteCount>;
using ListingLine = FixedText<kListingLineWidth>;

// --- Per-certificate coding and the error listing ---------------------------------------------

// What an unjoined coding pass started from and left (TProcess.cpp).
struct UnjoinedPass;

// For the check of the coding: with `reuse` cleared, a certificate that is coded unjoined again
// after its joined pass is coded a third time, rather than taking back what its unjoined pass
// left. Both leave the engine alike.
void set_reuse_unjoined_pass(bool reuse);
// How many times a certificate's unjoined pass has been taken back so far in this process.
uint64_t unjoined_pass_reuses();
// How many certificates so far in this process had their joined pass left out, because it
// would have coded every line as their unjoined pass did.
uint64_t joined_passes_skipped();

class TProcessCoder {
 public:
  TProcessCoder();
  virtual ~TProcessCoder();
  TProcessCoder(const TProcessCoder&) = delete;
  TProcessCoder& operator=(const TProcessCoder&) = delete;

  // Codes work_record. `dataFile` and `aiFile` are the run's files (either may be null outside a
  // run); `recount` marks the second pass of the rejects mode, which changes no counter;
  // `aiRecord` says work_record holds the additional-information row. 1 when the coder chose
  // Cancel at the error prompt (work_record is then as coded, VRL100 and flags untouched), else 0.
  int ProcessRecord(TVorelFile* dataFile, TVorelFile* aiFile, bool recount, bool aiRecord, int mode);

  // --- Coding of the cause lines and the injury description ---
  // One coding pass (join mode 1 unjoined, 2 joined) over the prepared lines; answers the
  // uncoded-term count. The interval buffers receive the lines' interval texts.
  int CodeCauseLines(const PreparedLines& lines, IntervalBuffers& intervals, int joinMode, bool continued);
  void CodeLine(std::string_view text, int lineCode, bool joined, IntervalText& interval);
  void CodeLineTerms(int lineCode, bool joined, IntervalText& interval);
  void CodeInjuryText(std::string_view text);

  // --- Text operations ---
  static void PadLine(std::string_view source, PreparedLine& destination);
  static void PrepareLine(std::string_view source, PreparedLine& destination);
  // Replaces the first occurrence of the pattern again and again while it occurs; the text is
  // kept within `maximum` characters.
  static void ReplaceAll(std::string& text, std::string_view pattern, size_t maximum, std::string_view replacement);
  template <size_t N>
  static void ReplaceAll(FixedText<N>& text, std::string_view pattern, size_t maximum, std::string_view replacement) {
    std::string t = text.Str();
    ReplaceAll(t, pattern, maximum < N ? maximum : N, replacement);
    text = t;
  }
  static void PrepareInjury(std::string_view source, FixedText<kInjuryTextWidth>& destination);
  // Writes the text into the destination from `position` while below `length`; byte length - 1
  // becomes NUL. The destination keeps the bytes it had elsewhere.
  template <size_t N>
  static void PutText(FixedText<N>& destination, std::string_view text, size_t length, size_t position) {
    static_assert(N >= 1);
    if (length > N + 1) length = N + 1;
    for (size_t i = 0; i < text.size() && position < length; ++i, ++position) destination.data[position] = text[i];
    if (length > 0) destination.data[length - 1] = '\0';
  }

  bool LinesJoin(const PreparedLines& lines);
  // The cause lines as the joiner reads them: standardized at the certificate's first join and
  // reused by its later joins while they would standardize the same (reuse_join_lines).
  const JoinLines& StandardizedJoinLines(const PreparedLines& lines);
  // The joiner's standardization of a line of this text, or nullptr.
  const StandardizedLine* JoinerStandardized(std::string_view text) const;

  // --- Line group table ---
  static void ClearLineGroups();
  static void ClearGroupsOfLine(int lineCode);
  static int GroupOrderKey(int lineCode);
  static void CompactLineGroups();
  static void PlaceLineGroups();
  static int CountIncompleteTerms();

  static void MarkLinkWords(std::string_view text, int n, TokenArray& tokens);
  static bool ExternalCauseActive();

  // --- Assembly of the coded text ---
  void AssembleCauseCodes(int mode, bool recount);
  void AppendModifier(int group, int slot);
  void AssembleInjuryCodes(int mode, bool recount);

  // --- Post rules and certificate flags ---
  static bool HasNineCode(std::string_view text);
  static bool HasLeadingNineCode(std::string_view text);
  static bool HasNonCodeChar(std::string_view text);
  static bool HasUnspecifiedCode(std::string_view text);
  void ApplyMvaRule(std::string& part1, std::string& injury);
  void DropUncodedInjury(std::string& injury, const std::string& part1, bool recount);
  // The whole sequence: MVA rule, uncoded injury terms, 900126, 000017 and 000008, the injury part
  // placed at 300, the record counted, the flags set.
  void ApplyPostRules(int mode, bool recount);

  // --- Error prompt ---
  bool PromptErrors(bool aiRecord, TVorelFile* dataFile);
  bool FindErrorLines(LineNotes& notes);
  static std::string ErrorLinesText(const LineNotes& notes);
  static bool InjuryHasError();
  int AskEditCertificate(bool aiRecord, TVorelFile* dataFile, const std::string& message);
  void EditCertificate(bool aiRecord, TVorelFile* dataFile);

  // --- Error listing ---
  // The listing of a data file: its path with the extension ".EER".
  static std::filesystem::path ListingPath(const std::filesystem::path& dataFilePath);
  // Removes an existing listing of the data file (the run's start).
  static void DeleteListing(const std::filesystem::path& dataFilePath);
  // Builds the four heading lines (run date from the system clock, the header copy's data year,
  // state and lot).
  void BuildListingHeading(const std::filesystem::path& dataFilePath);
  void BuildListingHeading(const std::filesystem::path& dataFilePath, std::string_view runDate);
  // Today's date as mm/dd/yy.
  static std::string ListingRunDate();
  // The local time of the system clock in a strftime format (at most 15 characters result).
  static std::string LocalClockText(const char* format);
  // Creates the listing (under a temporary name, renamed when it is closed). False, with
  // ListingError() saying why, when it cannot be created.
  bool CreateListing(const std::filesystem::path& dataFilePath);
  const std::string& ListingError() const { return listingError_; }
  bool ListingOpen() const { return ListingFile != nullptr; }
  void WriteListingHeading();
  void WriteCertificateHeading();
  void WriteCauseEntry(int group, int slot, std::string_view groupText, std::string_view term);
  void WriteInjuryEntry(int slot, std::string_view term);
  // The end of a run: final heading and statistics, then the file is closed. False when the file
  // could not be completed.
  bool FinishListing(long recordsProcessed);
  // Closes the listing as it stands (a cancelled run: no final heading, no statistics).
  bool CloseListing();
  // Percent complete of processed items with `incomplete` of them incomplete.
  static int PercentComplete(long incomplete, long processed);
  // The statistics block.
  std::string StatisticsText(long recordsProcessed) const;

  // --- Members ---
  std::unique_ptr<JoinLines> JoinCache;
  // The certificate's unjoined pass, kept until its joined pass has chosen between them.
  std::unique_ptr<UnjoinedPass> UnjoinedCopy;
  bool JoinCacheValid = false;
  FixedText<kLineTextWidth> line_text;
  FixedText<kEntityTextWidth> EntityText;
  FixedText<kEntityTextWidth> EntityShadow;
  FixedText<kInjuryTextWidth> InjuryText;
  int32_t SpecialCount = 0;
  int32_t CertHeadingDone = 0;
  int32_t PageLines = 0;
  std::unique_ptr<AtomicFile> ListingFile;
  std::array<ListingLine, 4> ListingHeading;
  int32_t Added900276 = 0;
  bool Reject = false;
  int32_t IncompleteRecords = 0;
  int32_t RecordIncomplete = 0;
  int32_t TermsProcessed = 0;
  int32_t IncompleteTerms = 0;
  std::unique_ptr<ICertificateForm> AIEditForm;
  std::unique_ptr<ICertificateForm> EditForm;

  // The certificate forms of the error prompt; null: none is shown (the question is still asked).
  ICertificateFormFactory* CertificateForms = nullptr;

 private:
  void BuildDeathDateText();
  // The unjoined pass, kept as it left the engine when it can be taken back (see ProcessRecord).
  int CodeUnjoinedPass(const PreparedLines& lines, IntervalBuffers& intervals);
  // The unjoined pass again: what it left taken back when it would start from the same state,
  // else coded again.
  void CodeUnjoinedPassAgain(const PreparedLines& lines, IntervalBuffers& intervals);
  // Keeps what the unjoined pass just left, before the joined pass changes it.
  void KeepUnjoinedPass(const IntervalBuffers& intervals);
  // True when the joined pass would code every line as the unjoined pass just did.
  bool JoinedPassRepeatsUnjoined(const PreparedLines& lines) const;
  void ListingWrite(std::string_view text);
  // Adds the pieces one after the other, each LF as CR LF, to the bytes that go to the file
  // next; they go when enough of them are gathered and when the listing is closed.
  void ListingWrite(std::initializer_list<std::string_view> pieces);
  void WritePendingListing();
  void WritePageHeading();
  // The title line, a blank line and the other heading lines: the run's first page and its end.
  void WriteHeadingBlock();
  // One entry of an uncoded term: the entry's label and text, then the term on a line of its own.
  void WriteEntry(std::string_view label, std::string_view text, std::string_view term);

  std::string listingError_;
  bool listingFailed_ = false;
  std::string listingBytes_;  // the listing's bytes not yet handed to the file
};

// --- The processing run -------------------------------------------------------------------------

class TEngineErrorWatch;

class TProcess : public TProcessCoder {
 public:
  TProcess();
  ~TProcess() override;

  // Runs the mode over the data file (its certificate-number order selected by the caller).
  // True when the run ended normally; false when it was cancelled or could not run.
  bool Run(TVorelFile& dataFile, const std::filesystem::path& dataFilePath, TVorelFile* aiFile, int mode);
  // Sets certificate flag bit 12 of the record when a trimmed cause line or the injury
  // description holds '>' followed by a letter A-R at its first '>'.
  static void MarkPromptAnswer(CertRecord& record);
  // "%02d:%02d:%02d" between two clock times hh:mm:ss.
  static std::string FormatElapsed(std::string_view start, std::string_view end);

  CertRecord AIRecord;
  uint32_t RecordCount = 0;
  std::unique_ptr<TProgressDialog> Progress;
  std::unique_ptr<TQDWExport> QDWFile;
  char ExternalsMode = 0;  // 0 off, 1 on, 2 all

  // ---- The run's services and its figures ----
  // The message when States03.txt is not in the table folder.
  static constexpr std::string_view kStatesMissingMessage =
      "States03.TXT file not found. Please check the Tools/Options menu for the correct table path!";
  static constexpr std::string_view kCancelQuestion = "Are you sure you want to Cancel Processing?";
  static constexpr std::string_view kCancelledAction = "Process|All_Records -- Cancelled by User";
  static constexpr std::string_view kPrintTitle = "Printing Error Listing...";
  static constexpr std::string_view kPrintedMessage = "Error Listing Sent To The Printer";
  static constexpr std::string_view kOutOfMemoryMessage = "Out of Memory. Processing stopped.";

  // The States03.txt that the constructor looks for: the table folder (trimmed) joined with the
  // name, found without regard to letter case; the program folder when the table folder is empty.
  static std::filesystem::path StatesFilePath(std::string_view tablePath);
  // "CERT# %.6s -- Record # %.6d of %.6d".
  static std::string ProgressText(std::string_view certNumber, long recordsRead, long recordCount);
  // The progress form's title of a run over `dataFilePath`.
  static std::string ProgressTitle(const std::filesystem::path& dataFilePath);
  // The results form's caption of a mode (empty: the form's own).
  static std::string ResultsCaption(int mode);
  // The command of a mode: "Process All Records", "Process Rejects", "Process Additional
  // Information".
  static std::string ModeCommand(int mode);
  // What a run of the mode says when a write it depends on failed (the error listing, a coded
  // row, the tables at the end): the command + " did not finish: " + the first cause + ".". Such
  // a run shows no results.
  static std::string NotFinishedText(int mode, const std::string& cause);
  // The menu path of a mode's command, the head of its line in the action log:
  // "Process|All_Records", "Process|Rejects", "Process|Additional_Information".
  static std::string ModeAction(int mode);
  // What a run of the mode stopped by the program's end says: "Process All Records was stopped
  // by the end of the session after " + `howFar` + "; the certificates after them keep their
  // earlier coding, and no VOREL200 input file was written." (Process Rejects and Process
  // Additional Information without the VOREL200 file).
  static std::string StoppedByEndText(int mode, std::string_view howFar);
  // The place-of-injury code of a PLAC_OF_IN text: the classification's letter, "P" for a text
  // it does not classify, empty for an empty text or one beginning with a blank or a byte of 128
  // and above.
  static std::string PlaceOfInjuryCode(std::string_view placeOfInjury);
  // The results form's texts of the run just ended.
  ProcessResultsTexts ResultsTexts(int mode, const std::string& elapsed) const;

  // The clock of the run: the time of day as hh:mm:ss and the listing's run date as mm/dd/yy.
  // Empty functions use the system clock (tests fix them).
  std::function<std::string()> ClockTime;
  std::function<std::string()> RunDate;

  // Set: a run that ends normally keeps its results (TakePendingResults) for the caller to show
  // once the rows it wrote stand in their tables, so that no results are shown for a run whose
  // last writes fail as its tables close. Clear: the run shows them itself.
  bool DeferResults = false;
  // The results of the last run kept under DeferResults; empty when it showed none (it was
  // stopped or failed, or it ran over several files).
  std::function<void()> TakePendingResults();

  // Figures of the last run: records read and records processed.
  long RecordsRead = 0;
  long RecordsProcessed = 0;
  // Records whose coding could not be written back (each reported); the run then ends false.
  long WriteFailures = 0;

 private:
  // The additional-information file when the caller's object could not serve (opened here).
  std::unique_ptr<TVorelFile> ownAIFile_;

  std::string Now() const;
  // Opens the batch's additional-information table when `aiFile` is not open and the table
  // exists. False (message shown) when it exists but cannot be opened.
  bool OpenAdditionalFile(TVorelFile& dataFile, const std::filesystem::path& dataFilePath, TVorelFile*& aiFile);
  // Ends a run that stops early: the listing and the external-cause file are closed, the progress
  // form freed.
  void StopRun();
  bool CloseQdwFile();
  // The record loop; false when the coder cancelled.
  bool ProcessRecords(TVorelFile& dataFile, TVorelFile* aiFile, int mode);
  // Writes the coded record back (the columns of the fields the coding changed); false (message
  // shown) when a row could not be rewritten.
  bool WriteBack(TVorelFile& dataFile, TVorelFile* aiFile, bool aiRecord, const CertRecord& savedDataRecord);
  // The reports the engine made so far in the running run.
  long EngineReports() const;
  // Ends a run that cannot go on because the engine could not write: no listing, and the message
  // with the run's first failure. Answers false.
  bool FailRun(int mode);
  // Keeps the first failure of the run (the first one noted wins).
  void NoteFailure(const std::string& cause);
  std::string firstFailure_;
  // The engine's error reports of the running run (null between runs).
  const TEngineErrorWatch* engineErrors_ = nullptr;
  // The data-file row and the additional-information row as they were read, before the coding.
  CertRecord dataRowRead_;
  CertRecord aiRowRead_;
  // The results form of the run just ended ("Processing Results" with its print question and the
  // printout), as a step that keeps its texts; afterwards the menu state is 3.
  std::function<void()> ResultsStep(int mode, const std::string& elapsed) const;
  std::function<void()> pendingResults_;
};

}  // namespace plox
