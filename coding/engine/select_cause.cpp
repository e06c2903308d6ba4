/*
 * Turns the code string of a work record into one underlying cause and a decision state.
 * SelectUnderlyingCause drives the rest: it has the string parsed into the table of the shared
 * Selection(), the fields checked, the string rewritten from the table and empty lines closed up,
 * and then lets the rules move the TUC until it settles. The order matters, since each step reads
 * what the earlier ones left in the table and in the work record, which is both input and output.
 */
#include "coding/engine/select_cause.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "coding/engine/code_tables.h"
#include "coding/engine/quil_messages.h"
#include "coding/engine/quil_stage.h"
#include "coding/engine/quil_state.h"
#include "coding/engine/selection_rules.h"

namespace plox::quil {

namespace {

constexpr size_t kCodeString = 55;       // the code string in the work record
constexpr size_t kCodeStringRead = 140;  // characters of it that are read
// Each item takes 8 characters, so the rewritten axis fills positions 55 to 214 of the work
// record.
constexpr int kAxisItems = 20;

std::string& Work() { return Engine().record.work; }

void WriteState(int state, std::string_view text) {
  bool written = false;
  WriteRejectMessage(state, written, text);
}

// A format error or an invalid code of the code string: its state is written at once and the
// record is marked as one to come back with a manual cause.
void RejectCodes(int state, std::string_view code, int& result) {
  SetState(state, code);
  WriteState(state, code);
  result = 0;
  // SelectUnderlyingCause reads this mark before it parses the codes, so it changes nothing in the
  // current run and counts when the record is next taken up.
  Work()[43] = '2';
}

// The surgery and tetanus places follow their line when it moves up.
void MovePlaces(int from, int to) {
  SelectionState& s = Selection();
  if (s.hasSurgery && s.surgery.line == from) s.surgery.line = to;
  if (s.hasTetanus && s.tetanus.line == from) s.tetanus.line = to;
}

std::string Format(const char* format, int a, int b) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

int ParseRecordCodes() {
  SelectionState& s = Selection();
  CodeTable& t = s.table;
  std::string& work = Work();
  s.hasSurgery = false;
  s.hasTetanus = false;
  int result = 1;
  t.Clear();
  int line = 0;
  int pos = 0;
  std::string buffer;
  for (size_t i = kCodeString; i < kCodeString + kCodeStringRead; ++i) {
    const char c = work[i];
    const char previous = work[i - 1];
    if (c == ' ') {
      // A blank after a blank or a mark ends no code; without this test a run of blanks would use
      // up slots.
      if (previous == ' ' || previous == '*' || previous == '/') continue;
      // A ninth code on a line: nothing of it is stored.
      if (pos >= kSlots) {
        RejectCodes(4, "     ", result);
        break;
      }
      t.SetCode(line, pos, buffer);
      buffer.clear();
      ++pos;
    } else if (c == '&') {
      t.SetAmpersand(line, pos, 1);
    } else if (c == '*' || c == '/') {
      // A ninth code that ends at the mark is refused as one that ends at a blank.
      if (pos >= kSlots && !buffer.empty()) {
        RejectCodes(4, "     ", result);
        break;
      }
      t.SetCode(line, pos, buffer);
      buffer.clear();
      if (c == '*') {
        line = kPartII;
        pos = 0;
        continue;
      }
      if (line >= kPartII - 1) {
        RejectCodes(1, "", result);
        break;
      }
      ++line;
      pos = 0;
    } else {
      buffer += c;
      // The sixth character ends the parse. An '&' never enters the buffer, so a flagged code may
      // still have five characters.
      if (buffer.size() > 5) {
        RejectCodes(2, buffer, result);
        break;
      }
    }
  }
  for (int l = 0; l < kCodeLines; ++l) {
    int n = 0;
    for (int p = 0; p < kSlots; ++p)
      if (!t.Empty(l, p)) ++n;
    t.SetCount(l, n);
  }
  // Substitution comes before the classes and the surgery and tetanus places are taken, because it
  // shifts codes to other slots. When it fails, result stays as it was, so the fields are still
  // checked and the state is reported later.
  if (ApplyWithsubTable() == 0) {
    SetState(4);
    Trace("TOO MANY CODES DUE TO WITHSUB INSERTION");
  }
  s.partICodes = 0;
  for (int l = 0; l < kPartII; ++l) s.partICodes += t.Count(l);
  ClearAllSetAsideMarks();
  SetTuc("");
  int counted = 0;
  for (int l = 0; l < kCodeLines; ++l)
    for (int p = 0; p < t.Count(l); ++p) {
      const std::string code(t.Code(l, p));
      const int validity = LoadValidCode(code);
      t.SetClass(l, p, validity);
      ++counted;
      const std::string_view three = Prefix(code);
      // Only the first Y83 or Y84 in line and slot order is noted, Part II included; the same goes
      // for A35 below.
      if (!s.hasSurgery && (three == "Y83" || three == "Y84")) {
        s.hasSurgery = true;
        s.surgery = {l, p};
      }
      if (!s.hasTetanus && three == "A35") {
        s.hasTetanus = true;
        s.tetanus = {l, p};
      }
      // The loop goes on after an invalid code, so the codes behind it still get their class and
      // each invalid one is reported.
      if (validity == -1) RejectCodes(6, code, result);
    }
  if (counted == 0) {
    result = 0;
    Trace("No codes found on record.");
  }
  return result;
}

// Looks up all codes of a line before changing it, so a line that would overflow is left whole,
// though lines above it may already be rewritten. Returns 0 on such an overflow and 1 otherwise.
int ApplyWithsubTable() {
  CodeTable& t = Selection().table;
  for (int line = 0; line < kPartII - 1; ++line) {
    const int count = t.Count(line);
    if (count <= 0) continue;
    std::array<WithsubRecord, kSlots> records{};
    std::array<int, kSlots> found{};
    int replaced = 0;
    int added = 0;
    for (int p = 0; p < count; ++p) {
      if (t.Empty(line, p)) continue;
      found[static_cast<size_t>(p)] = LookupWithsub(t.Code(line, p), records[static_cast<size_t>(p)]);
      if (found[static_cast<size_t>(p)] >= 1) {
        ++replaced;
        added += found[static_cast<size_t>(p)];
      }
    }
    // Each replaced code gives up its slot to its substitutes: 3 codes, one of them with 2
    // substitutes, make 3 - 1 + 2 = 4.
    const int size = count - replaced + added;
    if (size > kSlots) return 0;
    if (replaced == 0) continue;
    struct Slot {
      std::string code;
      int validity;
      int ampersand;
    };
    std::vector<Slot> slots;
    for (int p = 0; p < count; ++p) {
      const int n = found[static_cast<size_t>(p)];
      if (n < 1) {
        slots.push_back({std::string(t.Code(line, p)), t.Class(line, p), t.Ampersand(line, p)});
        continue;
      }
      const WithsubRecord& r = records[static_cast<size_t>(p)];
      // The first substitute inherits the class and ampersand of the code it replaces; the others
      // start with neither.
      slots.push_back({r.Substitute(1), t.Class(line, p), t.Ampersand(line, p)});
      for (int k = 2; k <= n; ++k) slots.push_back({r.Substitute(k), 0, 0});
      Trace(Format("Line %d Term %d Updated via withsub table ", line + 1, p + 1) + std::string(Prefix(r.Substitute(1), 5)) +
            " " + std::string(Prefix(r.Substitute(2), 5)) + " " + std::string(Prefix(r.Substitute(3), 5)));
    }
    // Runs over all slots, not just the filled ones, so that nothing of the old line remains
    // behind the new codes.
    for (int q = 0; q < kSlots; ++q) {
      const bool used = q < static_cast<int>(slots.size());
      t.SetCode(line, q, used ? Prefix(slots[static_cast<size_t>(q)].code, 5) : std::string_view());
      t.SetClass(line, q, used ? slots[static_cast<size_t>(q)].validity : 0);
      t.SetAmpersand(line, q, used ? slots[static_cast<size_t>(q)].ampersand : 0);
    }
    t.SetCount(line, size);
  }
  return 1;
}

int ValidateRecordFields() {
  const SelectionState& s = Selection();
  const CodeTable& t = s.table;
  std::string& work = Work();
  if (s.partICodes + t.Count(kPartII) > kAxisItems) {
    Trace("TOO MANY CODES");
    return 99;
  }
  // An item is the line digit, the slot digit, five characters of code and the ampersand: a
  // flagged S069 in the first slot of the first line becomes "11S069 &".
  std::string axis(kAxisItems * 8, ' ');
  size_t item = 0;
  for (int l = 0; l < kCodeLines; ++l)
    for (int p = 0; p < t.Count(l) && item < kAxisItems; ++p, ++item) {
      char* entry = axis.data() + item * 8;
      entry[0] = static_cast<char>('1' + l);
      entry[1] = static_cast<char>('1' + p);
      const std::string_view code = t.Code(l, p);
      for (size_t i = 0; i < code.size() && i < 5; ++i) entry[2 + i] = code[i];
      if (t.Ampersand(l, p) != 0) entry[7] = '&';
    }
  // This overwrites the string that ParseRecordCodes reads, so the parse has to come first. The
  // length is unchanged, which keeps later fields such as position 263 in place.
  work.replace(kCodeString, axis.size(), axis);
  const char place = work[44];
  if (place != ' ' && (place < '0' || place > '9')) {
    SetState(21);
    Trace("PLACE OF INJURY INVALID");
  }
  const std::string_view manners = "NASHPC ";
  if (manners.find(work[41]) == std::string_view::npos) {
    SetState(21);
    Trace("MANNER OF DEATH INVALID");
  }
  const std::string_view activities = "0123489 ";
  if (activities.find(work[263]) == std::string_view::npos) {
    SetState(21);
    Trace("ACTIVITY CODE INVALID");
  }
  return 1;
}

int CheckIntentionalRejectLine() {
  SelectionState& s = Selection();
  CodeTable& t = s.table;
  std::string& work = Work();
  // A blank gives -16, which equals no line number, so b then never moves away from a.
  const int a = work[42] - '0';
  int b = a;
  s.firstLine = t.Count(0) == 0;
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = 0; i <= 3; ++i) {
      if (t.Count(i) != 0 || t.Count(i + 1) == 0) continue;
      changed = true;
      // Goes upward from the gap, so each line is copied before the next one is moved into its
      // place.
      for (int j = i; j <= 3; ++j) {
        t.MoveLine(j + 1, j);
        MovePlaces(j + 1, j);
        if (j + 1 == b) --b;
      }
      if (b == a) continue;
      if (b == 0) {
        SetState(21);
        Trace("FORMAT ERROR: INTENTIONAL REJECT ON BLANK LINE.");
      } else {
        work[42] = static_cast<char>('0' + b);
      }
    }
  }
  return 1;
}

