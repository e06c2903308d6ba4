// The pieces that the anchor-and-subanchor steps of the second pass share: the reading of a cell's
// conversion entry, the anchor and subanchor message lines, the pair tables with their synonym
// tables, the anchor-instruction chains with the subanchor flag records, and the recode of a
// term through the reselection step.
//
// Each step keeps its own order of searches and messages; these helpers only read a table, write
// a line or change one cell, and never move the record's cursors.
#pragma once

#include <bitset>
#include <cstddef>
#include <string_view>

#include "common/base/FixedText.h"
#include "converter/pass2/ConversionEntry.h"
#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

// ---- cells ------------------------------------------------------------------------------------

// The conversion entry of a cell (an empty entry when the cell has none).
inline const TConversionEntry& CellEntry(const TWorkRecord& rec, int line, int term) {
  return rec.entries.At(rec.entryIndex.At(line, term));
}
// Whether the cell's entry holds '1' in `column`.
inline bool CellFlag(const TWorkRecord& rec, int line, int term, size_t column) {
  return EntryFlag(CellEntry(rec, line, term), column);
}
inline std::string_view CellNumber(const TWorkRecord& rec, int line, int term) {
  return rec.entities.At(line, term).Number();
}
inline char CellStatus(const TWorkRecord& rec, int line, int term) { return rec.entities.At(line, term).Status(); }
void SetCellStatus(TWorkRecord& rec, int line, int term, char status);
// The last position a scan of the line visits: its term count, never past 12. Scans read it at
// every step, since a step may add terms to the line it scans.
inline int LastScanTerm(const TWorkRecord& rec, int line) {
  const int n = rec.TermsOn(line);
  return n < kLastGridLine ? n : kLastGridLine;
}

// The runs of the steps that scan Part I and Part II apart: the first from the family's first
// anchor to the last Part I line, or to the last line when the anchor lies after Part I; the
// second over lines 10 to the last line, only when the first ended at the last Part I line and
// the record has Part II lines.
struct TScanRun {
  int startLine = 1;
  int startTerm = 1;
  int endLine = 0;
};
struct TScanRuns {
  TScanRun first;
  bool hasSecond = false;
  TScanRun second;
};
TScanRuns PartRuns(const TWorkRecord& rec, const TGridPosition& firstAnchor);

// ---- message lines ----------------------------------------------------------------------------

// "   LINE ll TERM# tt ENTITY REFERENCE NO.: nnnnnn IS ANCHOR CODE" and `tail`.
void WriteAnchorLine(TPass200& p, int line, int term, std::string_view ern, std::string_view tail = {});
// "   LINE ll TERM# tt ENTITY REFERENCE NO.: nnnnnn IS SUBANCHOR".
void WriteSubanchorLine(TPass200& p, int line, int term, std::string_view ern);
// "   LINE ll TERM# tt CONVERTED TO " and the number.
void WriteConvertedLine(TPass200& p, int line, int term, std::string_view number);

// ---- pair tables ------------------------------------------------------------------------------

// The answer of a pair table: the result entity number and, in the tables that have one, the
// action character (a blank otherwise).
struct TPairAnswer {
  FixedText<6> result;
  char action = ' ';
};
// Searches the pair (anchor, subanchor) as its 12-character key. False when it is absent, or when
// its result does not fit six digits (reject reason 9).
bool FindPair(TPass200& p, Pass200Table table, std::string_view anchor, std::string_view subanchor,
              TPairAnswer& answer);
// The synonym of an entity number in a synonym table, as six digits. False when there is none.
bool FindSynonym(TPass200& p, Pass200Table table, std::string_view ern, FixedText<6>& synonym);
// The pair, and when it is absent the pair with the synonym of the anchor or of the subanchor in
// its place, searched once more.
enum class SynonymOf { kAnchor, kSubanchor };
bool FindPairOrSynonymPair(TPass200& p, Pass200Table pairs, Pass200Table synonyms, SynonymOf which,
                           std::string_view anchor, std::string_view subanchor, TPairAnswer& answer);

// ---- anchor-instruction chains ----------------------------------------------------------------

inline constexpr int kLastInstructionSequence = 9;  // the key holds one sequence digit

// A record of an anchor-instruction table, keyed by sequence x 1000000 + anchor.
struct TAnchorInstruction {
  int sequence = 0;
  FixedText<6> anchor;
  int number = 0;  // the instruction (or table) number
  FixedText<6> result;
  char continuation = '0';
  // Whether the record with the next sequence digit follows.
  bool Continues() const { return continuation != '0'; }
};
// The record of (sequence, anchor). False when absent, or its result does not fit six digits.
bool FindAnchorInstruction(TPass200& p, Pass200Table table, int sequence, std::string_view anchor,
                           TAnchorInstruction& instruction);

// The instructions a subanchor record serves: bit n - 1 for instruction n, read from the 16-bit
// words after the key (bit 15 of the first word is instruction 1).
using TSubanchorFlags = std::bitset<128>;
// The flags of an entity number's subanchor record, its first `words` words. False when absent.
bool FindSubanchorFlags(TPass200& p, Pass200Table table, std::string_view ern, size_t words,
                        TSubanchorFlags& flags);
inline bool ServesInstruction(const TSubanchorFlags& flags, int number) {
  return number >= 1 && static_cast<size_t>(number) <= flags.size() && flags.test(static_cast<size_t>(number - 1));
}

// ---- recodes ----------------------------------------------------------------------------------

// Makes `result` the current number and runs the reselection step: the number of the entry it
// made, 0 when it made none (the number is in no table and "999999" neither, or the entry table
// is full).
int ReselectRecode(TPass200& p, std::string_view result);
// Puts the recode into a cell: its entity number and entry index; the term status stays.
void PutRecode(TWorkRecord& rec, int line, int term, std::string_view number, int entryIndex);

}  // namespace plox::vorel200
