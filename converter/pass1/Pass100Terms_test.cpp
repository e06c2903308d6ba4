// The coding of single terms: numbers through the entity-number table and SUBERN.FIL, texts
// through the variant search of the dictionary with its qualifier rules, deleted words and
// retries, external-cause terms; each with its code, its message lines and its counts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "converter/pass1/Pass100Text.h"
#include "converter/pass1/pass1_test_support.h"
#include "common/xbase/xbase.h"

namespace plox::vorel200 {
namespace {

using testing_support::Durations;
using testing_support::Entries;
using testing_support::PassOutput;
using testing_support::PassRunner;
using testing_support::Vorel100;
namespace fs = std::filesystem;

// The messages of a record from its first term on, up to the counts of its lines.
std::vector<std::string> TermMessages(const PassOutput& out) {
  std::vector<std::string> texts;
  for (const std::string& text : out.texts) {
    // The match is on any text holding HAS between blanks, so a case whose term or dictionary text
    // holds that word would have its list cut there. When no text matches, the whole output is
    // returned.
    if (text.find(" HAS ") != std::string::npos) break;
    texts.push_back(text);
  }
  return texts;
}

struct TermCase {
  const char* what;
  std::string part1;
  std::vector<std::string> entries;
  std::vector<std::string> messages;  // TermMessages
  // Further checks on counters, durations or single columns. It stays null for cases that need
  // none, and Check tests it before the call.
  std::function<void(const PassOutput&)> more = nullptr;
};

// Runs the case as a batch of one record. Without a shared runner each call has its own, so the
// counts checked in `more` belong to this record alone and can be compared with exact numbers.
void Check(const TermCase& c, PassRunner* shared = nullptr) {
  SCOPED_TRACE(c.what);
  PassRunner own;
  PassRunner& runner = shared != nullptr ? *shared : own;
  const PassOutput out = runner.Run({Vorel100().Set("part1", c.part1).Line()});
  // Guards the in2[0] below and in `more`. A failed ASSERT returns from Check only, so the
  // caller's loop goes on with the next case.
  ASSERT_EQ(out.in2.size(), 1u);
  EXPECT_EQ(Entries(out.in2[0]), c.entries);
  EXPECT_EQ(TermMessages(out), c.messages);
  if (c.more) c.more(out);
}

// In the expected lists this line is followed by the text then tried, with its blanks squeezed
// out. Two such pairs therefore mean two retries, even where the text is the same.
const char* const kModified = "TERM MODIFIED FOR ATTEMPT AT MATCH";
const char* const kNoMatch = "*ERROR: NO MATCH FOR TERM IN DICTIONARY";

// A term of digits alone goes through MatchNumber. A hit replaces the term by the table's text and
// pads it to 80 characters, so the second line of a matched number shows that text, where a
// matched text shows its ERN.
TEST(CodeTerm, Numbers) {
  // The substitutes show both branches of MatchNumber. 107999 is not in the table, so text and
  // code both come from its substitute 107502. 094011 is in the table, so it keeps its own text
  // MALIGNANCY and only the code becomes 094009. 108999 has a substitute the table lacks:
  // MatchNumber gives up before it writes the conversion message, and CodeTerm keeps the number as
  // typed. The seven digits of 1138720 give 999999 but still use up position 01, so 102310 lands
  // at 02.
  const TermCase cases[] = {
      {"a number of the table", "102310", {"0101102310"},
       {"LINE 01 TERM# 01: 102310", "LINE 01 TERM# 01: " + pass100::Padded("HEART FAILURE", 80)},
       [](const PassOutput& o) {
         // A matched number is counted in two places: MatchNumber raises firstAttemptMatches, and
         // CodeTerm raises dictionaryMatches once the call returns true.
         EXPECT_EQ(o.counters.enteredAsNumber, 1);
         EXPECT_EQ(o.counters.dictionaryMatches, 1);
         EXPECT_EQ(o.counters.firstAttemptMatches, 1);
       }},
      {"leading zeros make six digits", "93870", {"0101093870"},
       {"LINE 01 TERM# 01: 93870", "LINE 01 TERM# 01: " + pass100::Padded("PNEUMONIA", 80)}},
      {"a number the table lacks is artificial", "123456", {"0101123456"},
       {"LINE 01 TERM# 01: 123456", "LINE 01 TERM# 01 WAS ARTIFICIAL ERN;  123456"},
       [](const PassOutput& o) { EXPECT_EQ(o.in2[0][387], '0'); }},
      {"seven digits", "1138720;102310", {"0101999999", "0102102310"},
       {"LINE 01 TERM# 01: 1138720", "*ERROR: NUMERIC ENTRY EXCEEDS 6 POSITIONS  CANNOT BE A LF#",
        "LINE 01 TERM# 01 WAS INVALID ERN;  999999 SUBSTITUTED", "LINE 01 TERM# 02: 102310",
        "LINE 01 TERM# 02: " + pass100::Padded("HEART FAILURE", 80)},
       [](const PassOutput& o) { EXPECT_EQ(o.counters.reasons[10], 1); }},
      {"a substitute for a number the table lacks", "107999", {"0101107502"},
       {"LINE 01 TERM# 01: 107999", "ERN CONVERTED FROM 107999 TO 107502",
        "LINE 01 TERM# 01: " + pass100::Padded("STROKE", 80)}},
      {"a substitute for a number of the table", "094011", {"0101094009"},
       {"LINE 01 TERM# 01: 094011", "ERN CONVERTED FROM 094011 TO 094009",
        "LINE 01 TERM# 01: " + pass100::Padded("MALIGNANCY", 80)}},
      {"a substitute the table lacks matches nothing", "108999", {"0101108999"},
       {"LINE 01 TERM# 01: 108999", "LINE 01 TERM# 01 WAS ARTIFICIAL ERN;  108999"}},
      {"an external-cause number", "113872*905000", {"0101113872", "1001905000"},
       {"LINE 01 TERM# 01: 113872", "LINE 01 TERM# 01: " + pass100::Padded("ACUTE MYOCARDIAL INFARCTION", 80),
        "LINE 10 TERM# 01: 905000", "LINE 10 TERM# 01: " + pass100::Padded("FALL", 80)},
       [](const PassOutput& o) {
         // Six characters starting with 9 make 905000 an external-cause term in step 6 of
         // CodeTerm, in place of a count in enteredAsNumber. Its match goes to externalMatches, so
         // dictionaryMatches stays at the one of 113872.
         EXPECT_EQ(o.counters.externalTerms, 1);
         EXPECT_EQ(o.counters.externalMatches, 1);
         EXPECT_EQ(o.counters.dictionaryMatches, 1);  // the first term's
       }},
      {"an external-cause number the table lacks", "113872*905999", {"0101113872", "1001999999"},
       {"LINE 01 TERM# 01: 113872", "LINE 01 TERM# 01: " + pass100::Padded("ACUTE MYOCARDIAL INFARCTION", 80),
        "LINE 10 TERM# 01: 905999", "*ERROR: NO MATCH FOR TERM IN E-DICTIONARY"},
       [](const PassOutput& o) {
         EXPECT_EQ(o.counters.reasons[9], 1);
         ASSERT_EQ(o.termErrors.size(), 1u);
         // WriteTermError pads the term to 90 characters and adds the record's ident and a blank;
         // the line end is not part of the text compared here. A term coded by CodeTerm is written
         // without the separator that ended it.
         EXPECT_EQ(o.termErrors[0], pass100::Padded("905999", 90) + "2003AD000001 ");
       }},
      {"SELF-INFLICTED is 900276", "SELF-INFLICTED;SELF INFLICTED", {"0101900276", "0102900276"},
       {"LINE 01 TERM# 01: SELF-INFLICTED", "LINE 01 TERM# 01: " + pass100::Padded("PENDING", 80),
        "LINE 01 TERM# 02: SELF INFLICTED", "LINE 01 TERM# 02: " + pass100::Padded("PENDING", 80)}},
      {"900181 is dropped", "900181;102310", {"0101102310"},
       {"LINE 01 TERM# 01: 900181 - DELETED", "LINE 01 TERM# 01: 102310",
        "LINE 01 TERM# 01: " + pass100::Padded("HEART FAILURE", 80)}},
      {"a primary site unknown", "094009;?", {"0101094009"},
       {"LINE 01 TERM# 01: 094009", "LINE 01 TERM# 01: " + pass100::Padded("CANCER", 80), "LINE 01 TERM# 02: ?",
        "LINE 01 TERM# 02: CANCER, PRIMARY SITE UNKNOWN "},
       [](const PassOutput& o) {
         // The '?' leaves CodeTerm before SetCode and before the position moves on, so it gives no
         // entry. The record carries it as the '1' expected at this offset.
         EXPECT_EQ(o.in2[0][385], '1');
         EXPECT_EQ(o.counters.enteredAsQuestion, 1);
         // The '?' counts as a term entered although it has no entry: two terms, one code.
         EXPECT_EQ(o.counters.termsEntered, 2);
       }},
  };
  for (const TermCase& c : cases) Check(c);
}

// CodeTerm steps over the '>' and CodeExternalTerm puts it back in front of the term. The lookup
// is tried with the '>' first and without it only after a miss: ">S UI" is squeezed to ">SUI",
// then asked as "SUI". The echo has a blank before its colon, unlike the echo of CodeTerm. In the
// first case the '>' alone ends the number before it, with no ';' between them.
TEST(CodeTerm, ExternalCauseTerms) {
  const TermCase cases[] = {
      {"with its '>'", "113872>HOM", {"0101113872", "0102905101"},
       {"LINE 01 TERM# 01: 113872", "LINE 01 TERM# 01: " + pass100::Padded("ACUTE MYOCARDIAL INFARCTION", 80),
        "LINE 01 TERM# 02 : >HOM", "LINE 01 TERM# 02 ERN: 905101"},
       [](const PassOutput& o) {
         // CodeTerm raises externalTerms at the '>', before the term is read; CodeExternalTerm
         // then raises termsEntered. The term is thus in both counts, and termsEntered is 2 with
         // the number before it.
         EXPECT_EQ(o.counters.externalTerms, 1);
         EXPECT_EQ(o.counters.externalMatches, 1);
         EXPECT_EQ(o.counters.termsEntered, 2);
       }},
      {"without it, blanks removed", "113872;>S UI", {"0101113872", "0102905100"},
       {"LINE 01 TERM# 01: 113872", "LINE 01 TERM# 01: " + pass100::Padded("ACUTE MYOCARDIAL INFARCTION", 80),
        "LINE 01 TERM# 02 : >S UI", "LINE 01 TERM# 02 ERN: 905100"}},
      {"not found", "113872;>L01SS;102310", {"0101113872", "0102999999", "0103102310"},
       {"LINE 01 TERM# 01: 113872", "LINE 01 TERM# 01: " + pass100::Padded("ACUTE MYOCARDIAL INFARCTION", 80),
        "LINE 01 TERM# 02 : >L01SS", "*ERROR: NO MATCH FOR TERM IN E-DICTIONARY", "LINE 01 TERM# 03: 102310",
        "LINE 01 TERM# 03: " + pass100::Padded("HEART FAILURE", 80)},
       [](const PassOutput& o) {
         // The lookup asks for ">L0199", since the place code is rewritten first. The echo and the
         // typed copy are taken before that rewrite, so both still show ">L01SS".
         ASSERT_EQ(o.termErrors.size(), 1u);
         // The term as typed, with the character that ended it.
         EXPECT_EQ(o.termErrors[0], pass100::Padded(">L01SS;", 90) + "2003AD000001 ");
       }},
  };
  for (const TermCase& c : cases) Check(c);
}

// Each list starts with the echo of the term as typed, goes on with a pair of lines for each
// changed text, and ends with the ERN or the no-match line. A term that matches as written has no
// pair at all. A duration line, where there is one, follows the ERN.
TEST(CodeTerm, TextsThroughTheVariants) {
  const TermCase cases[] = {
      {"as written", "HEART FAILURE", {"0101102310"}, {"LINE 01 TERM# 01: HEART FAILURE", "LINE 01 TERM# 01 ERN: 102310"},
       [](const PassOutput& o) {
         EXPECT_EQ(o.counters.enteredAsText, 1);
         EXPECT_EQ(o.counters.firstAttemptMatches, 1);
         EXPECT_EQ(o.counters.dictionaryMatches, 1);
       }},
      // Tried as typed, then preprocessed: the M rewrite.
      {"METASTATIC CARCINOMA", "METASTATIC CARCINOMA", {"0101094300"},
       {"LINE 01 TERM# 01: METASTATIC CARCINOMA", kModified, "M_CARCINOMA", "LINE 01 TERM# 01 ERN: 094300"}},
      {"an abbreviation", "CHF", {"0101102311"},
       {"LINE 01 TERM# 01: CHF", kModified, "CONGESTIVEHEARTFAILURE", "LINE 01 TERM# 01 ERN: 102311"}},
      // The LUNG cycle: variant 2 blanks the word LUNG.
      {"a lung term naming a lobe", "LOBE LUNG CANCER", {"0101130108"},
       {"LINE 01 TERM# 01: LOBE LUNG CANCER", kModified, "LOBECANCER", "LINE 01 TERM# 01 ERN: 130108"}},
      // Only variant 7 (every word singular) matches: one third attempt, one successful.
      {"variant 7", "HEARTS FAILURE", {"0101102310"},
       {"LINE 01 TERM# 01: HEARTS FAILURE", kModified, "HEARTFAILURE", "LINE 01 TERM# 01 ERN: 102310"},
       [](const PassOutput& o) {
         EXPECT_EQ(o.counters.thirdAttempts, 1);
         EXPECT_EQ(o.counters.thirdAttemptMatches, 1);
         EXPECT_EQ(o.counters.secondAttempts, 0);
         // A match counts under the attempt that found it, so this stays 0 although the term is
         // coded.
         EXPECT_EQ(o.counters.firstAttemptMatches, 0);
       }},
      {"the singular of the last word", "PNEUMONIAS", {"0101093870"},
       {"LINE 01 TERM# 01: PNEUMONIAS", kModified, "PNEUMONIA", "LINE 01 TERM# 01 ERN: 093870"},
       [](const PassOutput& o) { EXPECT_EQ(o.counters.firstAttemptMatches, 1); }},
      // One 'S' at a time: the deleted-word step tries the same singular again, then nothing
      // else changes the text.
      {"one singular at a time", "SEPSES", {"0101999999"},
       {"LINE 01 TERM# 01: SEPSES", kModified, "SEPSE", kModified, "SEPSE", kNoMatch}},
      // A term that a deleted word empties: 000194 and a no-match.
      {"emptied", "PRIMARY", {"0101000194"}, {"LINE 01 TERM# 01: PRIMARY", kModified, "", kNoMatch},
       [](const PassOutput& o) {
         // The search reports no match but leaves kEmptiedTerm in its result, and CodeTerm takes
         // that as the code in place of 999999. The entry 000194 is therefore still counted under
         // reason 9 and not as a dictionary match.
         EXPECT_EQ(o.counters.reasons[9], 1);
         EXPECT_EQ(o.counters.dictionaryMatches, 0);
       }},
      {"a SUBERN substitute of a text match, without a message", "SUNSTROKE", {"0101130101"},
       {"LINE 01 TERM# 01: SUNSTROKE", "LINE 01 TERM# 01 ERN: 130101"}},
      {"chronic: the duration 772 assumed", "CHRONIC DEMENTIA", {"0101110400"},
       {"LINE 01 TERM# 01: CHRONIC DEMENTIA", kModified, "DEMENTIA", "LINE 01 TERM# 01 ERN: 110400",
        "LINE 01 TERM# 01 DURATION CODE: 772"},
       [](const PassOutput& o) {
         // A duration reads as two digits of line, two of position and three of code. CodeTerm
         // sets this one only after a match whose code is not 999999, and announces it with the
         // DURATION CODE line.
         EXPECT_EQ(Durations(o.in2[0]), std::vector<std::string>{"0101772"});
         EXPECT_EQ(o.counters.secondAttempts, 1);
         EXPECT_EQ(o.counters.secondAttemptMatches, 1);
       }},
      {"acute", "ACUTE RENAL FAILURE", {"0101130006"},
       {"LINE 01 TERM# 01: ACUTE RENAL FAILURE", "LINE 01 TERM# 01 ERN: 130006"}},
      {"nothing matches", "ZORBLAX", {"0101999999"}, {"LINE 01 TERM# 01: ZORBLAX", kNoMatch},
       [](const PassOutput& o) {
         ASSERT_EQ(o.termErrors.size(), 1u);
         EXPECT_EQ(o.termErrors[0], pass100::Padded("ZORBLAX", 90) + "2003AD000001 ");
         // An unmatched text expects '1' here, while the artificial number 123456 in the Numbers
         // test expects '0': CodeTerm reports no record error for a number it keeps as typed.
         EXPECT_EQ(o.in2[0][387], '1');
       }},
  };
  for (const TermCase& c : cases) Check(c);
}

// One case per row of the qualifier table: the hit the removed word refuses, its counter, and
// the retries that follow (here all in vain, so the term is not matched).
TEST(CodeTerm, EachQualifierRowRefusesItsClasses) {
  struct Row {
    const char* term;
    const char* refused;  // the key of the refused hit
    // A pointer to the counter this qualifier raises, or null where none of the counters below may
    // move.
    long TPass100Counters::*counter;
  };
  const Row rows[] = {
      {"PRIMARY LUNG CANCER", "LUNGCANCER", &TPass100Counters::cancerWithPrimary},
      {"UPPER COLON CANCER", "COLONCANCER", nullptr},
      {"2ND DEGREE HEATSTROKE", "HEATSTROKE", &TPass100Counters::degreeWithBurns},
      {"OLD INFARCT SCAR", "INFARCTSCAR", &TPass100Counters::oldRemoteHealed},
      {"MULTIPLE CLEFT PALATE", "CLEFTPALATE", &TPass100Counters::congenitalMultiple},
      {"ACQUIRED HYDROCEPHALUS", "HYDROCEPHALUS", nullptr},
      {"BILATERAL HEAD INJURY", "HEADINJURY", &TPass100Counters::bothBilateral},
      {"RIGHT BREAST CANCER", "BREASTCANCER", &TPass100Counters::rightOrLeft},
      {"SPONTANEOUS HIP FRACTURE", "HIPFRACTURE", nullptr},
      {"SEVERE ENDOTOXIC SHOCK", "ENDOTOXICSHOCK", nullptr},
      {"GRAVE CARDIOGENIC SHOCK", "CARDIOGENICSHOCK", nullptr},
  };
  // The counters named by the rows. Every row checks all of them, so a qualifier that raises
  // another one's counter fails too. A counter newly named in a row has to be added here as well,
  // or it is not looked at.
  const long TPass100Counters::*all[] = {&TPass100Counters::cancerWithPrimary, &TPass100Counters::oldRemoteHealed,
                                         &TPass100Counters::congenitalMultiple, &TPass100Counters::bothBilateral,
                                         &TPass100Counters::rightOrLeft, &TPass100Counters::degreeWithBurns};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.term);
    // A runner for each row keeps the counts apart; with a common one the exact 0, 1 and 2 below
    // could not be told from those of earlier rows.
    PassRunner runner;
    const PassOutput out = runner.Run({Vorel100().Set("part1", row.term).Line()});
    ASSERT_EQ(out.in2.size(), 1u);
    EXPECT_EQ(Entries(out.in2[0]), std::vector<std::string>{"0101999999"});
    const std::vector<std::string> messages = TermMessages(out);
    // Makes sure that the lines indexed below exist. Only the first retry and the last line are
    // compared, because the number of retries between them differs from term to term.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[1], kModified);
    EXPECT_EQ(messages[2], row.refused);
    EXPECT_EQ(messages.back(), kNoMatch);
    // For a row with a null counter no entry of the list is equal to it, so all of them are
    // expected to be 0.
    for (const long TPass100Counters::*counter : all) {
      // The history qualifier counts its word once more when the term stays unmatched.
      const long expected = counter != row.counter ? 0 : counter == &TPass100Counters::oldRemoteHealed ? 2 : 1;
      // CodeTerm raises degreeWithBurns only after a match, so the 1 of "2ND DEGREE HEATSTROKE"
      // comes from the refusal in the search. For "OLD INFARCT SCAR" the refusal gives the first
      // count, and the no-match branch of CodeTerm, which looks at the history flag, gives the
      // second.
      EXPECT_EQ(out.counters.*counter, expected);
    }
  }
}

