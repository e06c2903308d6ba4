// Post rules and certificate flags: the last steps of the per-certificate coding. The injury part
// is rewritten against part 1 (MVA, uncoded injury words beside special numbers, 900126, 000017
// and 000008), cut to its 60 characters and placed at position 300; the record is counted and its
// flags are set.
#include <cctype>
#include <string>
#include <string_view>

#include "common/base/strfuns.h"
#include "entry/literal/TProcess.h"
#include "entry/literal/coded_entity.h"

namespace plox {

namespace {

constexpr std::string_view kCodeSet = ";0123456789";
constexpr std::string_view kWiderSet = ";0123456789&/* ";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A '9' at `at` followed by five digits reading 0-99998: a special entity number other than
// 999999.
bool NineCodeAt(std::string_view text, size_t at) {
  if (at + 6 > text.size() || text[at] != '9') return false;
  int value = 0;
  for (size_t i = at + 1; i < at + 6; ++i) {
    if (!IsDigit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
  }
  return value <= 99998;
}

bool AllInSet(std::string_view text, std::string_view set) {
  for (char c : text)
    if (set.find(c) == std::string_view::npos) return false;
  return true;
}

void DeleteFirst(std::string& text, std::string_view code) {
  const size_t at = text.find(code);
  if (at != std::string::npos) text.erase(at, code.size());
}

// An uncoded term as the assembly counts it: in part 1 a term without '&' whose number is
// 999999 or EXTERN; in the injury part any term whose number is 999999 or EXTERN.
bool CauseSlotUncoded(const term_slot& s) {
  return !s.term.Empty() && s.Uncoded() && s.term.View().find('&') == std::string_view::npos;
}
bool InjurySlotUncoded(const term_slot& s) { return !s.term.Empty() && s.Uncoded(); }

}  // namespace

bool TProcessCoder::HasNineCode(std::string_view text) {
  if (!text.empty() && text[0] == '>') return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (NineCodeAt(text, i)) return true;
  return false;
}

bool TProcessCoder::HasLeadingNineCode(std::string_view text) {
  if (!text.empty() && text[0] == '>') return false;
  for (size_t i = 0; i < text.size(); ++i)
    if ((i == 0 || text[i - 1] == ';') && NineCodeAt(text, i)) return true;
  return false;
}

bool TProcessCoder::HasNonCodeChar(std::string_view text) { return !AllInSet(text, kCodeSet); }

bool TProcessCoder::HasUnspecifiedCode(std::string_view text) {
  // The six characters from each place where 900 begins: 900126, or 9006 followed by 39 to 62.
  for (size_t i = text.find("900"); i != std::string_view::npos && i + 6 <= text.size(); i = text.find("900", i + 1)) {
    const std::string_view rest = text.substr(i + 3, 3);
    if (rest == "126") return true;
    if (rest[0] == '6' && rest[1] >= '0' && rest[1] <= '9' && rest[2] >= '0' && rest[2] <= '9') {
      const int n = (rest[1] - '0') * 10 + (rest[2] - '0');
      if (n >= 39 && n <= 62) return true;
    }
  }
  return false;
}

void TProcessCoder::ApplyMvaRule(std::string& part1, std::string& injury) {
  const size_t p = part1.find("MVA");
  const size_t q = injury.find("MVA");
  const std::string trimmedInjury = trim_right(trim_left(injury));
  if (p != std::string::npos && p > 0 && (trimmedInjury == "MVA" || trimmedInjury.empty()) && part1[p - 1] != ' ') {
    part1.replace(p, 3, "904428");
    if (part1.size() > kCodedEntityWidth) part1.resize(kCodedEntityWidth);
    work_record.codedEntity = part1;
    return;
  }
  if (p == std::string::npos && q != std::string::npos) {
    const std::string_view before = std::string_view(injury).substr(0, q);
    const std::string_view after = std::string_view(injury).substr(q + 3);
    if (AllInSet(before, kWiderSet) && AllInSet(after, kWiderSet) && AllInSet(part1, kWiderSet)) {
      injury.replace(q, 3, "904428");
    }
    EntityText = injury;
  }
}

void TProcessCoder::DropUncodedInjury(std::string& injury, const std::string& part1, bool recount) {
  (void)part1;
  bool dropped = false;
  for (term_slot& s : injury_slots) {
    if (s.term.Empty() || s.ern != kNotFoundErn) continue;
    if (injury.find(s.term.View()) == std::string::npos) continue;
    s.Clear();
    if (!recount) {
      --TermsProcessed;
      --IncompleteTerms;
    }
    dropped = true;
  }
  if (dropped) {
    // The certificate is complete only when no uncoded term is left anywhere on it: a part 1
    // term or another injury term that is still uncoded keeps the record incomplete and rejected.
    bool remaining = false;
    for (const line_group& g : line_groups)
      for (const term_slot& s : g.slots)
        if (CauseSlotUncoded(s)) remaining = true;
    for (const term_slot& s : injury_slots)
      if (InjurySlotUncoded(s)) remaining = true;
    if (!remaining) {
      RecordIncomplete = 0;
      Reject = false;
    }
  }

  if (injury.empty() || injury[0] != '>') {
    size_t i = 0;
    while (i < injury.size()) {
      const char c = injury[i];
      const bool drop = kCodeSet.find(c) == std::string_view::npos || (c == ';' && i == 0) ||
                        (c == ';' && i > 0 && injury[i - 1] == ';');
      if (!drop) {
        ++i;
        continue;
      }
      injury.erase(i, 1);
      if (i > 0 && IsDigit(injury[i - 1])) {
        injury.erase(i - 1, 1);
        --i;
      }
    }
  }
  EntityText = injury;
}

void TProcessCoder::ApplyPostRules(int mode, bool recount) {
  std::string part1 = work_record.codedEntity.Str();
  std::string injury = EntityText.Str();

  ApplyMvaRule(part1, injury);

  if (HasNonCodeChar(injury) && (HasNineCode(part1) || HasLeadingNineCode(injury)))
    DropUncodedInjury(injury, part1, recount);

  // Part 1 does not change here, so either every 900126 of the injury part goes or none.
  if (HasUnspecifiedCode(part1)) {
    while (injury.find("900126") != std::string::npos) {
      DeleteFirst(injury, "900126");
      EntityText = injury;
    }
  }

  while (injury.find("000017") != std::string::npos || injury.find("000008") != std::string::npos) {
    if (injury.find("000017") != std::string::npos) {
      DeleteFirst(injury, "000017");
    } else {
      DeleteFirst(injury, "000008");
    }
    EntityText = injury;
  }

  if (EntityText.Length() > kCodedPart2Width) EntityText = EntityText.View().substr(0, kCodedPart2Width);
  for (size_t i = kCodedPart2Start; i < kCodedEntityWidth; ++i) work_record.codedEntity.data[i] = ' ';
  PutText(work_record.codedEntity, EntityText.View(), kCodedEntityWidth + 1, kCodedPart2Start);

  if (!recount) IncompleteRecords += RecordIncomplete;

  work_record.SetFlag(kCertEdited, false);
  work_record.SetFlag(kCertWritten10N, false);
  work_record.SetFlag(kCertProcessed, true);
  for (int bit = 12; bit <= 15; ++bit) work_record.SetFlag(1u << bit, false);
  work_record.SetFlag(kCertRejected, Reject && mode != kProcessRejects);
}

}  // namespace plox
