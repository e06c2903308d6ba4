// The poison step: a condition that a poisoning caused recoded to its toxic form, the carbon-
// monoxide line, three conditions recoded as due to a disease, the E-codes of several poisons
// replaced or deleted through the poison table, and the poison E-codes marked for the ampersand,
// for deletion or in favour of a transport or alcohol E-code. The fire step deletes repeated fire
// E-codes through the same table.
#include <array>

#include "converter/instructions/InstructionPattern.h"
#include "converter/instructions/PoisonSteps.h"

namespace plox::vorel200 {

namespace {

constexpr std::string_view kNoNumber = "000000";
// The status of a term that carries no mark. MarkPoisonECodes starts its marking from such terms
// alone, so a part that writes another status takes the term out of that pass.
constexpr char kInForce = '0';
constexpr char kDeleteECode = 'D';
constexpr char kReplaceECode = 'C';
constexpr char kPreferOther = 'X';
constexpr char kAmpersand = '5';
constexpr char kTransportAmpersand = '&';

// "   LINE ll TERM# tt" followed by the pieces.
void WriteTermLine(TPass200& p, int line, int term, std::string_view a, std::string_view b = {},
                   std::string_view c = {}) {
  WriteMessage200(p, {"   LINE ", Digits2(line).View(), " TERM# ", Digits2(term).View(), a, b, c});
}

std::string_view CellCode(const TWorkRecord& rec, int line, int term, size_t column) {
  return EntryField(CellEntry(rec, line, term), column, entry::kCodeWidth);
}
bool IsPoisonTerm(const TWorkRecord& rec, int line, int term) {
  // Index 0 is a cell without an entry; testing it first keeps the poison flag of such a cell from
  // being read.
  return rec.entryIndex.At(line, term) != 0 && CellFlag(rec, line, term, entry::kPoison);
}
bool IsAlcoholCode(std::string_view code) { return code.starts_with("X45"); }
bool IsFireCode(std::string_view code) {
  const std::string_view group = code.substr(0, 3);
  // A text comparison over three characters: "X09" is the last group that passes, and a code
  // shorter than three characters is refused by its length.
  return group.size() == 3 && group >= "X00" && group <= "X09";
}
bool OnPart1(int line) { return line < kFirstPart2Line; }

// Recodes the term through the reselection step; the number of the entry made, 0 for none.
int RecodeTerm(TPass200& p, int line, int term, std::string_view number) {
  TWorkRecord& rec = p.rec;
  rec.currentLine = line;
  rec.currentTerm = term;
  return ReselectRecode(p, number);
}

// The numbers that a disease on the line below recodes, in the order they are tried.
struct TDiseaseRecode {
  std::string_view number;
  std::string_view recode;
};
constexpr std::array<TDiseaseRecode, 3> kDueToDisease = {{
    {"110638", "133442"},
    {"105573", "133443"},
    {"110642", "133444"},
}};

// What the X44 part learns of the record's poison E-codes.
struct TPoisonNotes {
  bool allSame = true;
  bool part1Same = true;
  bool part2Same = true;
  bool noPart2PoisonYet = true;
  bool x44InPart1 = false;
  bool otherCodeInPart2 = false;
  FixedText<3> firstCode{std::string_view("   ")};
  FixedText<5> firstPart2ECode{std::string_view("     ")};
};

// Enters the poison term (line, term) as table entry `total` and notes its E-code.
void NotePoisonTerm(TWorkRecord& rec, TPoisonNotes& notes, TPoisonTerm& entered, int total, int& alcohol) {
  const int line = entered.at.line;
  const std::string_view eCode = entered.eCode.View();
  if (!OnPart1(line)) {
    if (notes.noPart2PoisonYet) notes.firstPart2ECode = eCode;
    else if (eCode != notes.firstPart2ECode.View()) notes.part2Same = false;
    notes.noPart2PoisonYet = false;
  }
  if (IsAlcoholCode(eCode)) {
    entered.alcohol = true;
    ++alcohol;
    // CheckPoisonX44 has already counted the term, so an alcohol poison is taken out again here.
    --rec.nonAlcoholPoisonCount;
    return;
  }
  if (eCode.starts_with("X44") || eCode.starts_with("X49")) {
    entered.x44 = true;
    if (OnPart1(line)) notes.x44InPart1 = true;
  } else if (!OnPart1(line)) {
    notes.otherCodeInPart2 = true;
  }
  const std::string_view group = eCode.substr(0, 3);
  // The total includes this term, so a difference of 1 marks the first poison that is not alcohol,
  // wherever the alcohol terms stand among the others.
  if (total - alcohol == 1) notes.firstCode = group;
  if (total - alcohol > 1 && group != notes.firstCode.View()) {
    notes.allSame = false;
    // Only lines 1 to 8 count here: a different code on line 9 keeps the Part I codes the same.
    if (line < 9) notes.part1Same = false;
  }
}

}  // namespace

// A part that returns 1 only stops the parts after it: the marking runs in either case and its
// result replaces theirs. Reject reason 2 therefore comes from MarkPoisonWithTransport finding no
// transport E-code, since MarkPoisonECodes returns 0 on each path.
int CheckPoison(TPass200& p) {
  TWorkRecord& rec = p.rec;
  WriteMessage200(p, "POISON FOUND ON RECORD.");
  // The marking reads the count of this run only: 0 when the X44 part does not run.
  rec.nonAlcoholPoisonCount = 0;
  int result = CheckToxicAnchor(p);
  if (result == 0) result = CheckCarbonMonoxide(p);
  if (result == 0) result = ConvertDueToDisease(p);
  if (result == 0) result = CheckPoisonX44(p);
  result = rec.flags.IsSet(GeneralFlag::kTransport) ? MarkPoisonWithTransport(p) : MarkPoisonECodes(p);
  if (result != 0) WriteRejectReason(p, 2);
  return result;
}

int CheckToxicAnchor(TPass200& p) {
  TWorkRecord& rec = p.rec;
  for (int line = 1; line < rec.lastPart1Line; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      if (rec.entryIndex.At(line, term) == 0) continue;
      const FixedText<6> toxic(EntryNumber(CellEntry(rec, line, term), entry::kToxicAnchor));
      if (toxic.View() == kNoNumber) continue;
      WriteTermLine(p, line, term, CellNumber(rec, line, term), "IS TOXIC ANCHOR CODE.");
      const int next = line + 1;
      int poison = 0;
      for (int t = 1; t <= LastScanTerm(rec, next) && poison == 0; ++t)
        if (IsPoisonTerm(rec, next, t)) poison = t;
      if (poison == 0) {
        WriteMessage200(p, "NO POISON IN DUE-TO POSITION.");
        continue;
      }
      WriteTermLine(p, next, poison, CellNumber(rec, next, poison), "POISON IN DUE TO POSITION.");
      // The entry is made before the term is changed. When that fails the term keeps its old
      // number, because PutRecode comes after the test.
      const int made = RecodeTerm(p, line, term, toxic.View());
      // A number the conversion table does not hold was read as "999999".
      if (made == 0 || rec.conversion.currentNumber.View() != toxic.View()) return 1;
      PutRecode(rec, line, term, toxic.View(), made);
      CountRule(p, "CONDITIONS RECODED AS TOXIC");
      WriteConvertedLine(p, line, term, toxic.View());
    }
  }
  return 0;
}

