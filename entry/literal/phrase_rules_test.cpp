/*
 * Runs the pass of the phrase rules over small token lists written as text and compares the list
 * that comes out, as text again, with what is expected. The fixture loads a tiny dictionary and
 * resets the global state that the rules read, then its Pass helper builds a list, applies the
 * rules and renders the result. Hand-written cases cover the rule numbers one by one, the
 * dependence on global state, and rules acting on each other's results. Further tests check the
 * order of the table, bounds on a full list, and that the matcher's shortcuts (its row index and
 * its sets read in advance) answer as the slow way does.
 */
#include "entry/literal/phrase_rules.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "entry/literal/cause_line.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/literal_test_support.h"
#include "entry/literal/phrase_rule_notation.h"
#include "entry/literal/token_list_test_support.h"

namespace plox {
namespace {

using testing_support::Render;
using testing_support::TestList;
using testing_support::Words;

// A small dictionary of our own: the connectives that the rules look up, one word-rule text, and
// the I-classes of a few vehicles. Every other word keeps what the test gives it.
class PhraseRulesTest : public testing_support::DictionaryTest {
 protected:
  // The three tables are filled first and opened after that. The continuation flags and the
  // category-3 index are globals which the rules read beside the list, so they get known values
  // here and a test that needs others sets them itself.
  PhraseRulesTest() {
    rows->SetRows(DictTable::DICT, {
                                       {"AND", "AND", "0", "0", "0", "0"},
                                       {"SEMCOL", "SEMCOL", "0", "0", "0", "0"},
                                       {"COMMA", "COMMA", "0", "0", "0", "0"},
                                       {"WITH", "WITH", "0", "0", "0", "0"},
                                       {"DUE2", "DUE2", "0", "0", "0", "0"},
                                       {"SEC2", "SEC2", "0", "0", "0", "0"},
                                   });
    // The case of rule 88 rests on this text: ISCHEMIC standing before HEART is expected to leave
    // the pass with category 9, while HEART keeps its 2.
    rows->SetRows(DictTable::RULEDATA, {{"ISCHEMIC211", "HEART 9"}});
    rows->SetRows(DictTable::THESAUR, {
                                          {"CAR#I", "CAR", "1", "0", "0", "0"},
                                          {"TRUCK#I", "TRUCK", "2", "0", "0", "0"},
                                          {"TRAIN#I", "TRAIN", "23", "0", "0", "0"},
                                      });
    open_dictionary_tables();
    work_record.Clear();
    first_category3_index = 0;
  }
  // The globals outlive the fixture object. Resetting them here as well keeps a test that ended
  // early, through a failed ASSERT, from passing its flags or index on to the next one.
  ~PhraseRulesTest() override {
    work_record.Clear();
    first_category3_index = 0;
  }

