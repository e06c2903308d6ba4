// The statistical summary .1ST of the pass, and the listing .3MS merged from the message files
// of both passes.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "common/base/LineReader.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/block_writer.h"
#include "common/platform/paths.h"
#include "converter/pass1/Pass100.h"
#include "converter/pass1/Pass100Text.h"

namespace plox::vorel200 {

namespace fs = std::filesystem;
using namespace pass100;

namespace {

constexpr const char* kVersion = "2010.10";

std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// The system's short date: month, day and four-digit year.
std::string ShortDate(const LocalDateTime& when) {
  return Format("%02d/%02d/%04d", when.month % 100, when.day % 100, when.year % 10000);
}

// The count divided by its base times 100, in single precision; 0 for a base of 0.
float Percent(long count, long base) {
  if (base == 0) return 0.0f;
  return static_cast<float>(count) / static_cast<float>(base) * 100.0f;
}

// "\n" written in text mode: CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string Cut(const std::string& text, size_t from, size_t n) { return from < text.size() ? text.substr(from, n) : std::string(); }

// The same as a view of the text.
std::string_view Piece(std::string_view text, size_t from, size_t n) {
  return from < text.size() ? std::string_view(text.data() + from, std::min(n, text.size() - from)) : std::string_view();
}

// The text without the blanks at its end, looked at eight characters at a time while they are
// all blanks (message lines end in long runs of them).
std::string_view TrimmedRight(std::string_view text) {
  constexpr uint64_t kEightBlanks = 0x2020202020202020ull;
  size_t end = text.size();
  for (uint64_t word; end >= 8; end -= 8) {
    std::memcpy(&word, text.data() + end - 8, 8);
    if (word == kEightBlanks) continue;
    if constexpr (std::endian::native == std::endian::little) {
      // The blanks at the end of these eight: the highest bytes of the word that match.
      return std::string_view(text.data(), end - static_cast<size_t>(std::countl_zero(word ^ kEightBlanks)) / 8);
    }
    break;
  }
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string_view(text.data(), end);
}

// The text without the characters of `set` at its start and end.
// The text without the blanks and CRs at its start and end.
std::string_view TrimmedOfBlanksAndCrs(std::string_view text) {
  const size_t from = text.find_first_not_of(" \r");
  if (from == std::string_view::npos) return {};
  std::string_view kept = text;
  for (;;) {
    kept = TrimmedRight(kept);
    if (kept.empty() || kept.back() != '\r') break;
    kept.remove_suffix(1);
  }
  return kept.substr(from);
}

// The indent of a message's lines after the first in the .3MS listing.
constexpr std::string_view kDetailIndent = "                  ";
static_assert(kDetailIndent.size() == 18);

// Text written to a file as a text-mode writer writes it ("\n" becomes CR LF), a block at a
// time; a failed write is kept by the file, whose Commit then fails, so that no piece's answer
// needs to be looked at.
class TextModeWriter {
 public:
  explicit TextModeWriter(AtomicFile& file) : block_(file) {}
  TextModeWriter& operator+=(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
      const size_t newline = text.find('\n', at);
      const size_t end = newline == std::string_view::npos ? text.size() : newline;
      static_cast<void>(block_.Write(text.substr(at, end - at)));
      if (newline == std::string_view::npos) break;
      static_cast<void>(block_.Write("\r\n"));
      at = newline + 1;
    }
    return *this;
  }
  // Text that holds no "\n", and a line end.
  void Text(std::string_view text) { static_cast<void>(block_.Write(text)); }
  void EndLine() { static_cast<void>(block_.Write("\r\n")); }
  // The detail line of a message: the indent, the text and the line end.
  void Detail(std::string_view text) {
    const size_t size = kDetailIndent.size() + text.size() + 2;
    char* at = block_.Room(size);
    if (at == nullptr) {
      Text(kDetailIndent);
      Text(text);
      EndLine();
      return;
    }
    std::memcpy(at, kDetailIndent.data(), kDetailIndent.size());
    std::memcpy(at + kDetailIndent.size(), text.data(), text.size());
    at[size - 2] = '\r';
    at[size - 1] = '\n';
    static_cast<void>(block_.Took(size));
  }
  void Flush() { static_cast<void>(block_.Flush()); }

