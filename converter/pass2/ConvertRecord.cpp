// The record conversion order, the tentative codes of the terms and the reformatting of an
// unknown cause.
#include "converter/pass2/ConvertRecord.h"

#include "converter/pass2/ConversionEntry.h"
#include "converter/pass2/ConvertErn.h"
#include "converter/pass2/OutputPhase.h"
#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

namespace {

// Compares the whole six-character number. ConvertTerm asks this in each round, so a term that
// reaches one of these numbers through a recode sets the flag just as one entered with it.
bool IsPrimarySiteUnknownNumber(std::string_view ern) {
  return ern == "094009" || ern == "094010" || ern == "094011";
}

// Step 4 of the record conversion: the duration grid from the duration entries.
void FillDurationGrid(TWorkRecord& rec) {
  for (int n = 1; n <= kTermEntryCount; ++n) {
    const TDurationEntry& d = rec.durationEntries[static_cast<size_t>(n)];
    // The first entry without a line ends the list, and nothing after it is read.
    // SetTentativeCodes treats its term entries differently: it skips an empty one and goes on.
    if (d.line == 0) break;
    rec.currentLine = d.line;
    rec.currentTerm = d.term;
    // Counts entries, not grid cells: two entries for the same position count twice, and the later
    // one replaces the earlier duration.
    ++rec.durationCount;
    TDurationCell cell;
    cell.code = d.duration.View();
    rec.durations.Set(d.line, d.term, cell);
  }
}

void WriteTentativeCodes(TPass200& p) {
  if (!MessagesOn(p)) return;  // made for the message file only: this runs for every term
  const TWorkRecord& rec = p.rec;
  WriteMessage200(p, {"LINE ", Digits2(rec.currentLine).View(), " TERM# ", Digits2(rec.currentTerm).View(),
                      " TENTATIVE ICD-10 CODES: ", rec.termCodes[1].View().substr(0, 5), " ",
                      rec.termCodes[2].View().substr(0, 5), " ", rec.termCodes[3].View().substr(0, 5)});
}

// Converts the term at the current line and term until no recode applies.
void ConvertTerm(TPass200& p) {
  TWorkRecord& rec = p.rec;
  TConversionState& c = rec.conversion;
  const int line = rec.currentLine;
  const int term = rec.currentTerm;
  // Each round reads the current number as the newest entry and goes round again only if
  // ConvertErn raised the reselected flag. A cycle of recodes in the table ends when the entry
  // table is full and ReselectErn reports notFound.
  for (;;) {
    ReselectErn(p);
    if (c.notFound == '1') {
      // Index 0 means that the term has no entry. It also takes back an index that an earlier
      // round of the same term had set.
      rec.entryIndex.Set(line, term, 0);
      return;
    }
    if (IsPrimarySiteUnknownNumber(c.currentNumber.View())) {
      rec.echo.Set(EchoFlag::kPrimarySiteUnknown);
      rec.header.primarySiteUnknown = '1';
    }
    TConversionEntry* e = rec.entries.Mutable(rec.entries.Count());
    if (e == nullptr) return;
    // Slots are used from 1. The codes stay in the record after the loop, where SetTentativeCodes
    // tests the first of them for R97.
    for (size_t slot = 1; slot < rec.termCodes.size(); ++slot) rec.termCodes[slot] = e->codeSlots[slot].View();
    WriteTentativeCodes(p);
    if (EntryFlag(*e, entry::kPoison)) rec.flags.Set(GeneralFlag::kPoison);
    // Reads the term's duration from the grid, which is why FillDurationGrid must run before the
    // terms are converted.
    if (EntryFlag(*e, entry::kAccidentECode) && rec.durations.At(line, term).code == std::string_view("772")) {
      rec.flags.Set(GeneralFlag::kConvertToLateEffect);
      WriteMessage200(p, "      E-CODE WITH 772 DURATION. FLAG TO CONVERT ALL E-CODES TO LATE EFFECTS.");
    }
    rec.entryIndex.Set(line, term, rec.entries.Count());
    if (EntryFlag(*e, entry::kECode)) FlagDuplicateECode(p);
    // The flag was raised in the round before, so it concerns the entry just read. It has to be
    // handled ahead of ConvertErn, which may raise it again for the next entry.
    if (c.durationReselect == '1') {
      for (size_t i = 0; i < entry::kNumberWidth; ++i) e->columns.SetAt(entry::kLateEffectRecode + i, '0');
      c.durationReselect = '0';
    }
    ConvertErn(p);
    if (c.reselected != '1') return;
    TEntityCell* cell = rec.entities.Mutable(line, term);
    // A copy, so the old number and status are still at hand when the cell is overwritten. Keeping
    // the status matters: a '2' set by FlagDuplicateECode survives a later recode.
    const TEntityCell held = rec.entities.At(line, term);
    c.previousNumber = held.Number();
    if (cell != nullptr) cell->Set(c.currentNumber.View(), held.Status());
    c.reselected = '0';
  }
}

// Moves the cell of a term (entity number, entry index and duration) and clears its place.
void MoveTerm(TWorkRecord& rec, int fromLine, int fromTerm, int toLine, int toTerm) {
  // Number, entry index and duration are all looked up by line and term, so they must move
  // together. The source place keeps its values; callers clear it or write over it.
  rec.entities.Set(toLine, toTerm, rec.entities.At(fromLine, fromTerm));
  rec.entryIndex.Set(toLine, toTerm, rec.entryIndex.At(fromLine, fromTerm));
  rec.durations.Set(toLine, toTerm, rec.durations.At(fromLine, fromTerm));
}

void ClearTerm(TWorkRecord& rec, int line, int term) {
  rec.entities.Set(line, term, TEntityCell{});
  rec.entryIndex.Set(line, term, 0);
  rec.durations.Set(line, term, TDurationCell{});
}

// Moves terms `from` to 12 of `line` to terms 1, 2, ... of the next line and clears them: the
// count of the moved terms that are not empty.
int MoveTermsToNextLine(TWorkRecord& rec, int line, int from) {
  // With `from` 2, terms 2 to 12 land on terms 1 to 11 of the next line. Empty places are copied
  // too and overwrite what is there, so the next line must hold no terms that are still needed.
  int moved = 0;
  for (int term = from; term <= kLastGridLine; ++term) {
    if (!rec.entities.At(line, term).Empty()) ++moved;
    MoveTerm(rec, line, term, line + 1, term - from + 1);
  }
  for (int term = from; term <= kLastGridLine; ++term) ClearTerm(rec, line, term);
  return moved;
}

}  // namespace