// The counterpart of the refused hits: the same kind of word is removed, but the entry found is
// accepted. The qualifier flags then outlive the search, and CodeTerm acts on them in its matched
// branch. MatchTermInDictionary clears them at the start of the next term.
TEST(CodeTerm, QualifiersThatAcceptTheirHit) {
  const TermCase cases[] = {
      {"a burn keeps its degree", "2ND DEGREE SCALD", {"0101130102"},
       {"LINE 01 TERM# 01: 2ND DEGREE SCALD", kModified, "SCALD", "LINE 01 TERM# 01 ERN: 130102"},
       [](const PassOutput& o) {
         EXPECT_EQ(o.counters.degreeWithBurns, 1);
         EXPECT_EQ(o.counters.secondAttemptMatches, 1);
       }},
      {"an old condition: I219 and the duration 772", "OLD MYOCARDIAL INFARCTION", {"0101113870"},
       {"LINE 01 TERM# 01: OLD MYOCARDIAL INFARCTION", kModified, "MYOCARDIALINFARCTION", "LINE 01 TERM# 01 ERN: 113870"},
       [](const PassOutput& o) {
         // The history flag gives one count here, from the matched branch alone. That branch also
         // sets the duration 772 but writes no line for it, so the expected messages end with the
         // ERN, unlike those of "CHRONIC DEMENTIA".
         EXPECT_EQ(o.counters.oldRemoteHealed, 1);
         EXPECT_EQ(Durations(o.in2[0]), std::vector<std::string>{"0101772"});
       }},
      {"a primary cancer of no site", "PRIMARY CANCER", {"0101094009"},
       {"LINE 01 TERM# 01: PRIMARY CANCER", kModified, "CANCER", "LINE 01 TERM# 01 ERN: 094009"},
       [](const PassOutput& o) { EXPECT_EQ(o.counters.cancerWithPrimary, 0); }},
  };
  for (const TermCase& c : cases) Check(c);
}

