// The phrase rules, in their order. The notation is explained in phrase_rule_notation.h; the
// conditions and changes that the notation cannot write come first, as small functions.
#include <algorithm>
#include <string>

#include "common/base/strfuns.h"
#include "entry/literal/EXTCLASS.h"
#include "entry/literal/cause_line.h"
#include "entry/literal/phrase_rule_notation.h"
#include "entry/literal/place_interval.h"

namespace plox::phrase {

namespace {

// --- Conditions -------------------------------------------------------------------------------

bool ListHasWordWhere(const Context& c, bool (*test)(std::string_view)) {
  for (int i = 0; i < c.Count() && i < kTokenCount; ++i)
    if (test(c.list.Word(i))) return true;
  return false;
}

// A token other than P has the attribute bit.
bool OtherTokenHasBit(const Context& c, int bit) {
  for (int i = 0; i < c.Count() && i < kTokenCount; ++i)
    if (i != c.p && ((c.list.Attributes(i) >> bit) & 1u) != 0) return true;
  return false;
}

bool NeitherInjuryWordOrThreeTokens(const Context& c) {  // 5
  return (!c.HasBit(0, 3) && !c.HasBit(2, 3)) || c.Count() == 3;
}
bool NotHipWithFemur(const Context& c) {  // 24
  return !(c.list.Contains("HIP") && InListSet(c.list, "FEMUR | FEMORAL"));
}
bool FirstAndBeforeP(const Context& c) {  // 62
  const int first = token_index_of_word(*c.list.Array(), c.Count(), "AND");
  return first >= 0 && first < c.p;
}
bool LongerThanFive(const Context& c) { return c.W(0).size() > 5; }  // 87
bool WeaponNumber(const Context& c) {  // 102
  return InListSet(c.list, "PISTOL | HANDGUN | REVOLVER | SHOTGUN | RIFLE") ||
         (c.list.Contains("MILITARY") && !c.list.Contains("NON"));
}
// TYPE at P+2, P+3 or P+4, right after ASPIRATION.
bool AspirationTypeNear(const Context& c) {
  for (int k = 2; k <= 4; ++k)
    if (c.W(k) == "TYPE" && c.W(k - 1) == "ASPIRATION") return true;
  return false;
}
bool AspirationWithoutTypeNear(const Context& c) {  // 109
  return c.list.Contains("ASPIRATION") && !AspirationTypeNear(c);
}
bool BeforeFirstMetastasisMarker(const Context& c) {  // 123
  for (int i = 0; i < c.Count() && i < kTokenCount; ++i)
    if (InSet(c.list.Word(i), "M | MES | MIS")) return c.p < i;
  return true;  // no marker: every position comes before it
}
bool NotSitesOnBothSides(const Context& c) {  // 123
  return !(c.list.CategoryBefore(c.p, 5) && c.list.CategoryAfter(c.p, 5));
}
bool InjuryWordOrAccident(const Context& c) {  // 125
  return OtherTokenHasBit(c, 3) || c.list.Contains("ACCIDENT");
}
bool FirstWordStandsAlone(const Context& c) {  // 127
  return c.list.Category(1) != 0 && !attribute_after(*c.list.Array(), 0, 3);
}
bool NotAtAfterInjuryWord(const Context& c) {  // 129
  return !(c.W(0) == "AT" && c.HasBit(-1, 3));
}
bool NoOrganWord(const Context& c) {  // 129
  static constexpr std::string_view kBeginnings[] = {"CARD",  "GROW", "CORO", "PUL",   "MARROW", "MEDU", "SINUS",
                                                     "TUBE",  "ANOX", "TB",   "ARRH",  "ULC",    "CIRC", "HYPOX",
                                                     "HEART", "LUNG", "MYO",  "SUBEN", "VENT",   "ASYS", "CERE",
                                                     "CERV",  "CHF",  "BON",  "CONG",  "DEVEL",  "RESP"};
  for (std::string_view b : kBeginnings)
    if (tokens_have_prefix(*c.list.Array(), c.Count(), b)) return false;
  return true;
}
bool HeartDiseaseOrGeneralized(const Context& c) {  // 135
  return (c.list.Contains("HEART") && c.list.Contains("DISEASE")) || c.list.Contains("GENERALIZED");
}
bool VehicleInList(const Context& c) {  // 140, 141
  return ListHasWordWhere(c, [](std::string_view w) { return is_vehicle_word(w); });
}
bool SecondTokenClassified(const Context& c) { return c.C(1) != -1; }  // 142
bool StruckBy(const Context& c) {  // 143
  return InListSet(c.list, "STRUCK BY | HIT BY | STRUCKBY") ||
         ((c.list.Contains("STRUCK") || c.list.Contains("HIT")) && c.list.Contains("BY"));
}
bool VehicleWithinThree(const Context& c) {  // 145
  for (int k = 1; k <= 3; ++k)
    if (c.p + k < c.Count() && is_vehicle_word(c.W(k))) return true;
  return false;
}
bool WeightUnitInList(const Context& c) { return has_weight_unit(c.list); }  // 146
bool NotVaricesWithUlcer(const Context& c) {  // 149
  return !(c.list.Contains("VARICES") && c.list.Contains("ULCER"));
}
bool NoOtherInjuryWord(const Context& c) { return !OtherTokenHasBit(c, 3); }  // 150
// 152, 153: the word after ON is not a pedestrian, and the list names a vehicle of the classes
// that collide head on.
bool HeadOnCollision(const Context& c, int after) {
  if (word_i_class(c.W(after)) == 14) return false;
  for (int i = 0; i < c.Count() && i < kTokenCount; ++i) {
    const int k = word_i_class(c.list.Word(i));
    if (k == 0 || k == 13 || k == 23 || k > 27) return true;
  }
  return false;
}
bool HeadOn(const Context& c) { return HeadOnCollision(c, 2); }
bool HeadDashOn(const Context& c) { return HeadOnCollision(c, 3); }
bool AfterWordEndingInIc(const Context& c) {  // 173
  const std::string_view w = c.W(-1);
  return w.size() >= 2 && w.substr(w.size() - 2) == "IC";
}
bool FewerThanAHundred(const Context& c) { return c.Count() < kTokenCount; }  // 176
bool RuleOutNotNegated(const Context& c) {  // 218
  return c.p == 0 || !(c.W(-1) == "CANNOT" || c.W(-1) == "NOT");
}
bool NextIsAndOrEnd(const Context& c) { return c.W(1) == "AND" || c.p + 1 == c.Count(); }
bool BacteriaAlone(const Context& c) {  // 234
  if (c.p == 0) return NextIsAndOrEnd(c);
  return c.W(-1) == "AND" && NextIsAndOrEnd(c);
}
bool DiabeticAlone(const Context& c) {  // 235
  if (c.p == 0) return c.C(1) <= 0 && c.W(1) != "(";
  return c.C(-1) == 0 && c.C(1) < 1 && !c.list.Contains("(");
}
bool ObsAlone(const Context& c) {  // 236
  if (c.p == 0) return c.C(1) <= 0;
  return c.C(-1) == 0 && c.C(1) < 1;
}
bool SiteInRun(const Context& c) {  // 236: from after the nearest connective before P to the next one
  int start = c.p;
  while (start > 0 && c.list.Category(start - 1) != 0) --start;
  for (int i = start; i < c.Count() && i < kTokenCount; ++i) {
    if (i > c.p && c.list.Category(i) == 0) break;
    if (c.list.Category(i) == 5) return true;
  }
  return false;
}
bool ArrivedDead(const Context& c) {  // 237
  int n = 0;
  for (int i = 0; i < c.Count() && i < kTokenCount; ++i)
    if (((c.list.Attributes(i) >> 9) & 1u) != 0 || InSet(c.list.Word(i), "HOSPITAL | EMERGENCY | AMBULANCE")) ++n;
  return n > 3;
}
bool BetweenVehicles(const Context& c) {  // 248
  return c.p > 0 && c.p + 1 < c.Count() && is_vehicle_word(c.W(-1)) && is_vehicle_word(c.W(1));
}
bool HeadOnImpact(const Context& c) {  // 260
  const bool afterHead = c.W(-1) == "HEAD" || (c.p > 1 && c.W(-1) == "DASH" && c.W(-2) == "HEAD");
  return afterHead && c.HasBit(1, 3);
}
bool BetweenSites(const Context& c) { return c.C(-1) == 5 && c.C(1) == 5; }  // 260
bool OfBeforeNoCondition(const Context& c) {  // 265
  if (c.p >= c.Count() - 1) return false;
  int j = c.p + 1;
  while (j < c.Count() && c.list.Category(j) == 0) ++j;
  while (j < c.Count() && c.list.Category(j) != 0 && c.list.Category(j) < 7) ++j;
  return j >= c.Count() || c.list.Category(j) == 0;
}
bool UnknownPrimaryContext(const Context& c) {  // 267
  const TokenArray& t = *c.list.Array();
  return find_category(t, 8) >= 0 || find_category(t, 6) >= 0 || c.list.Contains("M D") ||
         (c.list.Contains("M") && (c.list.Contains("DISEASE") || c.list.Contains("D")));
}

// --- Changes ------------------------------------------------------------------------------------

void AppendCopyAndLookUp(Context& c) {  // 65
  const int before = c.Count();
  const std::string word(c.W(0));
  c.list.Append(word, c.C(0));
  if (c.Count() > before) c.list.Reclassify(c.Count() - 1);
}
void DeleteFirstModifier(Context& c) {  // 111
  const int i = find_category(*c.list.Array(), 2);
  if (i >= 0) c.list.Delete(i);
}
void CloseAspirationBracket(Context& c) {  // 116
  if (c.p + 3 == c.Count() - 1)
    c.list.Delete(c.p + 3);
  else
    c.list.SetWord(c.p + 3, "SEMCOL");
}
// 139: the letter followed by the value of the number at P+k.
void LetterAndNumber(Context& c, int k) {
  std::string w(1, c.W(0).empty() ? ' ' : c.W(0)[0]);
  w += std::to_string(to_long(c.W(k)));
  c.list.SetWord(c.p, w);
}
void LetterAndNextNumber(Context& c) { LetterAndNumber(c, 1); }
void LetterAndNumberAfterDash(Context& c) { LetterAndNumber(c, 2); }
void MetastasisMarker(Context& c) {  // 144
  if (c.W(1) == "DOT") c.list.Delete(c.p + 1);
  if (c.list.CategoryAfter(c.p, 8)) {
    c.list.SetWord(c.p, "M");
    c.list.SetCategory(c.p, 2);
  } else {
    c.list.SetWord(c.p, "MIS");
    c.list.SetCategory(c.p, 8);
  }
}
void BleedingFromSite(Context& c) {  // 149
  if (c.W(1) == "FROM" && c.C(2) == 5) c.list.Delete(c.p + 1);
}
void RemoveAlcoholUnits(Context& c) {  // 154
  int i = 0;
  while (i < c.Count() && i < kTokenCount) {
    const std::string_view w = c.list.Word(i);
    const std::string bare = remove_chars(w, "0123456789");
    if (InSet(w, "PERCENT | PER | CENT") || InSet(bare, "% | GMS% | MG")) {
      c.list.Delete(i);
      if (i > 0 && c.list.IsNumberAt(i - 1)) {
        c.list.Delete(i - 1);
        --i;
      }
    } else {
      ++i;
    }
  }
}
void SitesOfTheGunshot(Context& c) {  // 182
  for (int j = c.p - 1; j >= 0 && c.list.Category(j) != 0; --j)
    if (c.list.Category(j) == 5) c.list.SetAttributes(j, 1);
  for (int j = c.p + 1; j < c.Count() && j < kTokenCount && c.list.Category(j) > 0; ++j)
    if (c.list.Category(j) == 5) c.list.SetAttributes(j, 1);
}
void DropTimesTwo(Context& c) {  // 183: X after 2
  c.list.Delete(c.p);
  c.list.Delete(c.p - 1);
  c.p = std::max(c.p - 2, 0);
}
void WithBeforeSecondary(Context& c) {  // 190
  if (c.p > 0 && c.C(-1) != 0) {
    c.list.Insert(c.p, "WITH", 0, 0);
    c.p += 1;
  }
}
// 229, 231: the wound word goes into P; with the other wound word in the list it becomes the
// puncture knife wound.
void WoundOf(Context& c, std::string_view word, std::string_view other) {
  c.list.SetWord(c.p, word);
  c.list.DeleteAll("WOUND");
  c.list.DeleteAll("WOUNDS");
  if (c.list.Contains(other)) {
    c.list.SetWord(c.p, "PUNCTURE KNIFE WOUND");
    c.list.DeleteAll(other);
  }
  if (c.p < c.Count()) c.list.SetCategory(c.p, 7);
}
void KnifeWound(Context& c) { WoundOf(c, "KNIFE WOUND", "PUNCTURE"); }
void PunctureWound(Context& c) { WoundOf(c, "PUNCTURE WOUND", "KNIFE"); }
void DeadOnArrivalOnly(Context& c) {  // 237
  const std::string first(c.list.Word(0));
  const int32_t category = c.C(0);
  const uint32_t attributes = c.list.Attributes(c.p);
  c.list.Clear();
  c.list.Append(first, category);
  c.list.SetAttributes(0, attributes);
}
void BloodAlcoholAfterNumber(Context& c) {  // 242
  Token alcohol = *c.list.At(c.p);
  c.list.SetWord(c.p, "BLOOD");
  if (Token* next = c.list.At(c.p + 1)) {
    alcohol.word = "ALCOHOL";
    *next = alcohol;
  }
  c.list.Reclassify(c.p);
  c.list.SetAttributeBit(c.p, 0, 1);
}
void LaterPossibilityIsOr(Context& c) {  // 263
  for (int j = c.p + 1; j < c.Count() && j < kTokenCount; ++j)
    if (InSet(c.list.Word(j), "OR | POSSIBLE | PROBABLE")) {
      c.list.SetWord(j, "OR");
      c.list.SetCategory(j, 0);
      return;
    }
}

// --- Rules of their own -----------------------------------------------------------------------------

// 81: a connective shares the substance words on one side of it with the conditions.
bool ConnectiveRule(Context& c) {
  TokenList& l = c.list;
  const bool bit1Before = l.Bit1Before(c.p);
  const bool bit1After = l.Bit1After(c.p);
  const bool diseaseBefore = l.DiseaseBefore(c.p);
  if (!bit1Before || bit1After || diseaseBefore) {
    if (bit1After && !bit1Before && !l.DiseaseAfter(c.p))
      for (int j = c.p + 1; j < l.Count() && j < kTokenCount; ++j)
        if (((l.Attributes(j) >> 1) & 1u) != 0 && !l.WordIs(j, "ALCOHOLIC")) l.SetCategory(j, 7);
    return true;
  }
  const bool diabetes = InListSet(c.list, "DIABETES | DI | DM | DIABETIC");
  for (int j = 0; j < c.p; ++j)
    if (((l.Attributes(j) >> 1) & 1u) != 0) l.SetCategory(j, l.WordIs(j, "INSULIN") && diabetes ? 2 : 7);
  return true;
}

// 156: a date written in the words (month, day, year; a dash for a part not given) goes into the
// date text, the first one of a line only.
bool DateRule(Context& c) {
  if (c.p <= 3 || !c.date.Empty()) return false;
  const std::string_view year = c.W(0);
  if (!(year.size() == 4 && is_number_text(year) == 1 && (year.substr(0, 2) == "19" || year.substr(0, 2) == "20")))
    return false;
  const bool monthGiven = c.Num(-4);
  const bool dayGiven = c.Num(-2);
  const bool monthDash = c.W(-4) == "DASH";
  const bool dayDash = c.W(-2) == "DASH";
  if (!((monthGiven || monthDash) && (dayGiven || dayDash))) return false;
  std::string text = monthGiven ? std::string(c.W(-4)) : std::string("01");
  text += '/';
  text += dayGiven ? std::string(c.W(-2)) : std::string("01");
  text += '/';
  text += year;
  c.date = text;
  c.list.Delete(c.p);
  return true;
}

// 208: ETIOLOGY with words of uncertainty.
bool UnknownWordsRule(Context& c) {
  static constexpr std::string_view kWords =
      "UNKNOWN | UNDETERMINED | UNCERTAIN | NOT | KNOWN | OBSCURE | CLEAR | DETERMINED | QUESTIONABLE | "
      "UNCLEAR | UNEXPLAINED | NEVER | NONSPECIFIC | NO | SPECIFIC | IDENTIFIED | ETIOLOGY";
  int first = -1;
  int last = -1;
  for (int i = 0; i < c.Count() && i < kTokenCount; ++i)
    if (InSet(c.list.Word(i), kWords)) {
      if (first < 0) first = i;
      last = i;
    }
  if (first < 0) return false;
  if (first == last) {
    if (c.list.DiseaseBefore(c.p) && c.list.DiseaseAfter(c.p) && !c.list.Contains("ISCHEMIC") &&
        !c.list.Contains("ISCHAEMIC")) {
      c.list.SetWord(c.p, "DUE2");
      c.list.SetCategory(c.p, 0);
    }
    return true;
  }
  if (last != c.Count() - 1) c.list.Insert(last + 1, "AND", 0, 0);
  if (first != 0) {
    c.list.Insert(first, "AND", 0, 0);
    c.p += 1;
  }
  return true;
}

// The words of rule 190 (the second form is "2" and a vertical bar).
constexpr std::string_view kSecondary = "2ND | SECOND | SECONDARY | 2NDARY | SEC | 2|";
// The separators of rule 117.
constexpr std::string_view kPneumonia = "PNEUMONIA | PN | PNEUMONITIS";
constexpr std::string_view kSeparator = "COMMA | SLASH | DASH";
// 201, case 2 and 3.
constexpr std::string_view kAlcoholDiseases = "CIRRHOSIS | DISEASE | DELIRIUM | DEMENTIA | LIVER";
constexpr std::string_view kDash = "DASH | -";
constexpr std::string_view kBlunt = "TRAUMATIC | FORCE | IMPACT";

// clang-format off
constexpr Row kRows[] = {
    R(1, Pat("TREE | CRANE | BEAM", "FELL | FALLING"), Concat(0, 0, " ", 1), Del(1)),
    Or(1, Pat("FALLING", "TREE | CRANE"), Concat(0, 0, " ", 1), Del(1)),
    R(2, Pat("WITHDRAWAL", "DUE2"), Del(1)),
    R(3, Pat("TRIMMING", "TREE"), Del(1)),
    R(4, Pat("TO"), Around(8, 8), ClearBit(0, 0)),
    R(5, Pat(Disease, "OR", Disease), Is(NeitherInjuryWordOrThreeTokens), Concat(0, 0, " OR ", 2), Del(1, 2)),
    R(6, Pat("COMMA"), NotBefore(7, 9), After(8, 8), Del(0)),
    R(7, Pat("SWIMMING POOL"), Word(0, "POOL")),
    R(8, Pat("SWIMMING", "POOL"), Del(0)),
    R(9, Pat("SALT WATER"), Word(0, "SALTWATER")),
    R(10, Pat("FRESH WATER"), Word(0, "FRESHWATER")),
    R(11, Pat("PICK", "UP"), Join("PICKUP")),
    R(12, Pat("PANEL", "TRUCK"), Join("PANELTRUCK")),
    R(13, Pat("NURSING", "HOME"), Join("NURSINGHOME")),
    R(14, Pat("ADULT ONSET", "DIABETES"), InList("INSULIN"), InList("DEPENDENT"),
      Word(0, "ADULTONSETINSULINDEPENDENTDM"), Category(0, 7), Attributes(0, 0), Del(1),
      RemoveEvery("INSULIN | DEPENDENT")),
    R(15, Pat("AORTIC"), InList("MITRAL VALVULAR"), Word(0, "AORTIC VALVULAR")),
    R(16, Pat("(", "ARTERIAL", ")"), InList("CORONARY"), RemoveEvery("( | )")),
    Or(16, Pat("(", "CORONARY", ")"), InList("ARTERIAL"), RemoveEvery("( | )")),
    R(17, Pat("RAIL", "CAR"), Join("RAILCAR")),
    R(18, Pat("EXITED", "TRUCK | PICKUP"), Del(1), RemoveEvery("TRUCK | PICKUP")),
    R(19, Pat("RIDING | RIDER"), Within(1, 2, "BIKE | BICYCLE"), Del(0)),
    R(20, Pat("STEP", "LADDER"), Join("STEPLADDER")),
    R(21, Pat("FIRE", "ESCAPE"), Word(0, "FIREESCAPE"), Category(0, 5), Attributes(0, 8), Rule1(0, 0), Rule2(0, 0),
      Del(1)),
    R(22, Pat("UNKNOWN", "COMMA", "POSSIBLE"), Del(0, 3)),
    R(23, Pat("UNKNOWN", "DASH", "PRESUMED"), Del(0, 3)),
    Or(23, Pat("UNKNOWN", "PRESUMED"), Del(0, 2)),
    R(24, Pat("(", Cat(5), ")"), Is(NotHipWithFemur), WordLook(0, "COMMA"), Del(2)),
    R(25, Pat("(", Cat(4), ")"), Del(2), Del(0)),
    R(26, Pat("INNER", "TUBE"), Join("INNERTUBE")),
    R(27, Pat("WIDE", "SPREAD"), Join("WIDESPREAD")),
    R(28, Pat("ANTERIOR", "WALL", "COMMA", "MYOCARDIAL", "INFARCTION"), Del(2)),
    R(29, Pat("EXCESSIVE", "AMOUNT"), Del(1)),
    R(30, Pat("ON"), Before(5, 5), After(5, 5), Category(0, 2), Attributes(0, 1)),
    R(31, Pat("HIV", "DASH", Number), Del(1, 2)),
    R(32, Pat("CARCINOMA", "DASH", "SARCOMA"), Join("CARCINOSARCOMA"), Del(1)),
    R(33, Pat("ADENO", "DASH", "CARCINOMA"), Join("ADENOCARCINOMA"), Del(1)),
    R(34, Pat("ANEURYSM", "DASH", "ABDOMINAL"), Del(1)),
    R(35, Pat("TRACHEO | SPINO | ARTERIO | TRACHIO", "DASH"), Del(1)),
    R(36, Pat("ESOPHAGEAL", "DASH", "TRACHEAL"), Del(1)),
    Or(36, Pat("TRACHEAL", "DASH", "ESOPHAGEAL"), Del(1)),
    R(37, Pat("CEREBRAL", "DASH", "VASCULAR"), Del(1)),
    Or(37, Pat("VASCULAR", "DASH", "CEREBRAL"), Del(1)),
    Or(37, Pat(), TokenNo(0, "NA | N/A | N\\A | NANA"), DelToken(0)),
    R(38, Pat("NOT", "AN", Disease), Del(0, 3)),
    R(39, Pat("HEAD", "DASH", "ON"), Del(1)),
    R(40, Pat("UNCLEAR", "AND", "LIKELY"), Join("PROBABLE"), Del(1)),
    R(41, Pat("BY", "DASH", "PASS"), Join("BYPASS"), Del(1)),
    R(42, Pat(Bit(3), "CENTER"), Category(1, 2)),
    R(43, Pat("HIV", "INFECTION | INFECTIONS"), Fuse("HIV INFECTION")),
    R(44, Pat("COMPLICATED", "BY"), Fuse("AND"), Look(0)),
    R(45, Pat("CONSISTENT", "WITH"), ContinuationClear, Fuse("AND"), Look(0)),
    Or(45, Pat("ASSOCIATED", "WITH"), ContinuationClear, Fuse("AND"), Look(0)),
    Or(45, Pat("COMPLICATED", "BY"), ContinuationClear, Fuse("AND"), Look(0)),
    R(46, Pat("NEXT", "TO", "BED"), Del(2)),
    R(47, Pat("LYING", "IN", "BED"), Category(0, 2), Category(1, 2), Category(2, 7)),
    R(48, Pat("IN", "PAST"), SetBit(1, 0), SetBit(1, 3)),
    R(49, Pat("DIS"), Word(0, "DISEASE")),
    R(50, Pat("ANATOMIC | ANATOMICAL", "FINDINGS", "CONSISTENT"), Del(0, 3)),
    R(51, Pat("LATE", "EFFECT | EFFECTS"), ClearBit(0, 0), ClearBit(1, 0)),
    R(52, Pat("HUMAN", "IMMUNODEFICIENCY", "VIRUS"), Word(0, "HIV"), Category(0, 7), Del(1, 2)),
    R(53, Pat("RE", "DO"), Word(0, "REDO"), Category(0, 2), Del(1)),
    Or(53, Pat("RE", "DASH", "DO"), Word(0, "REDO"), Category(0, 2), Del(1, 2)),
    R(54, Pat(Bit(3), CatBut(0, "IN"), Bit(3)), Del(1)),
    R(55, Pat("PATIENT", "FALLS | FALL | FELL"), Del(0)),
    R(56, Pat("WHICH | THAT", "FELL"), Del(1)),
    R(57, Pat("FELL | FALL | FALLING", "ON",
              WordOrCat("HIM | HER | DECEDENT | VICTIM | DECEDENTS | VICTIMS | SUBJECT | SUBJECTS | HIS | MR | MRS | "
                        "MS | MISS", 5)),
      Del(0)),
    R(58, Pat("POND", "ROAD | STREET | DRIVE | LANE | AVENUE | CIRCLE"), Del(0)),
    R(59, Pat("SEVERAL", "FALLS | FALL | FELL"), Del(0)),
    R(60, Pat("GUN", "SHOT"), Join("GUNSHOT")),
    R(61, Pat("GUNSHOT", "TO"), WordLook(0, "GUN"), WordLook(1, "SHOT")),
    R(62, Pat("AND", Disease), Is(FirstAndBeforeP), WordLook(0, "SEMCOL")),
    R(63, Pat("FOUND", "BY | AT"), Fuse("FOUNDBY")),
    R(64, Pat("ACUTE", "ON", "CHRONIC"), Word(1, "AND")),
    R(65, Pat(Cat(8)), InList("FROM | DUE2"), After(5, 5), Do(AppendCopyAndLookUp)),
    R(66, Pat("UNDETERMINED", "CAUSE"), Word(1, "UNDETERMINED CAUSE"), Del(0)),
    Or(66, Pat("CAUSE", "UNDETERMINED"), Fuse("UNDETERMINED CAUSE")),
    R(67, Pat("HOT", "TUB"), Join("HOTTUB")),
    R(68, Pat("BATH", "TUB"), Join("BATHTUB")),
    R(69, Pat("FOUND", "ON", "FLOOR"), Del(0, 3)),
    R(70, Pat("FOUND", "DOWN", "ON", "FLOOR"), Del(0, 4)),
    R(71, Pat("CRANIAL", "CERVICAL"), WordRule(113)),
    R(72, Pat("PRETERM", "LABOR", "AND", "DELIVERY"), WordLook(2, "PRETERM"), Rule1(2, 116)),
    R(73, Pat("AND", "FELL"), Del(0)),
    R(74, Pat("SEE"), Del(0)),
    R(75, Pat("CAUSE", "OF", "DEATH"), Del(2), Del(1), Del(0)),
    R(76, Pat("SELF", "DASH"), Del(1)),
    R(77, Pat("SELF", "INFECTED | INFLECTED"), Word(1, "INFLICTED"), Category(1, 2), Attributes(1, 1), Rule1(1, 0),
      Rule2(1, 0)),
    R(78, Pat("SELF INFLICTED"), WordLook(0, "SELFINFLICTED")),
    R(79, Pat(AnyWord, SameWord), Del(1)),
    R(80, Pat("SEPTIC"), SepticAllowed, Category(0, 7)),
    R(81, Pat(Cat(0)), Named{ConnectiveRule}),
    R(82, Pat("COMMA", "METASTATIC | M"), Before(8, 8), Del(0)),
    R(83, Pat("A", "METASTATIC | M"), Del(0)),
    R(84, Pat("M", "AXILLARY"), Word(0, "METASTATIC")),
    R(85, Pat("CALORIE"), AnyBit(3), Word(0, "CALIBER"), Category(0, 2), Attributes(0, 8), Rule1(0, 0), Rule2(0, 0)),
    R(86, Pat("MRSA", "COMMA", "BACTEREMIA"), Copy(1, 2), Word(2, "SEMCOL"), Category(2, 0), Attributes(2, 0),
      Rule1(2, 0), Rule2(2, 0)),
    Or(86, Pat("BACTEREMIA", "COMMA", "MRSA"), Copy(1, 2), Word(2, "SEMCOL"), Category(2, 0), Attributes(2, 0),
       Rule1(2, 0), Rule2(2, 0)),
    R(87, Pat(Number), Is(LongerThanFive), Del(0)),
    R(88, Pat("ISCHEMIC | ISCHAEMIC"), WordRule(211)),
    R(89, Pat("ALCOHOLIC | ALCOHOL"), InList("FAILURE"), NotAround(0, 0), WordRule(113)),
    R(90, Pat("CIGARETTE | CIGARETTES"), WordRule(110)),
    R(91, Pat("ALCOHOLIC | ALCOHOL"), Around(7, 9), Is([](const Context& c) {
        for (std::string_view w : {"INTOXICATION", "ABUSE", "ABUSED", "ABUSER"})
          if (c.list.InClause(c.p, w)) return false;
        return true;
      }), Category(0, 7)),
    R(92, Pat("ALCOHOLIC | ALCOHOL"), Around(5, 5), Category(0, 5)),
    R(93, Pat("ALCOHOLIC | ALCOHOL"),
      InList("CEREBELLAR | ENCEPHALOPATHY | NEUROPATHY | POLYNEUROPATHY | MYOPATHY | MYOCARDIOPATHY | LIVER | "
             "HEPATIC"),
      Category(0, 2)),
    R(94, Pat("AT", "FIBRILLATION"), WordLook(0, "ATRIAL")),
    R(95, Pat("DUE1", "BY"), Fuse("DUE2")),
    R(96, Pat("MITRAL VALVE", "DISEASE | INSUFFICIENCY | REPLACEMENTS | REGURGITATION"), Word(0, "MITRAL"),
      Prefix(1, "VALVE ")),
    R(97, Pat("NON", "MILITARY"), Del(0, 2)),
    Or(97, Pat("NON", "DASH", "MILITARY"), Del(0, 3)),
    R(98, Pat("FAILURE", "TO", "THRIVE"), Fuse("FAILURE TO THRIVE"), Del(1)),
    R(99, Pat("ARTERY | ARTERIAL", "DASH", "VENOUS | VEIN"), Del(1)),
    R(100, Pat("NON", "DASH", "TRAUMATIC"), Join("NONTRAUMATIC"), Del(1)),
    Or(100, Pat("NON", "TRAUMATIC"), Join("NONTRAUMATIC")),
    R(101, Pat("POST", "DASH", "TRAUMATIC"), Join("POSTTRAUMATIC"), Del(1)),
    Or(101, Pat("POST", "TRAUMATIC"), Join("POSTTRAUMATIC")),
    R(102, Pat(Number), Is(WeaponNumber), Del(0)),
    R(103, Pat("AND", Cat(5)), PAbove0, Word(0, "COMMA")),
    R(104, Pat("ADENOCARCINOMA", "COMMA", Cat(5)), Del(1)),
    R(105, Pat("UNKNOWN", "HISTORY"), Del(0, 2)),
    R(106, Pat("ASPIRATION", "PNEUMONITIS"), Fuse("ASPIRATION PNEUMONITIS")),
    R(107, Pat("ASPIRATION", "PNEUMONIA"), Fuse("ASPIRATION PNEUMONIA")),
    R(108, Pat("BRONCHOPNEUMONIA", "COMMA | SLASH | DASH | SEMCOL"), Is(AspirationTypeNear), Del(1)),
    R(109, Pat("BRONCHOPNEUMONIA"), Is(AspirationWithoutTypeNear), Do([](Context& c) {
        c.list.SetRule1(token_index_of_word(*c.list.Array(), c.Count(), "ASPIRATION"), 116);
      })),
    R(110, Pat("AND", "COMMA | SLASH | DASH | SEMCOL", "OR"), Del(0, 2)),
    Or(110, Pat("AND", "OR"), Del(0)),
    R(111, Pat("ASPIRATION", "SEMCOL"), InList("BRONCHITIS"), Before(2, 2), Do(DeleteFirstModifier)),
    Or(111, Pat("BRONCHITIS", "SEMCOL"), InList("ASPIRATION"), Before(2, 2), Do(DeleteFirstModifier)),
    R(112, Pat("NON", "ALCOHOL | ALCOHOLIC"), Word(1, "NONALCOHOLIC"), Category(1, 7), Attributes(1, 0),
      RemoveEvery("NON")),
    R(113, Pat("NON", "MOVING"), Fuse("NONMOVING"), Look(0)),
    Or(113, Pat("NON", "DASH", "MOVING"), Fuse("NONMOVING"), Del(1), Look(0)),
    R(114, Pat("WATER", "FALL"), Word(0, "WATERFALL"), Category(0, 0), Attributes(0, 3), Del(1)),
    R(115, Pat("(", "ASPIRATION", ")"), Word(0, "SEMCOL"), Word(2, "SEMCOL")),
    R(116, Pat("ASPIRATION", "(", kPneumonia, ")"), Word(1, "SEMCOL"), Do(CloseAspirationBracket)),
    // 117: the separators between a pneumonia and an aspiration.
    R(117, Pat(kPneumonia, kSeparator, "ASPIRATION"), NotInList("TYPE"), Word(1, "SEMCOL")),
    Or(117, Pat(kPneumonia, kSeparator, "ASPIRATION"), Del(1)),
    Or(117, Pat(kPneumonia, kSeparator, Bit(0), "ASPIRATION"), NotInList("TYPE"), Word(1, "SEMCOL")),
    Or(117, Pat(kPneumonia, kSeparator, Bit(0), "ASPIRATION"), Del(1)),
    Or(117, Pat("ASPIRATION", kSeparator, kPneumonia), NotInList("TYPE"), Word(1, "SEMCOL")),
    Or(117, Pat("ASPIRATION", kSeparator, kPneumonia), Del(1)),
    Or(117, Pat("ASPIRATION", kSeparator, Bit(0), kPneumonia), NotInList("TYPE"), Word(1, "SEMCOL")),
    Or(117, Pat("ASPIRATION", kSeparator, Bit(0), kPneumonia), Del(1)),
    Or(117, Pat(kPneumonia, "ASPIRATION"), NotInList("TYPE"), Insert(1, "SEMCOL")),
    Or(117, Pat(Begins(">")), PAbove0, NotAt(-1, "SEMCOL"), Insert(1, "SEMCOL")),
    R(118, Pat("(", "HEAD", ")"), InList("PANCREAS | PANCREATIC"), RemoveEvery("( | )")),
    R(119, Pat("AT"), NoBit(3), Around(7, 9), SetBit(0, 0)),
    R(120, Pat("AT"), OtherBit(3), ClearBit(0, 0)),
    R(121, Pat("OFF"), AnyBit(3), NotInList("FALL | FALLING | FELL"), Del(0)),
    R(122, Pat(Bit(7)), InList("BYPASS | SURGERY"), ClearBit(0, 7)),
    R(123, Pat("COMMA"), Before(8, 8), NotInList("FROM"), Is(BeforeFirstMetastasisMarker), Is(NotSitesOnBothSides),
      Word(0, "WITH")),
    R(124, Pat("FRACTURE | FRACTURES | FX | FXS | INJURY | INJURIES"), SetBit(0, 7)),
    R(125, Pat("CAR"), InList("AUTO | AUTOMOBILE"), Del(0)),
    Or(125, Pat("CAR"), Is(InjuryWordOrAccident), WordLook(0, "MINIVAN")),
    R(126, Pat(), TokenNo(0, "DASH"), TokenNo(1, ""), DelToken(0)),
    R(127, Pat(), TokenNo(0, "AS | AT"), Is(FirstWordStandsAlone), DelToken(0)),
    R(128, Pat(), TokenNo(0, "DUE2"), TokenNo(1, "TO"), DelToken(0, 2)),
    R(129, Pat("AS | AT"), PAbove0, OtherBit(3), Is(NotAtAfterInjuryWord), Del(0)),
    Or(129, Pat("ARREST | ARRESTED"), PAbove0, AnyBit(3), Is(NoOrganWord), Del(0)),
    R(130, Pat("MM"), Around(8, 8), Word(0, "M"), Look(0)),
    R(131, Pat("TYPE", "C"), Fuse("TYPE C")),
    R(132, Pat("C"), Earlier("HEPATITIS"), Word(0, "TYPE C"), Category(0, 2), Attributes(0, 0), DelIf(-1, "TYPE")),
    R(133, Pat("B"), At(-1, "HEPATITIS"), Category(0, 9), Attributes(0, 0)),
    R(134, Pat("FIBRILLATION"), At(-1, "A"), Word(-1, "ATRIAL"), Category(-1, 5), Attributes(-1, 128)),
    R(135, Pat("AS"), Is(HeartDiseaseOrGeneralized), WordLook(0, "ARTERIOSCLEROTIC")),
    R(136, Pat("2 | 3 | 4 | 5 | 6 | 7 | 8 | 9"), NumberedList, WordLook(0, "AND")),
    R(137, Pat("OPERATOR"), InList("MOTORCYCLE | MOTORSCOOTER"), WordLook(0, "MOTORCYCLIST")),
    Or(137, Pat("OPERATOR"), WordLook(0, "DRIVER")),
    R(138, Pat("DOT", Number), NumAt(-1), Concat(-1, -1, ".", 1), SetBit(-1, 0), Del(1), Del(0), StepBack),
    R(139, Pat("T | C | L | S", Number), Do(LetterAndNextNumber), Category(0, 5), Attributes(0, 4), Del(1)),
    R(139, Pat("T | C | L | S", "DASH", Number), Do(LetterAndNumberAfterDash), Category(0, 5), Attributes(0, 4),
      Del(1, 2)),
    R(140, Pat("FELL", "ON | ONTO"), Is(VehicleInList), Join("FELLONTO")),
    R(141, Pat("GOT", "OUT"), Is(VehicleInList), Join("PEDESTRIAN")),
    R(142, Pat("LOSS OF"), Count(2), Is(SecondTokenClassified), Category(1, 7)),
    R(143, Pat("FALLING"), Is(StruckBy), Word(0, "FELL ON"), Category(0, 2), Attributes(0, 8)),
    R(144, Pat("MET"), Do(MetastasisMarker)),
    R(145, Pat("STRUCK BY"), Is(VehicleWithinThree), Word(0, "COLLISION")),
    R(146, Pat("DASH"), Is(WeightUnitInList), Word(0, "-"), Category(0, 2), Attributes(0, 1)),
    R(147, Pat("ABUSE"), AnyBit(1), ClearBit(0, 3)),
    R(148, Pat("DRIVE"), AnyBit(3), WordLook(0, "DRIVER")),
    R(149, Pat("BLEEDING"), Is(NotVaricesWithUlcer), Category(0, 7), Do(BleedingFromSite)),
    R(150, Pat("SLIPPED | TRIPPED"), Is(NoOtherInjuryWord), Word(0, "FELL")),
    R(151, Pat("BOLUS", "OF"), Word(0, "FOOD"), Category(0, 2), Attributes(0, 8), Del(1, 2)),
    R(152, Pat("HEAD", "ON"), Is(HeadOn), Join("TWO")),
    R(153, Pat("HEAD", "DASH", "ON"), Is(HeadDashOn), Join("TWO"), Del(1)),
    R(154, Pat("ALCOHOL | ETOH | BLOOD ALCOHOL | ETHANOL"), Do(RemoveAlcoholUnits)),
    R(155, Pat(Number), InList("ALCOHOL | BLOOD ALCOHOL | ETOH"), SetBit(0, 0)),
    R(156, Pat(Number), Named{DateRule}),
    R(157, Pat("BY"), At(-1, "DUE2 | DUE1"), Del(0)),
    Or(157, Pat("BY"), Word(0, "AND"), Category(0, 0), Attributes(0, 0)),
    R(158, Pat("SEMCOL | ;"), Last, Word(0, "")),
    R(159, Pat("PRIMARY"), At(-1, "UNKNOWN"), Word(0, "PRIMARY SITE UNKNOWN"), Word(-1, "")),
    R(160, Pat("PRIMARY", "UNKNOWN"), Word(0, "PRIMARY SITE UNKNOWN"), Word(1, "")),
    R(161, Pat("INFECTED", "WOUND | WOUNDS"), Word(0, "INFECTION"), Category(0, 9), Attributes(0, 0), Rule1(0, 0),
      Rule2(0, 0)),
    R(162, Pat("WOUND | WOUNDS", "INFECTED"), Word(1, "INFECTION"), Category(1, 9), Attributes(1, 0), Rule1(1, 0),
      Rule2(1, 0)),
    R(163, Pat("PRIMARY"), At(-1, "UNK"), Word(0, "PRIMARY SITE UNKNOWN"), Word(-1, "")),
    R(164, Pat("PRIMARY", "UNK"), Word(0, "PRIMARY SITE UNKNOWN"), Word(1, "")),
    R(165, Pat("PRIMARY", "SITE"), NotAround(7, 9), Word(0, "PRIMARY SITE"), Category(0, 7), Attributes(0, 0), Del(1)),
    R(166, Pat("WHEEL", "CHAIR"), Word(0, "WHEELCHAIR"), Category(0, 7), Attributes(0, 8), Del(1)),
    R(167, Pat("ARTERIAL | ARTERY", "EMBOLISM | EMBOLI | EMBOLUS"), Word(1, "ARTERIAL EMBOLISM"), Del(0)),
    R(168, Pat("WHEEL", kDash, "CHAIR"), Word(0, "WHEELCHAIR"), Category(0, 7), Attributes(0, 8), Del(1, 2)),
    R(169, Pat("WHEELCHAIR", "BOUND"), Del(1), Del(0)),
    R(170, Pat("HOSPICE", "CARE"), Del(0, 2)),
    R(171, Pat("DO", "NOT", "RESUSCITATE"), Del(0, 3)),
    R(172, Pat("SMALL | LARGE"), Around(8, 8), InList("CELL"), Category(0, 6)),
    Or(172, Pat("SMALL | LARGE"), Category(0, 4)),
    R(173, Pat("ACID"), Is(AfterWordEndingInIc), Concat(-1, -1, " ", 0), Category(-1, 2), Attributes(-1, 2), Del(0),
      StepBack),
    R(174, Pat("CH"), Count(1), Word(0, "CHOLELITHIASIS"), Category(0, 7), Attributes(0, 0)),
    Or(174, Pat("CH"), Word(0, "CHRONIC"), Category(0, 1), Attributes(0, 5)),
    R(175, Pat("?", "CAUSE | CAUSES"), Word(0, "UNKNOWN"), Category(0, 7), Attributes(0, 0)),
    Or(175, Pat("?", "ORIGIN | PRIMARY | SITE | SOURCE"), Word(0, "QUESTIONABLE"), Category(0, 7), Attributes(0, 0)),
    Or(175, Pat("?"), Word(0, "OR"), Category(0, 4)),
    R(176, Pat("PENETRATING"), PAbove0, NotAt(-1, "AND"), BothSides(5, 5), Is(FewerThanAHundred), Insert(0, "AND")),
    R(177, Pat("FIBROID"), NotAround(7, 9), AppendToken("DISEASE", 7)),
    R(178, Pat("ASSAILANT | ASSAILANTS | ANOTHER | OTHER | SELF | HIMSELF | PERSON | PERSONS | HERSELF"),
      InList("GUNSHOT | SHOT | GUNSHOT WOUND"), Category(0, 2), Attributes(0, 8)),
    R(179, Pat("GUNSHOT WOUNDS"), Word(0, "GUNSHOT WOUND")),
    R(180, Pat("GUNSHOT WOUND"), InList("MULTIPLE"), Word(0, "GUNSHOT WOUNDS")),
    R(181, Pat("MULTIPLE", "GUNSHOT WOUNDS"), Category(0, 4)),
    R(182, Pat("GUNSHOT"), InList("INJURY | INJURIES"), Category(0, 7), Attributes(0, 8), Do(SitesOfTheGunshot)),
    R(183, Pat("X"), At(-1, "2"), Do(DropTimesTwo)),
    R(184, Pat("X", "2"), Del(1), Del(0), StepBack),
    R(185, Pat("ACUTE"), InList("HEPATITIS"), LowerAttributes(0, 4)),
    R(186, Pat("MAL"), NotAround(8, 8), SetBit(0, 0)),
    R(187, Pat("INFIRMITIES"), InList("AGE"), Category(0, 9), DelIf(1, "OF")),
    R(188, Pat("IN | OF", "THE", Cat(5)), Del(0, 2)),
    Or(188, Pat("OF", Cat(5)), Del(0)),
    Or(188, Pat("IN"), NoBit(3), Word(0, "DUE2")),
    R(189, Pat("TYPE"), InList("ALZHEIMERS"), NotInList("DEMENTIA"), Category(0, 7)),
    R(190, Pat(kSecondary, "TO"), Word(0, "SEC2"), Category(0, 0), Del(1)),
    Or(190, Pat(kSecondary, "DOT", "TO"), Word(0, "SEC2"), Category(0, 0), Del(1, 2)),
    Or(190, Pat(kSecondary), Around(7, 9), Word(0, "SECONDARY"), Category(0, 2), Attributes(0, 1),
       Do(WithBeforeSecondary)),
    R(191, Pat("CHRONIC", "OBSTRUCTION"), WordLook(1, "OBSTRUCTIVE")),
    R(192, Pat("LEADING", "TO"), Fuse("DUE1")),
    R(193, Pat("DUE1 | DUE2", "TO"), Join("SEC2")),
    R(194, Pat("DUE1 | DUE2", "ALCOHOL | ALCOHOLIC"), WordLook(0, "SEC2")),
    R(195, Pat("TYPE", "UNKNOWN | UNDETERMINED | UNK"), Concat(0, 0, " ", 1), Del(1), Category(0, 2), Attributes(0, 1)),
    Or(195, Pat("UNKNOWN | UNDETERMINED | UNK", "TYPE"), Concat(0, 0, " ", 1), Del(1), Category(0, 2),
       Attributes(0, 1)),
    Or(195, Pat("PRIOR | PREVIOUS", "HX | HISTORY"), Concat(0, 0, " ", 1), Del(1), Category(0, 2), Attributes(0, 1)),
    R(196, Pat("UNKNOWN | UNDETERMINED | UNK", "DASH", "TYPE"), Concat(0, 0, " ", 2), Del(1, 2), Category(0, 2),
      Attributes(0, 1)),
    R(197, Pat("9", "MM"), Fuse("9MM")),
    R(198, Pat("END", kDash, "STAGE"), Word(0, "ENDSTAGE"), Category(0, 2), Attributes(0, 5), Del(1, 2)),
    R(199, Pat("AT", "HANDS", "OF", "ANOTHER"), Word(0, "AT HANDS OF ANOTHER"), Attributes(0, 1), Del(1, 3)),
    R(200, Pat("HARD", "OF", "HEARING"), Word(0, "HARD OF HEARING"), Attributes(0, 1), Del(1, 2)),
    // 201: hyphenated pairs lose their separator.
    R(201, Pat(DigitWord, kDash, DigitWord), Del(1)),
    Or(201, Pat(NotNumber, "DASH | - | COMMA | ,", "ALCOHOL"), InList(kAlcoholDiseases), NotInList("SEMCOL | ARTERY"),
       NotAt(3, "ABUSE"), Del(1)),
    Or(201, Pat("DEMENTIA", kDash, NotNumber), Within(2, 3, "ALZHEIMERS"), Del(1)),
    Or(201, Pat("ALZHEIMERS", kDash, NotNumber), Within(2, 3, "DEMENTIA"), Del(1)),
    Or(201, Pat("ALZHEIMERS", kDash, "TYPE"), Del(1)),
    Or(201, Pat("CARDIAC", kDash, "PULMONARY"), Del(1)),
    Or(201, Pat("T | B", kDash, "CELL"), Del(1)),
    Or(201, Pat("AUTO | NON", kDash, "IMMUNE"), Del(1)),
    Or(201, Pat("KETO", kDash, "ACIDOSIS"), Del(1)),
    R(202, Pat("DASH | - | COMMA | ,", "M | METASTATIC"), After(5, 5), WordLook(0, "SEMCOL")),
    R(203, Pat("NONE | NO"), Count(1), Del(0)),
    Or(203, Pat("NONE", "NO"), Count(2), Del(0, 2)),
    R(204, Pat("WITH | AND", "COMPLICATION | COMPLICATIONS"), Del(0), Del(1)),
    R(205, Pat("SHOT", "BY", "UNDETERMINED | UNKNOWN | UNK"), Del(2)),
    R(206, Pat("GSW | WOUND | WOUNDS"), InList("AGE"), RemoveEvery("AGE")),
    R(207, Pat("BB", "GUN"), InList("STRUCK | STRUCK BY"), Word(1, "BB GUN"), RemoveEvery("BB")),
    R(208, Pat("ETIOLOGY"), Named{UnknownWordsRule}),
    R(209, Pat("AAA"), After(7, 9), Category(0, 5)),
    R(210, Pat("UNKNOWN"), InList("WEAPON"), InList("GUNSHOT | GUNSHOT WOUND | SHOT | GUNSHOT WOUNDS"), Word(0, "GUN"),
      Category(0, 2), Attributes(0, 520), RemoveEvery("WEAPON")),
    R(211, Pat("UNDERLYING"), BothSides(7, 9), PAbove0, NotAt(-1, "WITH"), Word(0, "DUE1"), Category(0, 0)),
    Or(211, Pat("UNDERLYING"), Category(0, 2), Attributes(0, 1)),
    R(212, Pat("SELF ADMINISTERED"), OtherBit(1),
      InList("TOXICITY | OVERDOSE | POISONING | INHALATION | ABUSE | INTOXICATION | USE"), Word(0, "INGESTION"),
      Category(0, 7), Del(0)),
    Or(212, Pat("SELF ADMINISTERED"), OtherBit(1), Word(0, "INGESTION"), Category(0, 7)),
    Or(212, Pat("SELF ADMINISTERED"), Word(0, ">SA"), Category(0, 7)),
    R(213, Pat("MIXED | PRESUMED", "DRUG", "INTOXICATION"), Del(0)),
    R(214, Pat("DRUG", "INTOXICATION"), OtherBit(1), Del(0), RemoveEvery("( | )")),
    R(215, Pat("INTOXICATION", "DASH", Bit(1)), Del(1)),
    R(216, Pat("COMMA"), BitAt(-1, 1), BitAt(1, 1), WordLook(0, "AND")),
    R(217, Pat("NOT", "DUE2"), Del(1)),
    R(218, Pat("RULE | RULED", "OUT"), Is(RuleOutNotNegated), Rule1(0, 109)),
    Or(218, Pat("RULE | RULED", "OUT"), Del(0, 2)),
    R(219, Pat("FAMILY", "HISTORY"), Rule1(0, 109)),
    R(220, Pat("NO", "BIOPSY", "DONE"), Del(0, 3)),
    Or(220, Pat("NO", "AUTOPSY"), Del(0, 2)),
    Or(220, Pat("NO", "BIOPSY"), Del(0, 2)),
    Or(220, Pat("CODE", "BLUE"), Del(0, 2)),
    Or(220, Pat("ALLEGEDLY | PRESUMED | PRESUME | CATASTROPHIC"), Del(0)),
    // 221: phrases that carry no meaning for coding.
    R(221, Pat("UNABLE", "TO", "DEFINITIVELY", "ESTABLISHED | ESTABLISH"), Del(0, 4)),
    Or(221, Pat("NURSING", "HOME", "ACQUIRED"), Del(0, 3)),
    Or(221, Pat("WITHOUT", "MEDICAL", "ATTENTION"), Del(0, 3)),
    Or(221, Pat("UNABLE", "DEFINITIVELY", "ESTABLISHED"), Del(0, 3)),
    Or(221, Pat("NATURAL", "CONSEQUENCES"), Del(0, 2)),
    Or(221, Pat("VENTILATOR", "DEPENDENT"), Del(0, 2)),
    Or(221, Pat("VENTILATOR", "ASSOCIATED"), Del(0, 2)),
    Or(221, Pat("OXYGEN", "DEPENDENT"), Del(0, 2)),
    Or(221, Pat("O2", "DEPENDENT"), Del(0, 2)),
    Or(221, Pat("ACQUIRED", "VENTILATOR"), Del(0, 2)),
    Or(221, Pat("EXTENSIVE", "STAGE"), Del(0, 2)),
    Or(221, Pat("VENTILATION", "DEPENDENT"), Del(0, 2)),
    Or(221, Pat("PROBABLE", "SIGNS"), Del(0, 2)),
    Or(221, Pat("VENTILATORY", "RESPIRATORY"), Del(0, 2)),
    Or(221, Pat("RESPIRATORY", "VENTILATORY"), Del(0, 2)),
    R(222, Pat("POST", "MORTEM"), Rule1(0, 109)),
    R(223, Pat("MASSIVE", "POSTMORTEM"), Rule1(0, 109)),
    R(224, Pat("OVERDOSE", "OF"), Del(1)),
    R(225, Pat("OVER"), BothSides(7, 9), WordLook(0, "AND")),
    R(226, Pat("ORIGIN"), NotAround(8, 8), NotInList("UNKNOWN | UNK | UNCERTAIN | UNDETERMINED | UNDET | QUESTIONABLE"),
      Word(0, "DUE2"), Category(0, 0)),
    Or(226, Pat("ORIGIN"), Category(0, 7)),
    R(227, Pat("COLIC"), NotAround(7, 9), Category(0, 7)),
    R(228, Pat("AIR"), InList("ANTERIOR"), InList("MEDIASTINAL"), Category(0, 7)),
    R(229, Pat("KNIFE"), InList("WOUND | WOUNDS"), Do(KnifeWound)),
    R(230, Pat("DIABETES"), InList("MELLITUS"), Word(0, "DM"), RemoveEvery("MELLITUS")),
    R(231, Pat("PUNCTURE"), InList("WOUND | WOUNDS"), Do(PunctureWound)),
    R(232, Pat("PROTRUSION | SYNDROME | REPAIR | RESECTION | DISEASE | D"), CatAt(-1, 7, 9999), Concat(-1, -1, " ", 0),
      Del(0)),
    R(233, Pat("H", "INFLUENZAE"), Concat(0, 0, " ", 1), Del(1), Category(0, 3)),
    R(234, Pat(CatBut(3, "VIRAL")), Is(BacteriaAlone), Category(0, 7)),
    R(235, Pat("DIABETIC"), Is(DiabeticAlone), Category(0, 7)),
    // 236: OBS.
    R(236, Pat("OBS"), Is(ObsAlone), Category(0, 7)),
    Or(236, Pat("OBS"), InList("PARKINSON | PARKINSONS | ALZHEIMER | ALZHEIMERS"), Category(0, 7), Attributes(0, 0)),
    Or(236, Pat("OBS"), InList("DISEASE | HERNIA | EMP | EMPHYSEMA"), Word(0, "OBSTRUCTIVE"), Category(0, 2),
       Attributes(0, 1)),
    Or(236, Pat("OBS"), Is(SiteInRun), Word(0, "OBSTRUCTIVE"), Category(0, 2), Attributes(0, 1)),
    R(237, Pat("DOA"), Is(ArrivedDead), Do(DeadOnArrivalOnly)),
    R(238, Pat("ACCDIDENT"), InList("CEREBROVASCULAR"), LowerAttributes(0, 8)),
    R(239, Pat("STRANGULATION"), InList("HERNIA"), Word(0, "STRANGULATED"), Category(0, 2)),
    R(240, Pat("THROUGH", Cat(4, 5)), CatAt(-1, 5, 5), Word(0, "AND"), Category(0, 0), Attributes(0, 0)),
    R(241, Pat("THROUGH"), Word(0, "IN"), Category(0, 0), Attributes(0, 0)),
    R(242, Pat(Number, "ALCOHOL"), WordLook(0, "BLOOD"), SetBit(0, 0)),
    Or(242, Pat("ALCOHOL", Number), Do(BloodAlcoholAfterNumber)),
    R(243, Pat("TO"), InList("MIS | MES | M"), Category(0, 8)),
    Or(243, Pat("TO"), BothSides(5, 5), Word(0, "AND")),
    R(244, Pat("FROM"), InList("MIS | MES | M"), Category(0, 8)),
    Or(244, Pat("FROM"), BothSides(7, 9), Word(0, "DUE2")),
    R(245, Pat("AUTOMOBILE"), Category(0, 2)),
    R(246, Pat("OR", "OR"), Del(0), StepBackAbove0),
    Or(246, Pat("OR"), Is([](const Context& c) { return c.p == 0; }), Del(0)),
    R(247, Pat("SLASH | DASH"), At(-1, "CARDIAC"), At(1, "RESPIRATORY"), Del(0)),
    R(248, Pat("SLASH | DASH"), Is(BetweenVehicles), WordLook(0, "VS")),
    R(249, Pat("COMPLICATION | COMPLICATIONS", "OF"), BothSides(7, 9), Fuse("DUE2")),
    R(250, Pat("WITH", "MULTIPLE", "COMPLICATION | COMPLICATIONS"), EndsAt(3), Del(0)),
    R(251, Pat("MULTIPLE", "COMPLICATION | COMPLICATIONS"), EndsAt(2), Del(0, 2)),
    R(252, Pat("UNKNOWN", "SOURCE"), Fuse("UNKNOWN SOURCE")),
    R(253, Pat("UNKNOWN"), Before(7, 9), Rule2(0, 116)),
    // 254: each pair its own rule.
    R(254, Pat("OXYGEN", "DEPENDENT"), Fuse("OXYGEN DEPENDENT"), Category(0, 2), Attributes(0, 1)),
    R(254, Pat("RESISTANT", "SIMPLE"), Fuse("RESISTANT SIMPLE"), Category(0, 2), Attributes(0, 1)),
    R(254, Pat("HIGH", "VELOCITY"), Fuse("HIGH VELOCITY"), Category(0, 2), Attributes(0, 1)),
    R(254, Pat("LOOSE", "CONTACT"), Fuse("LOOSE CONTACT"), Category(0, 2), Attributes(0, 1)),
    R(254, Pat("SECOND", "DEGREE"), Fuse("SECOND DEGREE"), Category(0, 2), Attributes(0, 1)),
    R(254, Pat("WELL", "ADVANCED"), Fuse("WELL ADVANCED"), Category(0, 2), Attributes(0, 1)),
    R(254, Pat("WIDELY", "SPREAD"), Fuse("WIDELY SPREAD"), Category(0, 2), Attributes(0, 1)),
    R(254, Pat("TYPE", "UNKNOWN"), Fuse("TYPE UNKNOWN"), Category(0, 2), Attributes(0, 1)),
    Or(254, Pat("UNKNOWN", "TYPE"), Fuse("TYPE UNKNOWN"), Category(0, 2), Attributes(0, 1)),
    R(254, Pat("HIGH", "OUTPUT"), Fuse("HIGH OUTPUT"), Category(0, 2), Attributes(0, 1)),
    R(255, Pat("STATUS", "POST"), Join("STATUS POST")),
    Or(255, Pat("STATUS POST", "OPERATIVE"), Join("STATUS POST OPERATIVE")),
    R(256, Pat("NON", "Q", "WAVE"), Fuse("NON Q WAVE"), Del(1), Category(0, 2), Attributes(0, 1)),
    R(257, Pat("NON", "Q"), Fuse("NON Q"), Category(0, 2), Attributes(0, 1)),
    R(258, Pat("DEAD", "ON", "ARRIVAL"), Word(0, "DEAD ON ARRIVAL"), Attributes(0, 1), Del(2), Del(1)),
    R(259, Pat("AS", "PRIMARY"), Fuse("PRIMARY")),
    // 260: ON.
    R(260, Pat("ON"), Is(HeadOnImpact), Category(0, 2)),
    Or(260, Pat("ON"), Is([](const Context& c) { return c.p == 0; }), Word(0, "AND")),
    Or(260, Pat("ON"), Is(BetweenSites), Del(0)),
    Or(260, Pat("ON"), Word(0, "AND")),
    R(261, Pat("TO"), At(-1, "DUE1 | DUE2"), Del(0)),
    // 262: BLUNT; the token gets category 7 and attributes 4 in each case.
    R(262, Pat("BLUNT"), InList("INJURY | INJURIES"), InList(kBlunt), Word(0, "BLUNT INJURY"), Category(0, 7),
      Attributes(0, 4), RemoveEveryAfter("INJURY | INJURIES"), RemoveEvery(kBlunt)),
    Or(262, Pat("BLUNT"), InList("TRAUMA | TRAUMAS"), InList(kBlunt), Word(0, "BLUNT TRAUMA"), Category(0, 7),
       Attributes(0, 4), RemoveEvery("TRAUMA | TRAUMAS | TRAUMATIC | FORCE | IMPACT")),
    Or(262, Pat("BLUNT"), InList("IMPACT"), Word(0, "BLUNT INJURY"), Category(0, 7), Attributes(0, 4),
       RemoveEvery("IMPACT")),
    Or(262, Pat("BLUNT"), InList("FORCE | TRAUMA"), Word(0, "BLUNT TRAUMA"), Category(0, 7), Attributes(0, 4),
       RemoveEvery("FORCE | TRAUMA")),
    Or(262, Pat("BLUNT"), InList("INJURY | INJURIES"), Word(0, "BLUNT INJURY"), Category(0, 7), Attributes(0, 4),
       RemoveEvery("INJURY | INJURIES")),
    R(263, Pat("POSSIBLE | PROBABLE"), Do(LaterPossibilityIsOr)),
    R(264, Pat("OF"), At(-1, "CONSEQUENCES"), Del(0), StepBack),
    R(265, Pat("OF"), Is(OfBeforeNoCondition), Del(0), StepBack),
    R(266, Pat("(", ")"), Del(0, 2), StepBack),
    R(267, Pat("ORIGINUNK | UNKNOWN SOURCE"), Is(UnknownPrimaryContext), Word(0, "PRIMARY SITE UNKNOWN")),
    Or(267, Pat("UNKNOWN | UNDETERMINED | QUESTIONABLE", "PRIMARY | SITE | SOURCE | ORIGIN"),
       Is(UnknownPrimaryContext), Fuse("PRIMARY SITE UNKNOWN")),
};
// clang-format on

}  // namespace

const Row* rule_rows() { return kRows; }
int rule_row_count() { return static_cast<int>(sizeof kRows / sizeof kRows[0]); }

}  // namespace plox::phrase
