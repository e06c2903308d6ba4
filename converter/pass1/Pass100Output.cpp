// The .2IN record of a kept record (its header fields in one layout whichever layout the input
// had, the codes and durations areas, the counts and last lines, the first-pass flags) and the
// message lines of the .1MS file.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "converter/pass1/Pass100.h"
#include "converter/pass1/Pass100Text.h"

namespace plox::vorel200 {

using namespace pass100;

namespace {

constexpr const char* kOldCertifier = "Certifier unknown: Old format.";

char MannerOfDeath(char c) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c == ' ') return ' ';
  switch (upper) {
    case 'N':
    case 'A':
    case 'S':
    case 'H':
    case 'C':
    case 'P':
      return upper;
    default:
      break;
  }
  switch (c) {
    case '1':
      return 'A';
    case '2':
    case '6':
      return 'S';
    case '3':
      return 'H';
    case '4':
      return 'P';
    case '5':
      return 'C';
    case '7':
      return 'N';
    default:
      return ' ';
  }
}

// "%02d" of a number 0 to 99 (another number taken modulo 100).
std::string_view TwoDigits(int n) { return TwoDigitText(((n % 100) + 100) % 100); }

char OldSex(char c) {
  switch (c) {
    case '1':
      return 'M';
    case '2':
      return 'F';
    case '9':
      return 'U';
    default:
      return c;
  }
}

}  // namespace

void TPass100::CopyRecordHeader() {
  const TLayoutOffsets& o = offsets_;
  const bool old = layout_ == 2002;
  out_.assign(k2InLength, ' ');
  auto put = [&](size_t column, std::string_view text) {
    if (column < out_.size()) std::memcpy(out_.data() + column, text.data(), std::min(text.size(), out_.size() - column));
  };
  // A field of the record copied to its column; a field the layout lacks leaves blanks, and
  // characters past the record's end read as blanks.
  auto copy = [&](size_t column, int position, int width) {
    if (position < 0 || column >= out_.size()) return;
    const size_t n = std::min(static_cast<size_t>(width), out_.size() - column);
    if (static_cast<size_t>(position) + n <= record_.size()) {
      std::memcpy(out_.data() + column, record_.data() + position, n);
      return;
    }
    for (size_t i = 0; i < n; ++i) out_[column + i] = At(position + static_cast<int>(i));
  };

  copy(0, 0, 21);
  // A numeric state code (the older two-digit code) becomes its two letters.
  if (IsDigit(At(o.state))) {
    if (!stateTableLoaded_) stateTableLoaded_ = LoadStateTable();
    if (stateTableLoaded_) {
      const std::string& letters = stateTable_[static_cast<size_t>(StateNumber(Field(o.state, 2)))];
      if (!letters.empty()) put(4, Padded(letters, 2));
    }
  }
  copy(21, o.filler, o.fillerLength);
  copy(29, o.recordCode, 4);
  copy(33, o.month, 2);
  copy(35, o.day, 2);
  out_[37] = old ? OldSex(At(o.sex)) : At(o.sex);
  if (old) {
    out_[38] = At(o.age) == '0' ? '1' : At(o.age);
    copy(39, o.age, 3);
  } else {
    out_[38] = At(o.age);
    copy(39, o.age + 1, 3);
  }
  out_[42] = At(o.review);
  copy(298, o.tobacco, 1);
  copy(299, o.pregnancy, 1);
  copy(300, o.femaleEdit, 1);
  out_[301] = MannerOfDeath(At(o.manner));
  copy(302, o.injuryDate, 8);  // month, day, four-digit year
  copy(310, o.injuryTime, 4);
  out_[314] = At(o.injuryAtWork);
  copy(315, o.autopsy, 1);
  copy(316, o.autopsyFindings, 1);
  if (old) put(317, kOldCertifier);
  else copy(317, o.certifier, 30);
  copy(347, o.surgeryDate, 8);
  out_[355] = At(o.activity);
  out_[356] = At(o.placeCode);
  copy(388, o.auxFile, 12);
  copy(400, o.stateData, 30);
  Status() = '0';
}