int CheckCarbonMonoxide(TPass200& p) {
  if (p.rec.flags.IsSet(GeneralFlag::kCarbonMonoxide)) WriteMessage200(p, "CARBON MONOXIDE ON RECORD.");
  return 0;
}

int ConvertDueToDisease(TPass200& p) {
  TWorkRecord& rec = p.rec;
  for (int line = 1; line < rec.lastPart1Line; ++line) {
    // Only the first term of the line below is asked; a disease that stands second there converts
    // nothing.
    if (!CellFlag(rec, line + 1, 1, entry::kDisease)) continue;
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      for (const TDiseaseRecode& d : kDueToDisease) {
        if (CellNumber(rec, line, term) != d.number) continue;
        PutRecode(rec, line, term, d.recode, RecodeTerm(p, line, term, d.recode));
        WriteMessage200(p, "     CONVERT DUE TO DISEASE");
        WriteConvertedLine(p, line, term, d.recode);
        // The first match ends the whole step, so a run makes one such conversion at most, even
        // when several terms would qualify.
        return 0;
      }
    }
  }
  return 0;
}

int CheckPoisonX44(TPass200& p) {
  TWorkRecord& rec = p.rec;
  rec.poisonTable.Reset();
  rec.nonAlcoholPoisonCount = 0;
  TPoisonNotes notes;
  int total = 0;
  int alcohol = 0;
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      if (!IsPoisonTerm(rec, line, term)) continue;
      ++total;
      ++rec.nonAlcoholPoisonCount;
      TPoisonTerm* entered = rec.poisonTable.Append();
      if (entered == nullptr) return 1;  // an eighth poison: nothing is marked
      const std::string_view code1 = CellCode(rec, line, term, entry::kCode1);
      entered->at = {line, term};
      // A poison may carry its E-code in either column: T510 with X45 yields X45 from code 2, X42
      // with T405 yields X42 from code 1.
      entered->eCode = code1.starts_with("X") ? code1 : CellCode(rec, line, term, entry::kCode2);
      NotePoisonTerm(rec, notes, *entered, total, alcohol);
    }
  }
  // With at most one poison besides alcohol there is nothing to merge, and the alcohol terms keep
  // the statuses they came with.
  if (total - alcohol <= 1) return 0;
  if (notes.allSame) return DeletePoisonDuplicates(p);
  if (!notes.part1Same) return ReplacePoisonECode(p, "X44  ");
  if (!notes.x44InPart1) return DeletePoisonDuplicates(p);
  if (notes.noPart2PoisonYet) return 0;
  if (notes.part2Same && notes.otherCodeInPart2) return ReplacePoisonECode(p, notes.firstPart2ECode.View());
  return DeletePoisonDuplicates(p);
}

