// The record store behind the QUIL editor: every record of the edited file in memory as a list of
// 261-character QIN lines kept sorted by the whole line, the current position, the fields of the
// current record, the entity-axis codes as a 6 x 8 grid of code cells and back, the decision
// messages of the current record from the batch's .QMS file, adding and deleting records, and the
// record viewer over the data-entry program's tables of the same batch. No toolkit: questions
// and messages go through the user-dialog seam.
#pragma once

#include <array>
#include <memory>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace plox::quil {

class TOmniView;

// The editor's modes: a QC file, the batch's input, its VOREL rejects, its QUIL rejects.
enum EditMode : int { kEditQc = 0, kEditInput = 1, kEditVorelRejects = 2, kEditQuilRejects = 3 };

inline constexpr size_t kEditRecordWidth = 261;
inline constexpr size_t kEditCodesWidth = 120;
inline constexpr int kCodeRows = 6;     // cause lines Ia to Ie, then Part II
inline constexpr int kCodeColumns = 8;  // positions 1 to 8 on a line
inline constexpr size_t kCodeCellWidth = 6;

inline constexpr const char* kAddingNotAvailable = "Adding records not available.";
inline constexpr const char* kDeletingNotAvailable = "Deleting records not available.";
inline constexpr const char* kDuplicateCertificate = "Cannot add duplicate certificate.";
inline constexpr const char* kAddNewRecordQuestion = "Add new record?";
inline constexpr const char* kDeleteRecordQuestion = "Delete this record?";
inline constexpr const char* kOnlyOneRecord = "Only one record in file.  Cannot delete.";
inline constexpr const char* kEditCertificateNotFound = "Certificate not found";
inline constexpr const char* kCertificateTooLarge = "Certificate number cannot exceed 999999.";
inline constexpr const char* kOnePartIIMessage = "Only one part II allowed.\nStar changed to blank.";
inline constexpr const char* kSlashInPartIIMessage = "No / allowed in part II\nSlash changed to blank.";
inline constexpr const char* kQuilUcMarker = "QUIL UC:";

inline constexpr const char* kCrashRecoveryQuestion = "Crash recovery file found.\nDo you wish to recover lost data?";
inline constexpr const char* kFileRestored = "File restored.";
inline constexpr const char* kCrashNotRestored = "Crash recovery file could not be restored.";
// Said once per editor, at the first swap copy that cannot be written (the file's name follows
// "Crash recovery file ").
std::string SwapCopyNotWrittenMessage(const std::string& fileName);
inline constexpr const char* kForeignRejectCopyQuestion = "TEMPREJ.SWC belongs to another batch.  Discard it?";
inline constexpr const char* kQrjNotFound = "QRJ file not found";
inline constexpr const char* kListedNotInInput = "Certificates of the .QRJ file not found in the .QIN file: ";
inline constexpr const char* kFinishedAllRejectsQuestion = "Finished editing ALL rejects?";
inline constexpr const char* kMergeVrjQuestion = "Do you wish to merge VRJ file with QIN file?";
inline constexpr const char* kMergingVrjTitle = "Merging .VRJ file.";
inline constexpr const char* kDuplicateVrjRecords = "Duplicate records detected.  Please check data.";
// A save or merge refused because a change of the batch's files (a merge, a conversion) that a
// program stopped while they took their places is still running or cannot be undone; the batch's
// path and the cause follow.
inline constexpr const char* kEditSwapUnfinishedPrefix = "An earlier change of the batch's files is unfinished for ";
// The message of a .VRJ merge that left records out: the text above, then the file that holds
// them with the coder's corrections (the duplicates file, or the .VRJ when that could not be
// written) and how many records that file holds.
std::string DuplicateVrjRecordsMessage(const std::string& fileName, int records);
// The kind of the batch's file of duplicate records: the .VRJ records that the .VRJ merge left
// out because the .QIN holds their certificates, added at its end in the .VRJ layout.
inline constexpr const char* kVrjDuplicatesKind = ".DUP";