  // The list after the pass: "WORD/category[/attributes]" when the expectation names categories,
  // else the words.
  static std::string Pass(std::string_view tokens, std::string_view expected, std::string* date = nullptr) {
    // The 2 is the category given to words whose text names none: "FALL/7/8 CENTER/5 X" reads as
    // category 7 with attributes 8, category 5 with none, and category 2 with none.
    TestList t(tokens, 2);
    // The pass expects the date text to be empty on entry, so it is made anew for each call and no
    // date carries over from an earlier list.
    FixedText<kPhraseWidth> dateText;
    ApplyPhraseRules(t.list, dateText);
    // Assigned after each pass, also when no date was found. A string that the caller uses for
    // several passes therefore holds the result of the last one, which may be empty.
    if (date != nullptr) *date = dateText.Str();
    // The slash alone picks the form, so an expectation without one compares words only and says
    // nothing about categories or attributes. When a change to a rule touches a category, its
    // expectation has to name categories to notice it. Callers that compare the result themselves
    // pass any text with or without a slash, such as "/" or "words".
    return expected.find('/') != std::string_view::npos ? Render(t.list) : Words(t.list);
  }
};

// Input words default to category 2 (a modifier, which few rules test); a category or attribute
// is given where the rule reads it. The expectation is the list after the whole pass.
TEST_F(PhraseRulesTest, EachRule) {
  // Attributes are bits written as one decimal number: the 520 expected on GUN is 512 + 8, and
  // ACCDIDENT going from 12 to 4 has lost the bit 8. Attributes of zero are left out of the
  // rendered text, so TO/0/1 becoming TO/0 shows that bit 1 was cleared.
  struct Case {
    // Used only in the failure message. The test compares the final list and does not check which
    // rule produced it.
    int rule;
    const char* tokens;
    // What the whole pass leaves, so other rules may have had a part in it; adding or moving a
    // rule can change cases listed under another number. An empty text means that no words are
    // left. A blank at the start or end is meant: "X " is a list whose second token is still there
    // with an empty word, unlike "X", where it was deleted.
    const char* expected;
  } cases[] = {
      {1, "TREE FELL", "TREE_FELL"},
      {1, "FALLING TREE", "FALLING_TREE"},
      {2, "WITHDRAWAL DUE2/0 X", "WITHDRAWAL X"},
      {3, "TRIMMING TREE", "TRIMMING"},
      {4, "CANCER/8 TO/0/1", "CANCER/8 TO/0"},
      {5, "PNEUMONIA/7 OR/0 SEPSIS/7", "PNEUMONIA_OR_SEPSIS"},
      {5, "FALL/7/8 OR/0 BURN/7/8", "FALL_OR_BURN"},   // three tokens: also injury words
      {5, "FALL/7/8 OR/0 BURN/7/8 X", "FALL BURN X"},  // not joined; rule 54 then takes the OR
      {6, "COMMA/0 CANCER/8", "CANCER"},
      {7, "SWIMMING_POOL", "POOL"},
      {8, "SWIMMING POOL", "POOL"},
      {9, "SALT_WATER", "SALTWATER"},
      {10, "FRESH_WATER", "FRESHWATER"},
      {11, "PICK UP TRUCK", "PICKUP TRUCK"},
      {12, "PANEL TRUCK", "PANELTRUCK"},
      {13, "NURSING HOME ACQUIRED PNEUMONIA/7", "NURSINGHOME ACQUIRED PNEUMONIA"},  // before rule 221
      {14, "ADULT_ONSET DIABETES INSULIN DEPENDENT", "ADULTONSETINSULINDEPENDENTDM/7"},
      {15, "AORTIC MITRAL_VALVULAR", "AORTIC_VALVULAR MITRAL_VALVULAR"},
      {16, "CORONARY (/0 ARTERIAL )/0", "CORONARY ARTERIAL"},
      {16, "ARTERIAL (/0 CORONARY )/0", "ARTERIAL CORONARY"},
      {17, "RAIL CAR", "RAILCAR"},
      {18, "EXITED TRUCK X TRUCK", "EXITED X"},
      {19, "RIDING BIKE", "BIKE"},
      {19, "RIDER X BICYCLE", "X BICYCLE"},
      {20, "STEP LADDER", "STEPLADDER"},
      {21, "FIRE ESCAPE", "FIREESCAPE/5/8"},
      {22, "UNKNOWN COMMA/0 POSSIBLE X", "X"},
      {23, "UNKNOWN DASH/0 PRESUMED X", "X"},
      {23, "UNKNOWN PRESUMED X", "X"},
      {24, "FRACTURE/7 (/0 HIP/5 )/0", "FRACTURE COMMA HIP"},
      {24, "FEMUR/5 FRACTURE/7 (/0 HIP/5 )/0", "FEMUR FRACTURE ( HIP )"},
      {25, "TUMOR/8 (/0 BIG/4 )/0", "TUMOR BIG"},
      {26, "INNER TUBE", "INNERTUBE"},
      {27, "WIDE SPREAD", "WIDESPREAD"},
      {28, "ANTERIOR WALL COMMA/0 MYOCARDIAL INFARCTION", "ANTERIOR WALL MYOCARDIAL INFARCTION"},
      {29, "EXCESSIVE AMOUNT", "EXCESSIVE"},
      {30, "ARM/5 HEAD/5 ON/0 ROCK/5/8", "ARM/5 HEAD/5 ON/2/1 ROCK/5/8"},
      {31, "HIV DASH/0 1", "HIV"},
      {32, "CARCINOMA DASH/0 SARCOMA", "CARCINOSARCOMA"},
      {33, "ADENO DASH/0 CARCINOMA", "ADENOCARCINOMA"},
      {34, "ANEURYSM DASH/0 ABDOMINAL", "ANEURYSM ABDOMINAL"},
      {35, "TRACHEO DASH/0 X", "TRACHEO X"},
      {36, "ESOPHAGEAL DASH/0 TRACHEAL", "ESOPHAGEAL TRACHEAL"},
      {36, "TRACHEAL DASH/0 ESOPHAGEAL", "TRACHEAL ESOPHAGEAL"},
      {37, "CEREBRAL DASH/0 VASCULAR", "CEREBRAL VASCULAR"},
      {37, "NA X", "X"},
      {37, "N\\A X", "X"},
      {38, "NOT AN PNEUMONIA/7 X", "X"},
      {39, "HEAD/5 DASH/0 ON/0 COLLISION/7/8", "HEAD ON COLLISION"},
      {40, "UNCLEAR AND/0 LIKELY", "PROBABLE"},
      {41, "BY DASH/0 PASS", "BYPASS"},
      {42, "FALL/7/8 CENTER/5", "FALL/7/8 CENTER/2"},
      {43, "HIV INFECTIONS", "HIV_INFECTION"},
      {44, "X COMPLICATED BY Y", "X/2 AND/0 Y/2"},
      {45, "X CONSISTENT WITH Y", "X AND Y"},
      {45, "X ASSOCIATED WITH Y", "X AND Y"},
      {46, "NEXT TO BED", "NEXT TO"},
      {47, "LYING IN BED FALL/7/8", "LYING/2 IN/2 BED/7 FALL/7/8"},
      {48, "IN PAST", "IN/2 PAST/2/9"},
      {49, "DIS", "DISEASE"},
      {50, "ANATOMIC FINDINGS CONSISTENT X", "X"},
      {51, "LATE/2/1 EFFECTS/2/1", "LATE/2 EFFECTS/2"},
      {52, "HUMAN IMMUNODEFICIENCY VIRUS", "HIV/7"},
      {53, "RE DO", "REDO/2"},
      {53, "RE DASH/0 DO", "REDO"},
      {54, "FALL/7/8 WITH/0 BURN/7/8", "FALL BURN"},
      {54, "FALL/7/8 IN/0 WATER/7/8", "FALL IN WATER"},
      {55, "PATIENT FELL", "FELL"},
      {56, "X WHICH FELL", "X WHICH"},
      {57, "FELL ON HIM", "AND HIM"},  // FELL goes; ON then reads as AND (rule 260)
      {57, "FALL ON HEAD/5", "AND HEAD"},
      {58, "POND ROAD", "ROAD"},
      {59, "SEVERAL FALLS", "FALLS"},
      {60, "GUN SHOT", "GUNSHOT"},
      {61, "GUNSHOT TO HEAD", "GUN SHOT HEAD"},
      {62, "AND/0 X/7 AND/0 Y/7", "AND X SEMCOL Y"},
      {63, "FOUND BY X", "FOUNDBY X"},
      {64, "ACUTE ON CHRONIC", "ACUTE AND CHRONIC"},
      {65, "CANCER/8 FROM/0 LUNG/5", "CANCER DUE2 LUNG CANCER"},  // the copy; FROM then reads as DUE2
      {66, "UNDETERMINED CAUSE", "UNDETERMINED_CAUSE"},
      {66, "CAUSE UNDETERMINED", "UNDETERMINED_CAUSE"},
      {67, "HOT TUB", "HOTTUB"},
      {68, "BATH TUB", "BATHTUB"},
      {69, "FOUND ON FLOOR X", "X"},
      {70, "FOUND DOWN ON FLOOR X", "X"},
      {71, "CRANIAL CERVICAL X", "CRANIAL AND CERVICAL X"},
      {72, "PRETERM LABOR AND DELIVERY", "PRETERM LABOR COMMA PRETERM DELIVERY"},  // then word rule 116
      {73, "X AND/0 FELL", "X FELL"},
      {74, "SEE X", "X"},
      {75, "CAUSE OF DEATH X", "X"},
      {76, "SELF DASH/0 INFLICTED", "SELF INFLICTED"},
      {77, "SELF INFECTED", "SELF/2 INFLICTED/2/1"},
      {78, "SELF_INFLICTED", "SELFINFLICTED"},
      {79, "X X Y", "X Y"},
      {81, "AND/0 COCAINE/2/2 HEROIN/2/2 X", "AND/0 COCAINE/7/2 HEROIN/7/2 X/2"},
      {81, "COCAINE/2/2 HEROIN/2/2 AND/0 X", "COCAINE/7/2 HEROIN/7/2 AND/0 X/2"},
      {81, "INSULIN/2/2 COCAINE/2/2 AND/0 DM", "INSULIN/2/2 COCAINE/7/2 AND/0 DM/2"},
      {82, "CANCER/8 COMMA/0 METASTATIC", "CANCER METASTATIC"},
      {83, "A METASTATIC", "METASTATIC"},
      {84, "M AXILLARY", "METASTATIC AXILLARY"},
      {85, "CALORIE FALL/7/8", "CALIBER/2/8 FALL/7/8"},
      {86, "MRSA COMMA/0 BACTEREMIA X", "MRSA BACTEREMIA SEMCOL X"},
      {86, "BACTEREMIA COMMA/0 MRSA X", "BACTEREMIA MRSA SEMCOL X"},
      {87, "123456 X", "X"},
      {87, "12345 X", "12345 X"},
      {88, "ISCHEMIC HEART", "ISCHEMIC/9 HEART/2"},
      {89, "ALCOHOLIC LIVER/5 FAILURE/7", "ALCOHOLIC COMMA LIVER FAILURE"},  // AND; before a site COMMA (103)
      {90, "FIRE/7/8 CIGARETTE", "FIRE SEMCOL CIGARETTE"},
      {91, "ALCOHOL PNEUMONIA/7", "ALCOHOL/7 PNEUMONIA/7"},
      {91, "ALCOHOL ABUSE/7", "ALCOHOL/2 ABUSE/7"},
      {92, "ALCOHOL BRAIN/5", "ALCOHOL/5 BRAIN/5"},
      {93, "ALCOHOL/4 NEUROPATHY", "ALCOHOL/2 NEUROPATHY/2"},
      {94, "AT FIBRILLATION", "ATRIAL FIBRILLATION"},
      {95, "DUE1 BY", "DUE2"},
      {96, "MITRAL_VALVE DISEASE", "MITRAL VALVE_DISEASE"},
      {97, "NON MILITARY X", "X"},
      {97, "NON DASH/0 MILITARY X", "X"},
      {98, "FAILURE TO THRIVE", "FAILURE_TO_THRIVE"},
      {99, "ARTERY DASH/0 VEIN", "ARTERY VEIN"},
      {100, "NON DASH/0 TRAUMATIC", "NONTRAUMATIC"},
      {100, "NON TRAUMATIC", "NONTRAUMATIC"},
      {101, "POST DASH/0 TRAUMATIC", "POSTTRAUMATIC"},
      {101, "POST TRAUMATIC", "POSTTRAUMATIC"},
      {102, "38 REVOLVER", "REVOLVER"},
      {102, "22 MILITARY", "MILITARY"},
      {102, "22 NON MILITARY", "22"},
      {103, "X AND/0 HEART/5", "X COMMA HEART"},
      {103, "AND/0 HEART/5", "AND HEART"},
      {104, "ADENOCARCINOMA COMMA/0 LUNG/5", "ADENOCARCINOMA LUNG"},
      {105, "UNKNOWN HISTORY X", "X"},
      {106, "ASPIRATION PNEUMONITIS", "ASPIRATION_PNEUMONITIS"},
      {107, "ASPIRATION PNEUMONIA", "ASPIRATION_PNEUMONIA"},
      {108, "BRONCHOPNEUMONIA COMMA/0 ASPIRATION TYPE", "BRONCHOPNEUMONIA ASPIRATION TYPE"},
      {109, "BRONCHOPNEUMONIA ASPIRATION", "BRONCHOPNEUMONIA COMMA ASPIRATION"},  // through word rule 116
      {110, "X AND/0 COMMA/0 OR/0 Y", "X OR Y"},
      {110, "X AND/0 OR/0 Y", "X OR Y"},
      {111, "OLD ASPIRATION SEMCOL/0 BRONCHITIS", "ASPIRATION SEMCOL BRONCHITIS"},
      {112, "NON ALCOHOLIC X NON", "NONALCOHOLIC/7 X/2"},
      {113, "NON MOVING", "NONMOVING"},
      {113, "NON DASH/0 MOVING", "NONMOVING"},
      {114, "WATER FALL", "WATERFALL/0/3"},
      {115, "(/0 ASPIRATION )/0 X", "SEMCOL ASPIRATION SEMCOL X"},
      {116, "ASPIRATION (/0 PNEUMONIA )/0", "ASPIRATION SEMCOL PNEUMONIA"},
      {116, "ASPIRATION (/0 PN )/0 X", "ASPIRATION SEMCOL PN SEMCOL X"},
      {117, "PNEUMONIA COMMA/0 ASPIRATION", "PNEUMONIA SEMCOL ASPIRATION"},
      {117, "PNEUMONIA COMMA/0 ASPIRATION TYPE", "PNEUMONIA ASPIRATION TYPE"},
      {117, "PNEUMONIA DASH/0 PROBABLE/2/1 ASPIRATION", "PNEUMONIA SEMCOL PROBABLE ASPIRATION"},
      {117, "ASPIRATION SLASH/0 PNEUMONIA", "ASPIRATION SEMCOL PNEUMONIA"},
      {117, "PNEUMONIA ASPIRATION", "PNEUMONIA SEMCOL ASPIRATION"},
      {117, "X/7 >K01/7/8 Y", "X >K01 SEMCOL Y"},
      {118, "PANCREAS (/0 HEAD )/0", "PANCREAS HEAD"},
      {119, "X AT PNEUMONIA/7", "X/2 AT/2/1 PNEUMONIA/7"},
      {120, "FALL/7/8 AT/2/1 HOME", "FALL/7/8 AT/2 HOME/2"},
      {121, "JUMPED/2/8 OFF ROOF", "JUMPED ROOF"},
      {122, "X/2/128 SURGERY", "X/2 SURGERY/2"},
      {123, "CANCER/8 COMMA/0 PNEUMONIA/7", "CANCER WITH PNEUMONIA"},
      {123, "CANCER/8 COMMA/0 PNEUMONIA/7 FROM/0 X", "CANCER COMMA PNEUMONIA FROM X"},
      {124, "FX", "FX/2/128"},
      {125, "CAR AUTO", "AUTO"},
      {125, "CAR ACCIDENT", "MINIVAN ACCIDENT"},
      {126, "DASH/0", ""},
      {127, "AS PNEUMONIA/7", "PNEUMONIA"},
      {128, "DUE2/0 TO/0 X", "X"},
      {129, "FALL/7/8 AS X", "FALL X"},
      {129, "FALL/7/8 ARREST", "FALL"},
      {129, "FALL/7/8 CARDIAC ARREST", "FALL CARDIAC ARREST"},
      {130, "MM CANCER/8", "M CANCER"},
      {131, "TYPE C", "TYPE_C"},
      {132, "HEPATITIS X C", "HEPATITIS/2 X/2 TYPE_C/2"},
      {133, "HEPATITIS B", "HEPATITIS/2 B/9"},
      {134, "A FIBRILLATION", "ATRIAL/5/128 FIBRILLATION/2"},
      {135, "X AS HEART DISEASE", "X ARTERIOSCLEROTIC HEART DISEASE"},
      {136, "1 PNEUMONIA 2 SEPSIS", "PNEUMONIA AND SEPSIS"},  // a numbered list: the 1 goes
      {137, "MOTORCYCLE OPERATOR", "MOTORCYCLE MOTORCYCLIST"},
      {137, "OPERATOR", "DRIVER"},
      {138, "1 DOT/0 5 MG", "1.5 MG"},
      {139, "T 5", "T5/5/4"},
      {139, "C DASH/0 06", "C6/5/4"},
      {140, "FELL ONTO CAR", "FELLONTO CAR"},
      {140, "FELL ONTO ROOF", "FELL ONTO ROOF"},
      {141, "GOT OUT TRUCK", "PEDESTRIAN TRUCK"},
      {142, "LOSS_OF X", "LOSS_OF/2 X/7"},
      {143, "STRUCK_BY FALLING X", "STRUCK_BY/2 FELL_ON/2/8 X/2"},
      {144, "MET DOT/0 LIVER CANCER/8", "M/2 LIVER/2 CANCER/8"},
      {144, "MET LIVER", "MIS/8 LIVER/2"},
      {145, "STRUCK_BY CAR", "COLLISION CAR"},
      {146, "5 DASH/0 6 LBS", "5/2 -/2/1 6/2 LBS/2"},
      {147, "COCAINE/2/2 ABUSE/7/8", "COCAINE/2/2 ABUSE/7"},
      {148, "FALL/7/8 DRIVE", "FALL DRIVER"},
      {149, "BLEEDING FROM/0 STOMACH/5", "BLEEDING/7 STOMACH/5"},
      {149, "BLEEDING VARICES ULCER", "BLEEDING/2 VARICES/2 ULCER/2"},
      {150, "SLIPPED", "FELL"},
      {150, "SLIPPED ICE/2/8", "SLIPPED ICE"},
      {151, "BOLUS OF FOOD X", "FOOD/2/8 X/2"},
      {152, "HEAD ON COLLISION TRAIN", "TWO COLLISION TRAIN"},
      {153, "HEAD DASH/0 ON COLLISION TRAIN", "TWO COLLISION TRAIN"},  // rule 39 takes the DASH first
      {154, "BLOOD_ALCOHOL 15 PERCENT", "BLOOD_ALCOHOL"},
      {154, "ETOH 25MG", "ETOH"},
      {155, "ETOH 15", "ETOH/2 15/2/1"},
      {157, "DUE2/0 BY X", "DUE2 X"},
      {157, "X BY Y", "X/2 AND/0 Y/2"},
      {158, "X SEMCOL/0", "X "},
      {159, "UNKNOWN PRIMARY", " PRIMARY_SITE_UNKNOWN"},
      {160, "PRIMARY UNKNOWN", "PRIMARY_SITE_UNKNOWN "},
      {161, "INFECTED WOUND", "INFECTION/9 WOUND/2"},
      {162, "WOUND INFECTED", "WOUND/2 INFECTION/9"},
      {163, "UNK PRIMARY", " PRIMARY_SITE_UNKNOWN"},
      {164, "PRIMARY UNK", "PRIMARY_SITE_UNKNOWN "},
      {165, "PRIMARY SITE", "PRIMARY_SITE/7"},
      {166, "WHEEL CHAIR", "WHEELCHAIR/7/8"},
      {167, "ARTERIAL EMBOLUS", "ARTERIAL_EMBOLISM"},
      {168, "WHEEL DASH/0 CHAIR", "WHEELCHAIR"},
      {169, "WHEELCHAIR BOUND X", "X"},
      {170, "HOSPICE CARE X", "X"},
      {171, "DO NOT RESUSCITATE X", "X"},
      {172, "SMALL CELL CANCER/8", "SMALL/6 CELL/2 CANCER/8"},
      {172, "SMALL BOWEL", "SMALL/4 BOWEL/2"},
      {173, "FOLIC ACID", "FOLIC_ACID/2/2"},
      {174, "CH", "CHOLELITHIASIS/7"},
      {174, "CH X", "CHRONIC/1/5 X/2"},
      {175, "? CAUSE", "UNKNOWN/7 CAUSE/2"},
      {175, "? SITE", "QUESTIONABLE/7 SITE/2"},
      {175, "X ? Y", "X/2 OR/4 Y/2"},
      {176, "ARM/5 PENETRATING LEG/5", "ARM AND PENETRATING LEG"},
      {177, "FIBROID", "FIBROID/2 DISEASE/7"},
      {178, "GUNSHOT ANOTHER", "GUNSHOT/2 ANOTHER/2/8"},
      {179, "GUNSHOT_WOUNDS", "GUNSHOT_WOUND"},
      {180, "MULTIPLE GUNSHOT_WOUND", "MULTIPLE GUNSHOT_WOUNDS"},
      {181, "MULTIPLE GUNSHOT_WOUNDS", "MULTIPLE/4 GUNSHOT_WOUNDS/2"},
      {182, "CHEST/5 GUNSHOT INJURY", "CHEST/5/1 GUNSHOT/7/8 INJURY/2/128"},
      {183, "Y 2 X Z", "Y Z"},
      {184, "X 2 Y", "Y"},
      {185, "ACUTE/1/5 HEPATITIS", "ACUTE/1/1 HEPATITIS/2"},
      {185, "ACUTE/1/1 HEPATITIS", "ACUTE/1 HEPATITIS/2"},  // lowered, never wrapped round
      {186, "MAL", "MAL/2/1"},
      {187, "INFIRMITIES OF AGE", "INFIRMITIES/9 AGE/2"},
      {188, "PAIN IN THE CHEST/5", "PAIN CHEST"},
      {188, "PAIN OF CHEST/5", "PAIN CHEST"},
      {188, "X IN Y", "X DUE2 Y"},
      {189, "ALZHEIMERS TYPE", "ALZHEIMERS/2 TYPE/7"},
      {190, "X SECONDARY TO Y", "X/2 SEC2/0 Y/2"},
      {190, "X 2ND DOT/0 TO Y", "X SEC2 Y"},
      {190, "PNEUMONIA/7 SECONDARY", "PNEUMONIA/7 WITH/0 SECONDARY/2/1"},
      {191, "CHRONIC OBSTRUCTION", "CHRONIC OBSTRUCTIVE"},
      {192, "LEADING TO", "DUE1"},
      {193, "Y DUE2 TO X", "Y SEC2 X"},
      {194, "Y DUE1 ALCOHOL", "Y SEC2 ALCOHOL"},
      {195, "TYPE UNKNOWN", "TYPE_UNKNOWN/2/1"},
      {195, "UNK TYPE", "UNK_TYPE/2/1"},
      {195, "PREVIOUS HX", "PREVIOUS_HX/2/1"},
      {196, "UNKNOWN DASH/0 TYPE", "UNKNOWN_TYPE/2/1"},
      {197, "9 MM", "9MM"},
      {198, "END DASH/0 STAGE", "ENDSTAGE/2/5"},
      {199, "SHOT AT HANDS OF ANOTHER", "SHOT/2 AT_HANDS_OF_ANOTHER/2/1"},
      {200, "HARD OF HEARING", "HARD_OF_HEARING/2/1"},
      {201, "T1 DASH/0 L5", "T1 L5"},
      {201, "CIRRHOSIS DASH/0 ALCOHOL", "CIRRHOSIS ALCOHOL"},
      {201, "CIRRHOSIS DASH/0 ALCOHOL ABUSE", "CIRRHOSIS DASH ALCOHOL ABUSE"},
      {201, "DEMENTIA DASH/0 ALZHEIMERS", "DEMENTIA ALZHEIMERS"},
      {201, "CARDIAC DASH/0 PULMONARY", "CARDIAC PULMONARY"},
      {201, "T DASH/0 CELL", "T CELL"},
      {201, "KETO DASH/0 ACIDOSIS", "KETO ACIDOSIS"},
      {202, "CANCER COMMA/0 M LIVER/5", "CANCER SEMCOL M LIVER"},
      {203, "NONE", ""},
      {203, "NONE NO", ""},
      {204, "X WITH COMPLICATIONS THEREOF", "X COMPLICATIONS"},
      {205, "SHOT BY UNKNOWN", "SHOT AND"},
      {206, "GSW AGE", "GSW"},
      {207, "STRUCK BB GUN", "STRUCK BB_GUN"},
      {208, "PNEUMONIA/7 ETIOLOGY SEPSIS/7", "PNEUMONIA DUE2 SEPSIS"},
      {208, "X UNKNOWN ETIOLOGY Y", "X AND UNKNOWN ETIOLOGY AND Y"},
      {209, "AAA PNEUMONIA/7", "AAA/5 PNEUMONIA/7"},
      {210, "UNKNOWN WEAPON GUNSHOT", "GUN/2/520 GUNSHOT/2"},
      {211, "PNEUMONIA/7 UNDERLYING SEPSIS/7", "PNEUMONIA DUE1 SEPSIS"},
      {211, "UNDERLYING X", "UNDERLYING/2/1 X/2"},
      {212, "COCAINE/2/2 SELF_ADMINISTERED OVERDOSE", "COCAINE OVERDOSE"},
      {212, "COCAINE/2/2 SELF_ADMINISTERED", "COCAINE/2/2 INGESTION/7"},
      {212, "SELF_ADMINISTERED", ">SA/7"},
      {213, "MIXED DRUG INTOXICATION", "DRUG INTOXICATION"},
      {214, "COCAINE/2/2 (/0 DRUG INTOXICATION )/0", "COCAINE INTOXICATION"},
      {215, "INTOXICATION DASH/0 COCAINE/2/2", "INTOXICATION COCAINE"},
      {216, "COCAINE/2/2 COMMA/0 HEROIN/2/2", "COCAINE AND HEROIN"},
      {217, "NOT DUE2 X", "NOT X"},
      {218, "RULE OUT PNEUMONIA/7", ""},  // rule1 109, which the word rules apply at once
      {218, "NOT RULED OUT X", "NOT X"},
      {219, "FAMILY HISTORY PNEUMONIA/7", ""},
      {220, "NO BIOPSY DONE X", "X"},
      {220, "NO AUTOPSY X", "X"},
      {220, "CODE BLUE X", "X"},
      {220, "PRESUMED X", "X"},
      {221, "X VENTILATOR DEPENDENT", "X"},
      {221, "UNABLE TO DEFINITIVELY ESTABLISH X", "X"},
      {222, "POST MORTEM CLOT/7", ""},
      {223, "MASSIVE POSTMORTEM CLOT/7", ""},
      {224, "OVERDOSE OF COCAINE", "OVERDOSE COCAINE"},
      {225, "X/7 OVER Y/7", "X AND Y"},
      {226, "X ORIGIN Y", "X/2 DUE2/0 Y/2"},
      {226, "UNKNOWN ORIGIN", "UNKNOWN/2 ORIGIN/7"},
      {227, "COLIC", "COLIC/7"},
      {228, "ANTERIOR MEDIASTINAL AIR", "ANTERIOR/2 MEDIASTINAL/2 AIR/7"},
      {229, "STAB KNIFE WOUND", "STAB/2 KNIFE_WOUND/7"},
      {229, "PUNCTURE KNIFE WOUND", "PUNCTURE_KNIFE_WOUND/7"},  // rule 231 at PUNCTURE first
      {230, "DIABETES MELLITUS", "DM"},
      {231, "PUNCTURE WOUND", "PUNCTURE_WOUND/7"},
      {232, "HEART/7 DISEASE", "HEART_DISEASE"},
      {233, "H INFLUENZAE PNEUMONIA", "H_INFLUENZAE/3 PNEUMONIA/2"},
      {234, "STREP/3", "STREP/7"},
      {234, "X AND/0 STREP/3", "X/2 AND/0 STREP/7"},
      {234, "STREP/3 PNEUMONIA", "STREP/3 PNEUMONIA/2"},
      {235, "DIABETIC", "DIABETIC/7"},
      {236, "OBS", "OBS/7"},
      {236, "OBS X PARKINSONS", "OBS/7 X/2 PARKINSONS/2"},
      {236, "OBS X EMPHYSEMA", "OBSTRUCTIVE/2/1 X/2 EMPHYSEMA/2"},
      {236, "OBS BOWEL/5", "OBSTRUCTIVE/2/1 BOWEL/5"},
      {237, "ZED/7/512 DOA/2/4 YA/7/512 YB/7/512 YC/7/512", "ZED/2/4"},
      {238, "ACCDIDENT/2/12 CEREBROVASCULAR", "ACCDIDENT/2/4 CEREBROVASCULAR/2"},
      {239, "STRANGULATION HERNIA", "STRANGULATED/2 HERNIA/2"},
      {240, "ARM/5 THROUGH LEG/5", "ARM AND LEG"},
      {241, "THROUGH X", "IN X"},
      {242, "15 ALCOHOL", "BLOOD/2/1 ALCOHOL/2"},
      {242, "ALCOHOL 15", "BLOOD/2/1 ALCOHOL/2"},
      {243, "M TO LIVER", "M/2 TO/8 LIVER/2"},
      {243, "ARM/5 TO/0 LEG/5", "ARM AND LEG"},
      {244, "M FROM LUNG", "M/2 FROM/8 LUNG/2"},
      {244, "X/7 FROM/0 Y/7", "X DUE2 Y"},
      {245, "AUTOMOBILE/7", "AUTOMOBILE/2"},
      {246, "X OR/0 OR/0 Y", "X OR Y"},
      {246, "OR/0 X", "X"},
      {247, "CARDIAC SLASH/0 RESPIRATORY", "CARDIAC RESPIRATORY"},
      {248, "CAR SLASH/0 TRUCK", "CAR VS TRUCK"},
      {249, "X/7 COMPLICATIONS OF Y/7", "X DUE2 Y"},
      {250, "X WITH MULTIPLE COMPLICATIONS", "X"},  // then rule 251 at the next position
      {251, "MULTIPLE COMPLICATIONS", ""},
      {252, "UNKNOWN SOURCE", "UNKNOWN_SOURCE"},
      {254, "SECOND DEGREE", "SECOND_DEGREE/2/1"},
      {254, "HIGH OUTPUT", "HIGH_OUTPUT/2/1"},
      {254, "HIGH VELOCITY", "HIGH_VELOCITY/2/1"},
      {255, "STATUS POST", "STATUS_POST"},
      {255, "STATUS_POST OPERATIVE", "STATUS_POST_OPERATIVE"},
      {256, "NON Q WAVE", "NON_Q_WAVE/2/1"},
      {257, "NON Q", "NON_Q/2/1"},
      {258, "DEAD ON ARRIVAL", "DEAD_ON_ARRIVAL/2/1"},
      {259, "X AS PRIMARY", "X PRIMARY"},
      {260, "ON X", "AND X"},
      {260, "ARM/5 ON LEG/5", "ARM LEG"},
      {260, "X ON Y", "X AND Y"},
      {261, "X/7 FROM/0 TO/0 Y/7", "X DUE2 Y"},
      {262, "BLUNT FORCE INJURY", "BLUNT_INJURY/7/4"},
      {262, "BLUNT TRAUMA", "BLUNT_TRAUMA/7/4"},
      {262, "BLUNT IMPACT", "BLUNT_INJURY"},
      {262, "BLUNT FORCE", "BLUNT_TRAUMA"},
      {263, "POSSIBLE X POSSIBLE Y", "POSSIBLE X OR Y"},
      {264, "CONSEQUENCES OF X", "CONSEQUENCES X"},
      {265, "PAIN OF LEFT LEG/5", "PAIN LEFT LEG"},
      {265, "CANCER OF PNEUMONIA/7", "CANCER OF PNEUMONIA"},
      {266, "X (/0 )/0 Y", "X Y"},
      {267, "CANCER/8 UNKNOWN PRIMARY", "CANCER PRIMARY_SITE_UNKNOWN"},
      {267, "CANCER/8 ORIGINUNK", "CANCER PRIMARY_SITE_UNKNOWN"},
  };
  // EXPECT lets the loop run on after a mismatch, so one run reports each broken case with its
  // rule number and input. That helps to see how far a change in the table reaches.
  for (const Case& c : cases)
    EXPECT_EQ(Pass(c.tokens, c.expected), c.expected) << "rule " << c.rule << ": " << c.tokens;
}

// Covers what the table of single cases cannot express: results that depend on globals, on the
// date text, or on a field that the rendered list does not show. The globals are put back between
// the checks, because the later ones run in the same fixture object and would otherwise read the
// changed state.
TEST_F(PhraseRulesTest, RulesThatReadTheState) {
  // 45: a continued line keeps CONSISTENT WITH.
  work_record.SetFlag(kCertContinuedIc, true);
  // The same words become "X AND Y" when the flag is off, as the case for rule 45 expects. The
  // text "words" is no expectation here; having no slash, it asks Pass for the plain words.
  EXPECT_EQ(Pass("X CONSISTENT WITH Y", "words"), "X CONSISTENT WITH Y");
  work_record.Clear();

  // 80: SEPTIC is a condition unless the line before had no category-3 word.
  EXPECT_EQ(Pass("SEPTIC", "/"), "SEPTIC/7");
  // The value for "no such word" is -1. The 0 set by the fixture counts as a word found, which is
  // why the check above sees SEPTIC turned into category 7 and this one sees it stay at 2.
  first_category3_index = -1;
  EXPECT_EQ(Pass("SEPTIC", "/"), "SEPTIC/2");
  first_category3_index = 0;

  // 136: without the numbered list a digit stays.
  EXPECT_EQ(Pass("PNEUMONIA 2 SEPSIS", "words"), "PNEUMONIA 2 SEPSIS");

  // 156: the date of a line goes into the date text, its year token leaves the list; the first
  // date only.
  std::string date;
  // The month 3, the day 5 and the year 2008 are joined with slashes into the date text. Only the
  // year token is taken out of the list; month, day and both dashes stay for the rules that
  // follow.
  EXPECT_EQ(Pass("X 3 DASH/0 5 DASH/0 2008", "words", &date), "X 3 DASH 5 DASH");
  EXPECT_EQ(date, "3/5/2008");
  // A DASH stands where the day should be, so the day is written as 01. The month keeps its form
  // from the line, 3 and not 03.
  EXPECT_EQ(Pass("A 3 SLASH/0 DASH/0 SLASH/0 2008", "words", &date), "A 3 SLASH DASH SLASH");
  EXPECT_EQ(date, "3/01/2008");
  // Neither Y nor X is a number, so month and day both become 01 and the year alone decides that
  // there is a date.
  EXPECT_EQ(Pass("X DASH/0 Y DASH/0 Z 2008", "words", &date), "X DASH Y DASH Z");
  EXPECT_EQ(date, "01/01/2008");
  // Two complete dates stand in one list. The first gives 1/2/2007 and loses its year token; the
  // year 2008 of the second stays in the list, which shows that the second date was left alone.
  EXPECT_EQ(Pass("X 1 DASH/0 2 DASH/0 2007 AND/0 3 DASH/0 4 DASH/0 2008", "words", &date),
            "X 1 DASH 2 DASH AND 3 DASH 4 DASH 2008");
  EXPECT_EQ(date, "1/2/2007");
  // The number 1850 stays in the list and the date comes back empty, although the string still
  // held 1/2/2007 from the pass before.
  EXPECT_EQ(Pass("X 3 DASH/0 5 DASH/0 1850", "words", &date), "X 3 DASH 5 DASH 1850");  // not a year
  EXPECT_EQ(date, "");

  // 253: UNKNOWN after a condition gets rule2 116.
  TestList t("PNEUMONIA/7 UNKNOWN", 2);
  FixedText<kPhraseWidth> dateText;
  ApplyPhraseRules(t.list, dateText);
  // Rule numbers are not part of the rendered text, so this check builds its own list and reads
  // the field directly. Index 1 is the second token, UNKNOWN.
  EXPECT_EQ(t.list.Rule2(1), 116);
}

// Cases whose result depends on the order of the rules at one position and on where the pass goes
// on after a deletion. In "X OR OR OR Y" a single removal would leave two ORs side by side;
// because the rule steps back, the pair that has just formed is examined again and one OR remains.
// "MULTIPLE COMPLICATIONS X" stays whole, since rule 251 removes that phrase only at the end of a
// list.
TEST_F(PhraseRulesTest, Interactions) {
  struct Case {
    // A label for the failure message that names the behaviour under test, since these cases
    // belong to no single rule.
    const char* what;
    const char* tokens;
    const char* expected;
  } cases[] = {
      // Several rules at one position: 39 takes the DASH, 152 joins HEAD ON; 30 then 260 keep ON.
      {"several rules", "HEAD DASH/0 ON COLLISION TRAIN", "TWO COLLISION TRAIN"},
      {"several rules", "ARM/5 HEAD/5 ON/0 ROCK/5/8", "ARM/5 HEAD/5 ON/2/1 ROCK/5/8"},
      // A deletion changes what the next rule sees: 8 deletes SWIMMING, so the rules after it read
      // POOL at the position; 250 deletes WITH, and 251 finds its phrase at the end.
      {"deletion", "SWIMMING POOL CAR ACCIDENT", "POOL MINIVAN ACCIDENT"},
      {"deletion", "X WITH MULTIPLE COMPLICATIONS", "X"},
      // Stepping back: the token that moved into the position is examined as well.
      {"step back", "X 2 SEE Y", "Y"},  // 184 steps back; SEE (74) then goes
      {"step back", "X OR/0 OR/0 OR/0 Y", "X OR Y"},
      {"step back", "CONSEQUENCES OF SEE X", "CONSEQUENCES X"},
      {"step back at the first token", "X 2 OR/0 Y", "Y"},  // 184 at 0, then 246 deletes OR at 0
      // Positions past the end read an empty word and category -1.
      {"past the end", "X SEMCOL/0", "X "},
      {"past the end", "STREP/3", "STREP/7"},
      {"past the end", "ASPIRATION (/0 PNEUMONIA )/0", "ASPIRATION SEMCOL PNEUMONIA"},
      {"past the end", "MULTIPLE COMPLICATIONS X", "MULTIPLE COMPLICATIONS X"},
  };
  for (const Case& c : cases) EXPECT_EQ(Pass(c.tokens, c.expected), c.expected) << c.what << ": " << c.tokens;
}

// The order of the rows is the order in which they are applied at a position, so a row put in the
// wrong place changes results. Several rows may share a number, hence the comparison allows equal
// neighbours.
TEST_F(PhraseRulesTest, TheTableKeepsItsNumbersInOrder) {
  const phrase::Row* rows = phrase::rule_rows();
  // Starting at 0 also covers the first row: with number 1 it passes the order check, but marked
  // as an alternative it would fail, as there is no rule before it to belong to.
  int last = 0;
  // Indexed by rule number, 1 to 267, with element 0 unused. A new rule 268 is covered only once
  // this size, the bound inside the loop and the limit of the last loop are all raised.
  bool seen[268] = {};
  for (int i = 0; i < phrase::rule_row_count(); ++i) {
    EXPECT_GE(rows[i].number, last) << "row " << i;
    // Has to run before `last` takes the number of this row, because it compares the row with the
    // one above it. An alternative with a number of its own would be cut off from the rule it is
    // an alternative to.
    EXPECT_FALSE(rows[i].otherwise && rows[i].number != last) << "an alternative follows its rule: row " << i;
    last = rows[i].number;
    // The bound keeps the write inside the array when a row carries a number outside 1 to 267.
    if (last >= 1 && last <= 267) seen[last] = true;
  }
  for (int n = 1; n <= 267; ++n) EXPECT_TRUE(seen[n]) << "rule " << n;
}

TEST_F(PhraseRulesTest, FullListsStayBounded) {
  // A full list of words that rules insert before and append to.
  std::string spec;
  // Even steps add two words and odd steps one, so the text names 50 * 2 + 50 = 150 words. FIBROID
  // can gain a DISEASE behind it (rule 177) and PENETRATING an AND before it (rule 176), so the
  // pass tries to grow a list that has little or no room.
  for (int i = 0; i < 100; ++i) spec += i % 2 == 0 ? "ARM/5 PENETRATING " : "FIBROID ";
  TestList t(spec, 2);
  FixedText<kPhraseWidth> date;
  ApplyPhraseRules(t.list, date);
  EXPECT_LE(t.count, kTokenCount);
  // The count is kept beside the array, so it is compared with a fresh count over the tokens. An
  // insertion that was cut off at the end but still raised the count would show up here.
  EXPECT_EQ(count_tokens(t.tokens), t.count);
}

// The matcher leaves a row out of a position where its first item (or, for a row without items,
// its first condition on token 0) does not hold. Over lists made of the table's own words, with
// categories, attribute bits, numbers and digit words drawn at random, every list reads the same
// as when every row is tried at every position: the same tokens, rules, date and category-3
// reading.
TEST_F(PhraseRulesTest, RowsLeftOutOfAPositionWouldNotHaveMatchedThere) {
  // These few are added by hand so that number, year and digit-and-letter tests can hold as well,
  // and the empty word with them. The words of the table follow below, once for each place they
  // occur, so words used by many rules are drawn more often.
  std::vector<std::string> vocabulary = {"1", "2", "7", "12", "2009", "1995", "A1", "3RD", "X", "DASH", "TO", ""};
  for (int i = 0; i < phrase::rule_row_count(); ++i) {
    const phrase::Row& r = phrase::rule_rows()[i];
    // Cut to the width that a token's word can hold, and copied into strings that the vocabulary
    // owns.
    auto add = [&](std::string_view set) {
      phrase::ForEachSetWord(set, [&](std::string_view w) { vocabulary.emplace_back(w.substr(0, kTokenWordWidth)); });
    };
    for (int k = 0; k < r.pattern.size; ++k) add(r.pattern.items[static_cast<size_t>(k)].words);
    for (int k = 0; k < r.condCount; ++k) add(r.conds[static_cast<size_t>(k)].words);
  }
  // The fixed seed makes runs repeatable, so a list that fails will fail again. The standard fixes
  // the numbers of the engine but not how the distributions map them, so another standard library
  // may draw other lists.
  std::mt19937 rng(61);
  std::uniform_int_distribution<size_t> word(0, vocabulary.size() - 1);
  std::uniform_int_distribution<int> length(1, 9);
  // The range starts at -1 because that is the category read at positions past the end; here real
  // tokens carry it too.
  std::uniform_int_distribution<int> category(-1, 10);
  std::uniform_int_distribution<int> bit(0, 11);
  // Runs one pass on a copy of the source, since the rules rewrite the list in place and both ways
  // of matching must start from the same tokens. Whatever could differ is gathered into one text,
  // so that a single comparison covers it all.
  auto run = [](const TestList& source, bool every, uint32_t flags, bool category3, std::string& out) {
    TestList t;
    // Copies the whole array and not just the first `count` tokens, so that positions past the end
    // are alike in both runs too.
    for (int i = 0; i < kTokenCount; ++i) t.tokens[static_cast<size_t>(i)] = source.tokens[static_cast<size_t>(i)];
    t.count = source.count;
    work_record.flags = static_cast<int32_t>(flags);
    first_category3_index = category3 ? 1 : -1;
    // Cleared before the pass so that afterwards it tells about this pass alone. Whether the index
    // was read is part of the result: leaving out a row must not change that either.
    first_category3_index_read = false;
    set_phrase_rules_try_every_row(every);
    FixedText<kPhraseWidth> date;
    ApplyPhraseRules(t.list, date);
    // The switch is global and stays as set, so it is turned off again at once; otherwise later
    // passes would go on without the index.
    set_phrase_rules_try_every_row(false);
    out = Render(t.list) + " | " + date.Str() + " | " + (first_category3_index_read ? "read" : "");
    // The rendered list does not show the rule numbers of the tokens, so they are appended. The
    // second bound keeps the reads inside the array whatever the count says.
    for (int i = 0; i < t.count && i < kTokenCount; ++i)
      out += " " + std::to_string(t.list.Rule1(i)) + "," + std::to_string(t.list.Rule2(i));
  };
  for (int n = 0; n < 20000; ++n) {
    TestList source;
    for (int k = length(rng); k > 0; --k) {
      const int b = bit(rng);
      // Draws 0 to 6 give one single bit, from 1 to 64; 7 and 8 give no attribute; 9 to 11 give 8
      // and 128 together, which is 136. So 7 of 12 tokens on average carry one bit, 2 none and 3
      // the pair.
      const uint32_t attributes = b < 7 ? (1u << b) : (b < 9 ? 0u : (1u << 3) | (1u << 7));
      // Writes the entry at the position just past the end without counting it, so the count is
      // raised by hand on the next line.
      set_entity_entry(source.list, source.count, vocabulary[word(rng)], category(rng), attributes, 0, 0);
      ++source.count;
    }
    // With periods of 3 and 2, the flag and the index meet in all four combinations, already
    // within the first four lists: both set, neither, the index alone, the flag alone.
    const uint32_t flags = n % 3 == 0 ? static_cast<uint32_t>(kCertContinuedIc) : 0u;
    const bool category3 = n % 2 == 0;
    std::string tried;
    std::string indexed;
    run(source, true, flags, category3, tried);
    run(source, false, flags, category3, indexed);
    // Stops at the first difference and prints the list as it was before the pass, which is the
    // input needed to repeat the failure.
    ASSERT_EQ(indexed, tried) << Render(source.list);
  }
  work_record.flags = 0;
}

// The matcher reads each set of words of the table once (WordSet); read so, a set answers every
// word as InSet and InListSet answer from the set's text. Checked for every set of the table with
// each word of every set, that word with a blank added or a character less, and a few others.
TEST(PhraseRuleWordSets, AnswerAsTheSetTexts) {
  using namespace phrase;
  std::vector<std::string_view> sets;
  for (int i = 0; i < rule_row_count(); ++i) {
    const Row& r = rule_rows()[i];
    // Items without words are left out here, whereas the sets of the conditions below are taken as
    // they are.
    for (int k = 0; k < r.pattern.size; ++k)
      if (!r.pattern.items[static_cast<size_t>(k)].words.empty()) sets.push_back(r.pattern.items[static_cast<size_t>(k)].words);
    for (int k = 0; k < r.condCount; ++k) sets.push_back(r.conds[static_cast<size_t>(k)].words);
  }
  // Texts that might be mistaken for part of a set's text though they are not words of it:
  // nothing, blanks, a bare bar, and a word of forty letters.
  std::vector<std::string> words = {"", " ", "|", " | ", "X", "AND", std::string(40, 'A')};
  for (std::string_view set : sets) {
    // From AND this makes "AND", "AND " with a blank, "ND" and "AN", near misses that a comparison
    // by part of the text could wrongly accept. The test for an empty word is needed because
    // substr(1) on an empty view throws.
    ForEachSetWord(set, [&](std::string_view w) {
      words.emplace_back(w);
      words.push_back(std::string(w) + " ");
      if (!w.empty()) words.emplace_back(w.substr(1));
      if (!w.empty()) words.emplace_back(w.substr(0, w.size() - 1));
    });
  }
  for (std::string_view set : sets) {
    WordSet read;
    read.Read(set);
    // The brackets in the message make leading and trailing blanks visible, which is where many of
    // these words differ.
    for (const std::string& w : words) ASSERT_EQ(read.Has(w), InSet(w, set)) << "[" << w << "] in [" << set << "]";
  }
  // Lists of one or two of the words, with tokens after the count that InListSet reads up to.
  TokenArray tokens;
  int32_t count = 0;
  TokenList list(tokens, count);
  // Takes every seventh word as a start to keep the number of lists down, since each list is
  // checked against all sets. For i = 0 the list holds the empty word and " | ", and AND stands
  // just past its end.
  for (size_t i = 0; i < words.size(); i += 7) {
    list.Clear();
    list.Append(words[i].substr(0, kTokenWordWidth), 7);
    if (i + 3 < words.size()) list.Append(words[i + 3].substr(0, kTokenWordWidth), 7);
    // Written at the count without raising it, so the token lies outside the list proper.
    // WordSet::AnyIn must treat it just as InListSet does, whether that finds it or not.
    if (i + 5 < words.size()) set_entity_entry(list, list.Count(), words[i + 5], 7, 0, 0, 0);
    for (std::string_view set : sets) {
      WordSet read;
      read.Read(set);
      ASSERT_EQ(read.AnyIn(list), InListSet(list, set)) << "[" << set << "]";
    }
  }
}

}  // namespace
}  // namespace plox
