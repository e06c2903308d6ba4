// The message lines of the second pass, its seventeen reject reasons and its 60 rule counters.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/base/Utilfuns.h"
#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

namespace {

constexpr size_t kMessageNumberColumn = 12;
constexpr size_t kPassDigitColumn = 14;
constexpr size_t kRejectCodeColumn = 43;

// A rule: the name a step counts and, where it differs, the label the statistics print.
struct TRule {
  std::string_view name;
  std::string_view label = {};
};

// Rules 1 to 60 in the order of their numbers.
constexpr std::array<TRule, kRuleCount> kRules = {{
    {"SEX: RECODE FOR MALE"},
    {"SEX: RECODE FOR FEMALE"},
    {"NEWBORN: AGE LESS THAN 28 DAYS"},
    {"INFANT: AGE LESS THAN 1 YEAR"},
    {"CONGENITAL: AGE LESS THAN 2 YEARS"},
    {"CHILD: AGE LESS THAN 18 YEARS"},
    {"ADULT: AGE AT LEAST 2 YEARS"},
    {"DURATION: STATED AS ACUTE"},
    {"DURATION: STATED 4 WEEKS OR LESS"},
    {"DURATION: STATED AS CHRONIC"},
    {"DURATION: STATED MORE THAN 4 WEEKS"},  // 11
    {"CONGENITAL: DURATION EQUAL AGE"},
    {"CONGENITAL: ABOVE CONDITION CONGENITAL"},
    {"HYDROCEPHALUS RECODED AS CONGENITAL"},
    {"INFECTIOUS & PARASITIC RECODE"},
    {"LATE EFFECTS: NATURE OF INJURY(N) CODE"},
    {"LATE EFFECTS: DISEASE CONDITION"},
    {"LATE EFFECTS: E-CODE (E CONVERSION TBL)"},
    {"LATE EFFECTS: INTENT CERT & TRAUMATIC"},
    {"OLD INFECTIOUS CONDITIONS---DELETED"},  // 20
    {"INTENT OF CERTIFIER CONVERSION"},
    {"INTENT OF CERTIFIER NOT ALLOWED"},
    {"RELATING & MODIFYING RULES"},
    {"TEMPORARY R&M RECODE NOT USED"},
    {"RELATING & MODIFYING EXCEPTION"},
    {"HISTIOLOGICAL CANCER"},
    {"CANCER CONVERTED MALIGNANT"},
    {"CANCER CONVERTED SECONDARY"},
    {"CA: NON-MET/RULED 2NDARY/MORPH TYPE 1991", "NON-MET CA: MORPH TYPE 1991/SECONDARY"},
    {"CA: NON-MET/RULED 2NDARY/MORPH TYPE 170,171,172,173,191,192", "NON-MET CA: 170,171,172,173,191,192/SEC"},  // 30
    {"CA: NON-MET/MORPH TYPE DUE SAME TYPE/2NDARY", "NON-MET CA: MORPH DUE SAME TYPE/SEC"},
    {"CA: MET./CONVERTED 2NDARY/MORPH TYPE 1991", "MET CA: MORPH TYPE 1991/CONVERTED SEC"},
    {"CA: MET./CONVERTED 2NDARY/MORPH TYPE 170,171,172,173,191,192", "MET CA: 170,171,172,173,191,192/SEC"},
    {"CA: MORPH TYPE 1991 CONVERTED 2NDARY/OTHER MET CA ON RECORD", "CA: MORPH TYPE 1991 SEC/OTHER MET CA"},
    {"CA: NO SITE/MORPH TYPE WITH SAME TYPE/2NDARY", "CA: MORPH WITH SAME TYPE/NO SITE/SEC"},
    {"RHD: PERICARDITIS, OTHER RHD ACTIVE"},
    {"RHD: PERICARDITIS CNVTED RHEUMATIC"},
    {"RHD: RHEUMATIC FEVER DELETED"},
    {"RHD: RHEUMATIC FEVER, CNVT RHD ACTIVE"},
    {"RHD: RHEUMATIC FVR, CNVT HRT DX RHEUM"},  // 40
    {"RHD: RHD(LIST5)/MTRL ST,CNVT HRT RHEUM"},
    {"RHD: RHD(LIST5)/MTRL ST, RHD ACTIVE"},
    {"RHD: RHD(LIST5)/MTRL ST,CNVT ACTIVE"},
    {"RHD: HEART DX(LIST3), CNVT RHEUMATIC"},
    {"RHD: CNVT RHEUMATIC HEART DX ACTIVE"},
    {"RHD: HEART DX, CONVERT RHEUMATIC"},
    {"RHD: AORTIC,MITRAL CNVT RHEUMATIC"},
    {"RHD: VALVULAR HEART CNVT NON-RHEUM"},
    {"ASPIRATION/ASPHYXIA RECODE"},
    {"SURGERY: REPORTED ON INPUT RECORD"},  // 50
    {"SURGERY: VOREL OUTPUT HOLDS SURGERY"},
    {"SURGERY: ERN CODE DELETED"},
    {"SURGERY: LIST 5 NECESSARY"},
    {"CONDITIONS RECODED AS TRAUMATIC"},
    {"RECODE SAME MORPH TYPE TO 500000"},
    {"CONDITIONS RECODED AS TOXIC"},
    {"CARBON MONOXIDE E-CODE OVER-RIDDEN"},
    {"THERAPY RECODED AS POISON"},
    {"DRUG COMPLICATION RECODE"},
    {"DRUG THERAPY DELETED"},  // 60
}};

// A reject reason: its text, the line of the statistics' reject counts that counts it (0: none,
// the first pass counted it) and whether it sets the reason-rejected flag.
struct TRejectReason {
  std::string_view text;
  int statisticsLine;
  bool rejectsWithoutCodes = false;
};

// Reasons 1 to 17.
constexpr std::array<TRejectReason, kRejectReasonCount> kReasons = {{
    {"*ERROR: MATERNAL DEATH CODE ON RECORD", 3},
    {"*ERROR: DRUG/THERAPY UNHANDLED EXCEPTION", 12},
    {"*ERROR: POST OPERATIVE CODES-PART II", 14},
    {"*ERROR: NO SPACE FOR INSERTION OF E-CODE", 4},
    {"*ERROR: TOO MANY SURGERIES ON THE RECORD", 13},
    {"*ERROR: TERM(ERN) NOT IN VOREL200 DICTIONARY(CVTERN)", 8},
    {"*ERROR: CONVERSION CONDITION RAISED", 5},
    {"*ERROR: ECCVTIN LOOKUP NOT FOUND ERROR", 6},
    {"*ERROR: OTHER VOREL200 PROGRAM ERROR", 7},
    {"*ERROR: NO MATCH FOR ER NO. IN CANTIN  ERN: ", 9, true},  // + the current number
    {"*ERROR: SURGERY-ON RECORD AUTOMATICALLY REJECTED: ", 11, true},  // + the current number
    {"PRIMARY SITE UNK FLAGGED WITH PRIMARY NEOPLASM REPORTED", 10},
    {"RECORD HAD MORE THAN 15 ERNS", 0},
    {"*ERROR: POST OP CODE WITH LIST3", 15},
    {"*ERROR: U00 ON OUTPUT RECORD - AUTO-REJECT", 7},
    {"*ERROR: INF. & PAR. EXCEPTION: AUTO-REJECT", 7},
    {"*ERROR: 'S' OR 'T' CODE WITH NO 'V'-'Y'", 7},
}};

}  // namespace