// These words leave a duration behind when they are deleted. It is set while the term is being
// matched, before a duration typed after the term is handled. That is why "&012" is still
// announced after the ERN, followed by the over-ridden line, and the slot keeps 771.
TEST(CodeTerm, DeletedWordsWithDurations) {
  const TermCase cases[] = {
      {"771", "RECENT DEMENTIA", {"0101110400"},
       {"LINE 01 TERM# 01: RECENT DEMENTIA", kModified, "DEMENTIA", "LINE 01 TERM# 01 ERN: 110400"},
       [](const PassOutput& o) {
         EXPECT_EQ(Durations(o.in2[0]), std::vector<std::string>{"0101771"});
         EXPECT_EQ(o.counters.durationsAssumed, 1);
         EXPECT_EQ(o.counters.durationsOverridden, 1);
       }},
      {"772", "LONGSTANDING DEMENTIA", {"0101110400"},
       {"LINE 01 TERM# 01: LONGSTANDING DEMENTIA", kModified, "DEMENTIA", "LINE 01 TERM# 01 ERN: 110400"},
       [](const PassOutput& o) { EXPECT_EQ(Durations(o.in2[0]), std::vector<std::string>{"0101772"}); }},
      // The second word's code replaces the first; only the first found the slot at 000.
      {"two deleted words", "RECENT LONGSTANDING DEMENTIA", {"0101110400"},
       {"LINE 01 TERM# 01: RECENT LONGSTANDING DEMENTIA", kModified, "LONGSTANDINGDEMENTIA", kModified, "DEMENTIA",
        "LINE 01 TERM# 01 ERN: 110400"},
       [](const PassOutput& o) {
         // RECENT finds 000, writes 771 and raises both counters. LONGSTANDING finds 771, writes
         // 772 and raises only durationsAssumed, which gives 2 and 1.
         EXPECT_EQ(Durations(o.in2[0]), std::vector<std::string>{"0101772"});
         EXPECT_EQ(o.counters.durationsAssumed, 2);
         EXPECT_EQ(o.counters.durationsOverridden, 1);
       }},
      // The input's duration after the term does not replace the word's.
      {"the word's duration over-rides the input's", "RECENT DEMENTIA&012", {"0101110400"},
       {"LINE 01 TERM# 01: RECENT DEMENTIA", kModified, "DEMENTIA", "LINE 01 TERM# 01 ERN: 110400",
        "LINE 01 TERM# 01 DURATION CODE: 012", "                  OVER-RIDDEN BY WORD DELETED"},
       [](const PassOutput& o) { EXPECT_EQ(Durations(o.in2[0]), std::vector<std::string>{"0101771"}); }},
  };
  for (const TermCase& c : cases) Check(c);
}