// The swap copies a crash leaves (crash kinds 1 to 3; 0 none).
enum CrashKind : int { kNoCrash = 0, kCrashInput = 1, kCrashVrj = 2, kCrashRejects = 3 };

// The code cells: each holds at most six characters; a longer text cannot be stored in one.
class TCodeCells {
 public:
  const std::string& At(int row, int column) const;
  // False (and nothing stored) outside the grid; a text is cut at six characters.
  bool Set(int row, int column, std::string_view text);
  // Adds one character to a cell; false when the cell is full or outside the grid.
  bool Append(int row, int column, char c);
  void Clear();

 private:
  std::array<std::array<std::string, kCodeColumns>, kCodeRows> cells_{};
};

class TQuilEdit {
 public:
  TQuilEdit(const std::string& fileName, int mode);
  ~TQuilEdit();
  TQuilEdit(const TQuilEdit&) = delete;
  TQuilEdit& operator=(const TQuilEdit&) = delete;

  // Reads the file into the list; every line is made 261 characters (a line under 12 characters
  // is dropped, a shorter one padded with blanks, a longer one cut when only blanks follow
  // character 261). False when the file cannot be read, holds no record, or holds a longer line
  // with more than blanks after character 261 (saving it would cut data).
  bool LoadRecords();
  // Sets the list directly (the reject working file's loader, tests); the same normalisation.
  bool LoadLines(std::vector<std::string> lines);

  // Navigation; each answers the new position (1-based).
  int First();
  int Next();
  int Prev();
  int Last();
  int GoTo(int index);
  // The index moved to, or -1 after "Certificate not found".
  int GoToCertificate(int number);
  int SearchCertificate(int number) const;
  int IndexOfCertificate(int number) const;
  bool IsDuplicateCertificate(int number);

  const std::string& GetRecord();
  bool AddRecord();
  bool BuildNewRecord();
  bool DeleteRecord();

  // Fields of the current record.
  int GetDataYear() const;
  std::string GetCertificate() const;
  void SetCertificate(std::string_view text);
  char GetMannerOfDeath() const { return CharAt(41); }
  void SetMannerOfDeath(char c) { SetChar(41, c); }
  char GetIntentionalReject() const { return CharAt(42); }
  void SetIntentionalReject(char c) { SetChar(42, c); }
  char GetQuilReject() const { return CharAt(43); }
  void SetQuilReject(char c) { SetChar(43, c); }
  char GetPlaceOfInjury() const { return CharAt(44); }
  void SetPlaceOfInjury(char c) { SetChar(44, c); }
  std::string GetUC() const { return TextAt(45, 5); }
  void SetUC(std::string_view text) { SetText(45, 5, text); }
  std::string GetCodes() const { return TextAt(50, kEditCodesWidth); }
  void SetCodes(std::string_view text) { SetText(50, kEditCodesWidth, text); }
  char GetAutopsy() const { return CharAt(170); }
  void SetAutopsy(char c) { SetChar(170, c); }
  char GetFindings() const { return CharAt(171); }
  void SetFindings(char c) { SetChar(171, c); }
  char GetTobacco() const { return CharAt(172); }
  void SetTobacco(char c) { SetChar(172, c); }
  char GetPregnancy() const { return CharAt(173); }
  void SetPregnancy(char c);
  std::string GetInjuryDate() const;
  void SetInjuryDate(std::string_view text);
  std::string GetInjuryTime() const;
  void SetInjuryTime(std::string_view text);
  char GetInjuryAtWork() const { return CharAt(187); }
  void SetInjuryAtWork(char c) { SetChar(187, c); }
  std::string GetCertifier() const { return TextAt(188, 30); }
  void SetCertifier(std::string_view text) { SetText(188, 30, text); }
  char GetActivity() const { return CharAt(218); }
  void SetActivity(char c) { SetChar(218, c); }
  std::string GetStateData() const;
  void SetStateData(std::string_view text);

