// The record flags of the conversion entries, the cancer entries and the rheumatic-heart-disease
// flags of a record.
#include "converter/pass2/RecordFlags.h"

#include <algorithm>
#include <initializer_list>

#include "common/base/strfuns.h"

#include "converter/pass2/ConversionEntry.h"
#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

namespace {

using namespace entry;

// Offsets in a CANTIN.W99 record: the key, eight codes, the list number, five flag words.
constexpr size_t kCantinCodes = 4, kCantinCodesWidth = 40, kCantinList = 44, kCantinWords = 46, kCantinWord5 = 54;
// Offsets in an RHDTIN.W99 record: the list word and the four codes of tables 1 to 4.
constexpr size_t kRhdtinLists = 4, kRhdtinCodes = 8;
// ExpandFlagBits takes bits from the top, so these twelve lists are bits 15 to 4 of the word; the
// low four are not looked at.
constexpr int kRhdListCount = 12;

// Entries are numbered from 1, so the one at Count() is the newest. The flag setters therefore
// have to run after the term's entry is appended and before the next one is.
const TConversionEntry& CurrentEntry(const TWorkRecord& rec) { return rec.entries.At(rec.entries.Count()); }

bool OnPart1(int line) { return line < kFirstPart2Line; }

// Sets `flag` when the entry's flag column is '1'.
void FlagFrom(TWorkRecord& rec, GeneralFlag flag, const TConversionEntry& e, size_t column) {
  // A column that is not '1' leaves the flag as it is, so what an earlier term of the record set
  // stays.
  if (EntryFlag(e, column)) rec.flags.Set(flag);
}

bool CodeBeginsWithAny(std::string_view code, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view s) { return code.starts_with(s); });
}

// Whether the first three characters of a code lie from `low` to `high`.
bool CodeGroupIn(std::string_view code, std::string_view low, std::string_view high) {
  // Text comparison puts codes in order only when they are equally long. Without the size test a
  // two-character "V1" would count as lying between "V01" and "V79".
  const std::string_view group = code.substr(0, 3);
  return group.size() == 3 && group >= low && group <= high;
}

void KeepFirst(TGridPosition& kept, const TWorkRecord& rec) {
  if (kept.line == 0) kept = {rec.currentLine, rec.currentTerm};
}

// The flags of the entry's codes and families (step 1 of SetRecordFlags).
void SetFinalEntryFlags(TWorkRecord& rec, const TConversionEntry& e) {
  FlagFrom(rec, GeneralFlag::kAids, e, kAids);
  FlagFrom(rec, GeneralFlag::kMaternalDeath, e, kMaternalDeath);
  // The flag is tested before it is set; the other way round, the position of the first such term
  // would never be kept.
  if (EntryFlag(e, kRelatingAnchor)) {
    if (!rec.flags.IsSet(GeneralFlag::kRelatingAnchor)) KeepFirst(rec.firstRelatingAnchor, rec);
    rec.flags.Set(GeneralFlag::kRelatingAnchor);
  }
  // Y07 is looked for in the second code, the other groups in the first.
  const std::string_view code1 = EntryField(e, kCode1, kCodeWidth);
  const std::string_view code2 = EntryField(e, kCode2, kCodeWidth);
  if (code1.starts_with("T58")) rec.flags.Set(GeneralFlag::kCarbonMonoxide);
  if (code1.starts_with("T68")) rec.flags.Set(GeneralFlag::kHypothermia);
  if (code2.starts_with("Y07")) rec.flags.Set(GeneralFlag::kY07);
  // F10 goes with X45 as alcohol and the groups listed below count as drug use; F17 is in neither
  // list.
  if (CodeBeginsWithAny(code1, {"X45", "F10"})) rec.flags.Set(GeneralFlag::kAlcohol);
  if (CodeBeginsWithAny(code1, {"F11", "F12", "F13", "F14", "F15", "F16", "F18", "F19"}))
    rec.flags.Set(GeneralFlag::kDrugUse);
  if (CodeGroupIn(code1, "X00", "X09")) {
    rec.flags.Set(GeneralFlag::kFire);
    // Only the first fire code is kept: with X02 on one term and X08 on a later one it stays X02.
    if (rec.firstFireCode.Empty()) rec.firstFireCode = code1.substr(0, 3);
  }
  if (CodeGroupIn(code1, "V01", "V79")) rec.flags.Set(GeneralFlag::kTransport);
  FlagFrom(rec, GeneralFlag::kRelatingSubanchor, e, kRelatingSubanchor);
  if (EntryFlag(e, kInfectiousAnchor) || EntryFlag(e, kInfectiousSubanchor))
    rec.flags.Set(GeneralFlag::kInfectiousPossible);
  FlagFrom(rec, GeneralFlag::kIntentAnchor, e, kIntentAnchor);
  FlagFrom(rec, GeneralFlag::kIntentSubanchor, e, kIntentSubanchor);
  FlagFrom(rec, GeneralFlag::kMalignantAnchor, e, kMalignantAnchor);
  FlagFrom(rec, GeneralFlag::kMalignantSubanchor, e, kMalignantSubanchor);
  FlagFrom(rec, GeneralFlag::kAsphyxiaSubanchor, e, kDisease);
  // The class flag is given the digit itself, while classes 2 and 3 also set a flag of their own.
  // Both of those stay visible when a record has a term of each class.
  const char drugClass = EntryAt(e, kDrugTherapyClass);
  if (drugClass == '1' || drugClass == '2' || drugClass == '3') {
    rec.flags.Set(GeneralFlag::kDrugTherapyClass, drugClass);
    if (drugClass == '2') rec.flags.Set(GeneralFlag::kDrugTherapy2);
    if (drugClass == '3') rec.flags.Set(GeneralFlag::kDrugTherapy3);
  }
}

