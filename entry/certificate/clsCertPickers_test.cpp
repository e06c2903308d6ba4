// The table of the code-list pickers, and the program's pickers driven through the field checks
// of the certificate form with windows that answer a line's index.
#include "entry/certificate/clsCertPickers.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "entry/certificate/cert_field_test_support.h"

namespace plox {
namespace {

// The cases stand in the table's own order, so a new picker needs its case at the same place here.
// Each entry is reached by kind and by position, and both ways must give the same object.
TEST(CertPickerTable, CaptionsItemsAndLifetimes) {
  const struct {
    CertPickerKind kind;
    const char* className;
    const char* caption;
    size_t count;
    const char* first;
    const char* last;
    bool longLived, atScreenCentre;
  } cases[] = {
      {CertPickerKind::ActCode, "TfrmActCodeList", "Select Activity Code", 8, "0: While Engaged in Sports Activity",
       "    Blank", true, false},
      {CertPickerKind::POI, "TfrmPOIList", "Select Place of Injury", 17, "A: Home", "Q: Unspecified", true, false},
      {CertPickerKind::MOD, "TfrmMODList", "Select Manner of Death", 8, "N: Natural", "     Blank", true, false},
      {CertPickerKind::IfFemCode, "TfrmIfFemCodeList", "Select Pregnancy Code", 8, "1: Not pregnant within past year",
       "    Blank", true, false},
      {CertPickerKind::TobUse, "TfrmTobUseList", "Select an Answer", 6, "N - No", "      Blank", true, false},
      {CertPickerKind::TransInj, "TfrmTransInjList", "Select (or Cancel to Specify Other):", 3, "DR: Driver/Operator",
       "PE: Pedestrian", true, false},
      {CertPickerKind::Certifier, "TfrmCertifierList", "Possible values:", 0, nullptr, nullptr, true, true},
      {CertPickerKind::Aut, "TfrmAutList", "Select an Answer", 4, "N - No", "      Blank", true, true},
      {CertPickerKind::Unit, "TfrmUnitList", "Select Unit", 7, "YEARS", "UNKNOWN", false, false},
  };
  // Checked first and fatally, since the loop indexes the table by row and would run past its end
  // if the table were shorter.
  ASSERT_EQ(CertPickerTable().size(), std::size(cases));
  size_t row = 0;
  for (const auto& c : cases) {
    const CertPickerDef& p = CertPicker(c.kind);
    EXPECT_EQ(&p, &CertPickerTable()[row++]) << c.className;  // the program's order of making them
    EXPECT_STREQ(p.className, c.className);
    EXPECT_EQ(std::string("T") + p.globalName, c.className);
    EXPECT_STREQ(p.caption, c.caption);
    ASSERT_EQ(p.items.size(), c.count) << c.className;
    // The certifier's box has no lines, and front() or back() on an empty vector is undefined
    // behaviour.
    if (c.count > 0) {
      EXPECT_EQ(p.items.front(), c.first);
      EXPECT_EQ(p.items.back(), c.last);
    }
    EXPECT_EQ(p.longLived, c.longLived) << c.className;
    EXPECT_EQ(p.atScreenCentre, c.atScreenCentre) << c.className;
  }
  // This line's letter is not the code it stores: picking it gives C, as the field test below
  // expects.
  EXPECT_EQ(CertPicker(CertPickerKind::MOD).items[6], "U: Undetermined (same as C)");
  EXPECT_EQ(CertPicker(CertPickerKind::IfFemCode).items[3], "4: Not pregnant, but pregnant 43 days to 1 year before death");
}

TEST(CertPickerTable, Placement) {
  const Rect form{100, 40, 600, 400};
  const ScreenSize screen{1024, 768};
  // The odd sizes show that each half is cut to a whole number on its own: 201 / 2 is 100 and 101
  // / 2 is 50, giving 300 and 190. Halving the difference instead would give 100 + 399 / 2 = 299.
  const Rect over = PickerPlacement(CertPicker(CertPickerKind::MOD), form, 201, 101, screen);
  EXPECT_EQ(over.left, 100 + 300 - 100);
  EXPECT_EQ(over.top, 40 + 200 - 50);
  // This picker opens at the screen's centre, so the form's place plays no part: (1024 - 200) / 2
  // = 412 and (768 - 100) / 2 = 334.
  const Rect centre = PickerPlacement(CertPicker(CertPickerKind::Aut), form, 200, 100, screen);
  EXPECT_EQ(centre.left, 412);
  EXPECT_EQ(centre.top, 334);
  EXPECT_EQ(centre.width, 200);
  EXPECT_EQ(centre.height, 100);
}

// Windows that answer a planned index (nothing: Esc) and record what they were asked to show.
class ScriptedPickerWindows : public ICertPickerWindows {
 public:
  std::optional<int> Run(const CertPickerDef& picker, const Rect& over) override {
    // Recorded before the answer is looked up, so a picker left with Esc counts as shown too.
    shown.push_back(picker.className);
    placedOver.push_back(over);
    if (answers.empty()) return std::nullopt;
    const std::optional<int> a = answers.front();
    answers.pop_front();
    return a;
  }
  std::deque<std::optional<int>> answers;
  std::vector<std::string> shown;
  std::vector<Rect> placedOver;
};

class PickerCallerTest : public cert_testing::FieldTest {
 protected:
  // windows is declared before pickers, which keeps a reference to it, so it is built first and
  // destroyed last.
  PickerCallerTest() : pickers(windows) { host.realPickers = &pickers; }
  // The field holds "?" and is left; the window answers `index`.
  std::string Pick(CertControl field, std::optional<int> index) {
    // The answer must be queued before the field is left, because leaving it is what runs the
    // picker.
    windows.answers.push_back(index);
    SetAndLeave(field, "?");
    return Text(field);
  }
  ScriptedPickerWindows windows;
  TCertPickers pickers;
};

TEST_F(PickerCallerTest, TheChosenLineGoesIntoTheField) {
  Open(kCertVal);
  // A cancel brings back the record's value and not the last pick: MOD is emptied by index 7 and
  // then shows N again. The rows run in order, which the checks of the first and last window rely
  // on.
  const struct {
    CertControl field;
    std::optional<int> index;
    const char* result;
  } cases[] = {
      {kMODVal, 6, "C"},           // "U: Undetermined (same as C)"
      {kMODVal, 0, "N"},           // Enter on the first line
      {kMODVal, 7, ""},            // "     Blank"
      {kMODVal, std::nullopt, "N"},  // Esc: the record's value
      {kTransInjVal, 2, "PE"},
      {kTransInjVal, 0, "DR"},
      {kTransInjVal, std::nullopt, "PA"},
      {kActCodeVal, 7, ""},  // "    Blank"
      {kActCodeVal, 0, "0"},
      {kActCodeVal, std::nullopt, "8"},
      {kIfFemVal, 0, "1"},
      {kIfFemVal, std::nullopt, "8"},
      {kTobUseVal, 1, "Y"},
      {kTobUseVal, std::nullopt, "N"},
      {kAutPerfVal, 0, "N"},
      {kAutPerfVal, std::nullopt, "Y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(CertField(c.field).name) + " " + std::to_string(c.index.value_or(-1)));
    EXPECT_EQ(Pick(c.field, c.index), c.result);
  }
  EXPECT_EQ(windows.shown.front(), "TfrmMODList");
  EXPECT_EQ(windows.shown.back(), "TfrmAutList");
}

TEST_F(PickerCallerTest, TheCertifiersBoxGivesTheRecordsCertifierBack) {
  Open(kCertVal);
  // OK on this box yields an empty text, so the expected D shows that the field falls back to the
  // record's value.
  EXPECT_EQ(Pick(kCertifierVal, 0), "D");
  EXPECT_EQ(Active(), kCertifierVal);
  EXPECT_EQ(Pick(kCertifierVal, std::nullopt), "D");
  EXPECT_EQ(windows.shown, (std::vector<std::string>{"TfrmCertifierList", "TfrmCertifierList"}));
}

TEST_F(PickerCallerTest, APickerOpensOverTheBatchsFormOrTheFormThatRunsIt) {
  Open(kCertVal);
  form->FormResize({10, 20, 300, 200});
  Pick(kMODVal, 0);
  EXPECT_EQ(windows.placedOver.back().left, form->Bounds().left);
  EXPECT_EQ(windows.placedOver.back().width, form->Bounds().width);
  TEditBrowseCert other(host);
  other.FormResize({500, 400, 320, 240});
  host.entryForm = &other;
  // With an entry form set on the host, the picker is placed over that form and not over the one
  // holding the field.
  Pick(kMODVal, 0);
  EXPECT_EQ(windows.placedOver.back().left, 500);
  EXPECT_EQ(windows.placedOver.back().top, 400);
  // other is a local and dies at the end of this test, so the host must not keep its address.
  host.entryForm = nullptr;
}

}  // namespace
}  // namespace plox
