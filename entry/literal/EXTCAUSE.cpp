/*
 * Finds the external-cause terms among the coded slots of a certificate, turns them into
 * prompt-answer codes and writes those back into the slots. ExternalCausePass drives the work on
 * one shared PassState: two collectors fill the item list, the number of items and of extern items
 * picks the path (single item, candidate, join and final steps, or one combined item), and
 * WriteBack stores the result. Items point to slots by line and slot number, so these numbers must
 * follow when slots are moved. Collecting has to come first, because it sets drown_seen and
 * submer_seen, which decide later whether a K may stand.
 */
#include "entry/literal/EXTCAUSE.h"

#include <algorithm>
#include <string>

#include "common/base/ClearableArray.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "entry/literal/WORDUTIL.h"
#include "entry/literal/access.h"
#include "entry/literal/cause_line.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/place_interval.h"
#include "entry/literal/position_lookup.h"
#include "entry/literal/process_services.h"
#include "entry/literal/token_scan.h"
#include "entry/literal/token_stage.h"

namespace plox {

using token_scan::contains;

// Works as a second result of is_external_term. Some of its paths return without touching the
// mark, so the collectors set it to 0 before each call; otherwise the mark of the previous term
// would leak into the next item.
int extern_mark = 0;
bool submer_seen = false;

namespace {

// The two test words of the certificate.
const std::string kDrownWord = "DROWN";
const std::string kSubmerWord = "SUBMER";

constexpr std::string_view kWeaponWords[] = {"REVOLVER", "SHOTGUN", "RIFLE", "PISTOL"};
// Injury-description numbers of EXT_ERN whose item gets a second, classified item.
constexpr std::string_view kSecondItemErns[] = {"097453", "097454", "097455", "097456", "097457", "130337"};

constexpr std::string_view kSixBlanks = "      ";

// The cast keeps characters from 0x80 up above the blank where char is signed. Blanks, control
// characters and '\0' all count as no text.
bool AboveBlank(char c) { return static_cast<unsigned char>(c) > ' '; }

bool IsWeaponWord(std::string_view term) {
  for (std::string_view w : kWeaponWords)
    if (term == w) return true;
  return false;
}

// An injury slot that a whole-description item replaces: several words, a prompt answer, or a
// weapon word.
bool IsReplaceableInjuryTerm(std::string_view term) {
  return contains(term, " ") || (!term.empty() && term[0] == '>') || IsWeaponWord(term);
}

// The weapon rewrites over a text of at most `limit` characters, each of the first occurrence
// only; a rewrite that would not fit is not made.
std::string ExpandWeapons(std::string_view text, size_t limit) {
  // The rewrites run in table order, each on the result of the one before, so the order of
  // kWeaponAbbreviations can matter.
  std::string t(text);
  for (const auto& w : kWeaponAbbreviations) t = trim_left(replace_substring(t, w[0], w[1], limit));
  return t;
}

// The tokens of a text: the token stage over a cleared work array.
void TokensOf(std::string_view text, TokenArray& tokens) {
  clear_tokens(tokens);
  int32_t count = 0;
  standardize_tokens(text, tokens, count);
}

// The words of the tokens looked up as one term: the position look-up without fallbacks and
// modifier rules.
void LookUpTokens(TokenArray& tokens, TermText& term, EntityNumber& ern) { lookup_position(tokens, term, ern, -1, 0, 0); }

// A K that no drowning or submersion of the certificate supports is taken back.
bool DrowningGuard(char& letter, ExternalCode& code) {
  // The flags speak for the whole certificate: a K of one item stands when the DROWN was in
  // another term. The blank code keeps the item from being written back, and the true result lets
  // the final stages turn an accepted code into a refused one.
  if (letter != 'K' || drown_seen || submer_seen) return false;
  letter = ' ';
  code = " ";
  return true;
}

// Only sets the flags. The collectors call it before they test whether a term is external, so a
// term that never becomes an item can still support a K.
void NoteDrowning(std::string_view term) {
  if (contains(term, kDrownWord)) drown_seen = true;
  if (contains(term, kSubmerWord)) submer_seen = true;
}

// The state of one pass. Allocated once per pass.
struct PassState {
  ClearableArray<external_item, kExternalItemCount> items;
  int count = 0;         // items in use
  int extern_count = 0;  // items collected with is_extern 1
  int injury_count = 0;  // items collected from the injury description
  ExternalText injury;   // the pass's own copy of the injury description
  MechanismText mechanism;
  ExternalCode second_code;
  ExternalText mechanism_copy;
  TokenArray tokens;
  TokenArray tokens2;
  TokenArray tokens3;
  std::string attribute = "0";

