/*
 * Defines the pick lists of the certificate form's coded fields and runs one on request. A kind is
 * looked up in a fixed table, the window runner shows that entry relative to a form's frame, and
 * the index it returns is turned back into the text of the chosen line. The outcome is that text
 * or nothing, and no field is changed here.
 */
#include "entry/certificate/clsCertPickers.h"

#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {

const std::vector<CertPickerDef>& CertPickerTable() {
  // Built on the first call and kept until the program ends, so references to the table or its
  // entries stay valid. The order of an entry's items matters, because a choice comes back as an
  // index into them.
  static const std::vector<CertPickerDef> table{
      {CertPickerKind::ActCode, "TfrmActCodeList", "frmActCodeList", "Select Activity Code",
       {"0: While Engaged in Sports Activity", "1: While Engaged in Leisure Activity", "2: While Working for Income",
        "3: While Engaged in Other Types of Work", "4: While Resting, Sleeping, Eating (Vital Activities)",
        "8: While Engaged in Other Specified Activities", "9: During Unspecified Activity", "    Blank"},
       true, false},
      {CertPickerKind::POI, "TfrmPOIList", "frmPOIList", "Select Place of Injury",
       {"A: Home", "B: Farm", "C: Residential Institution", "D: Military Residence", "E: Hospital",
        "F: School, Other Institution", "G: Industrial/Construction Area", "H: Garage/Warehouse",
        "I: Trade and Service Areas", "J: Mine or Quarry", "K: Street/Highway", "L: Public Recreation Area",
        "M: Institutional Recreation Area", "N: Sports and Athletics Area", "O: Other Building", "P: Other Specified",
        "Q: Unspecified"},
       true, false},
      {CertPickerKind::MOD, "TfrmMODList", "frmMODList", "Select Manner of Death",
       {"N: Natural", "A: Accident", "S: Suicide", "H: Homicide", "P: Pending Investigation",
        "C: Could Not Be Determined", "U: Undetermined (same as C)", "     Blank"},
       true, false},
      {CertPickerKind::IfFemCode, "TfrmIfFemCodeList", "frmIfFemCodeList", "Select Pregnancy Code",
       {"1: Not pregnant within past year", "2: Pregnant at time of death",
        "3: Not pregnant, but pregnant within 42 days of death",
        "4: Not pregnant, but pregnant 43 days to 1 year before death", "7: Not on certificate", "8: Not applicable",
        "9: Unknown if pregnant within last year", "    Blank"},
       true, false},
      {CertPickerKind::TobUse, "TfrmTobUseList", "frmTobUseList", "Select an Answer",
       {"N - No", "Y - Yes", "P - Probably", "U - Unknown", "C - Not on certificate", "      Blank"}, true, false},
      {CertPickerKind::TransInj, "TfrmTransInjList", "frmTransInjList", "Select (or Cancel to Specify Other):",
       {"DR: Driver/Operator", "PA: Passenger", "PE: Pedestrian"}, true, false},
      {CertPickerKind::Certifier, "TfrmCertifierList", "frmCertifierList", "Possible values:", {}, true, true},
      {CertPickerKind::Aut, "TfrmAutList", "frmAutList", "Select an Answer",
       {"N - No", "Y - Yes", "U - Unknown", "      Blank"}, true, true},
      {CertPickerKind::Unit, "TfrmUnitList", "frmUnitList", "Select Unit",
       {"YEARS", "MONTHS", "WEEKS", "DAYS", "HOURS", "MINUTES", "UNKNOWN"}, false, false},
  };
  return table;
}

const CertPickerDef& CertPicker(CertPickerKind kind) {
  for (const CertPickerDef& p : CertPickerTable()) {
    if (p.kind == kind) return p;
  }
  // A kind without an entry gets the first one, the activity codes, so moving another entry to the
  // front changes this fallback.
  return CertPickerTable().front();
}

Rect PickerPlacement(const CertPickerDef& picker, const Rect& over, int width, int height, ScreenSize screen) {
  if (picker.atScreenCentre) return {(screen.width - width) / 2, (screen.height - height) / 2, width, height};
  // Centres the picker on the middle of the given frame, halving each size separately in whole
  // numbers: left 100, width 800 and a picker 301 wide give 100 + 400 - 150 = 350. Nothing keeps
  // the result on the screen.
  return {over.left + over.width / 2 - width / 2, over.top + over.height / 2 - height / 2, width, height};
}

std::optional<std::string> TCertPickers::RunPicker(CertPickerKind kind, TEditBrowseCert& form) {
  const CertPickerDef& picker = CertPicker(kind);
  // Over the certificate form of the open batch; over the form that runs the picker when the
  // batch holds none (the processing run's form, the illegibles pass).
  TEditBrowseCert* entry = form.Host().EntryForm();
  const Rect over = entry != nullptr ? entry->Frame() : form.Frame();
  const std::optional<int> chosen = windows_.Run(picker, over);
  if (!chosen) return std::nullopt;
  // The certifier entry has no fixed lines to index, so a choice there yields an empty string,
  // which callers can still tell from the nullopt of a cancelled picker.
  if (picker.items.empty()) return std::string();
  // The negative test must come before the cast, which would turn -1 into a huge index. An index
  // outside the list counts as no choice.
  if (*chosen < 0 || static_cast<size_t>(*chosen) >= picker.items.size()) return std::nullopt;
  // The whole line is returned, such as "DR: Driver/Operator", so taking out the code is left to
  // the caller.
  return picker.items[static_cast<size_t>(*chosen)];
}

}  // namespace plox