FixedText<12> DigitsOf(long value, int width) {
  char text[24];
  if (value >= 0 && value < 100 && width == 2) {
    text[0] = static_cast<char>('0' + value / 10);
    text[1] = static_cast<char>('0' + value % 10);
    return FixedText<12>(std::string_view(text, 2));
  }
  std::snprintf(text, sizeof text, "%0*ld", width, value);
  return FixedText<12>(text);
}

std::string_view RuleName(int n) { return n >= 1 && n <= kRuleCount ? kRules[static_cast<size_t>(n - 1)].name : std::string_view(); }

std::string_view RuleLabel(int n) {
  if (n < 1 || n > kRuleCount) return {};
  const TRule& rule = kRules[static_cast<size_t>(n - 1)];
  return rule.label.empty() ? rule.name : rule.label;
}

std::string_view RejectReasonText(int reason) {
  return reason >= 1 && reason <= kRejectReasonCount ? kReasons[static_cast<size_t>(reason - 1)].text : std::string_view();
}

int RejectReasonLine(int reason) {
  return reason >= 1 && reason <= kRejectReasonCount ? kReasons[static_cast<size_t>(reason - 1)].statisticsLine : 0;
}

int ShowErrorMessage(const std::string& text) {
  ShowMessage(text);
  return 1;
}

