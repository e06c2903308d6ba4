// The certificate form: its controls, the record mapping, and the life cycle and modes.
#include "entry/certificate/clsEditBrowseCert.h"

#include <cstdio>
#include <string>

#include "common/base/strfuns.h"
#include "common/platform/paths.h"
#include "common/tables/clsStateList.h"
#include "common/tables/clsVorelFile.h"
#include "entry/certificate/clsCertFieldEntry.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/place_interval.h"

namespace plox {

namespace {

std::string Trimmed(std::string_view text) { return trim_left(trim_right(text)); }

// The status panels' widths at the design size.
constexpr std::array<int, 5> kDesignPanelWidths = {160, 60, 130, 160, 128};

// The controls on the form's main panel in the order the mapping fills them.
constexpr CertControl kLoadOrder[] = {
    kDODVal,     kSexVal,     kTobUseVal,  kIfFemVal,   kMODVal,     kAutPerfVal, kAutFindVal, kCertifierVal,
    kDOSVal,     kCause1aVal, kDur1aVal,   kCause1bVal, kDur1bVal,   kCause1cVal, kDur1cVal,   kCause1dVal,
    kDur1dVal,   kCause2Val,  kDOIVal,     kPOIVal,     kTransInjVal};
// Filled only after the place of injury has been turned into its code letter, which reads the
// place control back.
constexpr CertControl kLoadOrderAfterPlace[] = {kIAWVal,   kInjuryDescVal, kTimeInjVal,  kTimeUnitVal,
                                                kStateSpecVal, kOccupationEdit, kIndustryEdit, kEducationEdit};

// The order in which the image is built from the controls.
constexpr CertControl kStoreOrder[] = {
    kActCodeVal, kAgeVal,     kUnitVal,    kCertVal,    kDODVal,      kSexVal,        kTobUseVal,
    kIfFemVal,   kMODVal,     kAutPerfVal, kAutFindVal, kCertifierVal, kDOSVal,       kCause1aVal,
    kDur1aVal,   kCause1bVal, kDur1bVal,   kCause1cVal, kDur1cVal,    kCause1dVal,    kDur1dVal,
    kCause2Val,  kDOIVal,     kTransInjVal, kPOIVal,    kIAWVal,      kInjuryDescVal, kTimeUnitVal,
    kTimeInjVal, kStateSpecVal, kOccupationEdit, kIndustryEdit, kEducationEdit};

// Puts two flags back on every return of a mapping call.
class FlagsHeld {
 public:
  // The old values are saved in the initialiser list, before the body sets both flags, so a nested
  // holder saves true and puts true back.
  FlagsHeld(bool& addNext, bool& skipFieldChecks)
      : addNext_(addNext), skip_(skipFieldChecks), savedAddNext_(addNext), savedSkip_(skipFieldChecks) {
    addNext_ = true;
    skip_ = true;
  }
  ~FlagsHeld() {
    addNext_ = savedAddNext_;
    skip_ = savedSkip_;
  }
  FlagsHeld(const FlagsHeld&) = delete;
  FlagsHeld& operator=(const FlagsHeld&) = delete;

