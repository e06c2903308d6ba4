// Steps through the certificates of one file in their order and hands out each certificate
// number, whatever kind of file it is: the open batch's certificate table, a certificate table of
// the DOS-era program, or a fixed-width text file of the later stages (the identification part's
// certificate number in columns 7 to 12 of each line). The sequence check walks a file through
// it.
//
// Table modes step the caller's record file (not owned) in the order of its selected tag; the
// wrapper puts it back on its first row when it goes. Text mode reads lines that end in CR LF or
// bare LF; a line longer than 511 characters is taken as its first 511 characters, and the rest
// of it is passed over, never read as a line of its own. An empty line, and a line too short to
// hold the whole certificate number (fewer than 12 characters), is passed over as the readers of
// these files pass it over: it is no record.
//
// A move answers false when there is no such record: at the end of the file (the current number
// then stays the last record's), and on a file without any record, where the current number stays
// 0 and the record buffers are never read for one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/tables/CertRecord.h"
#include "common/tables/DosCertRecord.h"

namespace plox {

class TVorelFile;

enum DataWrapperMode : int {
  kWrapDosTable = 0,   // the DOS-era program's certificate table (program kind "DKVOREL")
  kWrapMainTable = 1,  // the batch's certificate table (program kind "OmniVOREL")
  kWrapTextFile = 2,   // fixed-width text lines
};

class TDataWrapper {
 public:
  static constexpr size_t kLineLimit = 511;
  static constexpr size_t kCertColumn = 6;  // 0-based start of columns 7 to 12
  static constexpr size_t kCertWidth = 6;
  static constexpr size_t kShortestRecord = kCertColumn + kCertWidth;  // shorter lines are passed over

  // Over an open record file: "DKVOREL" steps it as a DOS-era table, "OmniVOREL" as a certificate
  // table; any other kind by the record file's own kind. The file name is the full path of the
  // record file's table.
  TDataWrapper(TVorelFile& recordFile, std::string_view programKind);
  // Over a text file, whatever kind is passed (the converter's and the coding front end's files).
  explicit TDataWrapper(std::filesystem::path textFile, std::string_view programKind = {});
  ~TDataWrapper();
  TDataWrapper(const TDataWrapper&) = delete;
  TDataWrapper& operator=(const TDataWrapper&) = delete;

  // Table modes: the first row, true. Text mode: opens the file; when it cannot be opened shows
  // "File " + name + ", could not be opened." and answers false.
  bool Open();
  // Text mode: the file is opened again and its first line read (the same message when it
  // cannot be).
  bool First();
  // Text mode has no step to the last line: Last reads the next line.
  bool Last();
  bool Next();

  // The current certificate number taken again from the record or line last read, as text (up
  // to six characters) and as its value; empty and 0 when no record was read.
  std::string GetCertText();
  uint32_t GetCertNumber();
  // The decimal value of the digits at the start of the text (leading blanks skipped; reading
  // stops at the first character that is not a digit); 0 when there are none.
  static uint32_t ToNumber(std::string_view text);

  int Mode() const { return mode_; }
  const std::string& FileName() const { return fileName_; }
  bool HasRecord() const { return hasRecord_; }
  const std::string& Line() const { return line_; }

 private:
  // Takes the current text and number from the record or line of the mode.
  void TakeCurrent();
  // Whether the record file's last move left it on a row.
  bool TableMoved(int status);
  // Text mode.
  bool OpenText(bool reportFailure);
  void CloseText();
  bool ReadLine();
  int ReadByte();

  DosCertRecord dosRecord_;
  CertRecord certRecord_;
  std::FILE* text_ = nullptr;
  std::string line_;
  int mode_ = kWrapTextFile;
  std::string fileName_;
  TVorelFile* recordFile_ = nullptr;
  uint32_t currentNumber_ = 0;
  int lastStatus_ = -1;
  std::string currentText_;
  bool hasRecord_ = false;
  // Read-ahead of the text file.
  std::string buffer_;
  size_t bufferPos_ = 0;
  size_t bufferEnd_ = 0;
};

}  // namespace plox