  // Code text and cells. CheckPartII reads the code text into the cells; when the text does not
  // fit them (a code of seven characters, a ninth code on a line, more after the sixth line) the
  // stored text is left as it was and CodesFit() is false until a text that fits is read.
  void CheckPartII();
  void NormalizeCodes();
  // Writes the cells back as the code text; nothing while the stored text does not fit them.
  void BuildCodes();
  // The code text the cells give, as BuildCodes stores it.
  static std::string CodesFromCells(const TCodeCells& cells);
  // The normalised form of a code text (120 characters).
  static std::string NormalizedCodes(std::string_view codes);
  TCodeCells& Cells() { return cells_; }
  const TCodeCells& Cells() const { return cells_; }
  bool CodesFit() const { return codesFit_; }

  // Messages.
  bool LoadMessages();
  int UpdateMaybes();
  const std::vector<std::string>& Messages() const { return messages_; }
  bool MessagesPresent() const { return messagesPresent_; }

  // Viewer.
  void LocateInViewer();
  TOmniView* Viewer() { return viewer_.get(); }
  bool ViewerOpen() const { return viewerOpen_; }
  bool TableHeld() const { return tableHeld_; }
  bool FoundInAdditionalInfo() const { return foundInAi_; }

  // Files, crash recovery and merges (clsQuilEditFiles.cpp).
  // The swap copy of the mode (crash kind 1 to 3) is looked for; 0 when there is none. A copy
  // on disk always belongs to an editor that did not end with a successful save: a save that
  // succeeds retires its copy at once, and so does every close but one after a failed save or an
  // end from outside. The file times are no guide (the opening's own sort rewrites the file).
  int FindCrashFile() const;
  // Puts the swap copy of the kind in place of the file it was taken from, which is kept under
  // its set-aside name. False (everything as it was) when a rename fails.
  bool RestoreCrashFile(int kind);
  // Mode 3's loading: the working file TEMPREJ.QRJ (built anew unless crash recovery has just
  // put it back) into the list.
  bool LoadRejectRecords();
  // Writes TEMPREJ.QRJ from the reject list and the .QIN; the number of records written.
  int BuildRejectWorkFile();
  // The whole list to the swap copy of the mode, while swap-writing is on. False when the copy
  // could not be written; the first such failure of this editor is said (SwapCopyNotWrittenMessage),
  // later ones are not.
  bool WriteSwapFile();
  // At every close: the swap copy of this editor's kind becomes its kept copy, unless it is kept
  // for recovery (a failed save, an end from outside). The copies of the other kinds are another
  // editor's unsaved work, waiting for that editor's next opening, and are left alone.
  void RetireSwapFiles();
  // The list is written to the swap copy whatever the swap-writing switch says, and the copy stays
  // at the close, so that the next editor of the kind offers it: after a failed save.
  void KeepSwapCopy();
  // The same when the program is ended from outside in the middle of an edit; but a copy on disk
  // that this editor has not written (the one its opening offered, when the end came while the
  // question waited) is an earlier session's unsaved work and stays as it is.
  void KeepSwapCopyAtEnd();
  void MarkAllCoded();
  // The saves of a close with save; false (after "File ... could not be saved.") when the new
  // file could not be written: then nothing is deleted and the swap copy stays. False too (after
  // "Unable to delete " + the name) when an output of the batch that no longer matches the saved
  // file could not be deleted.
  bool SaveInputFile();
  bool SaveVrjFile();
  bool SaveRejectFile();
  // The edited rejects into the .QIN, with the new .QRJ; 0 when merged.
  int MergeRejects();
  // The .VRJ into the .QIN: 1 when merged, else the answer that stopped it (7 No, 2 Cancel).
  int MergeVrjIntoQin();
  int CrashKindFound() const { return crashKind_; }
  // The record list as it is written to a file: each record and CR LF.
  std::string ListBytes() const;
  // The swap copy, kept copy and set-aside names of a crash kind.
  std::string SwapPath(int kind) const;
  std::string KeptPath(int kind) const;
  std::string SetAsidePath(int kind) const;
  // The file the swap copy of a kind was taken from (the edited file; TEMPREJ.QRJ for kind 3).
  std::string RecoveredPath(int kind) const;
  // TEMPREJ.QRJ in the batch's data folder.
  std::string WorkFilePath() const;