 private:
  bool& addNext_;
  bool& skip_;
  bool savedAddNext_;
  bool savedSkip_;
};

}  // namespace

// Only the exact widths listed here are scaled. Any other width, 1920 for example, returns the
// struct as constructed, and FormCreate changes bounds and panels only when adapted is set.
CertFormScreenScale CertFormScreenScaleFor(int screenWidth, int screenHeight) {
  CertFormScreenScale s;
  auto set = [&s](double w, double h, double panels, int scaled, int num, int den) {
    s.adapted = true;
    s.widthFactor = w;
    s.heightFactor = h;
    s.panelFactor = panels;
    s.panelsScaled = scaled;
    s.scaleNumerator = num;
    s.scaleDenominator = den;
  };
  switch (screenWidth) {
    case 640: set(1.4, 1.35, 1.25, 5, 100, 100); break;
    case 800: set(1.4, 1.3, 1.25, 5, 125, 100); break;
    case 1024: set(1.58, 1.28, 1.58, 5, 160, 100); break;
    case 1152: set(1.8, 1.28, 1.8, 5, 180, 100); break;
    // The height matters only at this width: 1280 x 768 gives 200 / 128, about 1.56, while 1280 x
    // 1024 gives 2.0.
    case 1280: set(2.0, 1.28, 2.0, 5, 200, screenHeight == 768 ? 128 : 100); break;
    // Four panels instead of five are widened here, so the last keeps its design width of 128.
    case 1600: set(2.5, 1.28, 2.5, 4, 250, 100); break;
    default: break;
  }
  return s;
}

// ---- construction -------------------------------------------------------------------------------

TEditBrowseCert::TEditBrowseCert(ICertFormHost& host, std::string_view number, bool oneCertificate,
                                 std::shared_ptr<TCoderPeriod> period)
    : host_(host), clock_(host.Clock()), period_(period ? std::move(period) : std::make_shared<TCoderPeriod>()) {
  // FormCreate can already read the clock through FlushWorkPeriod, so it must be callable by then.
  if (!clock_) clock_ = SystemLocalTime;
  bounds_ = Rect{0, 0, kCertFormDesignWidth, kCertFormDesignHeight};
  PanelWidths = kDesignPanelWidths;
  Caption = "Edit Certificates";
  BuildControls();
  fields_ = std::make_unique<TCertFieldEntry>(*this);
  FormCreate();
  if (oneCertificate || !number.empty()) {
    SingleRecord = oneCertificate;
    OpenedForOne = oneCertificate;
    RequestedNumber = std::string(number);
    // Short numbers are filled up with zeros on the left: "42" becomes "000042". Longer ones stay
    // as given, and an empty one with oneCertificate set becomes "000000".
    if (RequestedNumber.size() < 6) RequestedNumber.insert(0, 6 - RequestedNumber.size(), '0');
  }
  const Rect remembered = host_.EntryFormBounds();
  if (remembered.left != 0 || remembered.top != 0 || remembered.width != 0 || remembered.height != 0) {
    bounds_ = remembered;
  } else {
    // A remembered rectangle of four zeros counts as none, and then only the position is set, so a
    // size scaled by FormCreate survives.
    bounds_.top = 20;
    bounds_.left = 0;
  }
}

TEditBrowseCert::~TEditBrowseCert() = default;

void TEditBrowseCert::BuildControls() {
  for (const CertFieldDef& def : CertFields()) {
    // The rest of the form uses CertControl values as control ids, so the field table must list
    // the controls in the order of that enum.
    const int id = model_.AddControl(def.name, def.mask, def.maxLength);
    FormControl& c = model_.Control(id);
    c.engine.SetUpperCase(def.upperCase);
    c.tabStop = def.tabStop;
    c.hint = def.hint;
    // The controls of the second panel are never shown.
    c.visible = !def.onPanel2;
  }
  model_.Control(kEndOfRecordCtrl).onEnter = [this] { EndOfRecordCtrlEnter(); };
  BindKeyHandlers();

  struct LabelDef {
    const char* name;
    const char* caption;
    int32_t color;
  };
  constexpr LabelDef kLabels[kCertLabelCount] = {
      {"IncLbl", "(INC)", clRed},   {"Line1bLabel", "Ib: ", clBlack}, {"Line1cLabel", "Ic: ", clBlack},
      {"Line1dLabel", "Id: ", clBlack}, {"Label12", "II: ", clBlack},  {"PoICode", "", clBlue},
      {"DataYr", "", clBlack},      {"SODVal", "", clBlack}};
  for (const LabelDef& l : kLabels) {
    const int id = model_.AddLabel(l.name, l.caption);
    model_.Label(id).color = l.color;
  }
  model_.Label(kIncLbl).visible = false;
}

void TEditBrowseCert::FormCreate() {
  TypingModeOvr = true;
  SaveOnClose = true;
  OverwriteSilently = false;

  const ScreenSize screen = host_.Screen();
  Scale = CertFormScreenScaleFor(screen.width, screen.height);
  if (Scale.adapted) {
    const Rect remembered = host_.EntryFormBounds();
    if (remembered.left != 0 || remembered.top != 0 || remembered.width != 0 || remembered.height != 0) {
      bounds_ = remembered;
    } else {
      bounds_ = Rect{0, 20, static_cast<int>(kCertFormDesignWidth * Scale.widthFactor),
                     static_cast<int>(kCertFormDesignHeight * Scale.heightFactor)};
    }
    // The products are cut to whole numbers: at a screen width of 1024 the panel of 160 becomes
    // 252 (from 252.8) and the one of 60 becomes 94 (from 94.8).
    for (int i = 0; i < Scale.panelsScaled && i < static_cast<int>(PanelWidths.size()); ++i) {
      PanelWidths[static_cast<size_t>(i)] = static_cast<int>(PanelWidths[static_cast<size_t>(i)] * Scale.panelFactor);
    }
  }

  // The period may be shared (the additional-information screen): certificates already saved in
  // it are recorded before its count starts again.
  FlushWorkPeriod();
  // Needed besides the flush, which returns without touching the count when statistics are off.
  period_->CoderPeriodCount = 0;

  const std::string tablePath = Trimmed(host_.TablePath());
  // A blank table path means the program's own folder. A missing state list is only reported; the
  // form is still built, without the help text in its panel.
  const std::filesystem::path folder = tablePath.empty() ? host_.ProgramFolder() : std::filesystem::path(tablePath);
  if (FindFileNoCase(folder, std::string(TStateList::kFileName))) {
    Panels[1] = "F1-Help";
  } else {
    ShowMessage(std::string(TStateList::kNotFoundMessage));
  }
}

// ---- work periods ---------------------------------------------------------------------------

int32_t TEditBrowseCert::SecondsNow() const {
  // The result is in seconds since midnight, so it starts again at 0 each day: 13:05:09 gives
  // 46800 + 300 + 9 = 47109.
  const LocalDateTime now = clock_();
  return now.hour * 3600 + now.minute * 60 + now.second;
}

// Hands a period over only when statistics are on and at least one certificate was saved;
// otherwise start and count stay as they are. The start moves after the record is made, because
// the host needs the old one.
void TEditBrowseCert::FlushWorkPeriod() {
  if (!host_.CoderStatActive() || period_->CoderPeriodCount < 1) return;
  host_.RecordCoderStatistics(period_->CoderPeriodStart, period_->CoderPeriodCount);
  period_->CoderPeriodStart = SecondsNow();
  period_->CoderPeriodCount = 0;
}

// Unlike a plain flush this starts a new period in every case, so time that passed without a saved
// certificate is dropped and not reported.
void TEditBrowseCert::RestartWorkPeriod() {
  FlushWorkPeriod();
  period_->CoderPeriodStart = SecondsNow();
  period_->CoderPeriodCount = 0;
}

void TEditBrowseCert::CountSavedCertificate() {
  if (host_.CoderStatActive()) ++period_->CoderPeriodCount;
}

// ---- record mapping ---------------------------------------------------------------------------

void TEditBrowseCert::RecordToControls(CertRecord& record) {
  Panel2Visible = false;
  // Stays set through the look-up below, so each way out of this method has to clear it.
  Loading = true;
  {
    // The braces end the hold before the focus moves, so the focus change runs with the caller's
    // flags.
    FlagsHeld held(AddNext, SkipFieldChecks);
    // Copied before the place code is worked out below, while LoadedRecord is copied after it, so
    // the two can differ in that code.
    ShownRecord = record;
    model_.SetText(kActCodeVal, trim_right(record.activity.View()));

    // The labels carry the flags as well as showing them: ControlsToRecord sets the continued
    // flags from hidden labels and the incomplete flag from a visible one. Hiding or showing one
    // of these labels elsewhere therefore changes the record that is built.
    model_.Label(kLine1bLabel).visible = !record.HasFlag(kCertContinuedIb);
    model_.Label(kLine1cLabel).visible = !record.HasFlag(kCertContinuedIc);
    model_.Label(kLine1dLabel).visible = !record.HasFlag(kCertContinuedId);
    model_.Label(kLabel12).visible = !record.HasFlag(kCertContinuedPartII);
    model_.Label(kIncLbl).visible = record.HasFlag(kCertIncomplete);

    AgeFromCode = false;
    const std::string_view age = record.age.View();
    // Only a value of exactly four characters is read as a code: "1045" shows 45, the leading zero
    // being lost in the number, and AgeFromCode remembers that it was one. Other lengths go in as
    // text.
    if (age.size() == 4) {
      // An age code: the unit digit, then the value.
      model_.SetText(kAgeVal, std::to_string(to_long(age.substr(1, 3))));
      AgeFromCode = true;
    } else {
      model_.SetText(kAgeVal, trim_right(age));
    }
    model_.SetText(kUnitVal, trim_right(record.ageUnit.View()));
    model_.SetText(kCertVal, trim_right(record.certNumber.View()));
    LoadedNumber = model_.Text(kCertVal);

    for (CertControl c : kLoadOrder) model_.SetText(c, trim_right(FieldText(record, c)));

    const std::string place = model_.Text(kPOIVal);
    if (place.empty()) {
      model_.Label(kPoICode).caption.clear();
    } else {
      const std::string trimmed = Trimmed(place);
      if (trimmed.empty()) {
        record.placeOfInjuryCode.Clear();
        model_.Label(kPoICode).caption = "()";
      } else {
        const int code = place_of_injury_category(trimmed, 0);
        // A negative category falls back to P. The letter goes into the record and, in brackets,
        // into the label, where ControlsToRecord picks it up again.
        const char letter = code < 0 ? 'P' : static_cast<char>(code);
        record.placeOfInjuryCode = std::string(1, letter);
        model_.Label(kPoICode).caption = std::string("(") + letter + ")";
      }
    }

    for (CertControl c : kLoadOrderAfterPlace) model_.SetText(c, trim_right(FieldText(record, c)));
    LoadedRecord = record;
    holdsLoaded_ = true;
  }
  if (visible_ && model_.ActiveControl() != kCertVal) FocusCertVal();

  TVorelFile* aiFile = host_.AIFile();
  if (aiFile != nullptr) {
    if (!aiFile->IsOpen()) {
      Loading = false;
      return;
    }
    CertRecord scratch;
    // The seek fills a scratch record, because only its result matters and the shown record must
    // not be overwritten.
    HasAIRecord = aiFile->Seek(scratch, record.certNumber.View()) == 0;
    SetFieldsReadOnly(HasAIRecord);
    RefreshView();  // the status bar's additional-information panel follows the look-up
  } else {
    SetFieldsReadOnly(false);
  }
  Loading = false;
}

void TEditBrowseCert::ControlsToRecord(CertRecord& target) {
  {
    FlagsHeld held(AddNext, SkipFieldChecks);
    // The record is rebuilt from nothing, but flags that no label shows must survive, so the old
    // ones are put back before the label-driven ones are set.
    const int32_t flags = target.flags;
    target = CertRecord{};
    target.flags = flags;
    target.SetFlag(kCertIncomplete, model_.Label(kIncLbl).visible);
    target.SetFlag(kCertContinuedIb, !model_.Label(kLine1bLabel).visible);
    target.SetFlag(kCertContinuedIc, !model_.Label(kLine1cLabel).visible);
    target.SetFlag(kCertContinuedId, !model_.Label(kLine1dLabel).visible);
    target.SetFlag(kCertContinuedPartII, !model_.Label(kLabel12).visible);

    for (CertControl c : kStoreOrder) {
      const std::string text = model_.Text(c);
      FieldOf(target, c).Set(CertField(c).toRecord == CertTrim::Both ? Trimmed(text) : trim_right(text));
      if (c == kPOIVal) {
        const std::string caption = Trimmed(model_.Label(kPoICode).caption);
        // The letter stands between the brackets: "(A)" gives A. "()" is two characters long and
        // has the closing bracket in that place, so it fails the letter test and the code stays
        // unset.
        if (caption.size() >= 2 && IsAnsiLetter(caption[1])) target.placeOfInjuryCode = std::string(1, caption[1]);
      }
    }
    // No control holds the Part II duration, FEMEDIT_F and AUXFILE: a loaded certificate keeps
    // its own, a new one has none, so a browse neither asks about nor erases what no field shows.
    if (holdsLoaded_) {
      target.lines[4].duration = LoadedRecord.lines[4].duration;
      target.femeditF = LoadedRecord.femeditF;
      target.auxFile = LoadedRecord.auxFile;
    }
    ControlsRecord = target;
  }
  // Set after ControlsRecord is copied, so that copy does not gain the flag from this call.
  target.SetFlag(kCertEdited, true);
}

void TEditBrowseCert::ClearControls() {
  for (int id = 0; id < kCertControlCount; ++id) model_.SetText(id, {});
  model_.Label(kDataYr).caption = current_header_copy.dataYear.Str();
  model_.Label(kSODVal).caption = current_header_copy.alphaState.Str();
  SkipNextAdvance = false;
  if (visible_) FocusCertVal();
  HasAIRecord = false;
  // From here on ControlsToRecord takes nothing from LoadedRecord, so a new certificate does not
  // inherit the last one's Part II duration. Callers that load a record must clear first and map
  // afterwards.
  holdsLoaded_ = false;
}

void TEditBrowseCert::SetFieldsReadOnly(bool lock) {
  for (const CertFieldDef& def : CertFields()) {
    if (!def.masked) continue;
    FormControl& c = model_.Control(def.control);
    // An existing additional-information row locks the masked fields of the parent's form. On the
    // additional-information screen itself they stay open whatever lock says, and only the
    // certificate number is locked.
    c.readOnly = lock && !AIScreen;
    if (AIScreen && def.control == kCertVal) c.readOnly = true;
  }
}

void TEditBrowseCert::FocusCertVal() { model_.SetFocus(kCertVal); }

// ---- life cycle -------------------------------------------------------------------------------

void TEditBrowseCert::SetEditMode(TVorelFile& file) {
  host_.SetBusyCursor(true);
  // Must be worked out before EditMode is set below, or it would always be false and the add
  // period would not be flushed.
  const bool adding = !EditMode && !AIScreen;  // the caption reads "Add Certificates: " + name
  MainFile = &file;
  HasAIRecord = false;
  EditMode = true;
  KeepOnShow = true;
  // The form leaves add mode: the add period ends.
  if (adding) FlushWorkPeriod();
  Caption = kEditCaption + host_.CurrentFileName();
  RecordPosition = file.Position();
  ShowRecordPosition(RecordPosition, true);
  host_.SetBusyCursor(false);
}

// Without a recount the total is the one kept from the last count, so a recount must have come
// before. With no file at all the total reads 1. Position 2 among five live rows gives "Record 2
// of 5".
void TEditBrowseCert::ShowRecordPosition(long position, bool recount) {
  long total = 1;
  if (MainFile != nullptr) {
    if (recount) {
      total = MainFile->Count(kCountLive);
      RecordTotal = total;
    } else {
      total = RecordTotal;
    }
    if (total > 0) host_.SetMenuState(0);
  }
  Panels[2] = "Record " + std::to_string(position) + " of " + std::to_string(total);
}

void TEditBrowseCert::PrintCertificate() {
  const std::string question = "Print Certificate " + model_.Text(kCertVal) + " ?";
  RefreshView();
  if (MessageDlg(question, DlgType::Confirmation, mbYes | mbNo) == mrYes) host_.PrintCertificate(WorkRecord);
}

void TEditBrowseCert::FormShow() {
  Panels[4] = "Typing Mode: OVR";
  RestartWorkPeriod();
  MainFile = host_.MainFile();
  AIFile = host_.AIFile();
  ClearControls();

  if (EditMode) {
    if (MainFile == nullptr) {
      // no certificate file: the blank form
    } else if (MainFile->Count(kCountLive) > 0) {
      if (SingleRecord && !AIScreen) {
        MainFile->Seek(WorkRecord, RequestedNumber);
        RecordPosition = MainFile->Position();
        ShowRecordPosition(RecordPosition, true);
        RecordToControls(WorkRecord);
      } else if (SingleRecord && AIScreen) {
        if (AIFile != nullptr && !AIFile->IsOpen()) AIFile->Open(host_.AIFileName());
        if (AIFile != nullptr && AIFile->IsOpen() && AIFile->Count(kCountLive) > 0 &&
            AIFile->Seek(AIRecord, RequestedNumber) == 0) {
          RecordPosition = MainFile->Position();
          ShowRecordPosition(RecordPosition, true);
          RecordToControls(AIRecord);
        } else {
          // A new additional-information record starts as a copy of the parent certificate.
          TEditBrowseCert* entry = host_.EntryForm();
          AIRecord = entry != nullptr ? entry->WorkRecord : host_.HandOverRecord();
          RecordToControls(AIRecord);
        }
      } else {
        MainFile->First(WorkRecord);
        RecordPosition = MainFile->Position();
        ShowRecordPosition(RecordPosition, false);
        RecordToControls(WorkRecord);
      }
    } else if (MainFile->Next(WorkRecord) == -1) {
      // No live certificate: the form switches to add mode.
      MainFile->Last(WorkRecord);
      ClearControls();
      if (AIScreen) {
        WorkRecord = host_.HandOverRecord();
        RecordToControls(WorkRecord);
      } else {
        // WorkRecord holds the row that Last read, and its number plus one is proposed: "000041"
        // gives "000042". A blank number, one with other characters, or 999999, whose successor
        // needs seven digits, leaves "000001".
        const char first = WorkRecord.certNumber.At(0);
        std::string next = "000001";
        if (first != ' ' && first != '\0') {
          int32_t number = 0;
          const std::string digits = Trimmed(WorkRecord.certNumber.View());
          if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos &&
              digits.size() <= 6) {
            number = to_long(digits) + 1;
          }
          if (number >= 1 && number <= 999999) {
            char text[16];
            std::snprintf(text, sizeof text, "%06d", number);
            next = text;
          }
        }
        model_.SetText(kCertVal, next);
      }
      // ControlsToRecord keeps the target's flags, so those of the last row would otherwise pass
      // to the new certificate.
      WorkRecord.flags = 0;
      EditMode = false;
      RestartWorkPeriod();
      Caption = kAddCaption + host_.CurrentFileName();
      RecordPosition = MainFile->Position();
      Panels[2] = "Adding Record " + std::to_string(MainFile->Count(kCountLive) + 1);
    } else {
      RecordToControls(WorkRecord);
      RecordPosition = MainFile->Position();
      ShowRecordPosition(RecordPosition, true);
    }
  } else if (!KeepOnShow) {
    ClearControls();
    model_.SetText(kCertVal, "000001");
  } else if (!Trimmed(host_.HandOverRecord().certNumber.View()).empty()) {
    ClearControls();
    WorkRecord = host_.HandOverRecord();
    RecordToControls(WorkRecord);
    // The hand-over is used once; left filled, it would be loaded again at the next show.
    host_.HandOverRecord() = CertRecord{};
  }
  AssignHelpContexts();
}

