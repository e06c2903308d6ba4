/*
 * Turns searches of the pass tables into typed answers, and writes the outcome back to single
 * cells of the work record. A lookup builds a key, searches for the record's offset, reads the
 * record into a zeroed local buffer and picks fields from fixed byte positions. Results pass
 * through a six-digit conversion that can fail, so a false return covers more than an absent key.
 * For a recode, a step first makes an entry through the reselection and then puts its index into
 * the cell.
 */
#include "converter/instructions/InstructionPattern.h"

#include <array>
#include <span>

namespace plox::vorel200 {

namespace {

// A table integer as six digits; false (reject reason 9) when it does not fit.
bool SixDigits(TPass200& p, int64_t value, FixedText<6>& out) {
  // The buffer has no terminator, so the view below is given its length. The output changes only
  // on success.
  std::array<char, 6> digits{};
  if (!PutTableInteger(p, value, digits)) return false;
  out = std::string_view(digits.data(), digits.size());
  return true;
}

// The record of `table` at `offset` into a buffer of the table's record size.
template <size_t N>
bool RecordAt(TPass200& p, Pass200Table table, long offset, std::array<char, N>& record) {
  const auto size = static_cast<size_t>(TableFileOf(table).recordSize);
  // A negative offset is a search without a hit. A record larger than the caller's buffer is
  // refused too, because reading it would run past the end.
  if (offset < 0 || size > N) return false;
  return ReadTableRecordAt(p, table, offset, std::span<char>(record.data(), size));
}

}  // namespace

void SetCellStatus(TWorkRecord& rec, int line, int term, char status) {
  if (TEntityCell* cell = rec.entities.Mutable(line, term)) cell->SetStatus(status);
}

TScanRuns PartRuns(const TWorkRecord& rec, const TGridPosition& firstAnchor) {
  TScanRuns runs;
  if (firstAnchor.line >= 1) {
    runs.first.startLine = firstAnchor.line;
    runs.first.startTerm = firstAnchor.term >= 1 ? firstAnchor.term : 1;
  }
  const bool startsAfterPart1 = runs.first.startLine > rec.lastPart1Line;
  runs.first.endLine = startsAfterPart1 ? rec.lastLine : rec.lastPart1Line;
  runs.hasSecond = !startsAfterPart1 && rec.lastLine >= kFirstPart2Line;
  // Filled in even when there is no second run, so callers must test hasSecond first.
  runs.second = {kFirstPart2Line, 1, rec.lastLine};
  return runs;
}

void WriteAnchorLine(TPass200& p, int line, int term, std::string_view ern, std::string_view tail) {
  WriteMessage200(p, {"   LINE ", Digits2(line).View(), " TERM# ", Digits2(term).View(), " ENTITY REFERENCE NO.: ",
                      ern.substr(0, 6), " IS ANCHOR CODE", tail});
}

void WriteSubanchorLine(TPass200& p, int line, int term, std::string_view ern) {
  WriteMessage200(p, {"   LINE ", Digits2(line).View(), " TERM# ", Digits2(term).View(), " ENTITY REFERENCE NO.: ",
                      ern.substr(0, 6), " IS SUBANCHOR"});
}

void WriteConvertedLine(TPass200& p, int line, int term, std::string_view number) {
  WriteMessage200(p, {"   LINE ", Digits2(line).View(), " TERM# ", Digits2(term).View(), " CONVERTED TO ", number});
}

bool FindPair(TPass200& p, Pass200Table table, std::string_view anchor, std::string_view subanchor,
              TPairAnswer& answer) {
  // Each half is cut to six characters: "001234" and "005678" search as "001234005678".
  FixedText<12> key(anchor.substr(0, 6));
  key.Append(subanchor.substr(0, 6));
  std::array<char, 32> record{};
  if (!RecordAt(p, table, SearchTableText12(p, key.View(), table), record)) return false;
  if (!SixDigits(p, RecordInt32(record, 12), answer.result)) return false;
  // Byte 16 belongs to the record only in tables with records longer than 16 bytes. On failure the
  // answer is left untouched.
  answer.action = TableFileOf(table).recordSize > 16 ? record[16] : ' ';
  return true;
}

bool FindSynonym(TPass200& p, Pass200Table table, std::string_view ern, FixedText<6>& synonym) {
  std::array<char, 8> record{};
  if (!RecordAt(p, table, SearchTableLong(p, ErnKey(ern), table), record)) return false;
  return SixDigits(p, RecordInt32(record, 4), synonym);
}

// Only the chosen side is replaced, and only once; the synonym's own synonym is not looked up.
bool FindPairOrSynonymPair(TPass200& p, Pass200Table pairs, Pass200Table synonyms, SynonymOf which,
                           std::string_view anchor, std::string_view subanchor, TPairAnswer& answer) {
  if (FindPair(p, pairs, anchor, subanchor, answer)) return true;
  FixedText<6> synonym;
  if (which == SynonymOf::kAnchor) {
    if (!FindSynonym(p, synonyms, anchor, synonym)) return false;
    return FindPair(p, pairs, synonym.View(), subanchor, answer);
  }
  if (!FindSynonym(p, synonyms, subanchor, synonym)) return false;
  return FindPair(p, pairs, anchor, synonym.View(), answer);
}

bool FindAnchorInstruction(TPass200& p, Pass200Table table, int sequence, std::string_view anchor,
                           TAnchorInstruction& instruction) {
  // Sequence 2 with an anchor key of 1234 gives 2001234. The anchor takes the lower six digits, so
  // sequences cannot overlap.
  const int32_t key = static_cast<int32_t>(sequence) * 1000000 + ErnKey(anchor);
  std::array<char, 16> record{};
  if (!RecordAt(p, table, SearchTableLong(p, key, table), record)) return false;
  // Built in a local and copied out at the end, so a failed search leaves the caller's last
  // instruction intact.
  TAnchorInstruction found;
  found.sequence = sequence;
  found.anchor = anchor.substr(0, 6);
  found.number = static_cast<int16_t>(RecordWord(record, 4));
  if (!SixDigits(p, RecordInt32(record, 8), found.result)) return false;
  found.continuation = record[12];
  instruction = found;
  return true;
}

bool FindSubanchorFlags(TPass200& p, Pass200Table table, std::string_view ern, size_t words,
                        TSubanchorFlags& flags) {
  std::array<char, 64> record{};
  if (!RecordAt(p, table, SearchTableLong(p, ErnKey(ern), table), record)) return false;
  const size_t size = static_cast<size_t>(TableFileOf(table).recordSize);
  flags.reset();
  // Stops at the requested words, the record's end or the flag set's end, whichever comes first. A
  // 12-byte record holds four words after its 4-byte key.
  for (size_t w = 0; w < words && 4 + 2 * w + 2 <= size && 16 * (w + 1) <= flags.size(); ++w) {
    const uint16_t word = RecordWord(record, 4 + 2 * w);
    // Bits are taken from the high end: 0x8001 in the second word sets flags 16 and 31, which are
    // instructions 17 and 32.
    for (size_t bit = 0; bit < 16; ++bit)
      if ((word >> (15 - bit)) & 1U) flags.set(16 * w + bit);
  }
  return true;
}

int ReselectRecode(TPass200& p, std::string_view result) {
  TWorkRecord& rec = p.rec;
  rec.conversion.currentNumber = result.substr(0, 6);
  // Taken before the reselection, because an unchanged count is how a missing new entry is
  // noticed. Going from 7 entries to 8 returns 8.
  const int before = rec.entries.Count();
  ReselectErn(p);
  return rec.conversion.notFound == '1' || rec.entries.Count() == before ? 0 : rec.entries.Count();
}

void PutRecode(TWorkRecord& rec, int line, int term, std::string_view number, int entryIndex) {
  if (TEntityCell* cell = rec.entities.Mutable(line, term)) {
    // Set takes number and status together, so the present status is passed back in. The index is
    // written only if the cell exists, keeping both in step.
    cell->Set(number, cell->Status());
    rec.entryIndex.Set(line, term, entryIndex);
  }
}

}  // namespace plox::vorel200