// The order matters: the durations must be in the grid before the terms are converted, the
// conversion finds the unknown cause that is then reformatted, and the table logic has to see the
// terms in their final places. Only PlaceRecordCodes depends on the answer of LimitCodesPerLine;
// the last answer, from AssignR99, chooses between the two files.
int ConvertRecord(TPass200& p) {
  TWorkRecord& rec = p.rec;
  rec.messageNumber = 0;
  LoadPass200Record(p);
  ResetWorkRecord(p);
  // Leaves before any term is read, so the entry table stays empty. The answer is 1 although the
  // record goes to the reject file.
  if (rec.header.firstPassStatus == '2') {
    WriteRejectReason(p, 13);
    WriteReject(p);
    return 1;
  }
  if (rec.header.primarySiteUnknown == '1') {
    rec.echo.Set(EchoFlag::kPrimarySiteUnknown);
    WriteMessage200(p, "    FLAG INDICATES CANCER - PRIMARY SITE UNKNOWN");
  }
  FillDurationGrid(rec);
  SetTentativeCodes(p);
  if (rec.flags.Get(GeneralFlag::kUnknownCause) != '0') ReformatUnknownCause(p);
  ApplyTableLogic(p);
  AddSuicideCode(p);
  MarkSurgeryOutput(p);
  CheckPartOneLines(p);
  rec.SetOutput(kIntentionalColumn, rec.intentionalReject);
  StartOutputCodes(p);
  if (LimitCodesPerLine(p) == 1) PlaceRecordCodes(p);
  InsertMovedECode(p);
  if (AssignR99(p) == 1) {
    WriteOutput(p);
    return 1;
  }
  WriteReject(p);
  return 0;
}

