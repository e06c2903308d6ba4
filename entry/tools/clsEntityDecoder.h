// The coded entity string of a certificate (VRL100) decoded into the entries the listings, the
// query letters and the .ERN file read: up to 30 entries of line, position, text, entity number
// and duration code, and the duration codes of lines Ia to Id.
//
// The walk of the string is the suite's one reader (read_coded_entities): a code is six digits,
// anything else up to a separator is an uncoded text, and a line feed where an entry could begin
// holds no text. Each entry then takes the listings' texts:
//   '?'            no text, no entity number, no duration (the primary site is unknown);
//   six digits     the number's term in the ERN table (empty when the table does not hold it);
//   an uncoded text "999999" and the first 80 characters of the text as they stand.
// The duration is the code written after the entry with '&'; an entry in position 1 of lines 1 to
// 4 also gives its line's duration.
//
// The ERN table is opened when it is not open and left open (the dictionary module reads a table
// whole when it opens it).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/base/FixedText.h"

namespace plox {

inline constexpr int kEntityEntryCount = 30;
inline constexpr int kLineDurationCount = 4;
inline constexpr const char* kUncodedErn = "999999";

struct TCodedEntityEntry {
  int32_t line = 0;      // 1.. Part I, 10 Part II, 13.. the second segment; 0 in an empty entry
  int32_t position = 0;  // from 1 on its line; 0 in an empty entry
  FixedText<80> text;
  FixedText<6> ern;
  FixedText<3> duration;

  bool Used() const { return line != 0; }
};

class TEntityDecoder {
 public:
  // Every entry's line and position 0, its texts empty; the line durations empty.
  void ClearEntityEntries();
  // Clears the entries, then fills them from the first one on from the coded entity string;
  // answers how many were filled (0 to 30).
  int ParseEntityString(std::string_view codedEntity);

  std::array<TCodedEntityEntry, kEntityEntryCount> Entries;
  std::array<FixedText<3>, kLineDurationCount> LineDurations;
};

}  // namespace plox