// Each term misses at first and reaches one particular retry, so the message lists also fix the
// order in which the retries come.
TEST(CodeTerm, EachRetry) {
  // In the last case LUNG is blanked first, giving LOBECARCINOMA, then the whole text
  // LOBELUNGCARCINOMA is tried, and only with LOBE blanked does LUNGCARCINOMA match as 094201. The
  // synonym that is too long leaves the text as it was, so no modified line appears before the
  // no-match.
  const TermCase cases[] = {
      {"the synonym", "APOPLEXY", {"0101107502"},
       {"LINE 01 TERM# 01: APOPLEXY", kModified, "STROKE", "LINE 01 TERM# 01 ERN: 107502"},
       [](const PassOutput& o) { EXPECT_EQ(o.counters.firstAttemptMatches, 1); }},
      {"a synonym too long to insert", "OMNIBUS HEART FAILURE", {"0101999999"},
       {"LINE 01 TERM# 01: OMNIBUS HEART FAILURE",
        "SYNONYM A SUBSTITUTE FAR TOO LONG TO FIT INTO THE WORKING TEXT OF ANY TERM AT ALL TOO LONG TO INSERT.",
        kNoMatch}},
      // "M " stops the M rewrite: MSARCOMA.
      {"the first M retry", "METASTATIC SARCOMA", {"0101130109"},
       {"LINE 01 TERM# 01: METASTATIC SARCOMA", kModified, "M_SARCOMA", kModified, "MSARCOMA",
        "LINE 01 TERM# 01 ERN: 130109"}},
      // 'M' and a letter: "M_" and the rest of the preprocessed text.
      {"the second M retry", "MALIGNANT HEPATOMA", {"0101130110"},
       {"LINE 01 TERM# 01: MALIGNANT HEPATOMA", kModified, "MALHEPATOMA", kModified, "M_ALHEPATOMA",
        "LINE 01 TERM# 01 ERN: 130110"}},
      // The LOBE cycle after the LUNG cycle found nothing.
      {"the lobe cycle", "LOBE LUNG CARCINOMA", {"0101094201"},
       {"LINE 01 TERM# 01: LOBE LUNG CARCINOMA", kModified, "LOBECARCINOMA", kModified, "LOBELUNGCARCINOMA",
        kModified, "LUNGCARCINOMA", "LINE 01 TERM# 01 ERN: 094201"}},
  };
  for (const TermCase& c : cases) Check(c);
}