// Returns 0 when the cause may stand and 6 when it may not, which the caller turns into state 20.
// Validity 3 passes only while the foreign table is there.
int ClassifySelectedCause(std::string_view code) {
  const int validity = LoadValidCode(code);
  if (validity == 0 || (validity == 3 && !Engine().foreignTableMissing)) return 0;
  return 6;
}

bool NeedsInjuryAndExternalCause() {
  const CodeTable& t = Selection().table;
  bool injury = false;
  bool external = false;
  for (int l = 0; l < kCodeLines; ++l)
    for (int p = 0; p < kSlots && !t.Empty(l, p); ++p) {
      const std::string_view code = t.Code(l, p);
      if (Between(code, "R99", "T99")) injury = true;
      if (Between(code, "V00", "Y90") || Between(code, "U01", "U04")) external = true;
    }
  // An injury without an external cause is enough by itself, whatever the selected cause is.
  if (injury && !external) return true;
  const std::string cause = Tuc();
  const bool vwxy = cause[0] == 'V' || cause[0] == 'W' || cause[0] == 'X' || cause[0] == 'Y';
  // The opposite lack counts only when the cause itself is the external code and other codes stand
  // beside it; a lone external cause is not held back.
  if (CountActivePartICodes() + t.Count(kPartII) > 1 && external && !injury && vwxy) {
    const std::string_view three = Prefix(cause);
    // A cause of Y830 is excepted and one of Y600 is not. The cause is padded with blanks, and a
    // blank sorts below '3', so a bare Y88 is excepted as well.
    const bool excepted = Between(three, "X39", "X50") || Between(three, "Y39", "Y60") || Between(three, "Y82", "Y85") ||
                          Between(three, "W77", "W81") || (three == "Y88" && cause[3] <= '3');
    return !excepted;
  }
  return false;
}