  // State.
  bool Loaded() const { return loaded_; }
  int Mode() const { return mode_; }
  const std::string& FileName() const { return fileName_; }
  int Index() const { return index_; }
  int Position() const { return index_ + 1; }
  int Count() const { return static_cast<int>(lines_.size()); }
  bool Sorted() const { return sorted_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  int SkipValue() const { return skipValue_; }
  void SetSkipValue(int value) { skipValue_ = value; }
  bool AddingAllowed() const { return addingAllowed_; }
  bool Duplicate() const { return duplicate_; }
  void SetDuplicate(bool on) { duplicate_ = on; }
  bool NewRecord() const { return newRecord_; }
  void SetNewRecord(bool on) { newRecord_ = on; }
  bool RecordValid() const { return recordValid_; }
  void SetRecordValid(bool on) { recordValid_ = on; }
  bool SwapWriting() const { return swapWriting_; }
  void SetSwapWriting(bool on) { swapWriting_ = on; }
  bool UpdateMaybesFlag() const { return updateMaybes_; }
  void SetUpdateMaybesFlag(bool on) { updateMaybes_ = on; }

 private:
  char CharAt(size_t offset) const;
  void SetChar(size_t offset, char c);
  std::string TextAt(size_t offset, size_t width) const;
  void SetText(size_t offset, size_t width, std::string_view text);
  // Puts the changed line in place of the current one and keeps the list's order.
  void ReplaceCurrent(std::string line);
  void Sort();
  std::string QmsPath() const;
  // Step 2 of the creation: the swap copy found is offered; may change the mode. False when the
  // editor must stay closed (another batch's copy that the coder would not discard).
  bool RecoverFromCrash();
  // The crash kind of the editor's mode.
  int OwnKind() const;
  // After a save that succeeded: the records are in their file, the swap copy goes at once (a
  // program stopped before the close must not have the next editor offer it).
  void RetireOwnSwapCopy();
  // The whole list to the swap copy of the mode, whatever the swap-writing switch says; as
  // WriteSwapFile otherwise.
  bool WriteOwnSwapCopy();
  // Reads a record file into the list with LoadLines' normalisation.
  bool LoadFile(const std::string& path);
  std::string BasePath() const;
  std::string DataFolder() const;
  // Undoes every change of the batch's files that a program stopped in its middle, while they
  // took their places, so that the editor reads and replaces one whole set of them. False after
  // kEditSwapUnfinishedPrefix when such a change is still running or cannot be undone.
  bool RecoverBatchSwaps() const;
  // The batch's file of a kind (".QIN", ...), found in the data folder without regard to case.
  std::string BatchFile(const std::string& kind) const;
  // Deletes the batch's files of the kinds where they exist; false, after "Unable to delete " +
  // the name, when one could not be deleted.
  bool RemoveStaleOutputs(std::initializer_list<const char*> kinds) const;

  std::string fileName_;
  int mode_;
  std::vector<std::string> lines_;
  int index_ = 0;
  std::string current_;
  bool sorted_ = true;
  bool loaded_ = false;
  int skipValue_ = 1;
  bool addingAllowed_ = false;
  bool duplicate_ = false;
  bool newRecord_ = false;
  bool recordValid_ = true;
  bool swapWriting_ = true;
  bool updateMaybes_ = false;
  bool messagesPresent_ = false;
  std::vector<std::string> messages_;
  std::unique_ptr<TOmniView> viewer_;
  bool viewerOpen_ = false;
  bool tableHeld_ = false;
  bool foundInAi_ = false;
  TCodeCells cells_;
  bool codesFit_ = true;
  int crashKind_ = kNoCrash;
  bool keepSwapCopy_ = false;  // a save failed or the program is ending: the next editor finds the copy
  bool swapFailureSaid_ = false;  // a swap copy that could not be written has been said
  bool swapWritten_ = false;      // this editor has written its swap copy
};

// The certificate number of a record line: its six characters at offset 6 as an integer, or -1
// when they are not six digits.
int CertificateNumberOf(std::string_view line);

}  // namespace plox::quil
