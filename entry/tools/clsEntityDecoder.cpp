/*
 * Copies what read_coded_entities reads into fixed slots from index 0 upward, looks numbers up in
 * the ERN table, and gives some durations to their lines as well.
 */
#include "entry/tools/clsEntityDecoder.h"

#include <string>

#include "common/base/strfuns.h"
#include "entry/literal/access.h"
#include "entry/literal/coded_entity.h"

namespace plox {

void TEntityDecoder::ClearEntityEntries() {
  Entries.fill(TCodedEntityEntry{});
  for (auto& d : LineDurations) d.Clear();
}

int TEntityDecoder::ParseEntityString(std::string_view codedEntity) {
  ClearEntityEntries();
  const std::vector<CodedEntry> read = read_coded_entities(codedEntity);
  int filled = 0;
  for (const CodedEntry& e : read) {
    // Tested before filled++ is used as an index, so a 31st entry is dropped and never touches
    // Entries[30].
    if (filled == kEntityEntryCount) break;
    TCodedEntityEntry& entry = Entries[static_cast<size_t>(filled++)];
    entry.line = e.line;
    entry.position = e.position;
    // Line and position are already set, so a '?' takes up a slot and counts in the answer.
    if (e.kind == CodedEntryKind::kUnknownPrimary) continue;
    if (e.kind == CodedEntryKind::kNumber) {
      entry.ern = e.code;
      open_ern_table();
      FixedText<80> term;
      if (ern_text(static_cast<int32_t>(std::stol(e.code)), term) == 1) entry.text = trim_left(trim_right(term.View()));
    } else {
      entry.ern = kUncodedErn;
      entry.text = std::string_view(e.code).substr(0, 80);
    }
    entry.duration = std::string_view(e.modifier).substr(0, 3);
    if (e.HasModifier() && e.position == 1 && e.line >= 1 && e.line <= kLineDurationCount) {
      LineDurations[static_cast<size_t>(e.line - 1)] = entry.duration;
    }
  }
  return filled;
}

}  // namespace plox
