/*
 * Walks the certificates of a table or a text file through one set of moves, with the mode fixed
 * at construction deciding which reader serves them. A successful move fills the record or line
 * buffer of that mode, and the current number is then taken from this buffer. Table moves go
 * through the caller's record file and change its position, while text moves read forward through
 * a block buffer and can only go back by opening the file again.
 */
#include "common/tables/clsDataWrapper.h"

#include "common/base/Utilfuns.h"
#include "common/tables/clsVorelFile.h"

namespace plox {

namespace {

constexpr size_t kReadBlock = 64 * 1024;

// A known program kind wins over the record file's own kind.
int ModeOf(const TVorelFile& recordFile, std::string_view programKind) {
  if (programKind == "DKVOREL") return kWrapDosTable;
  if (programKind == "OmniVOREL") return kWrapMainTable;
  return recordFile.FileKind() == kDosFile ? kWrapDosTable : kWrapMainTable;
}

}  // namespace

// Only a pointer is kept, and the destructor still uses it, so the record file must outlive the
// wrapper.
TDataWrapper::TDataWrapper(TVorelFile& recordFile, std::string_view programKind)
    : mode_(ModeOf(recordFile, programKind)), fileName_(recordFile.TablePath().string()), recordFile_(&recordFile) {}

// Nothing is opened yet; Open or First must come before Next.
TDataWrapper::TDataWrapper(std::filesystem::path textFile, std::string_view /*programKind*/)
    : mode_(kWrapTextFile), fileName_(textFile.string()) {}

TDataWrapper::~TDataWrapper() {
  // Text mode has no record file, so it must return before the pointer is used below.
  if (mode_ == kWrapTextFile) {
    CloseText();
    return;
  }
  // The controller finds its record file at the top again.
  if (mode_ == kWrapDosTable) {
    recordFile_->FirstDosRecord(dosRecord_);
  } else {
    recordFile_->First(certRecord_);
  }
}

// ---- moves ------------------------------------------------------------------------------------

bool TDataWrapper::Open() {
  if (mode_ != kWrapTextFile) {
    First();
    return true;
  }
  // No line is read yet: the first Next after Open delivers the first record, whereas First opens
  // the file again and reads it.
  line_.clear();
  return OpenText(true);
}

bool TDataWrapper::First() {
  bool moved = false;
  switch (mode_) {
    case kWrapDosTable: moved = TableMoved(recordFile_->FirstDosRecord(dosRecord_)); break;
    case kWrapMainTable: moved = TableMoved(recordFile_->First(certRecord_)); break;
    default: moved = OpenText(true) && ReadLine(); break;
  }
  if (moved) {
    TakeCurrent();
  } else {
    // Nothing to stand on: no number is taken from what the buffers held before.
    hasRecord_ = false;
    currentText_.clear();
    currentNumber_ = 0;
  }
  return moved;
}

bool TDataWrapper::Last() {
  bool moved = false;
  switch (mode_) {
    case kWrapDosTable: moved = TableMoved(recordFile_->LastDosRecord(dosRecord_)); break;
    case kWrapMainTable: moved = TableMoved(recordFile_->Last(certRecord_)); break;
    default: moved = ReadLine(); break;
  }
  if (moved) {
    // In text mode a failed Last is simply the end of the file, so the last number is kept as in
    // Next.
    TakeCurrent();
  } else if (mode_ != kWrapTextFile) {
    hasRecord_ = false;
    currentText_.clear();
    currentNumber_ = 0;
  }
  return moved;
}

bool TDataWrapper::Next() {
  bool moved = false;
  switch (mode_) {
    case kWrapDosTable: moved = TableMoved(recordFile_->NextDosRecord(dosRecord_)); break;
    // Only the certificate number of a row is ever taken from it.
    case kWrapMainTable: moved = TableMoved(recordFile_->NextNumber(certRecord_)); break;
    default: moved = ReadLine(); break;
  }
  // At the end the current number stays the last record's.
  if (moved) TakeCurrent();
  return moved;
}

bool TDataWrapper::TableMoved(int status) {
  lastStatus_ = status;
  // Both are needed: a move may report no error and still leave the file on no row.
  return status != -1 && recordFile_->IsOnRow();
}

// ---- the current number -------------------------------------------------------------------------

void TDataWrapper::TakeCurrent() {
  // Must be set before the call, since GetCertNumber answers 0 while there is no record.
  hasRecord_ = true;
  GetCertNumber();
}

std::string TDataWrapper::GetCertText() {
  // Called for its effect on currentText_, which it takes again from the buffer.
  GetCertNumber();
  return currentText_;
}

uint32_t TDataWrapper::GetCertNumber() {
  if (!hasRecord_) return 0;
  switch (mode_) {
    case kWrapDosTable: currentText_ = dosRecord_.certNumber.Str(); break;
    case kWrapMainTable: currentText_ = certRecord_.certNumber.Str(); break;
    default:
      // The size test keeps substr from throwing on a line that ends before the column. From
      // "ABCDEF000123XY" it takes "000123", which becomes 123.
      currentText_ = line_.size() > kCertColumn ? line_.substr(kCertColumn, kCertWidth) : std::string();
      break;
  }
  currentNumber_ = ToNumber(currentText_);
  return currentNumber_;
}

// " 0120A5" gives 120. There is no overflow check: a value beyond 32 bits wraps, which six digits
// cannot reach.
uint32_t TDataWrapper::ToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  }
  return value;
}