 private:
  BlockWriter block_;
};

}  // namespace

bool TPass100::WriteStats100(const fs::path& path) {
  const TPass100Counters& c = counters_;
  const std::string& last = lastRecord_;
  std::string s;
  s += Format("\n%sZORN RECORDS BUREAU", Blanks(23).c_str());
  s += Format("\n%sSTATISTICAL SUMMARY FOR VOREL-100", Blanks(25).c_str());
  s += Format("\n%sVERSION: ", Blanks(33).c_str());
  s += kVersion;
  s += Format("\n%sRUNDATE %s", Blanks(55).c_str(), ShortDate(clock_()).c_str());
  s += Format("\n\n%sVOREL100 SUMMARY COUNTS", Blanks(30).c_str());
  s += Format("\n\nYEAR:   %.4s  LOT NO: %s", Cut(last, 0, 4).c_str(), Cut(last, 13, 4).c_str());
  s += Format("\nCODER:  %c", last.size() > 12 ? last[12] : ' ');
  s += Format("\n\n%4s%-39s%7s%10s", " ", "A. RECORD COUNT", "TOTAL", "PERCENT");

  const long read = c.recordsRead;
  s += Format("\n%8s%-35s%6d%10s", " ", "TOTAL RECORDS READ", static_cast<int>(read), "100%");
  s += Format("\n%8s%-35s%6d%10s", " ", "TOTAL RECORDS TO VOREL200", static_cast<int>(c.recordsWritten), "100%");
  s += Format("\n%8s%-35s%6d%10.2f", " ", "TOTAL RECORDS ACCEPTED", static_cast<int>(read - c.recordsRejected),
              Percent(read - c.recordsRejected, read));
  s += Format("\n%11s%-32s%6d%10.2f", " ", "TOTAL RECORDS REJECTED", static_cast<int>(c.recordsRejected),
              Percent(c.recordsRejected, read));

  s += Format("\n\n%11s%s", " ", "REASONS FOR REJECTION");
  s += Format("\n\n%14s%s", " ", "SUM OF REASONS MAY EXCEED TOTAL");
  auto reason = [&](const char* label, int counter) {
    const long n = c.reasons[static_cast<size_t>(counter)];
    s += Format("\n%14s%-29s%6d%10.2f", " ", label, static_cast<int>(n), Percent(n, read));
  };
  auto indented = [&](const char* label, int counter) {
    const long n = c.reasons[static_cast<size_t>(counter)];
    s += Format("\n%17s%-26s%6d%10.2f", " ", label, static_cast<int>(n), Percent(n, read));
  };
  auto heading = [&](const char* label) { s += Format("\n%14s%s", " ", label); };
  reason("TERM NOT IN DICTIONARY", 9);
  reason("DUPLICATE ID INFORMATION", 2);
  reason("NO CONDITIONS ENTERED", 3);
  reason("ERN > 6 POSITIONS", 10);
  indented("MANUAL REVIEW", 14);
  heading("FORMAT ERRORS");
  indented("MORE THAN TWELVE LINES", 1);
  indented("MORE THAN ONE *", 4);
  indented("MORE THAN 12 ERN ON LINE", 7);
  indented("MORE THAN 15 ERN ON RECORD", 8);
  indented("OTHER", 12);
  heading("DURATIONS IN ERROR");
  indented("NOT THREE DIGITS LONG", 5);
  indented("NOT NUMBER", 6);

  s += Format("\n\n%4s%-39s%7s%10s", " ", "B. ENTITY COUNTS", "TOTAL", "PERCENT");
  const long terms = c.termsEntered;
  s += Format("\n%8s%-35s%6d", " ", "TOTAL ENTITIES ENTERED", static_cast<int>(terms));
  auto entity = [&](const char* label, long n, long base, bool spaced = false) {
    s += Format(spaced ? "\n\n%8s%-35s%6d%10.2f" : "\n%8s%-35s%6d%10.2f", " ", label, static_cast<int>(n),
                Percent(n, base));
  };
  const long matches = c.dictionaryMatches + c.externalMatches;
  entity("TOTAL DICTIONARY MATCHES", matches, terms);
  entity("TOTAL DICTIONARY NOMATCHES", terms - matches, terms);
  entity("MATCHED ON FIRST ATTEMPT", c.firstAttemptMatches, terms, true);
  entity("NO. OF SECOND ATTEMPTS", c.secondAttempts, terms);
  entity("NO. SUCCESSFUL 2ND ATTEMPTS", c.secondAttemptMatches, terms);
  entity("NO. OF THIRD ATTEMPTS", c.thirdAttempts, terms);
  entity("NO. SUCCESSFUL 3RD ATTEMPTS", c.thirdAttemptMatches, terms);
  entity("DURATION ASSUMED 771/772", c.durationsAssumed, terms);
  entity("INPUT DURATION OVER-RIDDEN", c.durationsOverridden, terms);
  entity("CANCER TERM WITH PRIMARY", c.cancerWithPrimary, terms);
  entity("OLD,REMOTE,HEALED WITH I219", c.oldRemoteHealed, terms);
  entity("CONGENITAL MALFORM, WITH MULTIPLE", c.congenitalMultiple, terms);
  entity("BOTH, BILATERAL(Y) WITH INJURY", c.bothBilateral, terms);
  entity("RIGHT OR LEFT WITH C189", c.rightOrLeft, terms);
  entity("DEGREE WITH BURNS", c.degreeWithBurns, terms);
  entity("TOTAL BODY BURN(S)", c.totalBodyBurns, terms);

  s += "\n\n   ERNS REPRESENTING DISEASES/INJURY";
  const long diseases = c.enteredAsNumber + c.enteredAsText + c.enteredAsQuestion;
  entity("TOTAL", diseases, terms);
  entity("DICTIONARY MATCHES", c.dictionaryMatches, diseases);
  entity("ENTERED AS ERN", c.enteredAsNumber, diseases);
  entity("ENTERED AS TEXT", c.enteredAsText, diseases);
  entity("ENTERED AS ?", c.enteredAsQuestion, diseases);
  entity("NO MATCHES", diseases - c.dictionaryMatches, diseases);

  s += "\n\n   ERNS REPRESENTING E_CODES";
  entity("TOTAL", c.externalTerms, terms);
  entity("DICTIONARY MATCHES", c.externalMatches, c.externalTerms);

  s += Format("\n\n%6ld  %s\n", c.messageLines, "NUMBER MESSAGE RECORDS CREATED");

  std::string error;
  if (!WriteFileAtomically(path, WithCrLf(s), &error)) {
    ShowMessage("Cannot open " + path.string() + " " + error);
    return false;
  }
  return true;
}