int DeletePoisonDuplicates(TPass200& p) {
  TWorkRecord& rec = p.rec;
  bool kept = false;
  for (int n = 1; n <= rec.poisonTable.Count(); ++n) {
    const TPoisonTerm& e = rec.poisonTable.At(n);
    if (e.alcohol) {
      // Status '0' opens the alcohol term to MarkPoisonECodes again, even when an earlier step had
      // marked it.
      SetCellStatus(rec, e.at.line, e.at.term, kInForce);
    } else if (!kept) {
      // The first entry keeps whatever status it had, so with '0' it can still take the ampersand
      // later.
      kept = true;
    } else {
      SetCellStatus(rec, e.at.line, e.at.term, kDeleteECode);
      WriteTermLine(p, e.at.line, e.at.term, " SET FLAG TO DELETE ICD10 E-CODE");
    }
  }
  return 0;
}

int ReplacePoisonECode(TPass200& p, std::string_view code) {
  TWorkRecord& rec = p.rec;
  int lowest = 0;
  // Runs from the end so that `lowest` stops at the first entry that is not alcohol. That term
  // gets the deletion mark and its message like the others, and then 'C' is written over the mark.
  for (int n = rec.poisonTable.Count(); n >= 1; --n) {
    const TPoisonTerm& e = rec.poisonTable.At(n);
    if (e.alcohol) {
      SetCellStatus(rec, e.at.line, e.at.term, kInForce);
      continue;
    }
    lowest = n;
    SetCellStatus(rec, e.at.line, e.at.term, kDeleteECode);
    rec.currentLine = e.at.line;
    rec.currentTerm = e.at.term;
    WriteTermLine(p, e.at.line, e.at.term, " SET FLAG TO DELETE ICD10 E-CODE");
  }
  if (lowest == 0) return 0;
  const TPoisonTerm& kept = rec.poisonTable.At(lowest);
  SetCellStatus(rec, kept.at.line, kept.at.term, kReplaceECode);
  // The record has room for one converted code, which is why a single term is given 'C' and the
  // other poisons are marked for deletion.
  rec.convertedCode = code.substr(0, entry::kCodeWidth);
  rec.currentLine = kept.at.line;
  rec.currentTerm = kept.at.term;
  WriteTermLine(p, kept.at.line, kept.at.term, " SET FLAG TO REPLACE E-CODE WITH ", rec.convertedCode.View());
  return 0;
}