void TPass100::BuildCodesArea() {
  // 1. A record sent to manual review.
  if (out_[42] == '2') ReportRecordError(14);
  // 2 and 3. The areas, the counts and the last lines.
  std::fill(out_.begin() + 43, out_.begin() + 298, '0');
  std::fill(out_.begin() + 357, out_.begin() + 381, '0');
  auto put = [&](size_t column, std::string_view text) {
    if (column < out_.size()) std::memcpy(out_.data() + column, text.data(), std::min(text.size(), out_.size() - column));
  };
  put(381, TwoDigits(lastPart1Line_));
  put(383, TwoDigits(lastLine_));
  auto countOf = [&](int line) { return line >= 1 && line <= kLines ? termCounts_[static_cast<size_t>(line)] : 0; };

  // 4. The lines, their entries in line and position order, the durations of those terms.
  int entries = 0;
  int durations = 0;
  for (int line = 1; line <= kLines; ++line) {
    const int count = countOf(line);
    if (count <= 0) continue;
    if (MessagesWanted()) {
      // "%5s%02d%5s%02d%6s%s" of "LINE ", the line, " HAS ", the count, " CODES" and " ".
      const TNumberPiece lineNumber(line);
      const TNumberPiece codes(count % 100);
      const std::string_view parts[] = {"LINE ", lineNumber.View(), " HAS ", codes.View(), " CODES "};
      WriteMessageParts(parts, std::size(parts));
    }
    put(357 + 2 * static_cast<size_t>(line - 1), TwoDigits(count));
    for (int position = 1; position <= kPositions; ++position) {
      const std::string_view code = Code(line, position);
      if (code.size() == 6 && std::memcmp(code.data(), "000000", 6) == 0) continue;
      if (entries >= kCodesAreaEntries) break;
      const size_t entry = 43 + 10 * static_cast<size_t>(entries);
      put(entry, TwoDigits(line));
      put(entry + 2, TwoDigits(position));
      put(entry + 4, code);
      ++entries;
      const std::string_view duration = Duration(line, position);
      if (duration != "000" && durations < kCodesAreaEntries) {
        const size_t at = 193 + 7 * static_cast<size_t>(durations);
        put(at, TwoDigits(line));
        put(at + 2, TwoDigits(position));
        put(at + 4, duration);
        ++durations;
      }
    }
  }

  // 5. The last lines, 6. the record.
  if (MessagesWanted()) {
    // "%28s%02d%5s%02d%6s%s" and "%18s%02d%5s%02d%6s" of texts that fill their widths.
    const TNumberPiece part1Line(lastPart1Line_ % 100);
    const TNumberPiece part1Codes(countOf(lastPart1Line_) % 100);
    const std::string_view part1[] = {"LOWEST USED LINE IN PART I: ", part1Line.View(), " HAS ", part1Codes.View(),
                                      " CODES "};
    WriteMessageParts(part1, std::size(part1));
    const TNumberPiece lowestLine(lastLine_ % 100);
    const TNumberPiece lowestCodes(countOf(lastLine_) % 100);
    const std::string_view lowest[] = {"LOWEST USED LINE: ", lowestLine.View(), " HAS ", lowestCodes.View(), " CODES"};
    WriteMessageParts(lowest, std::size(lowest));
  }
  if (primaryUnknown_) out_[385] = '1';
  if (injuryWithoutPart2_) out_[386] = '1';
  WritePass200Input();
}

void TPass100::WritePass200Input() {
  if (collectedRecords_ != nullptr) collectedRecords_->push_back(out_);
  if (files_ != nullptr) {
    files_->pass1OutputFile.Write(out_);
    files_->pass1OutputFile.Write("\r\n");
  }
  ++counters_.recordsWritten;
}

void TPass100::WriteMessageParts(const std::string_view* pieces, size_t count) {
  if (collected_ != nullptr) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += pieces[i];
    collected_->push_back(std::move(text));
  }
  if (files_ == nullptr || !files_->messageFiles) return;
  if (messageNumber_ < 99) ++messageNumber_;
  // The identification, the message number, the pass digit, two blanks, the text cut at its
  // limit and the line end, made in the file's block.
  if (BlockWriter* block = files_->messagesFile.Block()) {
    size_t textSize = 0;
    for (size_t i = 0; i < count; ++i) textSize += pieces[i].size();
    textSize = std::min(textSize, kMessageLimit);
    const size_t size = ident_.size() + 5 + textSize + 2;
    if (char* at = block->Room(size)) {
      std::memcpy(at, ident_.data(), ident_.size());
      at += ident_.size();
      const std::string_view number = TwoDigits(messageNumber_);
      *at++ = number[0];
      *at++ = number[1];
      *at++ = '1';
      *at++ = ' ';
      *at++ = ' ';
      size_t left = textSize;
      for (size_t i = 0; i < count && left > 0; ++i) {
        const size_t n = std::min(left, pieces[i].size());
        if (n > 0) std::memcpy(at, pieces[i].data(), n);
        at += n;
        left -= n;
      }
      *at++ = '\r';
      *at = '\n';
      // A refused block is kept by the writer and makes the file's Close fail.
      static_cast<void>(block->Took(size));
    }
  }
  ++counters_.messageLines;
}

void TPass100::WriteFirstMessage() {
  if (files_ == nullptr || !files_->messageFiles) return;
  if (messageNumber_ < 99) ++messageNumber_;
  // The record up to its first NUL, at least 15 characters, with the message number and the
  // pass digit in its characters 13 to 15.
  const std::string_view record = UpToNul(record_);
  const size_t length = std::max<size_t>(record.size(), 15);
  if (BlockWriter* block = files_->messagesFile.Block()) {
    if (char* at = block->Room(length + 2)) {
      std::memcpy(at, record.data(), record.size());
      std::memset(at + record.size(), ' ', length - record.size());
      const std::string_view number = TwoDigits(messageNumber_);
      at[12] = number[0];
      at[13] = number[1];
      at[14] = '1';
      at[length] = '\r';
      at[length + 1] = '\n';
      static_cast<void>(block->Took(length + 2));  // as above
    }
  }
  ++counters_.messageLines;
}

}  // namespace plox::vorel200