TEST(WordFilesMissing, SubernSynonymAndAbbreviationsAtEveryUse) {
  PassRunner runner;
  // The copy has to come before the removals, which work in the runner's own table folder.
  runner.CopyTables();
  // Removing a file that is not there raises no error, so a misspelt name would go unnoticed on
  // this line; the expectations below are what would show it.
  for (const char* name : {"SUBERN.FIL", "SYNONYM.FIL", "ABBREV.FIL"}) fs::remove(runner.Tables() / name);
  const PassOutput out = runner.Run({Vorel100().Set("part1", "102310;APOPLEXY;CHF;113872").Line()});
  const std::string subern = "Unable to open " + (runner.Tables() / "SUBERN.FIL").string() + "\nNo such file or directory";
  const std::string synonym = "Unable to open " + (runner.Tables() / "SYNONYM.FIL").string() + "\nNo such file or directory";
  // In the order of the terms: 102310 asks SUBERN.FIL and gives its two texts, APOPLEXY and CHF
  // each ask for a synonym, and 113872 asks SUBERN.FIL again. A failed opening is thus reported at
  // each use and not once for the run. ABBREV.FIL shows no text of its own.
  EXPECT_EQ(out.shown, (std::vector<std::string>{subern, kSubernAbortMessage, synonym, synonym, subern,
                                                 kSubernAbortMessage}));
  ASSERT_EQ(out.in2.size(), 1u);
  // The numbers keep their codes, since they are in the entity-number table and need no
  // substitute. APOPLEXY and CHF match only through their synonym and their abbreviation, so both
  // fall to 999999.
  EXPECT_EQ(Entries(out.in2[0]), (std::vector<std::string>{"0101102310", "0102999999", "0103999999", "0104113872"}));
}

