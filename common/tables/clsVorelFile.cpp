// The record-file class: construction, the table-object factory, opening with its checks and
// messages, the offer to convert an older certificate table, closing and destruction.
#include "common/tables/clsVorelFile.h"

#include <utility>

#include "common/base/TraceLog.h"
#include "common/base/Utilfuns.h"
#include "common/platform/paths.h"

namespace plox {

namespace fs = std::filesystem;
using xbase::Code4;
using xbase::Data4;

namespace {

bool additionalInfoPending = false;

HeaderStateLookup& StateLookup() {
  static HeaderStateLookup lookup;
  return lookup;
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && EqualsNoCase(text.substr(text.size() - end.size()), end);
}

bool IsCertificateKind(int kind) {
  return kind == kMainFile || kind == kDosFile || kind == kMainFileQuiet || kind == kMainFileReadOnly;
}

std::string ConversionQuestion(const std::string& name) {
  return "The file you have selected: " + name + ", contains an OLD version\n" +
         "of the OmniVOREL database format (2002.03 or earlier). Do you wish to convert the\n" +
         "database to the NEW format?\n\n" +
         "Note: As part of the conversion process, ALL file types associated with\n" + name +
         "(in it's current folder) will be deleted, leaving only\n" +
         "the essential database files (.DBF,.CDX, .FPT) and the header file (.HDR).";
}

bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

std::string CannotOpenMessage(const std::string& name, const std::string& why) {
  return "The file you have selected, " + name + ", could not be opened (" + why + ").\nPlease re-select.";
}

// What the open of a certificate table found of a program that stopped while writing it, and
// what it repaired (TVorelFile::RepairReport).
std::string RepairMessage(const std::string& name, const VorelTable::OpenRepairs& r) {
  std::string text;
  if (r.found.interrupted) {
    text = "The batch " + name + " was interrupted: the program that was writing it stopped before it had finished.";
  } else if (r.indexRebuilt) {
    text = "The index of the batch " + name +
           " did not match its rows: a program stopped while writing the batch, or another program changed it.";
  } else {
    text = "A program stopped while writing the batch " + name + ".";
  }
  std::vector<std::string> done;
  if (r.indexRebuilt) done.push_back("its index was built again");
  if (r.found.packFinished) done.push_back("the memo file of the stopped pack was put in place");
  if (r.found.leftoversRemoved > 0) {
    const int n = r.found.leftoversRemoved;
    done.push_back(std::to_string(n) + (n == 1 ? " file that the stopped program was writing was removed"
                                               : " files that the stopped program was writing were removed"));
  }
  if (!done.empty()) {
    text += "\nRepaired: ";
    for (size_t i = 0; i < done.size(); ++i) text += (i > 0 ? "; " : "") + done[i];
    text += ".";
  }
  if (r.found.memoUnpaired) {
    text += "\nIts memo file is older than its table (the memo file of a stopped pack is gone): the texts of its "
            "memo fields may be wrong.";
  }
  text += "\nEvery certificate is as it was before or after the change under way; Process > All Records codes "
          "them all again.";
  return text;
}

std::string UnreachableMessage(const std::string& name, const std::vector<std::pair<std::string, long>>& rows) {
  constexpr size_t kListed = 20;
  const bool one = rows.size() == 1;
  std::string text = "The batch " + name + " holds " + std::to_string(rows.size()) +
                     (one ? " certificate whose number another certificate of the batch has too: it cannot be reached "
                            "by number, and processing passes it by: "
                          : " certificates whose numbers other certificates of the batch have too: they cannot be "
                            "reached by number, and processing passes them by: ");
  for (size_t i = 0; i < rows.size() && i < kListed; ++i) {
    std::string number = rows[i].first;
    while (!number.empty() && (number.back() == ' ' || number.back() == '\0')) number.pop_back();
    text += (i > 0 ? ", " : "") + (number.empty() ? std::string("no number") : number) + " in row " +
            std::to_string(rows[i].second);
  }
  if (rows.size() > kListed) text += ", and " + std::to_string(rows.size() - kListed) + " more";
  return text + ".";
}

}  // namespace

// ---- process-wide settings ----------------------------------------------------------------------

void TVorelFile::SetHeaderStateLookup(HeaderStateLookup lookup) { StateLookup() = std::move(lookup); }
const HeaderStateLookup& TVorelFile::GetHeaderStateLookup() { return StateLookup(); }
bool TVorelFile::AdditionalInfoCheckPending() { return additionalInfoPending; }

// ---- construction ---------------------------------------------------------------------------

TVorelFile::TVorelFile(Code4& code, std::string_view fileName, const fs::path& folder, int fileKind)
    : code_(code), kind_(fileKind), folder_(folder) {
  StartCommon();
  MakeNames(fileName, IsCertificateKind(kind_));
  CreateTable();
  OpenInConstructor();
}

TVorelFile::TVorelFile(Code4& code, const fs::path& folder, int fileKind) : code_(code), kind_(fileKind), folder_(folder) {
  StartCommon();
  CreateTable();
  if (additionalInfoPending) {
    ShowMessage(std::string(kNothingToConvertMessage));
    additionalInfoPending = false;
  }
}

TVorelFile::~TVorelFile() {
  // The coder-time table is closed as well, so that no table stays open (and locked) in the
  // context after its object is gone.
  CloseKindTable();
  open_ = false;
  headerFile_.reset();
  DeleteTable();
}

void TVorelFile::StartCommon() {
  open_ = false;
  xbase::code4defaultUniqueError(code_, xbase::r4unique);
}

void TVorelFile::MakeNames(std::string_view fileName, bool withHeader) {
  fileName_ = std::string(fileName);
  plainName_ = IsPlainFileName(fileName);
  tablePath_ = plainName_ ? JoinPath(folder_, fileName) : fs::path();
  if (withHeader) {
    headerFileName_ = EndsWithNoCase(fileName, ".DBF") ? fileName_.substr(0, fileName_.size() - 4) + ".HDR"
                                                       : fileName_ + ".HDR";
  }
}

int TVorelFile::CreateTable() {
  xbase::code4optimize(code_, 1);
  xbase::code4optimizeWrite(code_, 1);
  xbase::code4exclusive(code_, 1);
  DeleteTable();
  switch (kind_) {
    case kMainFile:
    case kMainFileQuiet:
    case kMainFileReadOnly: main_ = std::make_unique<OMNVOREL_TBL>(); break;
    case kDosFile: dos_ = std::make_unique<DKVOREL_TBL>(); break;
    case kBbdFile: bbd_ = std::make_unique<BBD_TBL>(); break;
    case kStateFile: state_ = std::make_unique<STATE_TBL>(); break;
    case kExtErnFile: extErn_ = std::make_unique<EXT_ERN_TBL>(); break;
    case kDictFile: dict_ = std::make_unique<DICT_TBL>(); break;
    case kErnFile: ern_ = std::make_unique<ERN_TBL>(); break;
    case kThesaurFile: thesaur_ = std::make_unique<THESAUR_TBL>(); break;
    case kRuleFile: rule_ = std::make_unique<RULE_TBL>(); break;
    case kTimeFile: time_ = std::make_unique<VRLTIME_TBL>(); break;
    default: break;
  }
  return 0;
}

void TVorelFile::DeleteTable() {
  CloseKindTable();
  main_.reset();
  dos_.reset();
  bbd_.reset();
  state_.reset();
  extErn_.reset();
  dict_.reset();
  ern_.reset();
  thesaur_.reset();
  rule_.reset();
  time_.reset();
  open_ = false;
}

// ---- the table of the kind ----------------------------------------------------------------------

namespace {
VorelTable* KindTable(int kind, OMNVOREL_TBL* main, DKVOREL_TBL* dos, BBD_TBL* bbd, STATE_TBL* state,
                      EXT_ERN_TBL* extErn, DICT_TBL* dict, ERN_TBL* ern, THESAUR_TBL* thesaur, RULE_TBL* rule,
                      VRLTIME_TBL* time) {
  switch (kind) {
    case kMainFile:
    case kMainFileQuiet:
    case kMainFileReadOnly: return main;
    case kDosFile: return dos;
    case kBbdFile: return bbd;
    case kStateFile: return state;
    case kExtErnFile: return extErn;
    case kDictFile: return dict;
    case kErnFile: return ern;
    case kThesaurFile: return thesaur;
    case kRuleFile: return rule;
    case kTimeFile: return time;
    default: return nullptr;
  }
}
}  // namespace

Data4* TVorelFile::Data() const {
  VorelTable* t = KindTable(kind_, main_.get(), dos_.get(), bbd_.get(), state_.get(), extErn_.get(), dict_.get(),
                            ern_.get(), thesaur_.get(), rule_.get(), time_.get());
  return t == nullptr ? nullptr : t->data;
}

int TVorelFile::CloseKindTable() {
  known_.valid = false;
  VorelTable* t = KindTable(kind_, main_.get(), dos_.get(), bbd_.get(), state_.get(), extErn_.get(), dict_.get(),
                            ern_.get(), thesaur_.get(), rule_.get(), time_.get());
  return t != nullptr && t->IsOpen() ? t->Close() : 0;
}

TVorelFile::CertTable TVorelFile::Cert() const {
  CertTable c;
  if ((kind_ == kMainFile || kind_ == kMainFileQuiet || kind_ == kMainFileReadOnly) && main_ && main_->IsOpen()) {
    c = {main_->data, main_->CERT_TAG, main_->DEL_TAG, main_->REJ_TAG};
  } else if (kind_ == kDosFile && dos_ && dos_->IsOpen()) {
    c = {dos_->data, dos_->CERT_TAG, dos_->DEL_TAG, dos_->REJ_TAG};
  }
  return c;
}

int TVorelFile::OpenKindTable(const std::string& path) {
  switch (kind_) {
    case kBbdFile: return bbd_->Open(code_, path);
    case kStateFile: return state_->Open(code_, path);
    case kExtErnFile: return extErn_->Open(code_, path);
    case kDictFile: return dict_->Open(code_, path);
    case kErnFile: return ern_->Open(code_, path);
    case kThesaurFile: return thesaur_->Open(code_, path);
    case kRuleFile: return rule_->Open(code_, path);
    case kTimeFile: return time_->Open(code_, path);
    default: return -1;
  }
}

void TVorelFile::ClearErrorCode() { xbase::code4errorCode(code_, 0); }

bool TVorelFile::IsSpecialTableName(std::string_view fileName) {
  return EqualsNoCase(fileName, "VRLTIME.DBF") || EqualsNoCase(fileName, "MASTTIME.DBF");
}

bool TVorelFile::IsSpecialFileName() const { return IsSpecialTableName(fileName_); }

fs::path TVorelFile::HeaderPath() const {
  if (headerFile_) return headerFile_->Path();
  if (headerFileName_.empty() || !IsPlainFileName(headerFileName_)) return {};
  return JoinPath(folder_, headerFileName_);
}

// ---- opening ------------------------------------------------------------------------------

void TVorelFile::OpenInConstructor() {
  if (!plainName_) return;  // a name that would leave its folder is never opened
  switch (kind_) {
    case kMainFile:
    case kMainFileQuiet: OpenCertificate(true); break;
    case kMainFileReadOnly: OpenReadOnly(); break;
    case kDosFile: OpenDos(true); break;
    case kBbdFile:
    case kStateFile:
    case kExtErnFile:
    case kDictFile:
    case kErnFile:
    case kThesaurFile:
    case kRuleFile:
    case kTimeFile: OpenOther(true); break;
    default: break;
  }
}

int TVorelFile::Open(std::string_view fileName) {
  MakeNames(fileName, true);
  if (kind_ == kTimeFile || KindTable(kind_, main_.get(), dos_.get(), bbd_.get(), state_.get(), extErn_.get(),
                                      dict_.get(), ern_.get(), thesaur_.get(), rule_.get(), time_.get()) == nullptr) {
    return 0;
  }
  CloseKindTable();
  open_ = false;
  if (!plainName_) return -1;
  switch (kind_) {
    case kMainFile:
    case kMainFileQuiet: return OpenCertificate(false);
    case kMainFileReadOnly: return OpenReadOnly();
    case kDosFile: return OpenDos(false);
    default: return OpenOther(false);
  }
}

int TVorelFile::OpenCertificate(bool fromConstructor) {
  const bool quiet = kind_ == kMainFileQuiet;
  repairReport_.clear();
  unreachable_.clear();
  if (IsSpecialFileName()) {
    if (!quiet) ShowMessage(std::string(kSpecialFileMessage));
    return -1;
  }
  int rc = main_->Open(code_, tablePath_.string(), true);
  if (rc == kOlderCertLayout && !quiet && fromConstructor) rc = OfferConversion();
  if (quiet) {
    if (rc == kFieldMissing && !fromConstructor) return -1;
    if (rc == xbase::r4unique) {
      if (fromConstructor) {
        main_->Close();
        return rc;
      }
      ClearErrorCode();
      rc = 0;
    }
    if (rc != 0) return rc;
  } else {
    switch (rc) {
      case kFieldMissing:
        ShowMessage(std::string(kNotVorelMessage));
        ClearErrorCode();
        return rc;
      case xbase::e4open:
        ShowMessage(std::string(kCannotOpenMessage));
        ClearErrorCode();
        return rc;
      case xbase::r4locked:
        ShowMessage(std::string(kLockedMessage));
        ClearErrorCode();
        return rc;
      case xbase::r4unique:
        ClearErrorCode();
        rc = 0;
        break;
      case 0:
      case kOlderCertLayout:  // the conversion said what became of it
        break;
      default:
        // Not a table, a damaged one, an empty file: named with what the engine found.
        ShowMessage(CannotOpenMessage(fileName_, main_->OpenProblem()));
        ClearErrorCode();
        break;
    }
    if (rc != 0) return rc;
  }
  // What a program stopped while writing the batch had left is told (kind 5 traces it only), and
  // so are certificates that no look-up by number can reach.
  unreachable_ = quiet ? std::vector<std::pair<std::string, long>>{} : main_->UnreachableRows(code_);
  repairReport_ = main_->Repairs().Any() ? RepairMessage(fileName_, main_->Repairs()) : std::string();
  if (!repairReport_.empty()) {
    if (quiet) {
      DebugTrace(repairReport_);
    } else {
      ShowMessage(repairReport_);
    }
    if (LoggingOn()) {
      std::string line = repairReport_;
      for (char& ch : line) ch = ch == '\n' ? ' ' : ch;
      PLOX_TRACE("Repair", line);
    }
  }
  if (!unreachable_.empty()) ShowMessage(UnreachableMessage(fileName_, unreachable_));
  FinishCertificateOpen(main_->CERT_TAG);
  return 0;
}

int TVorelFile::OpenReadOnly() {
  if (IsSpecialFileName()) return -1;
  const std::optional<fs::path> found = FindFileNoCase(folder_, fileName_);
  if (!found) {
    // Nothing is made: the table is not there.
    xbase::code4errorCode(code_, xbase::e4open);
    return xbase::e4open;
  }
  tablePath_ = *found;
  const int rc = main_->OpenReadOnly(code_, tablePath_.string());
  if (rc != 0) return rc;
  open_ = true;
  Data4* d = main_->data;
  if (xbase::d4recCount(d) > 0) xbase::d4tagSelect(d, main_->CERT_TAG);
  xbase::code4optAll(code_);
  return 0;
}

int TVorelFile::OpenDos(bool fromConstructor) {
  if (IsSpecialFileName()) {
    ShowMessage(std::string(kNotDosMessage));
    return -1;
  }
  const int rc = dos_->Open(code_, tablePath_.string());
  if (rc == kFieldMissing) {
    ShowMessage(std::string(kNotDosMessage));
    ClearErrorCode();
    return fromConstructor ? rc : -1;
  }
  if (rc != 0) return rc;
  FinishCertificateOpen(dos_->CERT_TAG);
  return 0;
}

int TVorelFile::OpenOther(bool fromConstructor) {
  if (!fromConstructor) {
    // An existing table only: nothing is created here.
    std::optional<fs::path> found = FindFileNoCase(folder_, fileName_);
    if (!found) found = FindFileNoCase(folder_, fileName_ + ".DBF");
    if (!found) return -1;
    tablePath_ = *found;
  }
  const int rc = OpenKindTable(tablePath_.string());
  if (rc == kFieldMissing) {
    ShowMessage(std::string(kWrongTypeMessage));
    ClearErrorCode();
    return fromConstructor ? rc : -1;
  }
  if (rc != 0) return rc;
  open_ = true;
  if (fromConstructor) {
    if (kind_ != kBbdFile && kind_ != kErnFile) xbase::code4optAll(code_);
    return 0;
  }
  xbase::code4optAll(code_);
  switch (kind_) {
    case kBbdFile: xbase::d4tagSelect(bbd_->data, bbd_->KEYTXT_TAG); break;
    case kExtErnFile: xbase::d4tagSelect(extErn_->data, extErn_->ERN_TAG); break;
    case kDictFile: xbase::d4tagSelect(dict_->data, dict_->SUBDICT_TAG); break;
    case kErnFile: xbase::d4tagSelect(ern_->data, ern_->ERN_TAG); break;
    case kThesaurFile: xbase::d4tagSelect(thesaur_->data, thesaur_->SUBDICT_TAG); break;
    case kRuleFile: xbase::d4tagSelect(rule_->data, rule_->KEY_TAG); break;
    default: break;
  }
  return 0;
}

void TVorelFile::FinishCertificateOpen(xbase::Tag4* certTag) {
  open_ = true;
  Data4* d = Data();
  if (xbase::d4recCount(d) > 0) xbase::d4tagSelect(d, certTag);
  headerFile_.reset();
  header_.Clear();
  headerFile_ = std::make_unique<TVorelHeader>(folder_, headerFileName_, 0, header_, StateLookup());
  const bool read = headerFile_->Read();
  headerComplete_ = read && !Blank(header_.shipment) && !Blank(header_.lot) && !Blank(header_.section) &&
                    !Blank(header_.dataYear) && !Blank(header_.numericState) && !Blank(header_.coderStatus);
  xbase::code4optAll(code_);
}

int TVorelFile::OfferConversion() {
  const std::string& name = fileName_;
  // The additional-information table of a seven-character batch converts without a question.
  bool convert = name.size() == 12;
  if (!convert) convert = MessageDlg(ConversionQuestion(name), DlgType::Confirmation, mbYes | mbNo) == mrYes;
  if (!convert) {
    ClearErrorCode();
    ShowMessage(name + " did NOT convert. File can not be used with this version of OmniVOREL.");
    return kOlderCertLayout;
  }
  main_->Close();
  int rc = 0;
  {
    // The busy form goes whatever happens while it is up.
    struct Busy {
      Busy() { UserDialogs().ShowBusy(std::string(kConvertCaption), std::string(kConvertBusyText)); }
      ~Busy() { UserDialogs().HideBusy(); }
      Busy(const Busy&) = delete;
      Busy& operator=(const Busy&) = delete;
    } busy;
    std::string why;
    if (!ConvertOlderCertificateTable(code_, folder_, name, &why)) DebugTrace("Conversion of " + name + ": " + why);
    const std::string path = tablePath_.string();
    main_->Open(code_, path, false);
    main_->Close();
    rc = main_->Open(code_, path, true);
  }
  if (rc != 0) {
    ShowMessage(name + " had a problem with the conversion. File may be unuseable.");
  } else if (name.size() == 11) {
    ShowMessage(name + " conversion successful! Now checking for Additional Information");
    additionalInfoPending = true;
  } else {
    ShowMessage(name + " conversion successful!");
    additionalInfoPending = false;
  }
  return rc;
}

// ---- closing ------------------------------------------------------------------------------

std::string TableNotWrittenText(const fs::path& table) {
  return "The batch table " + table.string() + " could not be written to its end: its last changes may be missing.";
}

int TVorelFile::Close() {
  if (kind_ == kTimeFile) return 0;  // the coder-time operations close that table
  const bool lost = RowLost();
  const int rc = CloseKindTable();
  open_ = false;
  return rc == 0 && !lost ? 0 : -1;
}

bool TVorelFile::RowLost() {
  // A changed row is written when the table moves on; a write that failed then is kept by the
  // table itself (the move only answered that it could not move), so that the failure is told
  // once, by this table's next flush or close, and never by another table's.
  return xbase::d4takeRowLost(Data());
}

bool TVorelFile::CloseAndDeleteFiles() {
  Data4* d = Cert().d;
  if (d == nullptr || kind_ == kDosFile || kind_ == kMainFileReadOnly) return false;
  // The table's own file as the engine opened it, and its companions beside it.
  const fs::path table = xbase::d4fileName(d);
  // The files go: what the close could not write no longer matters.
  static_cast<void>(Close());
  const fs::path folder = table.parent_path();
  const std::string stem = table.stem().string();
  bool deleted = true;
  auto remove = [&](const fs::path& path) {
    std::error_code ec;
    if (!fs::remove(path, ec) && ec) deleted = false;
  };
  remove(table);
  for (const char* kind : {".CDX", ".FPT"}) {
    if (const std::optional<fs::path> found = FindFileNoCase(folder, stem + kind)) remove(*found);
  }
  return deleted;
}

}  // namespace plox
