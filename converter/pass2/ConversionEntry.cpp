// The conversion table's records, their expansion into conversion entries and the reselection
// step that appends an entry for the current number.
#include "converter/pass2/ConversionEntry.h"

#include <array>

#include "converter/pass2/Pass200.h"
#include "converter/pass2/RecordFlags.h"

namespace plox::vorel200 {

namespace {

using namespace entry;

// The entry columns of the bits 0 to 7 of the flag bytes both sets hold; kNoColumn: the bit is
// not used.
inline constexpr size_t kNoColumn = 0;
constexpr std::array<std::array<size_t, 8>, 5> kFlagByteColumns = {{
    {kMaternalDeath, kECode, kNECode, kCancer, kIntentSubanchor, kIntentAnchor, kNCode, kSecondNCode},
    {kAccidentECode, kSurgery, kPoison, kAsphyxiaECode, kCarried34, kFemaleOnly, kCarried36, kNewbornSelector},
    {kShortDurationSelector, kLongDurationSelector, kCarried82, kCongenital, kLateEffectA, kLateEffectB, kLateEffectC,
     kAids},
    {kNatureExternalExclusion, kDisease, kInfectiousAnchor, kInfectiousSubanchor, kMalignantAnchor,
     kMalignantSubanchor, kHistologicalAnchor, kHistologicalSubanchor},
    {kRelatingAnchor, kRelatingSubanchor, kRhdList04, kAsphyxiaAnchor, kAsphyxiaSubanchor, kLateEffectECode,
     kExposure, kNoColumn},
}};
// The entry columns of the record's integers, in their order in both sets; the last six only in
// the 2K8 record.
constexpr std::array<size_t, 17> kNumberColumns = {
    kMaleRecode,     kNewbornAdultRecode, kInfantRecode,         kCongenitalAgeRecode, kChildRecode,
    kShortDurationRecode, kLongDurationRecode, kCongenitalRecode, kLateEffectRecode,   kTraumaticRecode,
    kRhdTableNumber, kToxicAnchor,        kTherapyPoisonRecode,  kCarriedNumbers,      kCarriedNumbers + 6,
    kCarriedNumbers + 12, kCarriedNumbers + 18};
constexpr size_t kNumbersOfBothSets = 11;

using EntryColumns = std::array<char, kEntryLength>;

void PutFlagByte(EntryColumns& columns, unsigned char byte, const std::array<size_t, 8>& bitColumns) {
  for (size_t bit = 0; bit < 8; ++bit)
    if (bitColumns[bit] != kNoColumn) columns[bitColumns[bit]] = (byte >> bit) & 1U ? '1' : '0';
}

// A code or class character as stored; a NUL byte reads as a blank, so that the entry keeps all
// its columns.
char StoredChar(char c) { return c == '\0' ? ' ' : c; }

void PutText(EntryColumns& columns, size_t column, std::span<const char> record, size_t offset, size_t width) {
  for (size_t i = 0; i < width; ++i) columns[column + i] = StoredChar(record[offset + i]);
}

// Starts an entry from a record of `recordSize` bytes: every column '0', then the key and codes
// (common to both sets) and the numbers from `numbersOffset`, `count` of them. False, with reject
// reason 9, when the record is short or a number does not fit.
bool StartEntry(TPass200& p, EntryColumns& columns, std::span<const char> record, size_t recordSize,
                size_t numbersOffset, size_t count) {
  if (record.size() < recordSize) {
    WriteRejectReason(p, 9);
    return false;
  }
  columns.fill('0');
  if (!PutTableInteger(p, RecordInt32(record, 0), std::span<char>(columns.data() + kErn, kNumberWidth))) return false;
  PutText(columns, kCode1, record, 4, 3 * kCodeWidth);
  for (size_t i = 0; i < count; ++i) {
    const std::span<char> column(columns.data() + kNumberColumns[i], kNumberWidth);
    if (!PutTableInteger(p, RecordInt32(record, numbersOffset + 4 * i), column)) return false;
  }
  return true;
}

void Store(TConversionEntry& e, const EntryColumns& columns) {
  e.columns = std::string_view(columns.data(), columns.size());
}

bool CodeBeginsWithP(std::span<const char> record) { return record.size() > 4 && record[4] == 'P'; }

}  // namespace

bool ReadCvternRecord(TPass200& p, std::span<char> record, std::string_view ern) {
  return record.size() >= kCvternW99Size && LookUpTableRecord(p, Pass200Table::kCvternW99, ern, record.first(kCvternW99Size));
}

bool ReadCvternRecord2K8(TPass200& p, std::span<char> record, std::string_view ern) {
  return record.size() >= kCvtern2K8Size && LookUpTableRecord(p, Pass200Table::kCvtern2K8, ern, record.first(kCvtern2K8Size));
}

bool ExpandCvternRecord(TPass200& p, TConversionEntry& e, std::span<const char> record) {
  EntryColumns columns;
  if (!StartEntry(p, columns, record, kCvternW99Size, 28, kNumbersOfBothSets)) return false;
  static constexpr std::array<size_t, 5> kFlagOffsets = {19, 20, 22, 23, 24};
  for (size_t i = 0; i < kFlagOffsets.size(); ++i)
    PutFlagByte(columns, static_cast<unsigned char>(record[kFlagOffsets[i]]), kFlagByteColumns[i]);
  columns[kLateEffectClass] = StoredChar(record[25]);
  columns[kTraumaticClass] = StoredChar(record[26]);
  Store(e, columns);
  return true;
}

bool ExpandCvternRecord2K8(TPass200& p, TConversionEntry& e, std::span<const char> record) {
  EntryColumns columns;
  if (!StartEntry(p, columns, record, kCvtern2K8Size, 32, kNumberColumns.size())) return false;
  for (size_t i = 0; i < kFlagByteColumns.size(); ++i)
    PutFlagByte(columns, static_cast<unsigned char>(record[20 + i]), kFlagByteColumns[i]);
  const auto byte5 = static_cast<unsigned char>(record[24]);
  columns[kCarried128] = (byte5 >> 7) & 1U ? '1' : '0';
  const auto byte6 = static_cast<unsigned char>(record[25]);
  for (size_t bit = 1; bit < 8; ++bit) columns[kCarried136 + bit - 1] = (byte6 >> bit) & 1U ? '1' : '0';
  columns[kLateEffectClass] = StoredChar(record[26]);
  columns[kTraumaticClass] = StoredChar(record[27]);
  columns[kDrugTherapyClass] = StoredChar(record[28]);
  columns[kCarried174] = StoredChar(record[29]);
  Store(e, columns);
  return true;
}

namespace {

static_assert(sizeof(TConversionAnswer::record) == kCvtern2K8Size);

// The table's answer for the number: asked of the table the first time and kept for the run,
// once the table has been read (a table that cannot be opened is asked, and says so, each
// time); `spare` holds an answer that is not kept.
TConversionAnswer& AnswerFor(TPass200& p, std::string_view number, TConversionAnswer& spare) {
  auto& kept = p.conversionAnswers.bySet[p.use2K8 ? 1 : 0];
  const int32_t key = ErnKey(number);
  if (const auto it = kept.find(key); it != kept.end()) return it->second;
  spare = TConversionAnswer{};
  spare.found = p.use2K8 ? ReadCvternRecord2K8(p, spare.record, number) : ReadCvternRecord(p, spare.record, number);
  std::string reason;
  if (kept.size() < TConversionAnswers::kKept &&
      p.tables.Bytes(p.use2K8 ? Pass200Table::kCvtern2K8 : Pass200Table::kCvternW99, reason) != nullptr)
    return kept.emplace(key, spare).first->second;
  return spare;
}

// The entry of a found record, with its code slots and age recodes; false (after reject reason 9)
// when its numbers do not fit.
bool Expand(TPass200& p, TConversionEntry& e, const std::array<char, kCvtern2K8Size>& record) {
  const bool expanded = p.use2K8 ? ExpandCvternRecord2K8(p, e, record)
                                 : ExpandCvternRecord(p, e, std::span<const char>(record).first(kCvternW99Size));
  if (!expanded) return false;
  for (size_t slot = 0; slot < entry::kAgeRecodes.size(); ++slot)
    e.ageRecodes[slot] = EntryNumber(e, entry::kAgeRecodes[slot]);
  for (size_t slot = 1; slot < entry::kCodes.size(); ++slot)
    e.codeSlots[slot] = EntryField(e, entry::kCodes[slot], entry::kCodeWidth);
  return true;
}

}  // namespace

int ReselectErn(TPass200& p) {
  TWorkRecord& rec = p.rec;
  TConversionState& c = rec.conversion;
  TConversionAnswer spare;
  TConversionAnswer* answer = nullptr;
  for (;;) {
    c.reselecting = '1';
    c.notFound = '0';
    auto read = [&] {
      answer = &AnswerFor(p, c.currentNumber.View(), spare);
      c.notFound = answer->found ? '0' : '1';
      return answer->found;
    };
    if (!read()) {
      WriteRejectReason(p, 6);
      c.currentNumber = std::string_view("999999");
      read();
    }
    if (c.notFound == '1') {
      // Not even the entry of "999999": the term keeps no entry.
      c.newbornRevert = '0';
      c.reselecting = '0';
      return 1;
    }
    if (c.newbornRevert == '1') {
      c.newbornRevert = '0';
      if (!CodeBeginsWithP(answer->record)) {
        if (TEntityCell* cell = rec.entities.Mutable(rec.currentLine, rec.currentTerm))
          cell->Set(c.previousNumber.View(), cell->Status());
        c.currentNumber = c.previousNumber.View();
        c.newbornReverted = {rec.currentLine, rec.currentTerm};
        WriteMessage200(p, {"   AGE RECODE NOT A P-CODE. REVERT TO ER# ", c.currentNumber.View()});
        continue;
      }
    }
    break;
  }
  // The record's entry: expanded the first time, then as kept; a record whose numbers do not
  // fit is expanded (and rejected) each time.
  const TConversionEntry* made = &answer->entry;
  TConversionEntry unkept;
  bool expanded = answer->expanded;
  if (!answer->expandTried) {
    answer->expandTried = true;
    expanded = answer->expanded = Expand(p, answer->entry, answer->record);
  } else if (!answer->expanded) {
    expanded = Expand(p, unkept, answer->record);
    made = &unkept;
  }
  // A record whose numbers do not fit, or a 144th entry (a cycle in the table's recodes), makes no
  // entry: the not-found flag ends every repetition that would reselect again.
  TConversionEntry* e = expanded ? rec.entries.Append() : nullptr;
  if (e == nullptr) {
    if (expanded) WriteRejectReason(p, 9);
    c.notFound = '1';
    c.reselecting = '0';
    return 1;
  }
  *e = *made;
  if (EntryFlag(*e, entry::kSurgery)) CountRule(p, "SURGERY: REPORTED ON INPUT RECORD");
  SetRhdFlags(p);  // the flags of a new entry, the late-effect E-code entry flag among them
  c.reselecting = '0';
  return 1;
}

}  // namespace plox::vorel200