// Unlike the other word files, whose absence is reported when a term needs them, this one already
// makes PrepareDictionary return false, before any record is read.
TEST(WordFilesMissing, WithoutTheDeletedWordsTheRunCannotStart) {
  PassRunner runner;
  runner.CopyTables();
  fs::remove(runner.Tables() / "DELWORD.FIL");
  FakeUserDialogs dialogs;
  // Must be in place before PrepareDictionary, whose message is read back from `dialogs`. Being
  // declared after `dialogs`, it is also destroyed first.
  ScopedUserDialogs scoped(dialogs);
  TFirstPassFiles files;
  // Both folders point to the copy without the file, so that it cannot be found through the other
  // one.
  files.tableFolder1 = files.tableFolder2 = runner.Tables();
  EXPECT_FALSE(runner.Pass().PrepareDictionary(files));
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Cannot open " + (runner.Tables() / "DELWORD.FIL").string() +
                                                      " No such file or directory"});
}


// The dictionary's answers kept for the run stay right, and their number bounded, through a batch
// of more words than they hold: a word asked again after its generation was passed over, one
// asked again after it was let go, a miss.
TEST(LookUpWord, KeptAnswersStayRightAndBoundedPastTheirSize) {
  // Declared before the pass so that it is destroyed after it: the pass opens its dictionary table
  // through this object.
  xbase::Code4 code;
  TPass100 pass;
  ASSERT_GE(pass.OpenDictionaryTable(code, testing_support::SampleTables()), 1);
  struct Asked {
    const char* key;
    bool found;
    const char* ern;
  };
  const Asked kWords[] = {{"HEARTFAILURE", true, "102310"}, {"MI", true, "113874"}, {"NOSUCHTERMQ", false, ""}};
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const Asked& w : kWords) {
      // A miss must leave the caller's string alone, whether the answer comes from the table or
      // from those kept. The start text makes a stray write visible.
      std::string ern = "untouched";
      // A hit has to write the class 0; starting from -1 shows that it did.
      int attributeClass = -1;
      EXPECT_EQ(pass.LookUpWord(w.key, ern, attributeClass), w.found) << w.key;
      EXPECT_EQ(ern, w.found ? std::string(w.ern) : std::string("untouched")) << w.key;
      if (w.found) {
        EXPECT_EQ(attributeClass, 0) << w.key;
      }
    }
  };
  // Words no dictionary holds, each once.
  size_t asked = 0;
  auto others = [&](size_t count) {
    for (size_t i = 0; i < count; ++i) {
      std::string ern;
      int attributeClass = 0;
      EXPECT_FALSE(pass.LookUpWord("QQ" + std::to_string(asked++), ern, attributeClass));
      // The limit is two generations of answers, the newer and the older one, and it is checked
      // after every word and not only at the end. A failure leaves the lambda, not the test.
      ASSERT_LE(pass.KeptWordAnswers(), 2 * TPass100::kKeptWordAnswers);
    }
  };
  check("asked first");
  // With the three words asked before, this is three more than one generation holds, so those
  // three pass into the older one.
  others(TPass100::kKeptWordAnswers);
  check("kept in the older generation");
  // Three times the size of a generation is more than both hold together, so the three words are
  // let go and the next check has to read the table again.
  others(3 * TPass100::kKeptWordAnswers);
  check("let go and asked of the table again");
  // Asked straight after the last check, so the answers come from those just kept again, the miss
  // included.
  check("kept again");
}

}  // namespace
}  // namespace plox::vorel200