void TEditBrowseCert::AssignHelpContexts() {
  HelpContext = kCertFormHelpContext;
  for (const CertFieldDef& def : CertFields()) model_.Control(def.control).helpContext = def.helpContext;
}

void TEditBrowseCert::FormActivate() {
  // The window scrolls back to its left edge when it shows its state.
}

void TEditBrowseCert::FormResize(const Rect& bounds) {
  bounds_ = bounds;
  host_.RememberEntryFormBounds(bounds);
}

void TEditBrowseCert::FormClose() {
  FlushWorkPeriod();
  if (host_.FunctionKeyCardVisible() && !AIScreen) period_->FuncKeyCardOn = false;
  if (SaveOnClose && model_.onFormKeyDown) {
    // Closed other than by a key path that saved: the form's key handler saves as by Esc.
    int key = vk::F(9);
    model_.onFormKeyDown(key, ShiftState{false, true, false});
  }
  host_.CloseFunctionKeyCard();
}

void TEditBrowseCert::EndOfRecordCtrlEnter() { FocusCertVal(); }

bool TEditBrowseCert::EnsureView() {
  // The window is made at the first show and kept for later ones. When the host gives none, both
  // show methods return false before the form's state changes.
  if (!view_) view_ = host_.MakeView(*this);
  return view_ != nullptr;
}

