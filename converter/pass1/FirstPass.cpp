/*
 * Opens and closes the files of a run as one set and hands the pass itself to a TPass100 engine.
 * Output bytes go through a BlockWriter into an AtomicFile, which takes its final name only when
 * Close has flushed and committed it. One engine lives as long as its TFirstPass, so word list,
 * tables and counters carry over from call to call: the result and the statistics are read from it
 * after the run.
 */
#include "converter/pass1/FirstPass.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/paths.h"
#include "converter/pass1/Pass100.h"

namespace plox::vorel200 {

namespace {

void ReportCannotOpen(const std::filesystem::path& path, const std::string& reason) {
  ShowMessage("Cannot open " + path.string() + " " + reason);
}

// Opens an output of the set, reporting a file that cannot be created.
bool OpenOutput(TRunOutput& output, const std::filesystem::path& path) {
  std::string reason;
  if (output.Open(path, reason)) return true;
  ReportCannotOpen(path, reason);
  return false;
}

bool CloseOutput(TRunOutput& output, const std::filesystem::path& path) {
  std::string reason;
  if (output.Close(reason)) return true;
  ShowMessage("Cannot write " + path.string() + " " + reason);
  return false;
}

}  // namespace

bool TRunOutput::Open(const std::filesystem::path& path, std::string& reason) {
  // A file still open is let go unfinished: it was never completed.
  block_.reset();
  // The writer was built on this file, so it is dropped before the file is.
  file_.reset();
  auto file = std::make_unique<AtomicFile>(path);
  if (!file->Open()) {
    reason = std::strerror(errno);
    return false;
  }
  // The member is set only after a successful open; until then IsOpen is false and Write does
  // nothing.
  file_ = std::move(file);
  // Its lines go to the system a block at a time.
  block_ = std::make_unique<BlockWriter>(*file_);
  return true;
}

bool TRunOutput::Close(std::string& reason) {
  if (!file_) return true;
  const bool flushed = block_->Flush();
  block_.reset();
  // Taking the file out of the member leaves the output closed whether or not the commit succeeds.
  std::unique_ptr<AtomicFile> file = std::move(file_);
  // The stream's error flag also catches a write that failed before this last flush.
  if (!flushed || std::ferror(file->Stream()) != 0) {
    reason = file->Error().empty() ? std::string("write error") : file->Error();
    file->Discard();
    return false;
  }
  if (!file->Commit()) {
    reason = file->Error();
    return false;
  }
  return true;
}

// Only the input is a raw stream; the outputs are released by their own members.
TFirstPassFiles::~TFirstPassFiles() {
  // A set left open (an exception on the way) is closed without putting half files in place.
  if (inputStream != nullptr) std::fclose(inputStream);
}

bool TFirstPassFiles::OpenForRun() {
  // Files of an earlier run still open are closed first; whatever became of them, this run
  // opens its own.
  static_cast<void>(CloseAll());
  // With an error code, exists does not throw; a path that cannot be checked is treated as
  // missing.
  std::error_code ec;
  if (std::filesystem::exists(input, ec)) {
    inputStream = std::fopen(input.c_str(), "rb");
    if (inputStream == nullptr) ReportCannotOpen(input, std::strerror(errno));
  }
  bool opened = OpenOutput(pass1OutputFile, pass1Output);
  // The call stands left of && so that it runs even after an earlier failure, and each file that
  // cannot be created is reported.
  opened = OpenOutput(termErrorsFile, termErrors) && opened;
  if (messageFiles) {
    opened = OpenOutput(messagesFile, messages) && opened;
    opened = OpenOutput(rawRejectsFile, rawRejects) && opened;
    opened = OpenOutput(invalidErnsFile, invalidErns) && opened;
  }
  return opened;
}

bool TFirstPassFiles::CloseAll() {
  if (inputStream != nullptr) {
    std::fclose(inputStream);
    // Clearing the pointer keeps a second CloseAll or the destructor from closing the stream
    // twice.
    inputStream = nullptr;
  }
  bool closed = CloseOutput(pass1OutputFile, pass1Output);
  closed = CloseOutput(termErrorsFile, termErrors) && closed;
  // No test of messageFiles is needed, since closing an output that was not opened succeeds.
  closed = CloseOutput(messagesFile, messages) && closed;
  closed = CloseOutput(rawRejectsFile, rawRejects) && closed;
  closed = CloseOutput(invalidErnsFile, invalidErns) && closed;
  return closed;
}

bool TFirstPassFiles::AnyOpen() const {
  return inputStream != nullptr || pass1OutputFile.IsOpen() || termErrorsFile.IsOpen() || messagesFile.IsOpen() ||
         rawRejectsFile.IsOpen() || invalidErnsFile.IsOpen();
}

TFirstPass::TFirstPass() : engine_(std::make_unique<TPass100>()) {}
// Defined here because the header only declares TPass100, and unique_ptr needs the complete type
// to delete it.
TFirstPass::~TFirstPass() = default;

void TFirstPass::SetClock(LocalClock clock) {
  // A copy is kept because the merge is called on the class, not on the engine, and has to be
  // given a clock.
  clock_ = clock;
  engine_->SetClock(std::move(clock));
}

bool TFirstPass::PrepareDictionary(const TFirstPassFiles& files) {
  return engine_->PrepareDictionary(files.tableFolder1, files.tableFolder2);
}

long TFirstPass::OpenDictionaryTable(xbase::Code4& code, const std::filesystem::path& tableFolder) {
  return engine_->OpenDictionaryTable(code, tableFolder);
}

long TFirstPass::OpenErnTable(xbase::Code4& code, const std::filesystem::path& tableFolder) {
  return engine_->OpenErnTable(code, tableFolder);
}

void TFirstPass::CloseProcessingTables() {
  engine_->CloseDictionaryTable();
  engine_->CloseErnTable();
}

TFirstPassResult TFirstPass::Run(TFirstPassFiles& files) {
  TFirstPassResult result;
  result.cancelled = !engine_->RunPass100(files);
  result.recordsRead = engine_->Counters().recordsRead;
  result.layoutUnknown = engine_->LayoutUnknown();
  result.noRecords = engine_->NoRecords();
  return result;
}

bool TFirstPass::WriteStatistics(const TFirstPassFiles& files) { return engine_->WriteStats100(files.statistics); }

bool TFirstPass::MergeMessageFiles(const TFirstPassFiles& files) {
  // Without a batch name the paths would be bare kinds such as ".2MS"; with "B01" they end in
  // B01.2MS and B01.3MS.
  if (files.batchName.empty()) return false;
  return TPass100::MergeMessageFiles(files.messages, JoinPath(files.dataFolder, files.batchName + ".2MS"),
                              JoinPath(files.dataFolder, files.batchName + ".3MS"), files.batchName + ".10N", clock_);
}

void TFirstPass::FreeDictionary() { engine_->FreeDictionary(); }

std::unique_ptr<IFirstPass> MakeFirstPass() { return std::make_unique<TFirstPass>(); }

}  // namespace plox::vorel200