void SetPostOperative(TPass200& p) {
  TWorkRecord& rec = p.rec;
  // The number tested is the one in conversion, not a column of the entry. Each such term in part
  // 1 is counted and reported in a message; in part 2 it only sets a flag.
  if (!IsPostOperativeNumber(rec.conversion.currentNumber.View())) return;
  if (OnPart1(rec.currentLine)) {
    ++rec.postOperativeCount;
    WriteMessage200(p, {"LINE ", Digits2(rec.currentLine).View(), " TERM# ", Digits2(rec.currentTerm).View(),
                        " ENTITY REFERENCE NO. INDICATES POST", "OPERATIVE CODES WILL BE USED"});
  } else {
    rec.flags.Set(GeneralFlag::kPostOperativePart2);
  }
}

}  // namespace

// Turns the cancer list of one term into flags and counts for the whole record. Some lists set
// flags, some are only counted and some do both: list 13 leaves a count and no flag, list 23
// leaves both. A list number without a case, such as 21, changes nothing.
void ClassifyCancerTerm(TWorkRecord& rec, int list, bool sixMark) {
  TFlagSet<CancerFlag, kCancerFlagCount>& f = rec.cancerFlags;
  TCancerListCounts& n = rec.cancerCounts;
  const bool part1 = OnPart1(rec.currentLine);
  // Sets the flag of the list and that of the part the term stands in. A list 15 term in part 1
  // sets kList15 and kList15Part1; a later one in part 2 adds kList15Part2.
  auto both = [&](CancerFlag flag, CancerFlag inPart1, CancerFlag inPart2) {
    f.Set(flag);
    f.Set(part1 ? inPart1 : inPart2);
  };
  switch (list) {
    case 11: f.Set(CancerFlag::kList11); break;
    case 12:
      // The six mark replaces the plain flags of list 12: a marked term leaves kList12 alone. For
      // list 22 it adds to the plain count instead.
      if (sixMark)
        both(CancerFlag::kList12_6, CancerFlag::kList12_6Part1, CancerFlag::kList12_6Part2);
      else
        both(CancerFlag::kList12, CancerFlag::kList12Part1, CancerFlag::kList12Part2);
      break;
    case 13: ++n.list13; break;
    case 14: ++n.list14; break;
    case 15: both(CancerFlag::kList15, CancerFlag::kList15Part1, CancerFlag::kList15Part2); break;
    case 16: ++n.list16; break;
    case 17: both(CancerFlag::kList17, CancerFlag::kList17Part1, CancerFlag::kList17Part2); break;
    case 18:
      ++n.list18;
      ++(part1 ? n.list18Part1 : n.list18Part2);
      break;
    // List 19 sets no flag for the record as a whole, so its presence shows only in the flags of
    // the two parts.
    case 19: f.Set(part1 ? CancerFlag::kList19Part1 : CancerFlag::kList19Part2); break;
    case 20: both(CancerFlag::kList20, CancerFlag::kList20Part1, CancerFlag::kList20Part2); break;
    case 22:
      ++n.list22;
      // A marked term is in both counts, so list22 less list22_6 gives the terms without the mark.
      if (sixMark) {
        f.Set(CancerFlag::kList22_6);
        ++n.list22_6;
      }
      break;
    case 23:
      f.Set(CancerFlag::kList23);
      ++n.list23;
      break;
    case 24: f.Set(CancerFlag::kList24); break;
    case 25: both(CancerFlag::kList25, CancerFlag::kList25Part1, CancerFlag::kList25Part2); break;
    case 26:
      f.Set(CancerFlag::kList26);
      ++n.list26;
      break;
    case 28: f.Set(CancerFlag::kList28); break;
    case 29: f.Set(CancerFlag::kList29); break;
    case 30: f.Set(CancerFlag::kList30); break;
    case 33: f.Set(CancerFlag::kList33); break;
    default: break;
  }
}