int MarkPoisonWithTransport(TPass200& p) {
  TWorkRecord& rec = p.rec;
  // Stays 1 until a V code with the E-code flag turns up. The poisons are marked 'D' either way,
  // over any mark that the X44 part left.
  int result = 1;
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      if (rec.entryIndex.At(line, term) == 0) continue;
      const std::string_view number = CellNumber(rec, line, term);
      if (CellFlag(rec, line, term, entry::kPoison)) {
        SetCellStatus(rec, line, term, kDeleteECode);
        WriteTermLine(p, line, term, " ", number, " POISON FLAGGED FOR DELETION.");
      } else if (CellFlag(rec, line, term, entry::kECode) && CellCode(rec, line, term, entry::kCode1).starts_with("V")) {
        SetCellStatus(rec, line, term, kTransportAmpersand);
        WriteTermLine(p, line, term, " ", number, " TRANSPORT AMPERSANDED.");
        result = 0;
      }
    }
  }
  return result;
}

int MarkPoisonECodes(TPass200& p) {
  TWorkRecord& rec = p.rec;
  TGridPosition alcoholTerm;
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      if (!IsPoisonTerm(rec, line, term) || CellStatus(rec, line, term) != kInForce) continue;
      const std::string_view code2 = CellCode(rec, line, term, entry::kCode2);
      if (code2.empty() || code2[0] == ' ') continue;
      WriteTermLine(p, line, term, " ", CellNumber(rec, line, term), " POISON FOUND.");
      if (IsAlcoholCode(code2)) {
        // Beside other poisons the alcohol term gives way and is remembered for the second pass
        // below; alone, it raises the request and goes on to the ampersand.
        if (rec.nonAlcoholPoisonCount != 0) {
          WriteMessage200(p, "      PREFER & WITH NON-ALCOHOL E-CODE");
          SetCellStatus(rec, line, term, kPreferOther);
          alcoholTerm = {line, term};
          continue;
        }
        rec.ampersandRequest = true;
      }
      if (rec.flags.IsSet(GeneralFlag::kFire)) {
        SetCellStatus(rec, line, term, kDeleteECode);
        WriteMessage200(p, "      FIRE ON RECORD, FLAG POISON FOR DELETION.");
      } else {
        SetCellStatus(rec, line, term, kAmpersand);
        WriteMessage200(p, "      PRECEDE E-CODE WITH &");
      }
    }
  }
  // An alcohol poison that is the only poison E-code of Part I takes the ampersand from the
  // Part II poison.
  bool otherInPart1 = false;
  TGridPosition part2Poison;
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      if (!IsPoisonTerm(rec, line, term) || IsAlcoholCode(CellCode(rec, line, term, entry::kCode2))) continue;
      if (OnPart1(line)) otherInPart1 = true;
      else part2Poison = {line, term};
    }
  }
  if (otherInPart1 || alcoholTerm.line == 0 || !OnPart1(alcoholTerm.line)) return 0;
  SetCellStatus(rec, alcoholTerm.line, alcoholTerm.term, kAmpersand);
  WriteMessage200(p, "      PRECEDE ALCOHOL WITH & - ONLY E-CODE IN PART I");
  // Without a Part II poison no term gives its ampersand up.
  if (part2Poison.line == 0) return 0;
  SetCellStatus(rec, part2Poison.line, part2Poison.term, kPreferOther);
  WriteMessage200(p, "      REMOVE & FROM POISON E-CODE, PREFER AMPED ALCOHOL.");
  return 0;
}

int CheckFireECodes(TPass200& p) {
  TWorkRecord& rec = p.rec;
  // The table is shared with the poison step: the fire terms take the place of the poisons entered
  // there.
  rec.poisonTable.Reset();
  bool differ = false;
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      if (rec.entryIndex.At(line, term) == 0) continue;
      const std::string_view code1 = CellCode(rec, line, term, entry::kCode1);
      if (!IsFireCode(code1)) continue;
      // The first fire code has to be set before this step. The test stands ahead of the table, so
      // a differing code beyond the seventh fire term still prevents the deletion.
      if (code1.substr(0, 3) != rec.firstFireCode.View()) differ = true;
      // The table holds seven fire terms; the later ones keep their statuses.
      if (TPoisonTerm* entered = rec.poisonTable.Append()) {
        entered->at = {line, term};
        entered->eCode = code1;
      }
    }
  }
  if (!differ) DeletePoisonDuplicates(p);
  return 1;
}

}  // namespace plox::vorel200
