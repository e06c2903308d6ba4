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
void OpenOutput(TRunOutput& output, const std::filesystem::path& path) {
  std::string reason;
  if (!output.Open(path, reason)) ReportCannotOpen(path, reason);
}

void CloseOutput(TRunOutput& output, const std::filesystem::path& path) {
  std::string reason;
  if (!output.Close(reason)) ShowMessage("Cannot write " + path.string() + " " + reason);
}

}  // namespace

bool TRunOutput::Open(const std::filesystem::path& path, std::string& reason) {
  std::string ignored;
  Close(ignored);
  auto file = std::make_unique<AtomicFile>(path);
  if (!file->Open()) {
    reason = std::strerror(errno);
    return false;
  }
  file_ = std::move(file);
  // Its lines go to the system a block at a time.
  block_ = std::make_unique<BlockWriter>(*file_);
  return true;
}

bool TRunOutput::Close(std::string& reason) {
  if (!file_) return true;
  block_->Flush();
  block_.reset();
  std::unique_ptr<AtomicFile> file = std::move(file_);
  if (std::ferror(file->Stream()) != 0) {
    reason = "write error";
    file->Discard();
    return false;
  }
  if (!file->Commit()) {
    reason = file->Error();
    return false;
  }
  return true;
}

TFirstPassFiles::~TFirstPassFiles() {
  // A set left open (an exception on the way) is closed without putting half files in place.
  if (inputStream != nullptr) std::fclose(inputStream);
}

void TFirstPassFiles::OpenForRun() {
  CloseAll();
  std::error_code ec;
  if (std::filesystem::exists(input, ec)) {
    inputStream = std::fopen(input.c_str(), "rb");
    if (inputStream == nullptr) ReportCannotOpen(input, std::strerror(errno));
  }
  OpenOutput(pass1OutputFile, pass1Output);
  OpenOutput(termErrorsFile, termErrors);
  if (messageFiles) {
    OpenOutput(messagesFile, messages);
    OpenOutput(rawRejectsFile, rawRejects);
    OpenOutput(invalidErnsFile, invalidErns);
  }
}

void TFirstPassFiles::CloseAll() {
  if (inputStream != nullptr) {
    std::fclose(inputStream);
    inputStream = nullptr;
  }
  CloseOutput(pass1OutputFile, pass1Output);
  CloseOutput(termErrorsFile, termErrors);
  CloseOutput(messagesFile, messages);
  CloseOutput(rawRejectsFile, rawRejects);
  CloseOutput(invalidErnsFile, invalidErns);
}

bool TFirstPassFiles::AnyOpen() const {
  return inputStream != nullptr || pass1OutputFile.IsOpen() || termErrorsFile.IsOpen() || messagesFile.IsOpen() ||
         rawRejectsFile.IsOpen() || invalidErnsFile.IsOpen();
}

TFirstPass::TFirstPass() : engine_(std::make_unique<TPass100>()) {}
TFirstPass::~TFirstPass() = default;

void TFirstPass::SetClock(LocalClock clock) {
  clock_ = clock;
  engine_->SetClock(std::move(clock));
}

bool TFirstPass::PrepareDictionary(const TFirstPassFiles& files) {
  return engine_->PrepareDictionary(files.tableFolder1, files.tableFolder2);
}

long TFirstPass::OpenDictionaryTable(xbase::Code4& code, const std::filesystem::path& tableFolder) {
  return engine_->OpenDictionaryTable(code, tableFolder);
}

void TFirstPass::OpenErnTable(xbase::Code4& code, const std::filesystem::path& tableFolder) {
  engine_->OpenErnTable(code, tableFolder);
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

void TFirstPass::WriteStatistics(const TFirstPassFiles& files) { engine_->WriteStats100(files.statistics); }

void TFirstPass::MergeMessageFiles(const TFirstPassFiles& files) {
  if (files.batchName.empty()) return;
  TPass100::MergeMessageFiles(files.messages, JoinPath(files.dataFolder, files.batchName + ".2MS"),
                              JoinPath(files.dataFolder, files.batchName + ".3MS"), files.batchName + ".10N", clock_);
}

void TFirstPass::FreeDictionary() { engine_->FreeDictionary(); }

std::unique_ptr<IFirstPass> MakeFirstPass() { return std::make_unique<TFirstPass>(); }

}  // namespace plox::vorel200