void TEditBrowseCert::BeginShow() {
  // Must be set before FormShow, because ClearControls and RecordToControls move the focus only on
  // a visible form.
  visible_ = true;
  closed_ = false;
  view_->SetBounds(bounds_);
  FormShow();
  FormActivate();
  if (model_.ActiveControl() == kNoControl) FocusCertVal();
  RefreshView();
}

bool TEditBrowseCert::ShowModal() {
  if (!EnsureView()) return false;
  BeginShow();
  view_->ShowModal();
  // A window whose modal run ended on its own has closed the form all the same.
  if (!closed_) Close();
  return true;
}

bool TEditBrowseCert::ShowNonBlocking() {
  if (!EnsureView()) return false;
  BeginShow();
  view_->ShowNonBlocking();
  return true;
}

// Hiding is not closing: FormClose does not run, so nothing is saved or flushed here and ShowAgain
// can bring the form back.
void TEditBrowseCert::Hide() {
  if (!visible_) return;
  visible_ = false;
  if (view_) view_->Hide();
}

void TEditBrowseCert::ShowAgain() {
  if (visible_ || closed_ || !view_) return;
  visible_ = true;
  // Runs the whole set-up again, so the controls are cleared and reloaded, and text not yet mapped
  // to a record is replaced.
  FormShow();
  RefreshView();
  view_->ShowAgain();
}

void TEditBrowseCert::Close() {
  if (closing_ || closed_) return;
  // FormClose can run the form's key handler, and closing_ turns away a call of Close that comes
  // from there. Once closed_ is set, a further Close does nothing until the form is shown again.
  closing_ = true;
  FormClose();
  visible_ = false;
  closed_ = true;
  closing_ = false;
  // Moves that the keys queued have no form to go to, and what is left of the key that closed
  // the form reaches no field.
  model_.DropQueuedFocus();
  model_.EndKeystroke();
  if (view_) view_->Close();
}

void TEditBrowseCert::RefreshView() {
  if (view_) view_->Refresh();
}

void TEditBrowseCert::KeyDown(int key, ShiftState shift, char ch) {
  model_.KeyDown(key, shift, ch);
  RefreshView();
}

}  // namespace plox