  // The state of a new pass (the entries an earlier pass wrote are cleared).
  void Reset() {
    // Clearing also brings joined_into and joined_from back to -1, which CollectFromCauseLines
    // relies on, as it does not set them itself.
    items.Clear();
    count = 0;
    extern_count = 0;
    injury_count = 0;
    injury.Clear();
    mechanism.Clear();
    second_code.Clear();
    mechanism_copy.Clear();
    tokens.Clear();
    tokens2.Clear();
    tokens3.Clear();
    attribute = "0";
  }
};

bool SlotInRange(int line, int slot) {
  if (line == kInjuryLine) return slot >= 0 && slot < kInjurySlotCount;
  return line >= 0 && line < kLineGroupCount && slot >= 0 && slot < kSlotCount;
}

// Null is an expected answer: an item's slot number can be raised past the last slot when terms
// are inserted before it, and such an item has no place to be written.
term_slot* SlotOf(int line, int slot) {
  if (!SlotInRange(line, slot)) return nullptr;
  if (line == kInjuryLine) return &injury_slots[static_cast<size_t>(slot)];
  return &line_groups[static_cast<size_t>(line)].slots[static_cast<size_t>(slot)];
}

// The texts of an injury item that is not extern, and the later injury slots it replaces.
// `later` is the first later slot tested.
void SetInjuryItemTexts(external_item& item, std::string_view slot_term, int later) {
  // When a later slot has a real entity number, the item is classified by its own term and the
  // description serves only as context. Otherwise the item speaks for the whole description and
  // the later slots it covers are emptied. With slots "FALL" and "OFF LADDER", the second uncoded,
  // the item's text is the full description and "OFF LADDER" is cleared for its blank; a lone
  // "LADDER" would stay.
  bool later_coded = false;
  for (int k = later; k < kInjurySlotCount; ++k) {
    const term_slot& s = injury_slots[static_cast<size_t>(k)];
    if (!s.ern.Empty() && s.ern != kNotFoundErn) later_coded = true;
  }
  if (later_coded) {
    item.term_text = slot_term;
    item.context_text = work_record.injuryDescription.View();
    return;
  }
  item.term_text = work_record.injuryDescription.View();
  item.context_text = work_record.injuryDescription.View();
  for (int k = later; k < kInjurySlotCount; ++k) {
    term_slot& s = injury_slots[static_cast<size_t>(k)];
    if (IsReplaceableInjuryTerm(s.term.View())) s.Clear();
  }
}

bool IsIOK(char letter) { return letter == 'I' || letter == 'O' || letter == 'K'; }

void CollectFromCauseLines(PassState& st) {
  for (int l = 0; l < kLineGroupCount; ++l) {
    for (int m = 0; m < kSlotCount && st.count < kExternalItemCount; ++m) {
      term_slot& slot = line_groups[static_cast<size_t>(l)].slots[static_cast<size_t>(m)];
      // The first blank slot ends the line; terms behind a gap are not collected.
      if (slot.term.Empty() || !AboveBlank(slot.term.At(0))) break;
      const std::string_view term = slot.term.View();
      if (term[0] == 'F' && (contains(term, "FALL") || contains(term, "FELL") || contains(term, "FALLING"))) {
        // A fall told only in the cause lines is added to the pass's copy of the description. That
        // copy is used just for the letter test in CollectFromInjury; the item texts come from
        // work_record, so the added word does not appear in them. The new text is built as a
        // separate string because `inj` is a view of st.injury.
        const std::string_view inj = st.injury.View();
        if (!contains(inj, "FALL") && !contains(inj, "FELL") && !contains(inj, "FALLING") && inj.size() <= 245) {
          std::string text = trim_right(trim_left(inj));
          text += " FALL";
          st.injury = text;
        }
      }
      NoteDrowning(term);
      extern_mark = 0;
      if (!is_external_term(slot.term.View(), slot.ern.View())) continue;
      // A rewrite that would not fit the slot's term is not made.
      slot.term = ExpandWeapons(slot.term.View(), decltype(slot.term)::kCapacity);
      ExternalCode scratch;
      // The term is read from the slot again, since `term` is a view of text that has just been
      // rewritten. The expanded weapon name stays in the slot even if the letter test below
      // rejects the term.
      TokensOf(slot.term.View(), st.tokens);
      // Only the letter counts here; the code in `scratch` is dropped and the item starts with an
      // empty code, to be filled by the later stages.
      if (!IsIOK(external_cause_letter(st.tokens, 0, scratch))) continue;
      external_item& item = st.items[static_cast<size_t>(st.count)];
      item.line = l;
      item.slot = m;
      item.term_text = slot.term.View();
      item.context_text = slot.term.View();
      item.code.Clear();
      item.is_extern = extern_mark;
      ++st.count;
      st.extern_count += extern_mark;
    }
  }
}

void CollectFromInjury(PassState& st) {
  for (int n = 0; n < kInjurySlotCount && st.count < kExternalItemCount; ++n) {
    term_slot& slot = injury_slots[static_cast<size_t>(n)];
    if (!AboveBlank(slot.term.At(0))) break;
    extern_mark = 0;
    NoteDrowning(slot.term.View());
    if (!is_external_term(slot.term.View(), slot.ern.View())) continue;
    ExternalCode scratch;
    // The letter is asked of the whole description, not of this slot's term, so words elsewhere in
    // the description can qualify the slot.
    TokensOf(st.injury.View(), st.tokens);
    if (!IsIOK(external_cause_letter(st.tokens, 0, scratch))) continue;

    external_item& item = st.items[static_cast<size_t>(st.count)];
    item.line = kInjuryLine;
    item.slot = n;
    item.is_extern = extern_mark;
    st.extern_count += extern_mark;
    // An extern item keeps to its own term and leaves the later slots alone; any other item may
    // take over the whole description.
    if (item.is_extern == 1) {
      item.term_text = slot.term.View();
      item.context_text = slot.term.View();
    } else {
      SetInjuryItemTexts(item, slot.term.View(), n + 1);
    }
    item.code.Clear();
    item.joined_into = -1;
    ++st.count;
    ++st.injury_count;

    bool second = false;
    // For these numbers the extern term keeps slot n, and a second item that is not extern is made
    // from the same term with slot n + 1 as its target, so that a code can stand behind the term.
    if (item.is_extern == 1)
      for (std::string_view e : kSecondItemErns)
        if (slot.ern == e) second = true;
    // The second item takes the next injury slot: there must be one, and room in the list.
    if (!second || n + 1 >= kInjurySlotCount || st.count >= kExternalItemCount) continue;
    extern_mark = 0;
    // Copied from the back so that no slot is overwritten before it has moved. What stood in the
    // last slot is lost.
    for (int k = kInjurySlotCount - 2; k >= n + 1; --k)
      injury_slots[static_cast<size_t>(k + 1)] = injury_slots[static_cast<size_t>(k)];
    external_item& next = st.items[static_cast<size_t>(st.count)];
    next.line = kInjuryLine;
    next.slot = n + 1;
    next.is_extern = 0;
    SetInjuryItemTexts(next, slot.term.View(), n + 1);
    next.code.Clear();
    next.joined_into = -1;
    ++st.count;
    ++st.injury_count;
  }
}

// Candidate stage of one item: the candidate code, the mechanism words and the place suffix.
char CandidateStage(PassState& st, external_item& item) {
  // The suffix is added after the classification, so the place words first count in the final
  // stage. The letter passes the guard before that: a K taken back brings no place with it.
  // Mechanism words are left in st.mechanism for the caller.
  char letter = ' ';
  TokensOf(item.term_text.View(), st.tokens);
  classify_external(st.tokens, item.code, st.mechanism, 0, item.context_text.View(), letter);
  DrowningGuard(letter, item.code);
  add_place_suffix(item.term_text, letter);
  return letter;
}

// Final stage of a text: 1 when its code is accepted.
int FinalStage(PassState& st, const ExternalText& text, ExternalCode& code, std::string_view context, char& letter) {
  // Same sequence as the candidate stage but with mode 1 and no suffix. A K taken back counts as
  // not accepted, whatever the classification returned.
  TokensOf(text.View(), st.tokens);
  int accepted = classify_external(st.tokens, code, st.mechanism, 1, context, letter);
  if (DrowningGuard(letter, code)) accepted = 0;
  return accepted;
}

void SingleItem(PassState& st) {
  external_item& item = st.items[0];
  CandidateStage(st, item);
  char letter = ' ';
  const int accepted = FinalStage(st, item.term_text, item.code, item.context_text.View(), letter);
  if (accepted != 0 && !st.mechanism.Empty()) {
    // The mechanism term goes into the item's slot and item.slot rises by one, so WriteBack puts
    // the code right behind it.
    TokensOf(st.mechanism.View(), st.tokens2);
    insert_position_term(st.tokens2, item.line, item.slot, true);
  }
}

// Items on the same line at or after the slot move on by one, but for item p.
void RenumberAfterInsert(PassState& st, int p) {
  // Called after the item's own slot has risen. If item p went from slot 1 to 2, an item at slot 2
  // of the same line now goes to 3, because its term was moved there; an item at slot 0 keeps its
  // number. Without this WriteBack would hit the wrong slots.
  const external_item& moved = st.items[static_cast<size_t>(p)];
  for (int q = 0; q < st.count; ++q) {
    if (q == p) continue;
    external_item& other = st.items[static_cast<size_t>(q)];
    if (other.line == moved.line && other.slot >= moved.slot) ++other.slot;
  }
}

void MechanismTerm(PassState& st, int p) {
  external_item& item = st.items[static_cast<size_t>(p)];
  // With COLLAPSED among them, the other mechanism words are dropped before the look-up and the
  // classification.
  if (contains(st.mechanism.View(), "COLLAPSED")) st.mechanism = "COLLAPSED";
  TokensOf(st.mechanism.View(), st.tokens2);
  TermText term;
  EntityNumber ern(kNotFoundErn);
  int32_t n = count_tokens(st.tokens2);
  sort_tokens_by_category(st.tokens2, n);
  LookUpTokens(st.tokens2, term, ern);

  // classify_external gets st.mechanism as a parameter it may write, so the context is passed from
  // a copy and cannot change under the call.
  st.mechanism_copy = st.mechanism.View();
  char letter2 = ' ';
  classify_external(st.tokens2, st.second_code, st.mechanism, 0, st.mechanism_copy.View(), letter2);
  DrowningGuard(letter2, st.second_code);

  const ExternalCode& second = st.second_code;
  // The mechanism gets no slot of its own when it has a code that adds no other letter and its
  // entity number starts with 9 or E. With item code ">O1", a second code ">O2" and a number
  // starting with 9 end the step; a second code ">K2" goes on to the insertion.
  const bool stays = !second.Empty() && (second.At(0) != '>' || second.At(1) == item.code.At(1)) &&
                     char_in_set(ern.At(0), "9E");
  if (stays) return;
  // insert_position_term returns nothing; a changed slot number is the sign that it inserted.
  const int32_t before = item.slot;
  insert_position_term(st.tokens2, item.line, item.slot, true);
  if (item.slot != before) {
    RenumberAfterInsert(st, p);
  } else if (second.At(0) == '>' && second.At(1) != item.code.At(1) && second.At(1) != '$') {
    // The words found no place, being unknown or already on the line, so the second code itself is
    // tried as a term. This is done only for a code with another letter, and not for "$".
    TokensOf(second.View(), st.tokens3);
    insert_position_term(st.tokens3, item.line, item.slot, true);
    if (item.slot != before) RenumberAfterInsert(st, p);
  }
}

void CandidateSteps(PassState& st) {
  for (int p = 0; p < st.count; ++p) {
    external_item& item = st.items[static_cast<size_t>(p)];
    CandidateStage(st, item);
    // An item whose K was taken back has a blank code and so gets no mechanism term.
    if (item.code.At(0) == '>' && !st.mechanism.Empty() && item.is_extern == 0) MechanismTerm(st, p);
  }
}

void AppendBounded(ExternalText& text, std::string_view more) { text.Append(more); }

void JoinSteps(PassState& st) {
  bool injury_not_added = true;
  for (int a = 0; a < st.count; ++a) {
    for (int b = 0; b < st.count; ++b) {
      external_item& ia = st.items[static_cast<size_t>(a)];
      external_item& ib = st.items[static_cast<size_t>(b)];
      // An extern item can be taken in but never takes in another. An item is joined once at most,
      // and two items cannot be joined into each other.
      if (ib.joined_into != -1 || ia.is_extern != 0 || ia.joined_into == b || b == a) continue;
      if (!codes_compatible(ia.code, ib.code)) continue;
      // Merging first drops repeated words, which leaves more of the bounded text for the term
      // appended next.
      merge_star_joins(ia.term_text);
      AppendBounded(ia.term_text, " * ");
      AppendBounded(ia.term_text, ib.term_text.View());
      // The blank code makes FinalSteps pass over the joined item. Its line and slot stay, because
      // WriteBack needs them to empty the slot.
      ib.code = kSixBlanks;
      ib.joined_into = a;
      ib.term_text.Clear();
      ia.joined_from = b;
      if (ib.is_extern == 0) {
        AppendBounded(ia.context_text, " ");
        AppendBounded(ia.context_text, ib.context_text.View());
      }
      // Done once per pass at most, and only with exactly four injury items: the full description
      // follows the joined terms, and the later merge removes the words already held.
      if (ib.line == kInjuryLine && injury_not_added && st.injury_count == 4) {
        ExternalText description(work_record.injuryDescription.View());
        punctuation_to_blanks(description);
        AppendBounded(ia.term_text, " *** ");
        AppendBounded(ia.term_text, description.View());
        ia.joined_from = b;
        injury_not_added = false;
      }
    }
  }
}

void FinalSteps(PassState& st) {
  // Mechanism items are appended from j on while st.count stays as it was, so the loop does not
  // classify the items it has just added.
  int j = st.count;
  for (int p = 0; p < st.count; ++p) {
    external_item& item = st.items[static_cast<size_t>(p)];
    // JoinSteps joins nothing into an extern item, so its joined_from is still -1 and it gets no
    // code here. It contributes only through the item that took it in.
    if (!AboveBlank(item.code.At(1)) || (item.is_extern != 0 && item.joined_from < 0)) {
      item.code = kSixBlanks;
      continue;
    }
    merge_star_joins(item.term_text);
    char letter = ' ';
    const int accepted = FinalStage(st, item.term_text, item.code, item.context_text.View(), letter);
    if (accepted == 0 || st.mechanism.Empty()) continue;
    // The copy serves twice: as a context that the call cannot alter, and as the text of the new
    // item, since st.mechanism may hold something else afterwards.
    st.mechanism_copy = st.mechanism.View();
    char letter2 = ' ';
    TokensOf(st.mechanism.View(), st.tokens2);
    int accepted2 = classify_external(st.tokens2, st.second_code, st.mechanism, 1, st.mechanism_copy.View(), letter2);
    if (DrowningGuard(letter2, st.second_code)) accepted2 = 0;
    // A mechanism item needs a free entry of the list.
    if (accepted2 == 0 || st.second_code.At(1) == item.code.At(1) || j >= kExternalItemCount) continue;
    external_item& mech = st.items[static_cast<size_t>(j)];
    mech = external_item{};
    mech.term_text = st.mechanism_copy.View();
    mech.code = st.second_code.View();
    mech.line = item.line;
    // The slot after the item's own. If that lies past the last slot, WriteBack leaves the item
    // out.
    mech.slot = item.slot + 1;
    ++j;
  }
  st.count = j;
}

void CombinedItem(PassState& st) {
  const int n = st.count;
  // The combined item needs a free entry of the list.
  if (n >= kExternalItemCount) return;
  external_item& combined = st.items[static_cast<size_t>(n)];
  // Reached only when all items are extern. The first item is copied to the slot behind its own
  // and the later slots move on. The other items need no new slot numbers: they have no code and
  // are not joined, so WriteBack does not touch their slots.
  combined = st.items[0];
  combined.slot += 1;
  if (combined.line == kInjuryLine) {
    for (int k = kInjurySlotCount - 2; k >= combined.slot; --k)
      injury_slots[static_cast<size_t>(k + 1)] = injury_slots[static_cast<size_t>(k)];
  } else if (combined.line >= 0 && combined.line < kLineGroupCount) {
    auto& slots = line_groups[static_cast<size_t>(combined.line)].slots;
    for (int k = kSlotCount - 2; k >= combined.slot; --k) slots[static_cast<size_t>(k + 1)] = slots[static_cast<size_t>(k)];
  }
  for (int k = 1; k < n; ++k) {
    const external_item& other = st.items[static_cast<size_t>(k)];
    // The 5 is the length of " *** ", so the result stays within the 499 characters of the text:
    // 300 + 194 + 5 = 499 is joined, 300 + 195 + 5 = 500 is not. A term that is too long is left
    // out whole, and a shorter one after it may still be added.
    if (combined.term_text.Length() + other.term_text.Length() + 5 < 500) {
      combined.term_text.Append(" *** ");
      combined.term_text.Append(other.term_text.View());
    }
  }
  merge_star_joins(combined.term_text);
  char letter = ' ';
  // This first run is made for its letter alone, which add_place_suffix needs; the second run,
  // with the place in the text, decides whether the item enters the list.
  FinalStage(st, combined.term_text, combined.code, combined.context_text.View(), letter);
  add_place_suffix(combined.term_text, letter);
  if (FinalStage(st, combined.term_text, combined.code, combined.context_text.View(), letter) != 0) st.count = n + 1;
}

// A ">" and a letter alone are not enough: ">O" is refused, ">O1" passes.
bool IsFinalCode(const ExternalCode& code) { return code.At(0) == '>' && code.Length() >= 3; }

void WriteBack(PassState& st) {
  for (int p = 0; p < st.count; ++p) {
    const external_item& item = st.items[static_cast<size_t>(p)];
    term_slot* slot = SlotOf(item.line, item.slot);
    if (IsFinalCode(item.code)) {
      if (slot == nullptr) continue;  // a slot after the last one: nowhere to write
      slot->term = item.code.View();
      if (item.line == kInjuryLine) {
        LookupTerm(slot->term, slot->ern, st.attribute);
      } else {
        // The look-up works on a copy, so whatever it does to its argument, the slot of the cause
        // line keeps the item's code.
        ExternalCode code = item.code;
        FixedText<6> ern;
        LookupTerm(code, ern, st.attribute);
        slot->ern = ern.View();
      }
      continue;
    }
    // From here on only joined items matter. Their slots are emptied when the item that took them
    // in has a code; if it ended without one, the term stays, so nothing is lost. In the injury
    // slots a plain single word stays in either case.
    if (item.joined_into < 0 || item.joined_into >= st.count || item.is_extern != 0 || slot == nullptr) continue;
    if (!AboveBlank(st.items[static_cast<size_t>(item.joined_into)].code.At(0))) continue;
    if (item.line != kInjuryLine || IsReplaceableInjuryTerm(slot->term.View())) slot->Clear();
  }
}

}  // namespace

bool is_ext_ern(std::string_view ern) {
  Token probe;
  probe.word = ern;
  if (lookup_by_kind(probe, 'N') != 1) return false;
  extern_mark = 1;
  return true;
}

bool is_external_term(std::string_view term, std::string_view ern) {
  // Returns with extern_mark untouched, so the collected item counts as not extern.
  if (ern == kExternErn) return true;
  if (is_ext_ern(ern)) {
    TokenArray tokens;
    bool result = true;
    TokensOf(term, tokens);
    for (int i = 0; i < kTokenCount && tokens[static_cast<size_t>(i)].category != -1; ++i)
      if (tokens[static_cast<size_t>(i)].HasBit(1)) result = false;
    // These two numbers are still external terms, but the mark set by is_ext_ern is taken back, so
    // their items can be classified and can take in others.
    if (ern == "077821" || ern == "093289") extern_mark = 0;
    return result;
  }
  if (ern.empty() || ern[0] != '9') return false;
  TokenArray tokens;
  TokensOf(term, tokens);
  const int end = count_tokens(tokens);
  for (int i = 0; i < end; ++i)
    if (tokens[static_cast<size_t>(i)].HasBit(3)) return true;
  // No token had bit 3, so a token with bit 9 is needed. The loop runs to the end even after
  // finding one, because a later token without bit 9 and of a category above 6 still sets
  // extern_mark.
  bool result = false;
  for (int i = 0; i < end; ++i) {
    const Token& t = tokens[static_cast<size_t>(i)];
    if (t.HasBit(9))
      result = true;
    else if (t.category > 6)
      extern_mark = 1;
  }
  return result;
}

void insert_position_term(TokenArray& tokens, int line, int32_t& slot, bool advance) {
  if (tokens[0].category < 0) return;
  TermText term;
  EntityNumber ern(kNotFoundErn);
  int32_t n = count_tokens(tokens);
  sort_tokens_by_category(tokens, n);
  LookUpTokens(tokens, term, ern);
  if (ern == kNotFoundErn && !contains(term.View(), "WOUND")) return;

  const bool in_group = line <= 12;
  if (in_group && (line < 0 || line >= kLineGroupCount)) return;  // no such line group
  term_slot* slots = in_group ? line_groups[static_cast<size_t>(line)].slots.data() : injury_slots.data();
  const int last = (in_group ? kSlotCount : kInjurySlotCount) - 1;
  if (slot < 0 || slot > last) return;
  // A term already on the line is not repeated. The slot number stays as it was, which callers
  // read as "not inserted".
  for (int k = 0; k <= last; ++k)
    if (slots[k].term == term.View()) return;
  // The term in `slot` is replaced, not moved, and slot + 1 is left for the caller's code. With
  // coded slots A, B, C and a new term M at slot 0 the line becomes M, B, B, C; `slot` is then 1,
  // and WriteBack puts the code over the first B. Slots without an entity number are not copied
  // on.
  if (advance)
    for (int f = last; f >= slot + 2; --f)
      if (!slots[f - 1].ern.Empty()) slots[f] = slots[f - 1];
  slots[slot].term = term.View();
  slots[slot].ern = ern.View();
  if (advance) ++slot;
}

void punctuation_to_blanks(ExternalText& text) {
  static constexpr std::string_view kMarks[] = {".", ",", ";", "-", " AND ", ":", "/"};
  for (;;) {
    // Each round replaces one occurrence per mark, hence the outer loop: "A.B.C" becomes "A B.C",
    // then "A B C", and a third round without change ends it. No replacement lengthens the text or
    // adds a mark, so the loop ends.
    std::string t = text.Str();
    const std::string before = t;
    for (std::string_view mark : kMarks) t = replace_substring(t, mark, " ", 500);
    if (t == before) return;
    text = t;
  }
}

void merge_star_join(ExternalText& text) {
  const int star = index_of_char(text.View(), '*');
  if (star < 0) return;
  TokenArray left;
  TokenArray right;
  TokensOf(substring(text.View(), 0, star - 1), left);
  int32_t left_count = count_tokens(left);
  if (left_count > 0 && left[0].word == "MVA") delete_token(left, left_count, 0);
  TokensOf(substring(text.View(), star + 1, 500), right);
  int32_t right_count = count_tokens(right);
  // After a deletion `i` stays, because the next token has moved into its place. Words are
  // compared with the left side only. If the token stage keeps the words as they are, "MVA DRIVER
  // * DRIVER HIT TREE" becomes "DRIVER HIT TREE".
  for (int i = 0; i < right_count;) {
    if (tokens_have_word(left, left_count, right[static_cast<size_t>(i)].word.View()))
      delete_token(right, right_count, i);
    else
      ++i;
  }
  std::string joined;
  for (int i = 0; i < left_count; ++i) {
    joined += left[static_cast<size_t>(i)].word.View();
    joined += ' ';
  }
  for (int i = 0; i < right_count; ++i) {
    joined += right[static_cast<size_t>(i)].word.View();
    joined += ' ';
  }
  text = trim_right(joined);
}

void merge_star_joins(ExternalText& text) {
  // Each join rebuilds the text from token words, which never hold a "*" (it is a delimiter of
  // the token stage): every join takes one "*" out.
  while (text.View().find('*') != std::string_view::npos) merge_star_join(text);
}

void add_place_suffix(ExternalText& text, char letter) {
  // The place text is cleaned as the classification cleans it, on a copy: coding never changes
  // the text the coder keyed.
  std::string cleaned;
  // Called for the cleaned text only; the category it returns is not used.
  place_of_injury_category(work_record.placeOfInjury.View(), 0, &cleaned);
  const std::string_view t = text.View();
  // With O, "FELL OFF ROOF" gets the place and "FELL OFF LADDER TO FLOOR" does not. The tests look
  // for substrings, so GET inside a longer word also prevents the suffix. The decision is made
  // before the appends, while the view `t` still matches the text.
  const bool suffix =
      letter == 'K' || (letter == 'O' && (contains(t, "FLOOR") || contains(t, "ROOF") || contains(t, "LANDING")) &&
                        !contains(t, "LADDER") && !contains(t, "GET"));
  if (!suffix) return;
  text.Append(" ");
  text.Append(cleaned);
}

bool codes_compatible(ExternalCode& a, ExternalCode& b) {
  a = trim_right(a.View());
  b = trim_right(b.View());
  const std::string_view av = a.View();
  const std::string_view bv = b.View();
  // '\0' stands for a code without a letter, as six blanks are trimmed to an empty text.
  const char a1 = av.size() >= 2 ? av[1] : '\0';
  const char b1 = bv.size() >= 2 ? bv[1] : '\0';
  auto is_letter = [](char c) { return c >= 'A' && c <= 'Z'; };
  auto o_partner = [](char c) { return c == '\0' || char_in_set(c, "BCDFGKMN"); };
  // The leading letter of one code may stand anywhere in the other: ">I1" fits ">K2I3" but not
  // ">K2". An O also fits a code led by one of its partner letters or one without a letter, so
  // ">O1" fits ">K2". A "$" in either code fits everything.
  if (!av.empty() && is_letter(a1) && contains(bv, std::string_view(&a1, 1))) return true;
  if (!bv.empty() && is_letter(b1) && contains(av, std::string_view(&b1, 1))) return true;
  if (!av.empty() && a1 == 'O' && o_partner(b1)) return true;
  if (!bv.empty() && b1 == 'O' && o_partner(a1)) return true;
  return contains(av, "$") || contains(bv, "$");
}

void ExternalCausePass() {
  // One state for the program, cleared at the start of each pass: the pass runs on one thread
  // and never inside itself, and clearing what the last pass wrote costs far less than a new
  // state of some 50 kB for every certificate.
  static PassState state;
  PassState* st = &state;
  st->Reset();
  // Only the pass's copy is expanded; the description in work_record stays as keyed.
  st->injury = ExpandWeapons(work_record.injuryDescription.View(), kExternalTextWidth);
  drown_seen = false;
  submer_seen = false;

  CollectFromCauseLines(*st);
  CollectFromInjury(*st);

  // Both counts are taken before any step changes the list. A lone extern item needs no code, and
  // setting the count to 0 makes WriteBack leave its slot alone. The join path needs at least one
  // item that is not extern, since only such an item can take in others.
  const int n = st->count;
  const int e = st->extern_count;
  if (n == 1 && st->items[0].is_extern != 0) {
    st->count = 0;
  } else if (n == 1) {
    SingleItem(*st);
  } else if (n > 1 && e < n) {
    CandidateSteps(*st);
    JoinSteps(*st);
    FinalSteps(*st);
  } else if (n > 1) {
    CombinedItem(*st);
  }
  WriteBack(*st);
}

bool external_cause_active() { return !ProcessShell().ExternalProcessingOff() && !external_cause_suspended; }

void external_cause_step() {
  if (external_cause_active()) ExternalCausePass();
  // Cleared whether or not the pass ran, so the suspension does not reach the next certificate.
  external_cause_suspended = false;
}

}  // namespace plox