namespace {

bool IsAnyOf(int value, std::initializer_list<int> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Steps 5 to 8 of SetRecordFlags: the cancer entry of the term and its cancer list.
void SetCancerFlags(TPass200& p) {
  TWorkRecord& rec = p.rec;
  ReadCancerEntry(p);
  // ReadCancerEntry has just set notFound. When it appended nothing, Count() would still point at
  // the entry of an earlier term, so 0 stands for no entry and is recorded for this term as well.
  const int index = rec.conversion.notFound == '1' ? 0 : rec.cancerEntries.Count();
  rec.cancerIndex.Set(rec.currentLine, rec.currentTerm, index);
  const std::string_view cancer = rec.cancerEntries.At(index).View();
  const std::string_view listText = index != 0 ? cancer.substr(cancer::kList, 2) : std::string_view();
  const int list = index != 0 ? to_long(listText) : 0;
  // List 00 leaves the entry and its index in place but sets no cancer flag, not even
  // kCancerOnRecord.
  if (index != 0 && listText == "00") return;
  // With the primary site unknown the term is not classified at all: its list leads to status '3',
  // to reject reason 12 or to nothing, and the return below skips the flags and counts.
  if (index != 0 && rec.header.primarySiteUnknown == '1') {
    if (IsAnyOf(list, {12, 18, 19, 20, 21, 22, 28, 29, 30, 13, 23})) {
      if (TEntityCell* cell = rec.entities.Mutable(rec.currentLine, rec.currentTerm)) cell->SetStatus('3');
    } else if (list == 11 || list == 17) {
      WriteRejectReason(p, 12);
    }
    return;
  }
  // This is set even when no cancer record was found, because the entry's own cancer column is
  // what led here; only the classification needs a record.
  rec.cancerFlags.Set(CancerFlag::kCancerOnRecord);
  if (index != 0) ClassifyCancerTerm(rec, list, cancer.size() > cancer::kSixMark && cancer[cancer::kSixMark] == '1');
}

void SetPart1Flag(TWorkRecord& rec, bool when, RhdFlag part1, RhdFlag part2) {
  // One of the two flags is set, by the part the term stands in; neither is cleared when the
  // condition is false.
  if (when) rec.rhdFlags.Set(OnPart1(rec.currentLine) ? part1 : part2);
}

// Steps 2 to 4 of the new-entry flags: the RHD record of the entry's table number.
void SetRhdTableFlags(TPass200& p, const TConversionEntry& e) {
  TWorkRecord& rec = p.rec;
  const std::string_view table = EntryNumber(e, kRhdTableNumber);
  // A short number or one of all zeros means that the entry names no table record, and the record
  // in hand stays as it was.
  if (table.size() < kNumberWidth || table == "000000") return;
  std::array<char, kRhdtinSize> record{};
  const bool found = ReadRhdRecord(p, record, table);
  // The record is built in a copy. If the third code did not fit its six places, the first two
  // would otherwise already have replaced those of the earlier record.
  TRhdRecord inHand = rec.rhdRecord;
  inHand.found = '0';
  if (found) {
    char lists[kRhdListCount];
    ExpandFlagBits(lists, RecordWord(record, kRhdtinLists), kRhdListCount);
    inHand.lists = std::string_view(lists, kRhdListCount);
    bool fits = true;
    for (size_t i = 0; i < inHand.codes.size() && fits; ++i) {
      char digits[kNumberWidth];
      fits = PutTableInteger(p, RecordInt32(record, kRhdtinCodes + 4 * i), digits);
      if (fits) inHand.codes[i] = std::string_view(digits, kNumberWidth);
    }
    if (fits) inHand.found = '1';
  }
  if (inHand.found != '1') {
    // After a failed look-up only the mark changes; the lists and codes of the last good one
    // remain, so a reader has to test `found` first.
    rec.rhdRecord.found = '0';
    return;
  }
  rec.rhdRecord = inHand;
  ++rec.rhdLookUpCount;
  TFlagSet<RhdFlag, kRhdFlagCount>& f = rec.rhdFlags;
  const auto has = [&](size_t list) { return inHand.lists.At(list) == '1'; };
  const bool part1 = OnPart1(rec.currentLine);
  constexpr std::array<std::pair<size_t, RhdFlag>, 10> kPresent = {{{rhd_list::k03, RhdFlag::kList03},
                                                                    {rhd_list::k05, RhdFlag::kList05},
                                                                    {rhd_list::k7A, RhdFlag::kList7A},
                                                                    {rhd_list::k7B, RhdFlag::kList7B},
                                                                    {rhd_list::k7C, RhdFlag::kList7C},
                                                                    {rhd_list::k09, RhdFlag::kList09},
                                                                    {rhd_list::k10, RhdFlag::kList10},
                                                                    {rhd_list::k11, RhdFlag::kList11},
                                                                    {rhd_list::k12, RhdFlag::kList12},
                                                                    {rhd_list::k13, RhdFlag::kList13}}};
  for (const auto& [list, flag] : kPresent)
    if (has(list)) f.Set(flag);
  // Lists 06 and 08 appear only in this table: in part 2 they set no flag here.
  if (part1) {
    constexpr std::array<std::pair<size_t, RhdFlag>, 4> kOnPart1 = {{{rhd_list::k03, RhdFlag::kList03Part1},
                                                                     {rhd_list::k05, RhdFlag::kList05Part1},
                                                                     {rhd_list::k06, RhdFlag::kList06Part1},
                                                                     {rhd_list::k08, RhdFlag::kList08Part1}}};
    for (const auto& [list, flag] : kOnPart1)
      if (has(list)) f.Set(flag);
  }
  // The test runs over the flags gathered for the whole record, so a list set by an earlier term
  // also makes the table possible once this term has a record. One hit is enough.
  for (RhdFlag flag : {RhdFlag::kList03, RhdFlag::kList05, RhdFlag::kList06Part1, RhdFlag::kList09, RhdFlag::kList7A,
                       RhdFlag::kList7B, RhdFlag::kList7C, RhdFlag::kList11, RhdFlag::kList12, RhdFlag::kList13,
                       RhdFlag::kList08Part1, RhdFlag::kList10})
    if (f.IsSet(flag)) {
      f.Set(RhdFlag::kTablePossible);
      break;
    }
}

}  // namespace

bool IsPostOperativeNumber(std::string_view ern) {
  return std::find(kPostOperativeNumbers.begin(), kPostOperativeNumbers.end(), ern) != kPostOperativeNumbers.end();
}

// Works on the newest entry. The cancer step writes its own answer into conversion.notFound, so a
// caller that needs the value of the conversion look-up has to read it before this call.
int SetRecordFlags(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const TConversionEntry& e = CurrentEntry(rec);
  SetFinalEntryFlags(rec, e);
  SetPostOperative(p);
  if (EntryFlag(e, kHistologicalAnchor)) {
    if (!rec.flags.IsSet(GeneralFlag::kHistologicalAnchor)) KeepFirst(rec.firstHistologicalAnchor, rec);
    rec.flags.Set(GeneralFlag::kHistologicalAnchor);
  }
  FlagFrom(rec, GeneralFlag::kHistologicalSubanchor, e, kHistologicalSubanchor);
  if (EntryFlag(e, kCancer)) SetCancerFlags(p);
  return 1;
}

// A flag set a second time stays as it is, but the counts rise and a cancer entry may be appended
// again on each call.
int SetRecordFlagsAfterRecode(TPass200& p) { return SetRecordFlags(p); }

bool ReadCancerRecord(TPass200& p, std::span<char> record, std::string_view ern) {
  // The size is tested first because first(kCantinSize) is undefined on a shorter span.
  return record.size() >= kCantinSize && LookUpTableRecord(p, Pass200Table::kCantin, ern, record.first(kCantinSize));
}

int ReadCancerEntry(TPass200& p) {
  TWorkRecord& rec = p.rec;
  std::array<char, kCantinSize> record{};
  const bool found = ReadCancerRecord(p, record, rec.conversion.currentNumber.View());
  rec.conversion.notFound = found ? '0' : '1';
  if (!found) return 1;
  std::array<char, kCancerEntryLength> made;
  made.fill(' ');
  bool fits = PutTableInteger(p, RecordInt32(record, 0), std::span<char>(made.data() + cancer::kErn, kNumberWidth));
  for (size_t i = 0; i < kCantinCodesWidth; ++i) {
    const char c = record[kCantinCodes + i];
    // Null bytes become blanks, so the codes in the entry are blank-padded text throughout.
    made[cancer::kCodes + i] = c == '\0' ? ' ' : c;
  }
  // Once the key has failed to fit, the && skips the list number, so reason 9 is raised once. The
  // list has two places: 7 becomes 07, and 100 does not fit.
  fits = fits && PutTableInteger(p, RecordWord(record, kCantinList), std::span<char>(made.data() + cancer::kList, 2));
  // Four words of 16 flags fill columns 0 to 63 of the flag area, word 2 starting at column 32.
  // The fifth word adds its upper eight bits as columns 64 to 71.
  for (size_t word = 0; word < 4; ++word)
    ExpandFlagBits(std::span<char>(made.data() + cancer::kFlags + 16 * word, 16), RecordWord(record, kCantinWords + 2 * word),
                   16);
  ExpandFlagBits(std::span<char>(made.data() + cancer::kFlags + 64, 8), RecordWord(record, kCantinWord5), 8);
  FixedText<kCancerEntryLength>* entry = fits ? rec.cancerEntries.Append() : nullptr;
  if (entry == nullptr) {
    // A number that does not fit its column (reason 9 raised) or a full table: no cancer entry.
    if (fits) WriteRejectReason(p, 9);
    // Taking back the '0' set above makes SetCancerFlags use index 0 instead of the last entry of
    // another term.
    rec.conversion.notFound = '1';
    return 1;
  }
  *entry = std::string_view(made.data(), made.size());
  return 1;
}

bool ReadRhdRecord(TPass200& p, std::span<char> record, std::string_view tableNumber) {
  return record.size() >= kRhdtinSize &&
         LookUpTableRecord(p, Pass200Table::kRhdtin, tableNumber, record.first(kRhdtinSize));
}

int SetRhdFlags(TPass200& p) {
  TWorkRecord& rec = p.rec;
  // Outside reselection nothing below runs, SetNewEntryFlags included, since it is called at the
  // end.
  if (rec.conversion.reselecting != '1') return 1;
  const TConversionEntry& e = CurrentEntry(rec);
  // List 04 comes from a column of the entry itself; the other lists are read from the table
  // record in SetRhdTableFlags.
  if (EntryFlag(e, kRhdList04)) {
    rec.rhdFlags.Set(RhdFlag::kList04);
    if (OnPart1(rec.currentLine)) rec.rhdFlags.Set(RhdFlag::kList04Part1);
  }
  const std::string_view number = rec.conversion.currentNumber.View();
  if (number == "080348") {
    rec.rhdFlags.Set(RhdFlag::k080348Present);
    // A later term with this number overwrites the position, unlike the positions that KeepFirst
    // guards.
    rec.pericarditisPosition = {rec.currentLine, rec.currentTerm};
  }
  if (IsMitralStenosis(number)) rec.rhdFlags.Set(RhdFlag::kMitralStenosis);
  SetPart1Flag(rec, number == "079322", RhdFlag::k079322Part1, RhdFlag::k079322Part2);
  SetPart1Flag(rec, number == "079319", RhdFlag::k079319Part1, RhdFlag::k079319Part2);
  SetPart1Flag(rec, number == "079317", RhdFlag::k079317Part1, RhdFlag::k079317Part2);
  SetRhdTableFlags(p, e);
  return SetNewEntryFlags(p);
}

int SetNewEntryFlags(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const TConversionEntry& e = CurrentEntry(rec);
  FlagFrom(rec, GeneralFlag::kLateEffectECodeEntry, e, kLateEffectECode);
  if (EntryFlag(e, kSurgery)) ++rec.surgeryCount;
  // An entry that is both an E code and surgery is counted as surgery above and sets neither of
  // these flags.
  if (EntryFlag(e, kECode) && !EntryFlag(e, kSurgery)) {
    rec.flags.Set(GeneralFlag::kECodePresent);
    rec.flags.Set(GeneralFlag::kECodeWithoutSurgery);
  }
  if (EntryFlag(e, kNCode) || EntryFlag(e, kSecondNCode)) rec.flags.Set(GeneralFlag::kNCodeEntry);
  FlagFrom(rec, GeneralFlag::kPoison, e, kPoison);
  FlagFrom(rec, GeneralFlag::kAsphyxiaAnchor, e, kAsphyxiaAnchor);
  FlagFrom(rec, GeneralFlag::kAsphyxiaSubanchor, e, kAsphyxiaSubanchor);
  // Set whatever the columns hold: it says only that an entry came this far.
  rec.flags.Set(GeneralFlag::kEntriesMade);
  return 1;
}

}  // namespace plox::vorel200