bool TPass100::MergeMessageFiles(const fs::path& messages1, const fs::path& messages2, const fs::path& listing,
                                 const std::string& batchFileName, const LocalClock& clock) {
  auto existing = [](const fs::path& path) {
    std::optional<fs::path> found = FindFileNoCase(path.parent_path(), path.filename().string());
    return found ? *found : path;
  };
  std::FILE* in1 = std::fopen(existing(messages1).c_str(), "rb");
  std::FILE* in2 = std::fopen(existing(messages2).c_str(), "rb");
  AtomicFile out(listing);
  const bool opened = out.Open();
  if (in1 == nullptr || in2 == nullptr || !opened) {
    ShowMessage("Error opening files.  No .3MS created.");
    if (in1 != nullptr) std::fclose(in1);
    if (in2 != nullptr) std::fclose(in2);
    return false;
  }
  // Both message files are read a block at a time and the listing is written as it is made, so
  // that the merge holds a few lines and one block of output whatever the size of the batch.
  // A line read is a view into its reader's block, good until that reader reads again.
  auto reader1 = std::make_unique<TLineReader>(in1);
  auto reader2 = std::make_unique<TLineReader>(in2);
  std::string_view line1;
  std::string_view line2;
  bool have1 = reader1->ReadView(700, line1);
  bool have2 = reader2->ReadView(700, line2);
  // The certificate number of a line (6 characters at offset 6); no line has none that matches.
  auto certificate = [](bool have, std::string_view line) -> std::string_view {
    return have ? Piece(line, 6, 6) : std::string_view("\n");
  };
  // Whether two numbers are the same: six characters most often, compared at once.
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() != 6) return a == b;
    uint32_t a4, b4;
    uint16_t a2, b2;
    std::memcpy(&a4, a.data(), 4);
    std::memcpy(&b4, b.data(), 4);
    std::memcpy(&a2, a.data() + 4, 2);
    std::memcpy(&b2, b.data() + 4, 2);
    return a4 == b4 && a2 == b2;
  };
  TextModeWriter s(out);
  s += Format("%s%s\n", Blanks(25).c_str(), "VOREL PROCESSING SEQUENCE & ERROR MESSAGE LISTING.");
  s += Format("FILE: %s %sRUN DATE %s\n\n", batchFileName.c_str(), Blanks(25).c_str(), ShortDate(clock()).c_str());
  s += Format("%s\n", "YEAR STATE CERT_#  * FREE FORMAT TERMS");

  // Every line read has its line end removed, so the pieces below hold no line end; a piece
  // printed with "%.Ns" ends at its first NUL.
  std::string cert;
  std::string head;
  while (have2) {
    if (!same(certificate(have1, line1), certificate(have2, line2))) {
      s += Format("%s\n", "ERROR: Cert number missmatch - merge aborted.");
      break;
    }
    cert.assign(certificate(have1, line1));
    const std::string_view shown = UpToNul(cert);
    // "%.4s  %.2s  %.6s %.27s %.100s" without the blanks that begin and end it.
    head.assign(UpToNul(Piece(line1, 0, 4)));
    head += "  ";
    head += UpToNul(Piece(line1, 4, 2));
    head += "  ";
    head += shown;
    head += ' ';
    head += UpToNul(Piece(line1, 15, 27));
    head += ' ';
    head += UpToNul(Piece(line1, 43, 100));
    s.EndLine();
    s.Text(TrimmedOfBlanksAndCrs(head));
    s.EndLine();
    for (have1 = reader1->ReadView(700, line1); have1 && same(certificate(have1, line1), cert);
         have1 = reader1->ReadView(700, line1))
      s.Detail(TrimmedRight(Piece(line1, 17, 100)));
    // "\n%.4s  %.2s  %.6s  %s\n".
    const std::string_view second = line2;
    s.EndLine();
    s.Text(UpToNul(Piece(second, 0, 4)));
    s.Text("  ");
    s.Text(UpToNul(Piece(second, 4, 2)));
    s.Text("  ");
    s.Text(shown);
    s.Text("  ");
    s.Text(UpToNul(Piece(second, 15, std::string::npos)));
    s.EndLine();
    for (have2 = reader2->ReadView(700, line2); have2 && same(certificate(have2, line2), cert);
         have2 = reader2->ReadView(700, line2))
      s.Detail(TrimmedRight(Piece(line2, 17, std::string::npos)));
  }
  std::fclose(in1);
  std::fclose(in2);
  s.Flush();
  if (!out.Commit()) {
    ShowMessage("Cannot write " + listing.string() + " " + out.Error());
    return false;
  }
  return true;
}

}  // namespace plox::vorel200
