// The coded entity string: the 360 characters (field VRL100 of the certificate record) that list,
// line by line and position by position, the entity numbers found for a certificate's cause lines
// and injury description, the texts that could not be coded and the codes attached to them.
//
// Layout: part 1, characters 0-299, holds the coded cause lines (readers stop at 298); part 2,
// characters 300-359, the coded injury description. Characters that carry no code are blanks.
//   ';' next position of the same line     '/' next line      '*' Part II (line 10)
//   '&' and three characters: the code (interval or modifier) of the entry before it
//   '?' an entry whose primary site is unknown
//   six digits: an entity number           anything else up to a separator: an uncoded text
//
// The coded text assembly (TProcess_assembly.cpp) writes the two parts with the clean-ups below;
// the reader gives the entries back one by one. Every reader of the suite uses this reader.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/FixedText.h"

namespace plox {

inline constexpr size_t kCodedEntityWidth = 360;
inline constexpr size_t kCodedPart1Width = 300;  // characters 0-299 are written
inline constexpr size_t kCodedPart1ReadEnd = 299;  // readers take characters 0-298
inline constexpr size_t kCodedPart2Start = 300;
inline constexpr size_t kCodedPart2Width = 60;
inline constexpr size_t kCodedWorkWidth = 699;  // the work text of one part
inline constexpr int kCodedEntryLimit = 30;
inline constexpr int kFirstPartIILine = 10;
inline constexpr int kFirstInjuryLine = 13;

using CodedEntityField = FixedText<kCodedEntityWidth>;

// --- Writer -----------------------------------------------------------------------------------

// The separator clean-up of part 1, repeated until nothing changes: "/*" and ";*" become "*",
// "/;" and ";/" become "/", ";;" becomes ";". "//" stays, so an empty group between used ones
// still counts as a line.
void clean_coded_separators(std::string& text);
// Part 2: separators at the start and at the end removed.
void clean_coded_part2(std::string& text);

// --- Reader -----------------------------------------------------------------------------------

enum class CodedEntryKind {
  kNumber,          // six digits
  kUnknownPrimary,  // '?'
  kText,            // an uncoded text
};

// One entry as it stands in the string.
struct CodedEntry {
  int line = 0;      // 1-9 Part I (1 = line Ia), 10-12 Part II, 13 on: the injury description
  int position = 0;  // from 1 on its line
  CodedEntryKind kind = CodedEntryKind::kText;
  std::string code;  // the six digits, "?", or the text up to its separator as it stands
  std::string modifier;  // the (up to) three characters after '&', empty when none

  bool InPartII() const { return line >= kFirstPartIILine && line < kFirstInjuryLine; }
  bool InInjuryPart() const { return line >= kFirstInjuryLine; }
  bool HasModifier() const { return !modifier.empty(); }
};

// The entries of a coded entity string, at most 30, in order. Part 1 is read from character 0
// while below 299, part 2 from 300 while below 360; a NUL ends a part.
std::vector<CodedEntry> read_coded_entities(std::string_view text);
std::vector<CodedEntry> read_coded_entities(const CodedEntityField& field);

// An entry with its entity text and entity number, by the one reading rule of the suite:
// '?' reads as "CANCER PRIMARY SITE UNKNOWN" (no entity number); a number as the term of the
// number in the ERN table, or "CAUSE NOT FOUND IN DICTIONARY" with "999999" when the table does
// not hold it; a text as itself trimmed, with "EXTERN" for "EXTERNAL CAUSE" and "999999"
// otherwise.
struct CodedEntityEntry {
  int line = 0;
  int position = 0;
  std::string entityText;
  FixedText<6> ern;
  FixedText<3> duration;
};

// The term of an entity number: true with the text when the number is known.
using ErnTermLookup = std::function<bool(int32_t number, std::string& term)>;
// The term through the dictionary module's ERN table (ern_text).
ErnTermLookup ern_table_lookup();

CodedEntityEntry coded_entity_entry(const CodedEntry& entry, const ErnTermLookup& lookup);
std::vector<CodedEntityEntry> coded_entity_entries(std::string_view text, const ErnTermLookup& lookup);

}  // namespace plox
