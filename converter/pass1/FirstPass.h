// The first pass of the converter as the controller drives it: the file set of a run, the result
// of the pass over a .10N file, and the interface of the pass (its deleted-word list, its two
// processing tables, the pass itself, its statistics and the merge of the message files).
//
// The controller names the files of a run, opens them at the run's start, hands them to the pass
// and closes them at the engine's close step. Every output is written under a temporary name in
// its folder and put in place when it is closed, so that a run that stops half-way never leaves
// half a file under a final name.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/base/LocalClock.h"
#include "common/platform/atomic_file.h"
#include "common/platform/block_writer.h"
#include "common/tables/clsVorelFile.h"
#include "common/xbase/xbase.h"

namespace plox::vorel200 {

// One output file of a run, written a block at a time.
class TRunOutput {
 public:
  // Creates the file under a temporary name beside `path`; false with the system's reason.
  [[nodiscard]] bool Open(const std::filesystem::path& path, std::string& reason);
  bool IsOpen() const { return file_ != nullptr; }
  // Writes bytes; nothing when the file is not open. A write the system refuses is kept by the
  // writer and makes Close fail.
  void Write(std::string_view bytes) {
    if (block_) static_cast<void>(block_->Write(bytes));
  }
  // The writer of the open file's blocks; null when the file is not open.
  BlockWriter* Block() { return block_.get(); }
  // Puts the file in place under its name. False, with the reason, when it could not be
  // completed (the final name then keeps what it had); true when nothing was open.
  [[nodiscard]] bool Close(std::string& reason);

 private:
  std::unique_ptr<AtomicFile> file_;
  std::unique_ptr<BlockWriter> block_;
};

// The file set of a run over one .10N file: every name is the run's data folder, the batch name
// (the .10N file's name without its kind, upper-cased) and a kind in capitals.
struct TFirstPassFiles {
  std::string batchName;
  std::filesystem::path dataFolder;
  std::filesystem::path input;            // the .10N file itself
  std::filesystem::path pass1Output;      // .2IN, the records of the second pass
  std::filesystem::path termErrors;       // .1TE, unmatched terms
  std::filesystem::path rejectFile;       // .VRJ with MultipleCauseActive on, else .2RJ
  std::filesystem::path statistics;       // .1ST
  std::filesystem::path messages;         // .1MS (message files on)
  std::filesystem::path rawRejects;       // .1RJ (message files on)
  std::filesystem::path invalidErns;      // .1EE (message files on; stays empty)
  std::filesystem::path qinFile;          // .QIN, written by the second pass
  std::filesystem::path pass2Statistics;  // .2ST, written by the second pass
  // Word files and table files are looked up in the first folder, then in the second.
  std::filesystem::path tableFolder1;
  std::filesystem::path tableFolder2;
  bool multipleCauseActive = true;
  bool messageFiles = false;
  // Told of every line of the input that is no record (the batch mode logs them): its line number
  // in the file and what is wrong with it. Such a line is rejected with a format error.
  std::function<void(long line, const std::string& fault)> formatFault;

  // The files a run opens at its start. A missing or unreadable input reads as an empty file
  // (a null stream); an output that could not be created is skipped by its writers.
  std::FILE* inputStream = nullptr;
  TRunOutput pass1OutputFile;
  TRunOutput termErrorsFile;
  TRunOutput messagesFile;
  TRunOutput rawRejectsFile;
  TRunOutput invalidErnsFile;

  TFirstPassFiles() = default;
  ~TFirstPassFiles();
  TFirstPassFiles(const TFirstPassFiles&) = delete;
  TFirstPassFiles& operator=(const TFirstPassFiles&) = delete;

  // Opens the run's files: the input for reading when it exists, .2IN and .1TE for writing, and
  // with the message files on .1MS, .1RJ and .1EE. A file that exists but cannot be opened, or
  // cannot be created, is reported as "Cannot open " + name + " " + the system's reason. False
  // when an output could not be created (a missing input is no failure: it reads as empty).
  bool OpenForRun();
  // Closes every open file of the set; each output is put in place under its name. A file that
  // could not be completed is reported ("Cannot write " + name + " " + the reason), and false
  // comes back.
  [[nodiscard]] bool CloseAll();
  bool AnyOpen() const;
};

// What a pass over the input reports to the run.
struct TFirstPassResult {
  long recordsRead = 0;
  // Stopped early (Cancel): the run stops.
  bool cancelled = false;
  // The record layout could not be determined ("Unable to determine format of input file."):
  // in batch mode that batch counts as failed.
  bool layoutUnknown = false;
  // The .2IN records (numbered from 1, in order) made of lines that were no record.
  std::vector<long> noRecords;
};

class IFirstPass {
 public:
  virtual ~IFirstPass() = default;
  // Loads the deleted-word list from the table folders; false when it could not (the loader has
  // said which file).
  virtual bool PrepareDictionary(const TFirstPassFiles& files) = 0;
  // Opens the dictionary table BBD of the table folder in `code` and answers its count of rows
  // (every row); 0 or -1 when the table is unusable.
  virtual long OpenDictionaryTable(xbase::Code4& code, const std::filesystem::path& tableFolder) = 0;
  // Opens the entity-number table ERN of the table folder in `code` and answers its count of
  // rows; 0 or -1 when the table is unusable.
  virtual long OpenErnTable(xbase::Code4& code, const std::filesystem::path& tableFolder) = 0;
  // Closes both processing tables (before the run frees their context).
  virtual void CloseProcessingTables() = 0;
  // The pass over the input into .2IN, .1TE and, with the message files on, .1MS and .1RJ.
  virtual TFirstPassResult Run(TFirstPassFiles& files) = 0;
  // The .1ST statistics of the pass just run; false when they could not be written (said).
  [[nodiscard]] virtual bool WriteStatistics(const TFirstPassFiles& files) = 0;
  // The .3MS file merged from the .1MS and .2MS files (message files on); false when it could
  // not be made (said).
  [[nodiscard]] virtual bool MergeMessageFiles(const TFirstPassFiles& files) = 0;
  // Frees the deleted-word list (part of the engine's close step).
  virtual void FreeDictionary() = 0;
};

class TPass100;

// The first pass the converter runs (Pass100.h): the deleted-word list and the other word files
// of the table folders, the processing tables BBD and ERN, the pass over the .10N file into .2IN,
// .1TE and, with the message files on, .1MS and .1RJ, the .1ST statistics and the .3MS merge.
class TFirstPass : public IFirstPass {
 public:
  TFirstPass();
  ~TFirstPass() override;
  bool PrepareDictionary(const TFirstPassFiles& files) override;
  long OpenDictionaryTable(xbase::Code4& code, const std::filesystem::path& tableFolder) override;
  long OpenErnTable(xbase::Code4& code, const std::filesystem::path& tableFolder) override;
  void CloseProcessingTables() override;
  TFirstPassResult Run(TFirstPassFiles& files) override;
  [[nodiscard]] bool WriteStatistics(const TFirstPassFiles& files) override;
  [[nodiscard]] bool MergeMessageFiles(const TFirstPassFiles& files) override;
  void FreeDictionary() override;

  TPass100& Engine() { return *engine_; }
  // The clock of the dates in .1ST and .3MS.
  void SetClock(LocalClock clock);

 private:
  std::unique_ptr<TPass100> engine_;
  LocalClock clock_ = SystemLocalTime;
};

// The first pass of a new controller.
std::unique_ptr<IFirstPass> MakeFirstPass();

}  // namespace plox::vorel200