// ---- text mode ----------------------------------------------------------------------------------

bool TDataWrapper::OpenText(bool reportFailure) {
  // Closes a file still open from an earlier pass and drops its read-ahead, so reading starts at
  // the top.
  CloseText();
  text_ = std::fopen(fileName_.c_str(), "rb");
  if (text_ == nullptr) {
    if (reportFailure) ShowMessage("File " + fileName_ + ", could not be opened.");
    return false;
  }
  return true;
}

void TDataWrapper::CloseText() {
  if (text_ != nullptr) std::fclose(text_);
  text_ = nullptr;
  // Equal positions mean an empty buffer, which makes the next ReadByte fetch a new block.
  bufferPos_ = bufferEnd_ = 0;
}

int TDataWrapper::ReadByte() {
  if (bufferPos_ == bufferEnd_) {
    if (text_ == nullptr) return EOF;
    if (buffer_.size() != kReadBlock) buffer_.resize(kReadBlock);
    bufferEnd_ = std::fread(buffer_.data(), 1, kReadBlock, text_);
    bufferPos_ = 0;
    if (bufferEnd_ == 0) return EOF;
  }
  // The cast keeps a byte FF at 255, distinct from EOF, which is negative.
  return static_cast<unsigned char>(buffer_[bufferPos_++]);
}

bool TDataWrapper::ReadLine() {
  std::string next;
  auto keep = [&next](char c) {
    // Characters past the limit are still read but dropped, so the next line starts in the right
    // place.
    if (next.size() < kLineLimit) next.push_back(c);
  };
  for (;;) {
    next.clear();
    bool any = false;
    bool pendingCr = false;  // a CR is part of the line unless the LF follows it
    for (int c = ReadByte(); c != EOF; c = ReadByte()) {
      any = true;
      if (c == '\n') {
        pendingCr = false;
        break;
      }
      // The CR held back was not followed by LF, so it is data: "A\rB" keeps it, while "A\r\n"
      // gives "A".
      if (pendingCr) keep('\r');
      pendingCr = c == '\r';
      if (!pendingCr) keep(static_cast<char>(c));
    }
    if (!any) return false;  // the end of the file: the last record's line stays in the buffer
    // The file ended right after a CR, which no LF can follow any more.
    if (pendingCr) keep('\r');
    // An empty or short line holds no certificate number: it is no record.
    if (next.size() >= kShortestRecord) break;
  }
  // Replaced only by a line that counts as a record, so short lines at the end of the file leave
  // the last record in place.
  line_ = std::move(next);
  return true;
}

}  // namespace plox
