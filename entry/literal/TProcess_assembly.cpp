// Assembly of the coded text: part 1 (the Part I and Part II lines) from the line groups and the
// injury part from the injury slots, with the counts of coded and uncoded terms, the reject state
// and one error-listing entry per uncoded term.
#include <string>
#include <string_view>

#include "entry/literal/TProcess.h"
#include "entry/literal/access.h"
#include "entry/literal/coded_entity.h"

namespace plox {

namespace {

constexpr std::string_view kOnceOnly = "900276";
constexpr std::string_view kModifierOpener = "108748";

// An entity number whose first digit is 9 and whose second is not.
bool IsSpecialNumber(std::string_view ern) { return ern.size() >= 2 && ern[0] == '9' && ern[1] != '9'; }

// A prompt answer of class I whose code positions 5-6 are "04".
bool IsClassIInjuryAnswer(std::string_view term) {
  return term.size() >= 6 && term.substr(0, 2) == ">I" && term.substr(4, 2) == "04";
}

bool IsWithdrawable(std::string_view ern) { return ern == "094009" || ern == "094010" || ern == "094011"; }

}  // namespace

void TProcessCoder::AssembleCauseCodes(int mode, bool recount) {
  CertHeadingDone = 0;
  Added900276 = 0;
  Reject = false;
  EntityText.Clear();

  // A site-specific term anywhere on the certificate withdraws the unspecified cancers.
  bool withdraw = false;
  std::string attribute;
  for (const line_group& g : line_groups) {
    for (const term_slot& s : g.slots) {
      if (s.ern.Empty()) continue;
      attribute.clear();
      if (ern_attribute(s.ern.View(), attribute) == 1) {
        const std::string_view a = TrimBlanks(attribute);
        if (a == "1" || a == "5") {
          withdraw = true;
          break;
        }
      }
    }
    if (withdraw) break;
  }

  bool partIIMarked = false;
  for (int k = 0; k < kLineGroupCount; ++k) {
    line_group& g = line_groups[static_cast<size_t>(k)];
    if (k == 9 && !partIIMarked) {
      EntityText.Append('*');
      partIIMarked = true;
    }
    std::string last;
    bool shared = false;
    for (int o = 0; o < kLineGroupCount; ++o)
      if (o != k && line_groups[static_cast<size_t>(o)].line_code == g.line_code) {
        shared = true;
        break;
      }
    for (int m = 0; m < kSlotCount; ++m) {
      term_slot& s = g.slots[static_cast<size_t>(m)];
      if (s.term.Empty()) continue;
      if (s.ern.View() == last) continue;  // a code repeated within the line appears once
      if (IsSpecialNumber(s.ern.View())) {
        ++SpecialCount;
        if (IsClassIInjuryAnswer(s.term.View())) s.ern = kNotFoundErn;
      }
      if (!recount) ++TermsProcessed;
      if (withdraw && IsWithdrawable(s.ern.View())) s.ern = "?";
      if (s.ern != kNotFoundErn) {
        last = s.ern.Str();
        if (s.ern != kOnceOnly) {
          EntityText.Append(s.ern.View());
        } else if (Added900276 == 0) {
          EntityText.Append(s.ern.View());
          Added900276 = 1;
        }
      } else {
        EntityText.Append(s.term.View());
      }
      if (s.Uncoded() && s.term.View().find('&') == std::string_view::npos) {
        if (!recount) ++IncompleteTerms;
        if (mode == kProcessAll) Reject = true;
        RecordIncomplete = 1;
        WriteCauseEntry(k + 1, m + 1, g.text.View(), s.term.View());
      }
      const bool modifierPlace =
          (m == 0 && g.slots[1].term.Empty()) ||
          (m == 1 && g.slots[2].term.Empty() && g.slots[0].ern == kModifierOpener);
      if (modifierPlace && !g.modifier.Empty() && !shared) AppendModifier(k, m);
      EntityText.Append(';');
    }
    EntityText.Append('/');
  }
  // The separator clean-up until nothing changes (the shadow keeps the text of the last pass),
  // then the separators at the end go.
  std::string text = EntityText.Str();
  clean_coded_separators(text);
  EntityShadow = text;
  while (!text.empty() && (text.back() == '*' || text.back() == '/' || text.back() == ';')) text.pop_back();
  EntityText = text;
}

void TProcessCoder::AppendModifier(int group, int slot) {
  const line_group* g = line_group_at(group);
  if (g == nullptr || slot < 0 || slot >= kSlotCount) return;
  const std::string_view term = g->slots[static_cast<size_t>(slot)].term.View();
  if (term.find("&772") != std::string_view::npos || term.find("&703") != std::string_view::npos) return;
  EntityText.Append("&");
  EntityText.Append(g->modifier.View());
}

void TProcessCoder::AssembleInjuryCodes(int mode, bool recount) {
  EntityText.Clear();

  // Four pieces that do not fit the 60 characters of the injury part: long pieces move back by
  // one place so that more of the short ones fit.
  int running[kInjurySlotCount] = {};
  int count = 0;
  int total = 0;
  for (; count < kInjurySlotCount && !injury_slots[static_cast<size_t>(count)].term.Empty(); ++count) {
    const term_slot& s = injury_slots[static_cast<size_t>(count)];
    total += static_cast<int>(s.ern == kNotFoundErn ? s.term.Length() : s.ern.Length());
    running[count] = total;
  }
  if (count > 0 && total + (count - 1) > static_cast<int>(kCodedPart2Width)) {
    for (int i = 0; i < kInjurySlotCount - 1; ++i) {
      if (running[i] > 30 && !injury_slots[static_cast<size_t>(i + 1)].term.Empty()) {
        std::swap(injury_slots[static_cast<size_t>(i)], injury_slots[static_cast<size_t>(i + 1)]);
        std::swap(running[i], running[i + 1]);
      }
    }
  }

  std::string text;
  for (int i = 0; i < kInjurySlotCount; ++i) {
    term_slot& s = injury_slots[static_cast<size_t>(i)];
    if (s.term.Empty()) continue;
    if (!recount) ++TermsProcessed;
    if (IsSpecialNumber(s.ern.View())) {
      ++SpecialCount;
      if (SpecialCount > 1 && IsClassIInjuryAnswer(s.term.View())) s.ern = kNotFoundErn;
    }
    if (s.Uncoded()) {
      if (!recount) ++IncompleteTerms;
      RecordIncomplete = 1;
      if (mode == kProcessAll) Reject = true;
      WriteInjuryEntry(i + 1, s.term.View());
      text += s.term.View();
    } else if (s.ern != kOnceOnly) {
      text += s.ern.View();
    } else if (Added900276 == 0) {
      text += s.ern.View();
      Added900276 = 1;
    }
    text += ';';
  }
  clean_coded_part2(text);
  EntityText = text;
}

}  // namespace plox