int SetTentativeCodes(TPass200& p) {
  TWorkRecord& rec = p.rec;
  for (int n = 1; n <= kTermEntryCount; ++n) {
    const TTermEntry& t = rec.termEntries[static_cast<size_t>(n)];
    if (t.line == 0) continue;
    rec.currentLine = t.line;
    rec.currentTerm = t.term;
    TEntityCell cell;
    cell.Set(t.ern.View(), '0');
    rec.entities.Set(t.line, t.term, cell);
    // Keeps the number as entered; the recodes in ConvertTerm change only the cell in `entities`.
    rec.initialEntities.Set(t.line, t.term, cell);
    rec.conversion.currentNumber = t.ern.View();
    ConvertTerm(p);
    const TConversionState& c = rec.conversion;
    // After notFound the codes may still be those of an earlier entry, so that is tested first. A
    // term 1 already begins its line and needs no move, and only the first match is kept, because
    // the flag it sets blocks the rest.
    if (c.notFound != '1' && rec.termCodes[1].View().starts_with("R97") && t.line < kFirstPart2Line && t.term != 1 &&
        rec.entities.At(t.line, t.term).Number() != "999999" && !rec.flags.IsSet(GeneralFlag::kUnknownCause)) {
      rec.flags.Set(GeneralFlag::kUnknownCause);
      rec.unknownCausePosition = {t.line, t.term};
      WriteMessage200(p, {"LINE ", Digits2(t.line).View(), " TERM# ", Digits2(t.term).View(),
                          " CAUSE UNKNOWN MUST BE REFORMATTED"});
    }
  }
  return 1;
}

// The newest entry is compared with each one before it. The mark goes on the current term, so of
// two equal numbers the later gets status '2'. The loop does not stop at a match: a third equal
// number writes two messages.
int FlagDuplicateECode(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const int current = rec.entries.Count();
  const std::string_view number = EntryField(rec.entries.At(current), entry::kErn, entry::kNumberWidth);
  for (int i = 1; i < current; ++i) {
    if (EntryField(rec.entries.At(i), entry::kErn, entry::kNumberWidth) != number) continue;
    if (TEntityCell* cell = rec.entities.Mutable(rec.currentLine, rec.currentTerm)) cell->SetStatus('2');
    WriteMessage200(p, "      DUPLICATE E-CODE ON RECORD. FLAG LAST FOR DELETION.");
  }
  return 1;
}

int ReformatUnknownCause(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const int line = rec.unknownCausePosition.line;
  const int term = rec.unknownCausePosition.term;
  const int last = rec.lastPart1Line;
  if (last == 9) {
    WriteMessage200(p, "TOO MANY LINES.  UNKNOWN CAUSE CANNOT BE REFORMATTED");
    return 1;
  }
  // Only a position inside Part I, on or above its last line, can be reformatted.
  if (line < 1 || line > last || last > 9 || term < 1 || term > kLastGridLine) return 1;
  if (line < last && rec.TermsOn(line + 1) == 0) {
    const int moved = MoveTermsToNextLine(rec, line, term);
    rec.SetTermsOn(line + 1, rec.TermsOn(line + 1) + moved);
    rec.SetTermsOn(line, rec.TermsOn(line) - moved);
    return 1;
  }
  if (line < last) {
    for (int from = last; from >= line + 1; --from) {
      for (int t = 1; t <= kLastGridLine; ++t) MoveTerm(rec, from, t, from + 1, t);
      rec.SetTermsOn(from + 1, rec.TermsOn(from));
    }
    for (int t = 1; t <= kLastGridLine; ++t) ClearTerm(rec, line + 1, t);
    rec.SetTermsOn(line + 1, 0);
  }
  rec.SetTermsOn(line + 1, 0);
  const int moved = MoveTermsToNextLine(rec, line, term);
  rec.SetTermsOn(line + 1, rec.TermsOn(line + 1) + moved);
  rec.SetTermsOn(line, term - 1);
  // The record's last line follows only when it was also the last of Part I; with a Part II behind
  // it, it stays.
  if (rec.lastLine == last) ++rec.lastLine;
  ++rec.lastPart1Line;
  return 1;
}

}  // namespace plox::vorel200
