// The output phase of a record: the suicide or homicide code, the codes of every line and term
// placed into the codes line (each through the output rules and the E-code rules), the limit of
// 8 codes an output line, the moved E-code and the final choice between R99, output and reject.
//
// Part I lines 1 to 9 are output lines of their own; the Part II lines 10 to 12 share output
// line 10, whose codes are numbered on across the three lines.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/base/strfuns.h"
#include "converter/pass2/ConversionEntry.h"
#include "converter/pass2/InstructionSteps.h"
#include "converter/pass2/OutputPhase.h"

namespace plox::vorel200 {

// A five-character code field: the code blank-padded or cut.
FixedText<5> Code5(std::string_view code) {
  // Characters after the fifth are cut; an empty code gives five blanks.
  FixedText<5> out;
  const size_t n = code.size() < 5 ? code.size() : 5;
  if constexpr (std::endian::native == std::endian::little) {
    // Made as one word (five blanks, then NUL bytes) and put in place at once, so that a read
    // of the code right after waits for no write of a single character.
    uint64_t word = 0x0000002020202020ull;
    // Byte i of the word is character i in memory on a little-endian machine, so each step clears
    // one blank and sets the character: "I21" becomes 'I', '2', '1' and two blanks. The cast
    // through unsigned char keeps a character above 0x7F from spilling ones into the higher bytes.
    for (size_t i = 0; i < n; ++i)
      word = (word & ~(0xFFull << (8 * i))) | (static_cast<uint64_t>(static_cast<unsigned char>(code[i])) << (8 * i));
    std::memcpy(out.data, &word, sizeof out.data);
  } else {
    std::memcpy(out.data, "     ", 5);
    for (size_t i = 0; i < n; ++i) out.data[i] = code[i];
  }
  return out;
}

namespace {

// LimitCodesPerLine and PlaceRecordCodes also compare with a literal 9, which is this limit plus
// one. A change here has to be made there too.
constexpr int kLineLimit = 8;

// ---- the default steps of later instruction groups ------------------------------------------

int DefaultReselectAsLateEffect(TPass200& p) {
  NoteDefaultStep(p, "ReselectAsLateEffect");
  return 1;
}
int DefaultRemoveAlcoholAmpersand(TPass200& p) {
  NoteDefaultStep(p, "RemoveAlcoholAmpersand");
  return 1;
}

// The table is made at the first call, so steps can be installed even while other static objects
// are still being set up. It is shared by the whole process, not kept per record.
TOutputPhaseSteps& Steps() {
  static TOutputPhaseSteps steps{DefaultReselectAsLateEffect, DefaultRemoveAlcoholAmpersand};
  return steps;
}

// ---- small helpers -------------------------------------------------------------------------------

bool IsBlankText(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }
// An empty text counts as blank too, and five zeros stand for no code as well.
bool NoCode(std::string_view code) { return IsBlankText(code) || code == "00000"; }
bool IsNatureCode(std::string_view code) { return !code.empty() && (code[0] == 'S' || code[0] == 'T'); }
std::string_view First3(std::string_view code) { return code.substr(0, 3); }
// The bounds are compared as text on three characters, so a fourth digit does not matter: W799
// reads as W79 and lies within W78 to W80.
bool InRange3(std::string_view code, std::string_view low, std::string_view high) {
  return First3(code) >= low && First3(code) <= high;
}

const TEntityCell& WorkCell(const TWorkRecord& rec) { return rec.entities.At(rec.workLine, rec.workTerm); }
// A place in the grid leads to its entry through entryIndex. A step that replaces a term's entry
// therefore has to change the index as well as the cell.
const TConversionEntry& EntryAt(const TWorkRecord& rec, int line, int term) {
  return rec.entries.At(rec.entryIndex.At(line, term));
}
const TConversionEntry& WorkEntry(const TWorkRecord& rec) { return EntryAt(rec, rec.workLine, rec.workTerm); }

// An index outside 1 to 3 falls back to element 0, so CodeK does not reach past the three codes of
// a term.
int K(const TWorkRecord& rec) { return rec.lineIndex >= 1 && rec.lineIndex <= 3 ? rec.lineIndex : 0; }
FixedText<5>& CodeK(TWorkRecord& rec) { return rec.outputCodes[static_cast<size_t>(K(rec))]; }

bool AtPosition(const TWorkRecord& rec, const TGridPosition& at) {
  return rec.workLine == at.line && rec.workTerm == at.term;
}

// The result is a view into the codes line and shows later writes to the slot. A caller that needs
// the old text has to copy it first.
std::string_view SlotAt(const TWorkRecord& rec, int position) {
  return rec.codesLine.View().substr(static_cast<size_t>(position), kCodeSlotLength);
}
// A slot holds two digits of line, two of count, one place for a blank or '&', then the five
// characters of the code.
std::string_view SlotCode(std::string_view slot) { return slot.size() > 5 ? slot.substr(5, 5) : std::string_view(); }
// The line, count and '&' places stay, so the slot is not blank as a whole and InsertMovedECode
// does not take it for a free one.
void BlankSlotCode(TWorkRecord& rec, int position) {
  for (size_t i = 5; i < kCodeSlotLength; ++i) rec.codesLine.SetAt(static_cast<size_t>(position) + i, ' ');
}
// A shorter text is filled up with blanks; an empty one clears the whole slot.
void PutSlot(TWorkRecord& rec, int position, std::string_view slot) {
  for (size_t i = 0; i < kCodeSlotLength; ++i)
    rec.codesLine.SetAt(static_cast<size_t>(position) + i, i < slot.size() ? slot[i] : ' ');
}


// Blanks for a whole codes line or codes field.
constexpr std::string_view kBlanks =
    "                                                                                                    "
    "                                                                                                    ";
static_assert(kBlanks.size() >= kCodesLineLength && kBlanks.size() >= kCodesFieldLength);

// The cancer code n (1 to 8) of a cancer entry.
std::string_view CancerCode(const TWorkRecord& rec, int cancerIndex, int n) {
  const std::string_view entry = rec.cancerEntries.At(cancerIndex).View();
  // Code 1 starts at place 6 and each code takes 5, so code 4 starts at 21 and code 8 at 41. An
  // entry that ends earlier gives an empty text, which NoCode takes as no code.
  const size_t at = 6 + 5 * static_cast<size_t>(n - 1);
  return at < entry.size() ? entry.substr(at, 5) : std::string_view();
}

void LineTermMessage(TPass200& p, std::string_view text, bool withNumber) {
  const TWorkRecord& rec = p.rec;
  if (withNumber)
    WriteMessage200(p, {"LINE ", Digits2(rec.currentLine).View(), " TERM# ", Digits2(rec.currentTerm).View(),
                        " ENTITY REFERENCE NO.: ", WorkCell(rec).Number(), " ", text});
  else
    WriteMessage200(p, {"LINE ", Digits2(rec.currentLine).View(), " TERM# ", Digits2(rec.currentTerm).View(),
                        " ENTITY REFERENCE NO.: ", text});
}

void BlankTermCodes(TWorkRecord& rec) {
  for (size_t k = 1; k <= 3; ++k) rec.termCodes[k] = "     ";
}

// The cancer-entry half of SelectTermCodes for statuses '3', '?' and '4': term codes 1 and 2
// from the cancer codes `first` and `first` + 1.
int UseCancerCodes(TPass200& p, int first, std::string_view usingText, std::string_view noneText, bool withNumber) {
  // Returns 0 when the term codes are ready and 1 when there is no cancer code, in which case
  // PlaceRecordCodes loads the codes of the term's own entry.
  TWorkRecord& rec = p.rec;
  BlankTermCodes(rec);
  const int cancer = rec.cancerIndex.At(rec.workLine, rec.workTerm);
  if (cancer != 0) {
    rec.termCodes[1] = Code5(CancerCode(rec, cancer, first));
    rec.termCodes[2] = Code5(CancerCode(rec, cancer, first + 1));
  }
  if (NoCode(rec.termCodes[1].View())) {
    LineTermMessage(p, noneText, withNumber);
    return 1;
  }
  if (first == 4 && rec.header.primarySiteUnknown == '1' && WorkCell(rec).Status() == '?') {
    const TConversionEntry& e = WorkEntry(rec);
    // The entry's codes are copied first and the first two then replaced, so the third code of the
    // entry remains behind C80 and the secondary code.
    for (size_t k = 1; k <= 3; ++k) rec.termCodes[k] = e.codeSlots[k];
    LineTermMessage(p, "PRECEDE ICD10 WITH C80", false);
    rec.termCodes[1] = "C80  ";
    rec.termCodes[2] = Code5(CancerCode(rec, cancer, 4));
    return 0;
  }
  LineTermMessage(p, usingText, withNumber);
  return 0;
}

// Runs AddNCode for the term being placed once for each term of the nearest line above the
// work line that has terms (for a Part II line only Part II lines) whose entry carries the
// disease flag.
void AddNCodesFromLineAbove(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const int lowest = rec.workLine >= kFirstPart2Line ? kFirstPart2Line : 1;
  for (int line = rec.workLine - 1; line >= lowest; --line) {
    const int terms = rec.TermsOn(line);
    // Lines without terms are passed over. The first line with terms ends the search, even when
    // none of its entries carries the disease flag.
    if (terms <= 0) continue;
    for (int term = 1; term <= terms; ++term)
      if (EntryFlag(EntryAt(rec, line, term), entry::kDisease)) AddNCode(p);
    return;
  }
}

}  // namespace

const TOutputPhaseSteps& OutputPhaseSteps() { return Steps(); }

// A null step puts the default back, so the table holds no null pointer and the callers need no
// test before a call.
void InstallOutputPhaseSteps(const TOutputPhaseSteps& steps) {
  Steps().reselectAsLateEffect = steps.reselectAsLateEffect != nullptr ? steps.reselectAsLateEffect : DefaultReselectAsLateEffect;
  Steps().removeAlcoholAmpersand =
      steps.removeAlcoholAmpersand != nullptr ? steps.removeAlcoholAmpersand : DefaultRemoveAlcoholAmpersand;
}

bool IsIllDefinedCode(std::string_view code) {
  const std::string_view head = First3(code);
  // R95, R97 and R99 fall outside these tests and do not count as ill-defined here. The comparison
  // uses three characters, so R092 is taken as R09.
  if ((head >= "R00" && head <= "R94") || head == "R96" || head == "R98" || head == "I99") return true;
  const std::string_view four = code.substr(0, 4);
  return four == "I469" || four == "I959" || four == "J960" || four == "J969" || four == "P285";
}

bool IsUnspecifiedInfection(std::string_view code) {
  const std::string_view head = First3(code);
  const std::string_view four = code.substr(0, 4);
  return (head >= "A49" && head <= "A50") || head == "B49" || four == "B349" || four == "B379";
}

int AddSuicideCode(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const char manner = rec.header.manner;
  if (manner != 'S' && manner != 'H') return 1;
  if (rec.flags.IsSet(GeneralFlag::kECodePresent) || rec.flags.IsSet(GeneralFlag::kNECodeFound) ||
      rec.flags.IsSet(GeneralFlag::kNCodeFound) || rec.flags.IsSet(GeneralFlag::kPoison))
    return 1;
  const bool suicide = manner == 'S';
  // Line 10 holds 12 terms at most and a record 143 entries: without room no code is added.
  if (rec.entries.Full() || (rec.lastLine >= kFirstPart2Line && rec.TermsOn(kFirstPart2Line) >= kLastGridLine)) {
    WriteRejectReason(p, 9);
    return 1;
  }
  if (rec.lastLine >= kFirstPart2Line) {
    const int terms = rec.TermsOn(kFirstPart2Line);
    // The terms move from the last to the first, so none is overwritten before it is copied: of
    // two terms, 2 goes to 3, then 1 to 2, and place 1 is free.
    for (int term = terms; term >= 1; --term) {
      rec.entities.Set(kFirstPart2Line, term + 1, rec.entities.At(kFirstPart2Line, term));
      rec.entryIndex.Set(kFirstPart2Line, term + 1, rec.entryIndex.At(kFirstPart2Line, term));
    }
    rec.SetTermsOn(kFirstPart2Line, terms + 1);
    rec.currentLine = kFirstPart2Line;
    rec.currentTerm = terms + 1;
  } else {
    rec.currentLine = rec.lastLine;
    rec.currentTerm = rec.TermsOn(rec.lastLine);
    rec.lastLine = kFirstPart2Line;
    rec.SetTermsOn(kFirstPart2Line, 1);
  }
  const std::string_view number = suicide ? "900278" : "900274";
  TEntityCell cell;
  cell.Set(number, '0');
  rec.entities.Set(kFirstPart2Line, 1, cell);
  rec.conversion.currentNumber = number;
  // The test for a full table above is what makes it possible to use the new entry without a check
  // for null.
  TConversionEntry* e = rec.entries.Append();
  e->columns = std::string(kEntryLength, '0');
  e->codeSlots[1] = suicide ? "X84  " : "Y09  ";
  e->codeSlots[2] = "     ";
  e->codeSlots[3] = "     ";
  for (auto& recode : e->ageRecodes) recode = "000000";
  // The entry was just appended, so the count is its index.
  rec.entryIndex.Set(kFirstPart2Line, 1, rec.entries.Count());
  WriteMessage200(p, suicide ? "CODE FOR SUICIDE ADDED - LINE 10 TERM# 01" : "CODE FOR HOMICIDE ADDED - LINE 10 TERM# 01");
  return 1;
}

// Only counts and leaves the record as it is. The search ends at the first Y83, so a call counts
// the rule once at most, and records with reject code '3' or '1' are left out.
int MarkSurgeryOutput(TPass200& p) {
  TWorkRecord& rec = p.rec;
  if (!rec.flags.IsSet(GeneralFlag::kSurgeryNos1) && !rec.flags.IsSet(GeneralFlag::kSurgeryNos2)) return 1;
  const char reject = rec.OutputAt(kRejectColumn);
  if (reject == '3' || reject == '1') return 1;
  for (int line = 1; line <= kLastGridLine; ++line)
    for (int term = 1; term <= kLastGridLine; ++term) {
      // Terms with status '1' are those PlaceRecordCodes reports as deleted; their codes are not
      // output and must not count.
      if (rec.entities.At(line, term).Status() == '1') continue;
      const TConversionEntry& e = EntryAt(rec, line, term);
      for (size_t k = 1; k <= 3; ++k)
        if (e.codeSlots[k].View().substr(0, 3) == "Y83") {
          CountRule(p, "SURGERY: VOREL OUTPUT HOLDS SURGERY");
          return 1;
        }
    }
  return 1;
}

int StartOutputCodes(TPass200& p) {
  TWorkRecord& rec = p.rec;
  rec.workLine = 0;
  rec.codesLine.Set(kBlanks.substr(0, kCodesLineLength));
  rec.nextSlot = 1;
  rec.SetOutput(kCodesFieldStart, kBlanks.substr(0, kCodesFieldLength));
  rec.codesOnLine = 0;
  return 1;
}

// Ends the line just placed and moves to the next one; 0 means that no line is left. When the line
// is over the limit, ill-defined codes go first, the last one on the line before the others, and
// then codes are cut from the end.
int LimitCodesPerLine(TPass200& p) {
  TWorkRecord& rec = p.rec;
  if (rec.codesOnLine > kLineLimit) {
    rec.echo.Set(EchoFlag::kMoreThan8Codes);
    WriteMessage200(p, {"LINE ", Digits2(rec.currentLine).View(), " HAS MORE THAN 8 CODES"});
    for (int position = rec.nextSlot - kCodeSlotLength; position >= rec.lineStart && position >= kFirstSlot;
         position -= kCodeSlotLength) {
      const std::string_view slot = SlotAt(rec, position);
      if (!IsIllDefinedCode(SlotCode(slot))) continue;
      char text[48];
      std::snprintf(text, sizeof text, "%17s%02d%10s", "CODE IN POSITION ", static_cast<int>(to_long(slot.substr(2, 2))),
                    " DELETED");
      WriteMessage200(p, text);
      // Only the code is blanked and nextSlot stays, so the slots behind it keep their places.
      BlankSlotCode(rec, position);
      if (--rec.codesOnLine < 9) break;
    }
    // Eleven codes with no ill-defined one among them lose the last three. Moving nextSlot back
    // frees those slots for the following line.
    while (rec.codesOnLine >= 9 && rec.nextSlot > kFirstSlot) {
      WriteMessage200(p, "STILL TOO MANY CODES.  EXCESS CODES DELETED FROM END OF LINE");
      rec.nextSlot -= kCodeSlotLength;
      BlankSlotCode(rec, rec.nextSlot);
      --rec.codesOnLine;
    }
  }
  if (rec.ampersandRequest) Steps().removeAlcoholAmpersand(p);
  ++rec.workLine;
  if (rec.workLine > rec.lastLine) return 0;
  if (rec.workLine < kFirstPart2Line + 1) {
    rec.workTerm = 0;
    rec.codesOnLine = 0;
    rec.currentLine = rec.workLine;
    rec.currentTerm = 0;
    rec.lineStart = rec.nextSlot;
    return 1;
  }
  rec.currentLine = kFirstPart2Line;
  rec.workTerm = 0;
  return 1;
}

// Takes term after term and lets LimitCodesPerLine change the line when the terms run out. Returns
// 0 after the last line and 1 when the codes line is full before that.
int PlaceRecordCodes(TPass200& p) {
  TWorkRecord& rec = p.rec;
  for (;;) {
    ++rec.workTerm;
    rec.currentTerm = rec.workTerm;
    if (rec.workTerm <= rec.TermsOn(rec.workLine)) {
      TEntityCell* cell = rec.entities.Mutable(rec.workLine, rec.workTerm);
      if (cell != nullptr && cell->Status() == '1') {
        WriteMessage200(p, {"LINE ", Digits2(rec.currentLine).View(), " TERM# ", Digits2(rec.currentTerm).View(),
                            " ENTITY REFERENCE NO.: ", cell->Number(), " DELETED"});
        // The number is cleared after the message, which still has to show the old one.
        cell->Set("000000", cell->Status());
      } else {
        // A 0 means that the term codes already hold cancer codes; loading the entry's codes would
        // overwrite them.
        if (SelectTermCodes(p) == 1) LoadTermCodes(p);
        PlaceTermCodes(p);
      }
    } else if (LimitCodesPerLine(p) == 0) {
      return 0;
    }
    if (rec.nextSlot > kLastSlot + kCodeSlotLength - 1) {
      // A full codes line ends the loop in the middle of an output line, so the limit is applied
      // here; otherwise that line would keep its excess codes.
      if (rec.codesOnLine >= 9) LimitCodesPerLine(p);
      return 1;
    }
  }
}

// Chooses the source of the term codes by status: '3' and '?' start at cancer code 4, '4' at code
// 6, '7' uses code 8 alone. A result of 1 sends the caller to LoadTermCodes.
int SelectTermCodes(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const char status = WorkCell(rec).Status();
  if (status == '3' || status == '?')
    return UseCancerCodes(p, 4, "USING SECONDARY CANCER CODE", "NO SECONDARY CODE IN TABLE", true);
  if (status == '4') return UseCancerCodes(p, 6, "USING TABLE B CANCER CODE", "NO TABLE B CANCER CODE IN TABLE", false);
  // The recode comes before WorkEntry is called below, so the tests there see the new entry.
  if (status == '8') RecodeSameMorphType(p);
  const int cancer = rec.cancerIndex.At(rec.workLine, rec.workTerm);
  // A term with status '7' but no cancer entry goes on like an ordinary term and ends with its own
  // codes.
  if (status == '7' && cancer != 0) {
    BlankTermCodes(rec);
    rec.termCodes[1] = Code5(CancerCode(rec, cancer, 8));
    if (!IsBlankText(rec.termCodes[1].View())) {
      LineTermMessage(p, "USING TABLE C CANCER CODE", false);
      return 0;
    }
    LineTermMessage(p, "NO TABLE C CANCER CODE IN TABLE", false);
    return 1;
  }
  const TConversionEntry& e = WorkEntry(rec);
  // LoadTermCodes looks the entry up again afterwards, so an entry exchanged by the step is the
  // one that gets loaded.
  if (rec.flags.IsSet(GeneralFlag::kConvertToLateEffect) && EntryNumber(e, entry::kLateEffectRecode) != "000000" &&
      (EntryFlag(e, entry::kNECode) || EntryFlag(e, entry::kNCode) || EntryFlag(e, entry::kAccidentECode)))
    Steps().reselectAsLateEffect(p);
  return 1;
}

int RecodeSameMorphType(TPass200& p) {
  TWorkRecord& rec = p.rec;
  // The number is set first because ReselectErn takes no other argument than the pass. When it
  // finds nothing, the term keeps its cell and its entry.
  rec.conversion.currentNumber = "500000";
  ReselectErn(p);
  if (rec.conversion.notFound == '1') return 1;
  CountRule(p, "RECODE SAME MORPH TYPE TO 500000");
  TEntityCell* cell = rec.entities.Mutable(rec.workLine, rec.workTerm);
  if (cell != nullptr) cell->Set("500000", cell->Status());
  rec.entryIndex.Set(rec.workLine, rec.workTerm, rec.entries.Count());
  WriteMessage200(p, {"   LINE ", Digits2(rec.workLine).View(), " TERM# ", Digits2(rec.workTerm).View(), " CONVERTED TO ",
                      "500000"});
  return 1;
}

int LoadTermCodes(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const TConversionEntry& e = WorkEntry(rec);
  for (size_t k = 1; k <= 3; ++k) rec.termCodes[k] = Code5(e.codeSlots[k].View());
  TEntityCell* cell = rec.entities.Mutable(rec.workLine, rec.workTerm);
  // Status 'C' becomes '5' once the converted code is in place. With '5', AppendOutputCode puts an
  // '&' before codes other than S and T codes, and a second load would not convert the term again.
  if (cell != nullptr && cell->Status() == 'C') {
    PlaceConvertedCode(p);
    cell->SetStatus('5');
  }
  const auto flag = [&](GeneralFlag f) { return rec.flags.IsSet(f); };
  const bool noNature = flag(GeneralFlag::kECodePresent) && !flag(GeneralFlag::kNECodeFound) && !flag(GeneralFlag::kNCodeFound);
  if (noNature && !flag(GeneralFlag::kNCodeEntry) && IsECode(rec.termCodes[1].View())) AddNCode(p);
  // The flags are read again instead of using noNature, because AddNCode may have run in between.
  // The line above is searched only while the record still has no N or NE code.
  if (flag(GeneralFlag::kECodePresent) && !flag(GeneralFlag::kNECodeFound) && !flag(GeneralFlag::kNCodeFound) &&
      IsECode(rec.termCodes[1].View()))
    AddNCodesFromLineAbove(p);
  return 1;
}

int PlaceConvertedCode(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const FixedText<5> code = Code5(rec.convertedCode.View());
  // An S or T code in first place is kept and the converted code becomes the second; otherwise the
  // converted code replaces the first.
  if (!IsNatureCode(rec.termCodes[1].View())) rec.termCodes[1] = code;
  else rec.termCodes[2] = code;
  WriteMessage200(p, {"   LINE ", Digits2(rec.workLine).View(), " TERM# ", Digits2(rec.workTerm).View(), " CONVERTED TO ",
                      code.View()});
  return 1;
}

// Works on a copy, so the recoding steps change outputCodes and leave termCodes alone. lineIndex
// tells those steps through CodeK which of the three codes is meant, and has to be set before the
// first of them.
int PlaceTermCodes(TPass200& p) {
  TWorkRecord& rec = p.rec;
  for (size_t k = 1; k <= 3; ++k) rec.outputCodes[k] = rec.termCodes[k];
  for (int k = 1; k <= 3; ++k) {
    rec.lineIndex = k;
    if (NoCode(rec.outputCodes[static_cast<size_t>(k)].View()) || FilterOutputCode(p) == 0) continue;
    UseLateEffectECode(p);
    // The homicide recode is tried only when the recode by manner returned 0.
    if (RecodeECodeByManner(p) == 0 && rec.header.manner == 'H') RecodeHomicideECode(p);
    AssumeOnRoad(p);
    AssumeOffRoad(p);
    RecodeV899(p);
    // A 0 from AppendOutputCode leaves nextSlot where it is, so the next code takes the same slot.
    if (AppendOutputCode(p) == 1) FinishOutputSlot(p);
  }
  return 1;
}

// Decides whether a code is output: 0 drops it, 1 keeps it. Kept ill-defined codes are also marked
// and counted on the way.
int FilterOutputCode(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const std::string_view code = CodeK(rec).View();
  const TEntityCell& cell = WorkCell(rec);
  const char status = cell.Status();
  const TConversionEntry& e = WorkEntry(rec);
  const auto mark = [&](IllDefinedMark m) { rec.illDefinedMarks[static_cast<size_t>(m)] = '1'; };

  // Only the first term of a line is tested. The reject reason does not stop the code, which goes
  // on through the filter.
  if (rec.workTerm == 1 && IsUnspecifiedInfection(code)) WriteRejectReason(p, 16);

  if ((status == 'D' || (status == '2' && rec.flags.IsSet(GeneralFlag::kECodePresent))) && IsECode(code)) {
    // The first exposure E-code of the record is kept and sets exposureMet. A later one goes on to
    // the poison test and is otherwise deleted.
    if (EntryFlag(e, entry::kExposure) && !rec.exposureMet) {
      rec.exposureMet = true;
      WriteMessage200(p, "   FIRST EXPOSURE CODE ENCOUNTERED.");
      if (rec.eCodeCount + rec.nCodeCount + rec.neCodeCount > 1)
        WriteMessage200(p, "   EXPOSURE RETAINED DUE TO OTHER N OR E CODES PRESENT.");
      return 1;
    }
    if (EntryFlag(e, entry::kPoison) && status != 'D' && !rec.flags.IsSet(GeneralFlag::kFire)) {
      WriteMessage200(p, "   DELETION OF POISON CANCELLED.");
      // When the kept poison term stands at the first NE position, that position also becomes the
      // one whose E-code AppendOutputCode treats as the '&' code.
      if (AtPosition(rec, rec.firstNEPosition)) rec.ampersandECodePosition = rec.firstNEPosition;
      return 1;
    }
    WriteMessage200(p, "                 DELETE ICD10 E-CODE");
    return 0;
  }
  if (status == '6' && IsNatureCode(code)) {
    WriteMessage200(p, "                 DELETE ICD10 N-CODE");
    return 0;
  }
  if (code.substr(0, 3) == "R97") {
    mark(IllDefinedMark::kR97);
    return 1;
  }
  constexpr IllDefinedMark kMarks[] = {IllDefinedMark::kR960, IllDefinedMark::kR961, IllDefinedMark::kR98, IllDefinedMark::kR99};
  // The table size stands for "not found". The index found in kIllDefinedCodes also selects from
  // kMarks, so both tables need the same order and length.
  size_t which = kIllDefinedCodes.size();
  for (size_t i = 0; i < kIllDefinedCodes.size(); ++i)
    if (code == kIllDefinedCodes[i]) which = i;
  if (which == kIllDefinedCodes.size()) {
    mark(IllDefinedMark::kOther);
    return 1;
  }
  // A record with a single term gets no mark and no count for its ill-defined code.
  if (rec.termTotal == 1) return 1;
  const std::string_view number = cell.Number();
  // With two terms and an R97 already marked, the code is kept unmarked unless the entity number
  // is one of these three. As the mark is set while filtering, the R97 has to come first for this
  // to apply.
  if (rec.termTotal == 2 && rec.illDefinedMarks[static_cast<size_t>(IllDefinedMark::kR97)] == '1' && number != "094022" &&
      number != "121604" && number != "109762")
    return 1;
  mark(kMarks[which]);
  ++rec.illDefinedCount;
  return 1;
}

// Writes the code into the slot at nextSlot without moving on. Returns 1 when the slot is to stay
// and FinishOutputSlot may advance, 0 when the code was a duplicate, found no room or was taken
// out to be moved.
int AppendOutputCode(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const FixedText<5> code = Code5(CodeK(rec).View());
  const TDigitsText line = Digits2(rec.currentLine);
  if (MessagesOn(p))
    WriteMessage200(p, {"LINE ", line.View(), " TERM# ", Digits2(rec.currentTerm).View(), " ICD10 CODE: ", code.View()});
  // A full codes line takes no more codes.
  if (rec.nextSlot > kLastSlot) return 0;
  // The search starts at lineStart, so the same code may appear again on another output line.
  for (int position = rec.lineStart; position < rec.nextSlot; position += kCodeSlotLength)
    if (SlotCode(SlotAt(rec, position)) == code.View()) {
      rec.echo.Set(EchoFlag::kDuplicateCode);
      WriteMessage200(p, {"     DUPLICATE ICD10 CODE ON LINE ", line.View(), ".  CODE DELETED."});
      return 0;
    }
  // An E-code may stand only once in the whole record, so it is looked for in everything placed so
  // far and not just on its line.
  if (IsECode(code.View()) &&
      rec.codesLine.View().substr(0, static_cast<size_t>(rec.nextSlot)).find(code.View()) != std::string_view::npos) {
    rec.echo.Set(EchoFlag::kDuplicateCode);
    WriteMessage200(p, {"     DUPLICATE ICD10 E-CODE ON LINE ", line.View(), ".  CODE DELETED."});
    return 0;
  }
  ++rec.codesOnLine;
  // "%04d" of line and count, a blank, the code.
  char slot[16];
  const int place = rec.currentLine * 100 + rec.codesOnLine;
  if (place >= 0 && place <= 9999) {
    slot[0] = static_cast<char>('0' + place / 1000);
    slot[1] = static_cast<char>('0' + place / 100 % 10);
    slot[2] = static_cast<char>('0' + place / 10 % 10);
    slot[3] = static_cast<char>('0' + place % 10);
  } else {
    std::snprintf(slot, sizeof slot, "%04d", place);
  }
  slot[4] = ' ';
  const std::string_view codeText = code.View();
  for (size_t i = 0; i < codeText.size(); ++i) slot[5 + i] = codeText[i];
  PutSlot(rec, rec.nextSlot, std::string_view(slot, 5 + codeText.size()));
  // This is the place between the count and the code, written as a blank above.
  const size_t ampersandAt = static_cast<size_t>(rec.nextSlot) + 4;
  const char status = WorkCell(rec).Status();
  const auto precededBy = [&] {
    rec.codesLine.SetAt(ampersandAt, '&');
    WriteMessage200(p, {"LINE ", line.View(), " TERM# ", Digits2(rec.currentTerm).View(), " PRECEDED BY &"});
  };

  if (!AtPosition(rec, rec.ampersandECodePosition)) {
    // Away from the '&' position a mark is given only for status '5' or '&', and not to an S or T
    // code.
    if ((status != '5' && status != '&') || IsNatureCode(code.View())) return 1;
    const int next = rec.workLine + 1;
    // W78 to W80 get no '&' when the next line begins with an N or NE code. The term count is
    // tested first, so no entry is looked up for an empty line.
    if (InRange3(code.View(), "W78", "W80") && rec.TermsOn(next) > 0 &&
        (EntryFlag(EntryAt(rec, next, 1), entry::kNCode) || EntryFlag(EntryAt(rec, next, 1), entry::kNECode))) {
      WriteMessage200(p, "NO & REQUIRED WITH ASPHYXIA E-CODE");
      SetPlaceOfInjuryCode(p);
      return 1;
    }
    precededBy();
    SetPlaceOfInjuryCode(p);
    return 1;
  }

  // At the '&' position only the E-code is marked. Other codes of the same term stay as they were
  // placed.
  if (!IsECode(code.View())) return 1;
  if (!rec.ampersandRequest && status == 'X') WriteMessage200(p, "PREFER NON-ALCOHOL E-CODE, UNLESS ALC ONLY IN PART I");
  else precededBy();
  SetPlaceOfInjuryCode(p);
  std::string moved(rec.movedECodeSlot.View());
  // The text is brought to full slot length first, since replace at place 4 would throw on a
  // shorter one. The four digits in front are kept and the '&' place and the code are taken over.
  moved.resize(kCodeSlotLength, ' ');
  moved.replace(4, 6, SlotAt(rec, rec.nextSlot).substr(4, 6));
  const auto flag = [&](GeneralFlag f) { return rec.flags.IsSet(f); };
  if (rec.header.placeDigit == '4' && flag(GeneralFlag::kNCodeFound) && !flag(GeneralFlag::kECodeWithoutSurgery) &&
      !rec.asphyxiaRecode && !flag(GeneralFlag::kNECodeFound) && !flag(GeneralFlag::kECodePresent)) {
    moved.replace(4, 6, "&V892 ");
    WriteMessage200(p, "E-CODE CHANGED TO V892");
  }
  rec.movedECodeSlot = moved;
  // Without a move the code stays in its slot, and movedECodeSlot is just a copy of it.
  if (!flag(GeneralFlag::kECodeMove)) return 1;
  char where[16];
  std::snprintf(where, sizeof where, "%02d%02d", rec.firstNEPosition.line % 100, rec.firstNEPosition.term % 100);
  moved.replace(0, 4, where);
  rec.movedECodeSlot = moved;
  WriteMessage200(p, {"MOVE E-CODE TO LINE ", Digits2(rec.firstNEPosition.line).View(), " TERM# ",
                      Digits2(rec.firstNEPosition.term).View()});
  // The slot is cleared and 0 returned, so the next code takes its place. The moved code comes
  // back through InsertMovedECode.
  PutSlot(rec, rec.nextSlot, "");
  return 0;
}

int FinishOutputSlot(TPass200& p) {
  TWorkRecord& rec = p.rec;
  rec.nextSlot += kCodeSlotLength;
  // Five question marks stand for a plane crash code whose fourth digit has to be checked by hand.
  // The slot is kept, and reject code '3' makes AssignR99 return 0 later.
  if (CodeK(rec) != std::string_view("?????")) return 1;
  ++p.counts.rejectLines[kRejectLineCount];
  rec.SetOutput(kRejectColumn, '3');
  WriteMessage200(p, "PLANE CRASH - VERIFY 4TH DIGIT.");
  WriteAttentionLine(p);
  return 1;
}

int SetPlaceOfInjuryCode(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const std::string_view code = CodeK(rec).View();
  // Y06 and Y07 lie between the two ranges and need no place code, nor does a code from Y35 on.
  if (!InRange3(code, "W00", "Y05") && !InRange3(code, "Y08", "Y34")) return 1;
  rec.SetOutput(kPlaceColumn, rec.header.placeDigit);
  // The identification of the last record counted is kept, so a record with several E-codes raises
  // the counter once.
  if (p.placeCountedFor != rec.identification) {
    ++p.counts.Record(RecordCount::kPlaceRequired);
    p.placeCountedFor = rec.identification;
  }
  WriteMessage200(p, "E-CODE INDICATES NEED FOR PLACE OF INJURY CODE");
  // The digit from the header is put in first; a blank one is replaced by '9' and reported.
  if (rec.OutputAt(kPlaceColumn) == ' ') {
    rec.SetOutput(kPlaceColumn, '9');
    WriteMessage200(p, "BLANK PLACE OF INJURY CODE -   9 ASSUMED");
  }
  return 1;
}

// Puts the code held in movedECodeSlot back by line and number, once the record's own codes are
// placed. With no free slot left the record is rejected with reason 4 instead.
int InsertMovedECode(TPass200& p) {
  TWorkRecord& rec = p.rec;
  if (!rec.flags.IsSet(GeneralFlag::kECodeMove)) return 1;
  if (rec.nextSlot > kLastSlot) {
    WriteRejectReason(p, 4);
    return 1;
  }
  const std::string_view moved = rec.movedECodeSlot.View();
  // A target line after the last line of the record needs no search, and the code goes behind the
  // codes already placed.
  if (rec.firstNEPosition.line > rec.lastLine) {
    PutSlot(rec, rec.nextSlot, moved);
    return 1;
  }
  // A move that no E-code placement filled (no E-code on the record) leaves the slot empty: its
  // line and term read as 0, and there is nothing to insert.
  const auto twoDigits = [](std::string_view slot, size_t at) {
    return to_long(at < slot.size() ? slot.substr(at, 2) : std::string_view());
  };
  const long movedLine = twoDigits(moved, 0);
  const long movedTerm = twoDigits(moved, 2);
  for (int position = kFirstSlot; position <= kLastSlot; position += kCodeSlotLength) {
    const std::string_view slot = SlotAt(rec, position);
    if (IsBlankText(slot)) {
      PutSlot(rec, position, moved);
      return 1;
    }
    const long line = twoDigits(slot, 0);
    const long number = twoDigits(slot, 2);
    // For the target "0102" the search passes 0101 and 0102 and stops at 0103 or 0201. The moved
    // code thus stands behind a code with the same line and number.
    if ((line == movedLine && number > movedTerm) || line > movedLine) {
      InsertCodeSlot(p, position);
      return 1;
    }
  }
  return 1;
}

int InsertCodeSlot(TPass200& p, int position) {
  TWorkRecord& rec = p.rec;
  const std::string moved(rec.movedECodeSlot.View());
  // Blank line digits mean that no E-code was taken out for a move, so there is nothing to insert.
  if (moved.size() < 2 || IsBlankText(std::string_view(moved).substr(0, 2))) return 1;
  if (position < kFirstSlot || position > kLastSlot) return 1;
  // The slots from `position` to the one at 131 move one slot right; the last slot's place takes
  // the slot before it.
  for (int i = kLastSlot + kCodeSlotLength - 1; i >= position + kCodeSlotLength; --i)
    rec.codesLine.SetAt(static_cast<size_t>(i), rec.codesLine.At(static_cast<size_t>(i - kCodeSlotLength)));
  // Written after the shift; the other way round the code that stood here would be lost. What
  // stood in the last slot before the shift drops out.
  PutSlot(rec, position, moved);
  return 1;
}

// Returns 1 when the record can go to output, either with R99 alone or with its own codes, and 0
// when it is to be rejected. The tests run in a fixed order and the first that applies gives the
// reason.
int AssignR99(TPass200& p) {
  TWorkRecord& rec = p.rec;
  if (IsBlankText(rec.codesLine.View().substr(static_cast<size_t>(kFirstSlot)))) {
    WriteMessage200(p, "NO CODEABLE ENTRIES REMAIN ON RECORD.  ASSIGN ICD10 CODE R99.");
    const int line = rec.termEntries[1].line;
    std::string_view r99 = "R99";
    if (line >= 2 && line <= 5) r99 = std::string_view("////R99").substr(static_cast<size_t>(5 - line));
    else if (line >= kFirstPart2Line && line <= kLastGridLine) r99 = "*R99";
    rec.SetOutput(kCodesFieldStart, r99);
    return 1;
  }
  // The slots have been filled by now, so nextSlot goes back to the start before FormatCodeLine
  // runs.
  rec.nextSlot = 1;
  FormatCodeLine(p);
  if (rec.flags.IsSet(GeneralFlag::kMaternalDeath)) {
    WriteRejectReason(p, 1);
    return 0;
  }
  // Reject code '3' is already set, for instance by FinishOutputSlot, so no further reason is
  // written.
  if (rec.OutputAt(kRejectColumn) == '3') return 0;
  if (rec.flags.IsSet(GeneralFlag::kPostOperativePart2)) {
    WriteRejectReason(p, 3);
    return 0;
  }
  if (rec.flags.IsSet(GeneralFlag::kReasonRejected)) return 0;
  const std::string_view image = rec.output.View();
  // The length is tested first because substr throws when the start lies past the end of the
  // image.
  if (image.size() > kCodesFieldStart && image.substr(kCodesFieldStart).find("U00") != std::string_view::npos) {
    WriteRejectReason(p, 15);
    return 0;
  }
  const std::string_view codes = rec.CodesField();
  bool nature = false;
  bool external = false;
  // "X599/T149" has an external code at the start and a nature code after the '/', so it passes.
  // "T149" alone sets only nature and is rejected with reason 17.
  for (size_t i = 0; i < codes.size(); ++i) {
    // A code starts the field or follows a blank, '/', '*' or '&'.
    const bool start = i == 0 || codes[i - 1] == ' ' || codes[i - 1] == '/' || codes[i - 1] == '*' || codes[i - 1] == '&';
    if (!start) continue;
    if (codes[i] == 'S' || codes[i] == 'T') nature = true;
    if (codes[i] >= 'V' && codes[i] <= 'Y') external = true;
  }
  if (nature && !external) {
    WriteRejectReason(p, 17);
    return 0;
  }
  return 1;
}

}  // namespace plox::vorel200