int WriteMessage200(TPass200& p, std::initializer_list<std::string_view> pieces) {
  if (!MessagesOn(p)) return 1;
  TWorkRecord& rec = p.rec;
  ++rec.messageNumber;
  const TDigitsText number = Digits2(rec.messageNumber);
  // The identification, then the number (its first two characters), the pass digit, two blanks
  // and the text. The line is made where the file's block will hold it (in a buffer of its own
  // for a stream): the identification copied whole from the record's head, which stays as the
  // record's load made it, and the number and pass digit written over it there (a head changed
  // a byte at a time and then read whole would have the read wait for the writes). Each piece
  // goes up to its first NUL, the whole cut at the line's limit.
  const std::array<char, kMessageTextStart>& head = rec.messageHead;
  char buffer[kMessageLineLimit];
  char* const room = p.files.messages.LineRoom(kMessageLineLimit);
  char* const text = room != nullptr ? room : buffer;
  std::memcpy(text, head.data(), kMessageTextStart);
  text[kMessageNumberColumn] = number.At(0);
  text[kMessageNumberColumn + 1] = number.At(1);
  text[kPassDigitColumn] = '2';
  text[kPassDigitColumn + 1] = ' ';
  text[kPassDigitColumn + 2] = ' ';
  size_t used = kMessageTextStart;
  for (std::string_view piece : pieces) {
    const size_t end = std::min(piece.size(), kMessageLineLimit - used);
    if (end <= 16) {
      // A short piece is copied in place up to its first NUL.
      used += CopyShortUpToNul(piece.data(), end, text + used);
      continue;
    }
    const void* nul = std::memchr(piece.data(), '\0', end);
    const size_t n = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - piece.data()) : end;
    std::memcpy(text + used, piece.data(), n);
    used += n;
  }

  std::string reason;
  const bool written = room != nullptr ? p.files.messages.PutLine(used, reason)
                                       : p.files.messages.WriteLine(std::string_view(buffer, used), reason);
  if (!written) ShowErrorMessage("Error writing to message file " + reason);
  ++p.counts.messageLines;
  return 1;
}

int WriteMessage200(TPass200& p, std::string_view text) { return WriteMessage200(p, {text}); }

int WriteRejectReason(TPass200& p, int reason) {
  if (reason < 1 || reason > kRejectReasonCount) return 1;
  TWorkRecord& rec = p.rec;
  const TRejectReason& r = kReasons[static_cast<size_t>(reason - 1)];
  const bool counted = rec.header.firstPassStatus == '0';
  if (counted && r.statisticsLine != 0) ++p.counts.rejectLines[static_cast<size_t>(r.statisticsLine)];
  if (r.rejectsWithoutCodes) rec.flags.Set(GeneralFlag::kReasonRejected);
  if (counted) rec.SetOutput(kRejectCodeColumn, '3');
  if (!rec.reasonRaised) {
    rec.reasonRaised = true;
    WriteAttentionLine(p);
  }
  if (r.rejectsWithoutCodes) WriteMessage200(p, {r.text, rec.conversion.currentNumber.View().substr(0, 6)});
  else WriteMessage200(p, r.text);
  return 1;
}

int SBSCRPT(std::string_view name) {
  for (size_t i = 0; i < kRules.size(); ++i)
    if (kRules[i].name == name) return static_cast<int>(i) + 1;
  ShowErrorMessage(std::string("VOREL PASSED A RULE NAME TO SBSCRPT FUNCTION ") + "NOT HANDLED IN SELECT LIST." + "\n" +
                   std::string(name));
  return kRuleCount;
}

long NextRuleCount(const TPass200& p, int n) {
  if (n < 1 || n > kRuleCount) return 0;
  return p.counts.rules[static_cast<size_t>(n)] + 1;
}

void CountRule(TPass200& p, std::string_view name) {
  p.rec.ruleName = name;
  const int n = SBSCRPT(name);
  p.counts.rules[static_cast<size_t>(n)] = NextRuleCount(p, n);
}

}  // namespace plox::vorel200