// Each path returns 1; the outcome is in the decision state, the trace and the work record.
int SelectUnderlyingCause() {
  QuilEngine& e = Engine();
  QuilRecordState& record = e.record;
  std::string& work = record.work;
  SelectionState& s = Selection();
  // 1. The record's flags.
  ResetSelection();
  record.decisionState = 0;
  record.rejectLineWritten = false;
  record.rejectCounted = false;
  record.agreementCounted = false;
  const std::string manual = work.substr(45, 5);
  const bool manualBlank = manual.compare(0, 3, "   ") == 0;
  // 2. A record that comes back with a manual cause.
  const bool comesBack = work[43] == '2';
  bool useManual = false;
  if (comesBack) {
    if (manualBlank) {
      SetState(18);
    } else {
      const int validity = LoadValidCode(manual);
      if (validity != 0 && validity != 3) {
        SetState(13, manual);
        WriteState(13, manual);
      } else {
        useManual = true;
      }
    }
  }
  // 3. The head of the trace.
  RestartMessageNumbering();
  Trace(std::string("Intentional Reject = '") + work[42] + "'   Place of Inj = '" + work[44] + "'");
  auto traceCauses = [&] { Trace("MANUAL UC: " + manual + "  QUIL UC: " + Tuc()); };
  auto report = [&] { WriteState(CurrentState(), s.messageCode.View()); };
  // 4 to 8.
  if (ParseRecordCodes() != 0) {
    ValidateRecordFields();
    CheckIntentionalRejectLine();
    int result = 0;
    const char code = work[42];
    // A record that comes back keeps result at 0, so no rule runs and only a usable manual cause
    // can become the TUC.
    if (!comesBack) {
      if (code == ' ') {
        result = SelectInitialTuc();
      } else if (code >= '0' && code <= '4') {
        s.intentionalReject = true;
        // The added 1 turns a 0 from SelectInitialTuc into 1, so the rules below still run for an
        // intentional reject.
        result = SelectInitialTuc() + 1;
      } else if (code != '5' && code != '9') {
        SetState(11, std::string(1, code));
      }
    }
    if (useManual) SetTuc(manual);
    if (CurrentState() != 0) {
      report();
      traceCauses();
      return 1;
    }
    // A 0 from any rule ends the chain, the external-cause preferences included.
    if (result != 0) result = ApplyRule3();
    if (result != 0) result = ApplyRuleASenility();
    if (result != 0) result = ApplyRuleAIllDefined();
    if (result != 0) result = ApplyRuleB();
    if (result != 0) result = ApplyRuleC();
    std::string previous = Tuc();
    if (result != 0) result = ApplyRuleD();
    if (result != 0) {
      // Rules C and D again for as long as a pass of Rule D changes the cause.
      while (Tuc() != previous) {
        ApplyRuleC();
        // Taken after Rule C, so a change made by C alone does not ask for another round; the loop
        // ends once Rule D leaves the cause C handed it.
        previous = Tuc();
        ApplyRuleD();
      }
      ApplyECodePreferences();
    }
  }
  // 9. The selected cause.
  if (Tuc() == "     ") {
    SetState(18);
  } else {
    // A valid manual cause of a record that comes back is the cause: no rule moves it, whatever
    // the number of its lines (its place in the code table is only the reset one).
    if (!useManual) NoteRule3Change();
    std::string cause = Tuc();
    const std::string created = cause;
    if (ConvertCreatedCode(cause) != 0) {
      SetTuc(cause);
      Trace("Created code " + created + "  converted to " + Tuc());
    }
    // An earlier state is kept: validity is judged only while the state is still 0.
    if (CurrentState() == 0 && ClassifySelectedCause(Tuc()) == 6) SetState(20, Tuc());
  }
  // 10 to 12. The outcome.
  traceCauses();
  const bool agree = Tuc() == manual;
  auto accept = [&](bool countBlankManual) {
    Trace("TUC = " + Tuc());
    WriteOinWorkRecord();
    if (countBlankManual && manualBlank) ++e.counters.noManualCause;
    return 1;
  };
  auto end = [&](int state) {
    SetState(state);
    report();
    return 1;
  };
  if (CurrentState() != 0) {
    report();
    return 1;
  }
  if (!e.rejectMode) {
    // Not returned on purpose of the flow: state 19 is reported, and an agreeing record goes on to
    // the injury check and to acceptance, which writes it out.
    if (agree) end(19);
    if (s.maybe && !agree) return end(17);
    if (NeedsInjuryAndExternalCause()) return end(22);
    if (manualBlank || agree) return accept(true);
    return end(16);
  }
  // In reject mode a manual cause that differs is not held against the record; it is accepted
  // without state 16 or 17.
  if (NeedsInjuryAndExternalCause()) return end(22);
  if (agree) end(19);
  return accept(false);
}

}  // namespace plox::quil
