#include "converter/pass1/FirstPass.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/paths.h"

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
  return true;
}

void TRunOutput::Write(std::string_view bytes) {
  if (file_) file_->Write(bytes);
}

bool TRunOutput::Close(std::string& reason) {
  if (!file_) return true;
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

bool TDefaultFirstPass::PrepareDictionary(const TFirstPassFiles& /*files*/) {
  calls_.push_back("PrepareDictionary");
  return true;
}

long TDefaultFirstPass::OpenDictionaryTable(xbase::Code4& code, const std::filesystem::path& tableFolder) {
  calls_.push_back("OpenDictionaryTable");
  dictionary_ = std::make_unique<TVorelFile>(code, "BBD", tableFolder, kBbdFile);
  return dictionary_->IsOpen() ? dictionary_->Count(kCountAll) : -1;
}

void TDefaultFirstPass::OpenErnTable(xbase::Code4& code, const std::filesystem::path& tableFolder) {
  calls_.push_back("OpenErnTable");
  entityNumbers_ = std::make_unique<TVorelFile>(code, "ERN", tableFolder, kErnFile);
}

void TDefaultFirstPass::CloseProcessingTables() {
  calls_.push_back("CloseProcessingTables");
  dictionary_.reset();
  entityNumbers_.reset();
}

TFirstPassResult TDefaultFirstPass::Run(TFirstPassFiles& files) {
  calls_.push_back("Run");
  TFirstPassResult result;
  if (files.inputStream == nullptr) return result;
  while (std::optional<std::string> line = read_line(files.inputStream, 1024)) {
    if (!line->empty()) ++result.recordsRead;
  }
  return result;
}

void TDefaultFirstPass::WriteStatistics(const TFirstPassFiles& /*files*/) { calls_.push_back("WriteStatistics"); }

void TDefaultFirstPass::MergeMessageFiles(const TFirstPassFiles& /*files*/) { calls_.push_back("MergeMessageFiles"); }

void TDefaultFirstPass::FreeDictionary() { calls_.push_back("FreeDictionary"); }

std::unique_ptr<IFirstPass> MakeFirstPass() { return std::make_unique<TDefaultFirstPass>(); }

}  // namespace plox::vorel200
