/*
 * Opens, creates, indexes and binds the suite's xBase tables. A table class gives its layout once,
 * as slot lists that pair a column or tag description with the address of the member handle; the
 * same lists feed the create, the index build, the binding by name and the clearing on close. An
 * Open runs the common open step first, then checks the fields, and binds the tags last, once the
 * index is there. Error code, open mode and safety live in the engine context that is passed in,
 * so the order in which they are set, read and put back decides what the caller is told.
 */
#include "common/tables/clsVorelTables.h"

#include <filesystem>
#include <functional>
#include <optional>

#include "common/platform/paths.h"

namespace plox {

namespace fs = std::filesystem;
using xbase::Code4;
using xbase::Data4;
using xbase::Field4Info;
using xbase::Tag4Info;

namespace {

constexpr int kUnique = xbase::r4uniqueContinue;  // a repeated key is left out of the tag

// The handle is the address of a member pointer, so a slot list is tied to the table object that
// made it and must not outlive it. Logical columns are one byte wide and memo columns ten, as the
// xBase format fixes them; no column here has decimals.
FieldSlot C(const char* name, int len, xbase::Field4** handle) { return {{name, 'C', len, 0}, handle}; }
FieldSlot N(const char* name, int len, xbase::Field4** handle) { return {{name, 'N', len, 0}, handle}; }
FieldSlot L(const char* name, xbase::Field4** handle) { return {{name, 'L', 1, 0}, handle}; }
FieldSlot M(const char* name, xbase::Field4** handle) { return {{name, 'M', 10, 0}, handle}; }

TagSlot T(const char* name, const char* key, const char* filter, int unique, xbase::Tag4** handle) {
  return {{name, key, filter, unique, false}, handle};
}

// Settings an open routine changes and puts back.
struct NotedSettings {
  int autoOpen;
  int safety;
};

// While it lives, what the engine reports of a failed open or create is kept here instead of
// going to the context's own sink (the open routines show no message).
class EngineReports {
 public:
  // The old sink is moved out and replaced by one that captures this object, which therefore must
  // stay in place until its destructor runs. Objects may nest: the inner one saves the outer one's
  // sink as its own and, ending first, gives it back.
  explicit EngineReports(Code4& code)
      : code_(code), sink_(std::move(code.errorSink)), openError_(code.openError), createError_(code.createError),
        offError_(code.offError) {
    code_.errorSink = [this](int, const std::string& text) {
      // The first text wins, so a follow-up error does not cover the cause.
      if (text_.empty()) text_ = text;
    };
    // Reporting is switched on while the sink is replaced: an error the engine keeps quiet about
    // would leave no text to show.
    code_.openError = 1;
    code_.createError = 1;
    code_.offError = 0;
  }
  ~EngineReports() {
    code_.errorSink = std::move(sink_);
    code_.openError = openError_;
    code_.createError = createError_;
    code_.offError = offError_;
  }
  EngineReports(const EngineReports&) = delete;
  EngineReports& operator=(const EngineReports&) = delete;
  // The first report, or the engine's code when it gave no text.
  std::string Text() const { return text_.empty() ? "error " + std::to_string(code_.errorCode) : text_; }

 private:
  Code4& code_;
  std::function<void(int, const std::string&)> sink_;
  int openError_;
  int createError_;
  int offError_;
  std::string text_;
};

// Used for messages only: "data/RULES.DBF" gives "RULES.CDX", and a name without an extension gets
// this one.
std::string IndexNameOf(const std::string& fileName) {
  return fs::path(fileName).filename().replace_extension(".CDX").string();
}

}  // namespace

// A failed open alone does not tell a missing table from a blocked one; OpenOrCreate asks here to
// tell them apart. For "batch/A01" the file looked for is "A01.DBF" in "batch". A name that is not
// a plain file name counts as not existing.
bool TableFileExists(const std::string& fileName) {
  const fs::path p(fileName);
  std::string name = p.filename().string();
  if (!IsPlainFileName(name)) return false;
  if (!p.has_extension()) name += ".DBF";
  return FindFileNoCase(p.parent_path(), name).has_value();
}

// ---- VorelTable ---------------------------------------------------------------------------------

int VorelTable::Close() {
  // Can be called on a closed table, which the open routines rely on when they start with it. The
  // pointer and the handles are cleared whatever d4close answers, so a failed close is not tried
  // again on the same pointer.
  int rc = 0;
  if (data != nullptr) rc = xbase::d4close(data);
  data = nullptr;
  ClearHandles();
  return rc;
}

std::vector<Field4Info> VorelTable::Fields() {
  std::vector<Field4Info> list;
  // The slot order becomes the column order of a table that d4create makes from this list.
  for (const FieldSlot& s : FieldSlots()) list.push_back(s.info);
  return list;
}

std::vector<Tag4Info> VorelTable::Tags() {
  std::vector<Tag4Info> list;
  for (const TagSlot& s : TagSlots()) list.push_back(s.info);
  return list;
}

void VorelTable::ClearHandles() {
  // Both lists come from virtual methods, so this needs a complete derived object and cannot run
  // from the base destructor. A handle that is in neither list is not cleared.
  for (const FieldSlot& s : FieldSlots()) *s.handle = nullptr;
  for (const TagSlot& s : TagSlots()) *s.handle = nullptr;
}

bool VorelTable::BuildIndex(Code4& code, Data4* table, bool& indexUnfit) {
  // False has two meanings for the caller. With indexUnfit set, a tag expression does not suit the
  // table's fields and the error code is back at 0; without it, the build failed and the engine's
  // code is still there to be read. True may come with r4unique in the code, which the callers
  // judge.
  xbase::code4errorCode(code, 0);
  if (xbase::i4create(table, {}, Tags()) != nullptr) return true;
  if (xbase::code4errorCode(code) == xbase::e4expr) {
    indexUnfit = true;
    xbase::code4errorCode(code, 0);
  }
  return false;
}

bool VorelTable::BuildIndexThroughWritableOpen(Code4& code, const std::string& fileName, bool& indexUnfit) {
  // The read-only handle has to go first, because the table is opened exclusively below and this
  // program's own open would stand in the way.
  xbase::d4close(data);
  data = nullptr;
  EngineReports reports(code);
  const int readOnly = xbase::code4readOnly(code, 0);
  const int exclusive = xbase::code4exclusive(code, 1);
  xbase::code4errorCode(code, 0);
  Data4* writable = xbase::d4open(code, fileName);
  bool built = false;
  if (writable == nullptr) {
    openProblem_ = "its index " + IndexNameOf(fileName) +
                   " could not be built: the table could not be opened for writing (" + reports.Text() + ")";
  } else {
    built = BuildIndex(code, writable, indexUnfit);
    if (!built && !indexUnfit) {
      openProblem_ = "its index " + IndexNameOf(fileName) + " could not be built (" + reports.Text() + ")";
    }
    // Closing may change the error code, but the code of the build is what the checks below and
    // OpenOrCreate read, so it is carried over the close.
    const int rc = xbase::code4errorCode(code);
    xbase::d4close(writable);
    xbase::code4errorCode(code, rc);
  }
  // Put back before the table is opened again, so that it returns in the mode the caller had set
  // and not in the writable one used for the build.
  xbase::code4readOnly(code, readOnly);
  xbase::code4exclusive(code, exclusive);
  if (!built) return indexUnfit;
  // A repeated key left out of a unique tag is no failure here.
  if (xbase::code4errorCode(code) == xbase::r4unique) xbase::code4errorCode(code, 0);
  data = xbase::d4open(code, fileName);
  // OpenOrCreate has turned autoOpen off, so d4open brings no index with it and the new one is
  // opened by hand.
  if (data != nullptr && xbase::i4open(data) == nullptr) {
    openProblem_ = "its new index " + IndexNameOf(fileName) + " could not be opened (" + reports.Text() + ")";
    xbase::d4close(data);
    data = nullptr;
  }
  if (data == nullptr && openProblem_.empty()) openProblem_ = reports.Text();
  return data != nullptr;
}

int VorelTable::OpenOrCreate(Code4& code, const std::string& fileName, bool certificateTable, bool& indexUnfit) {
  Close();
  openProblem_.clear();
  repairs_ = OpenRepairs();
  indexUnfit = false;
  // Failed opens and creates are not reported through the context; what the engine says of them
  // is kept for OpenProblem.
  xbase::code4openError(code, 0);
  // Set before the EngineReports object is made, because that object puts back the values it
  // finds: both settings are therefore 0 in the context after the open, too.
  xbase::code4createError(code, 0);
  EngineReports reports(code);
  const NotedSettings noted{code.autoOpen, code.safety};
  auto putBack = [&] {
    code.safety = noted.safety;
    code.autoOpen = noted.autoOpen;
  };
  // With autoOpen off, a missing or damaged index cannot make d4open fail. The table and its index
  // are opened in two steps, and each failure can be answered in its own way.
  xbase::code4autoOpen(code, 0);
  xbase::code4errorCode(code, 0);
  if (OpenMode() == TableOpenMode::kSharedReadOnly) {
    xbase::code4exclusive(code, 0);
    xbase::code4readOnly(code, 1);
  } else {
    // Only the exclusive setting is changed. A context left read-only by an earlier shared open
    // stays read-only, which is why the index step below tests code.readOnly and not OpenMode().
    xbase::code4exclusive(code, 1);
  }

  data = xbase::d4open(code, fileName);
  const bool opened = data != nullptr;
  // A table that opens damaged (its header counts rows the file does not hold) answers so whether
  // or not its index is there: the index build below starts from a cleared error code.
  const int openRc = opened ? xbase::code4errorCode(code) : 0;
  // For a certificate table, a file that exists but is locked or cannot be opened ends the open
  // here, with the engine's code and no attempt to create. e4open with no such file means that the
  // table is missing, and the create below follows.
  if (!opened && certificateTable) {
    const int rc = xbase::code4errorCode(code);
    if ((rc == xbase::e4open || rc == xbase::r4locked) && TableFileExists(fileName)) {
      putBack();
      return rc;
    }
  }
  if (!opened) {
    // A missing table is created empty; with safety on, an existing file is never replaced.
    xbase::code4safety(code, 1);
    // Without this the code of the failed open would still stand after a successful create and be
    // taken for its result.
    xbase::code4errorCode(code, 0);
    data = xbase::d4create(code, fileName, Fields());
  }
  // Safety goes off only after the create: an index file that is damaged but still there has to be
  // replaceable by the build.
  xbase::code4safety(code, 0);
  bool indexOpen = false;
  if (opened) {
    repairs_.found = xbase::d4openFindings(data);
    indexOpen = xbase::i4open(data) != nullptr;
  }
  // An index that is there but opens damaged (a writer stopped before it was written back, or it
  // does not fit the rows) is built again, and the repair is told; a missing one is made quietly.
  const bool indexDamaged = opened && !indexOpen && xbase::code4errorCode(code) == xbase::e4index;
  if (data != nullptr && (!opened || !indexOpen)) {
    // A table that was just created is indexed through the handle that created it; only one that
    // was already there and is open read-only needs the detour.
    if (opened && code.readOnly != 0) {
      // A failure that left no code gets e4create here; otherwise the end of the routine would
      // answer e4open for it.
      if (!BuildIndexThroughWritableOpen(code, fileName, indexUnfit) && xbase::code4errorCode(code) == 0) {
        xbase::code4errorCode(code, xbase::e4create);
      }
      repairs_.indexRebuilt = indexDamaged && data != nullptr && !indexUnfit;
    } else {
      // A collector of its own, because the outer one keeps the first text it gets. When the table
      // was missing, that is already the text of the failed open, and it would be given as the
      // reason for a failed index build.
      EngineReports indexReports(code);
      if (BuildIndex(code, data, indexUnfit)) {
        repairs_.indexRebuilt = indexDamaged;
      } else if (!indexUnfit) {
        openProblem_ = "its index " + IndexNameOf(fileName) + " could not be built (" + indexReports.Text() + ")";
      }
    }
    // The unique tags of the dictionary and state tables leave a repeated key out of the tag.
    if (!certificateTable && xbase::code4errorCode(code) == xbase::r4unique) xbase::code4errorCode(code, 0);
  }
  putBack();

  // BuildIndex clears the error code, so the damage noted at the open is brought back here. A
  // damaged table is thus refused even when its index was built without trouble, while a later
  // error keeps precedence.
  if (openRc != 0 && xbase::code4errorCode(code) == 0) xbase::code4errorCode(code, openRc);
  // Read before Close, which may change the code.
  const int rc = xbase::code4errorCode(code);
  const bool accepted = rc == 0 || (certificateTable && rc == xbase::r4unique && data != nullptr);
  if (!accepted || data == nullptr) {
    Close();
    if (openProblem_.empty()) openProblem_ = reports.Text();
    return rc != 0 ? rc : xbase::e4open;
  }
  return rc;
}

int VorelTable::OpenExisting(Code4& code, const std::string& fileName) {
  // Unlike OpenOrCreate, a failed open is final here, whatever the cause. autoOpen is put back at
  // the end, but the shared read-only mode stays in the context.
  Close();
  openProblem_.clear();
  xbase::code4openError(code, 0);
  EngineReports reports(code);
  const int autoOpen = code.autoOpen;
  xbase::code4autoOpen(code, 0);
  xbase::code4errorCode(code, 0);
  xbase::code4exclusive(code, 0);
  xbase::code4readOnly(code, 1);
  data = xbase::d4open(code, fileName);
  if (data != nullptr && xbase::i4open(data) == nullptr) {
    // A missing index is reported as a damaged one: 70 says that another program holds the table.
    openProblem_ = "its index " + IndexNameOf(fileName) + " could not be opened (" + reports.Text() + ")";
    xbase::d4close(data);
    data = nullptr;
    // Set after d4close, so that the close cannot overwrite it.
    xbase::code4errorCode(code, xbase::e4index);
  }
  code.autoOpen = autoOpen;
  const int rc = xbase::code4errorCode(code);
  if (data == nullptr) {
    if (openProblem_.empty()) openProblem_ = reports.Text();
    return rc != 0 ? rc : xbase::e4open;
  }
  return 0;
}

int VorelTable::BindAllFields() {
  // The context is fetched while the table is open: Close sets data to null, and the setting still
  // has to be put back afterwards.
  Code4& code = xbase::d4code(data);
  // With offError on, a name that is not in the table gives a null handle and no report, so the
  // loop can test it itself.
  const int offError = xbase::code4offError(code, 1);
  for (const FieldSlot& s : FieldSlots()) {
    *s.handle = xbase::d4field(data, s.info.name);
    if (*s.handle == nullptr) {
      Close();
      xbase::code4offError(code, offError);
      return kFieldMissing;
    }
  }
  xbase::code4offError(code, offError);
  return 0;
}

void VorelTable::BindTags() {
  Code4& code = xbase::d4code(data);
  const int offError = xbase::code4offError(code, 1);
  // A tag that is not found is no error here. Whoever uses a tag handle must allow for null, as
  // UnreachableRows does with CERT_TAG.
  for (const TagSlot& s : TagSlots()) *s.handle = xbase::d4tag(data, s.info.name);
  xbase::code4offError(code, offError);
}

// ---- dictionary, state and coder-time tables ------------------------------------------------

int VorelTable::OpenChecked(Code4& code, const std::string& fileName) {
  bool indexUnfit = false;
  const int rc = OpenOrCreate(code, fileName, false, indexUnfit);
  if (rc != 0) return rc;
  // The fields are checked before indexUnfit, since a missing field is often what made the tag
  // expression fail. A RULE_TBL file without KEY cannot build its tag on KEY, and the answer is
  // then -210 and not the less telling e4expr.
  if (BindAllFields() != 0) return kFieldMissing;
  if (indexUnfit) return CloseUnfit(code);
  BindTags();
  return 0;
}

int VorelTable::CloseUnfit(Code4& code) {
  Close();
  // BuildIndex had cleared this code; it is set again, after the close, so that the context and
  // the answer agree.
  xbase::code4errorCode(code, xbase::e4expr);
  return xbase::e4expr;
}

// These routines differ only through the virtual methods they reach: the slot lists, and the mode,
// which is shared read-only for BBD_TBL and ERN_TBL and exclusive for the others.
int BBD_TBL::Open(Code4& code, const std::string& fileName) { return OpenChecked(code, fileName); }
int STATE_TBL::Open(Code4& code, const std::string& fileName) { return OpenChecked(code, fileName); }
int EXT_ERN_TBL::Open(Code4& code, const std::string& fileName) { return OpenChecked(code, fileName); }
int DICT_TBL::Open(Code4& code, const std::string& fileName) { return OpenChecked(code, fileName); }
int ERN_TBL::Open(Code4& code, const std::string& fileName) { return OpenChecked(code, fileName); }
int RULE_TBL::Open(Code4& code, const std::string& fileName) { return OpenChecked(code, fileName); }
int VRLTIME_TBL::Open(Code4& code, const std::string& fileName) { return OpenChecked(code, fileName); }

std::vector<FieldSlot> BBD_TBL::FieldSlots() {
  // ERN is a character column here but a numeric one in EXT_ERN_TBL and ERN_TBL, so values from
  // these tables do not compare as they stand.
  return {C("ERN", 6, &ERN), C("ATTRIB", 1, &ATTRIB), N("QRYLEVEL", 6, &QRYLEVEL), C("KEYTXT", 80, &KEYTXT)};
}
std::vector<TagSlot> BBD_TBL::TagSlots() { return {T("KEYTXT_TAG", "KEYTXT", "", kUnique, &KEYTXT_TAG)}; }

std::vector<FieldSlot> STATE_TBL::FieldSlots() {
  return {C("ABBREV", 2, &ABBREV), C("STATE_CODE", 2, &STATE_CODE), C("STATE_NAME", 80, &STATE_NAME)};
}
std::vector<TagSlot> STATE_TBL::TagSlots() {
  // The tags are not unique: rows that share an abbreviation, code or name all stay in the order.
  return {T("ABBREV", "abbrev", "", 0, &ABBREV_TAG), T("STATE_CODE", "state_code", "", 0, &STATE_CODE_TAG),
          T("STATE_NAME", "state_name", "", 0, &STATE_NAME_TAG)};
}

std::vector<FieldSlot> EXT_ERN_TBL::FieldSlots() { return {N("ERN", 6, &ERN)}; }
std::vector<TagSlot> EXT_ERN_TBL::TagSlots() { return {T("ERN", "ERN", "", kUnique, &ERN_TAG)}; }

std::vector<FieldSlot> DICT_TBL::FieldSlots() {
  return {C("SUBDICT", 33, &SUBDICT), C("LITERAL", 34, &LITERAL), N("CATEGORY", 4, &CATEGORY),
          N("ATTRIB", 4, &ATTRIB),    N("RULE1", 4, &RULE1),      N("RULE2", 4, &RULE2)};
}
std::vector<TagSlot> DICT_TBL::TagSlots() { return {T("SUBDICT", "SUBDICT", "", kUnique, &SUBDICT_TAG)}; }

std::vector<FieldSlot> ERN_TBL::FieldSlots() { return {N("ERN", 6, &ERN), C("TERM", 80, &TERM)}; }
std::vector<TagSlot> ERN_TBL::TagSlots() { return {T("ERN", "ern", "", kUnique, &ERN_TAG)}; }

std::vector<FieldSlot> RULE_TBL::FieldSlots() { return {C("KEY", 35, &KEY), C("RULE", 120, &RULE)}; }
std::vector<TagSlot> RULE_TBL::TagSlots() { return {T("KEY", "KEY", "", kUnique, &KEY_TAG)}; }

std::vector<FieldSlot> VRLTIME_TBL::FieldSlots() {
  return {C("CODERID", 8, &CODERID), C("DATE", 8, &DATE), N("MINUTES", 8, &MINUTES),
          N("RECORDS", 8, &RECORDS), C("MODE", 1, &MODE), N("CODERST", 1, &CODERST)};
}
std::vector<TagSlot> VRLTIME_TBL::TagSlots() {
  // Deleted rows drop out of the tag, and a date may repeat. DATE is a character column, so the
  // order is that of its text, not of calendar dates.
  return {T("DATE_TAG", "DATE", ".NOT.DELETED()", 0, &DATE_TAG)};
}

// ---- the DOS-era certificate table ------------------------------------------------------------

std::vector<FieldSlot> DKVOREL_TBL::FieldSlots() {
  // The list comes to 184 slots: 8 single columns, 20 cause lines of 7, 3 injury columns, 4 injury
  // lines of 7, and 5 columns at the end (8 + 140 + 3 + 28 + 5).
  std::vector<FieldSlot> s = {C("ACTIVITY", 1, &ACTIVITY), N("ATTR_BYTE", 5, &ATTR_BYTE), C("AGE", 4, &AGE),
                              C("CERT_NMB", 7, &CERT_NMB), C("D_OF_DEATH", 11, &D_OF_DEATH), C("SEX", 2, &SEX),
                              C("MAN_OF_D", 2, &MAN_OF_D), C("D_OF_SURG", 11, &D_OF_SURG)};
  // Field names are kept by the slots; they live as long as the list.
  static const std::vector<std::string> names = [] {
    // Built once, as 24 lines of 7 names, 168 in all. The stems must stand in the order in which
    // the group lambda takes them. With the line number added the longest names, such as
    // DESCRIPT20 and IDESCRIPT4, just fit the ten characters of an xBase field name.
    std::vector<std::string> n;
    for (int g = 1; g <= kCauseLines; ++g) {
      for (const char* stem : {"PART_NMB", "LINE_CD", "CAUS_NMB", "RFRNC_CD", "DESCRIPT", "DURATION", "MOD"})
        n.push_back(stem + std::to_string(g));
    }
    for (int g = 1; g <= kInjuryLines; ++g) {
      for (const char* stem : {"IPRT_NMB", "ILINE_CD", "ICAUS_NB", "IRFRNC_CD", "IDESCRIPT", "IDURATION", "IMOD"})
        n.push_back(stem + std::to_string(g));
    }
    return n;
  }();
  // Runs on through all the groups and is never reset: the second cause line takes names 7 to 13,
  // PART_NMB2 to MOD2, and the first injury line starts at 140 with IPRT_NMB1. The cause lines
  // must therefore be added before the injury lines.
  size_t k = 0;
  auto group = [&](DosLineFields& f, bool descriptionIsText) {
    s.push_back(C(names[k++].c_str(), 2, &f.PART_NMB));
    s.push_back(C(names[k++].c_str(), 3, &f.LINE_CD));
    s.push_back(C(names[k++].c_str(), 3, &f.CAUS_NMB));
    s.push_back(C(names[k++].c_str(), 7, &f.RFRNC_CD));
    // Only one branch of the choice is evaluated, so k moves on by one either way.
    s.push_back(descriptionIsText ? C(names[k++].c_str(), 81, &f.DESCRIPT) : M(names[k++].c_str(), &f.DESCRIPT));
    s.push_back(C(names[k++].c_str(), 4, &f.DURATION));
    s.push_back(N(names[k++].c_str(), 1, &f.MOD));
  };
  // DESCRIPT1 and DESCRIPT2 are text columns of 81 characters; from DESCRIPT3 on, and for all
  // injury lines, the description is a memo.
  for (int g = 0; g < kCauseLines; ++g) group(lines[g], g < 2);
  s.push_back(C("D_OF_INJ", 12, &D_OF_INJ));
  s.push_back(C("I_PLAC_CD", 3, &I_PLAC_CD));
  s.push_back(C("I_AT_W_CD", 3, &I_AT_W_CD));
  for (int g = 0; g < kInjuryLines; ++g) group(injuries[g], false);
  s.push_back(C("ADDT_INF", 30, &ADDT_INF));
  s.push_back(C("VRL100", 361, &VRL100));
  s.push_back(L("REJECTS", &REJECTS));
  s.push_back(C("I_P_OUT", 1, &I_P_OUT));
  s.push_back(C("PRESENT", 10, &PRESENT));
  return s;
}

std::vector<TagSlot> DKVOREL_TBL::TagSlots() {
  // Live and deleted rows are kept in separate orders, so the same number may stand once in each.
  // REJ_TAG narrows the live rows to those with REJECTS set.
  return {T("CERT_TAG", "CERT_NMB", ".NOT.DELETED()", kUnique, &CERT_TAG),
          T("DEL_TAG", "CERT_NMB", "DELETED()", kUnique, &DEL_TAG),
          T("REJ_TAG", "CERT_NMB", ".NOT.DELETED() .AND. REJECTS = .T.", kUnique, &REJ_TAG)};
}

int DKVOREL_TBL::Open(Code4& code, const std::string& fileName) {
  bool indexUnfit = false;
  const int rc = OpenOrCreate(code, fileName, false, indexUnfit);
  if (rc != 0) return rc;
  const int offError = xbase::code4offError(code, 1);
  const std::vector<FieldSlot> slots = FieldSlots();
  // The eight single columns and the first name of the first cause line, indexes 0 to 8. A later
  // column that is missing leaves a null handle and the table open, so code that uses those
  // handles has to test them.
  constexpr size_t kChecked = 9;  // ACTIVITY to PART_NMB1
  for (size_t i = 0; i < slots.size(); ++i) {
    *slots[i].handle = xbase::d4field(data, slots[i].info.name);
    if (*slots[i].handle == nullptr && i < kChecked) {
      Close();
      xbase::code4offError(code, offError);
      return kFieldMissing;
    }
  }
  xbase::code4offError(code, offError);
  if (indexUnfit) return CloseUnfit(code);
  BindTags();
  return 0;
}

// ---- the certificate table ----------------------------------------------------------------

std::vector<FieldSlot> OMNVOREL_TBL::FieldSlots() {
  // The order matters beyond the create: binding stops at the first missing column, and that one
  // decides the answer. DESCR_LIN1 and DESCR_LIN5 are text columns, while the three description
  // lines between them are memos.
  return {C("ACTIVITY", 2, &ACTIVITY),     N("ATTR_BYTE", 9, &ATTR_BYTE),   C("AGE", 5, &AGE),
          C("CERT_NMB", 7, &CERT_NMB),     C("D_OF_DEATH", 11, &D_OF_DEATH), C("SEX", 2, &SEX),
          C("MAN_OF_D", 2, &MAN_OF_D),     C("D_OF_SUR", 11, &D_OF_SUR),    C("DESCR_LIN1", 121, &DESCR_LIN1),
          C("DURATION1", 21, &DURATION1),  M("DESCR_LIN2", &DESCR_LIN2),    C("DURATION2", 21, &DURATION2),
          M("DESCR_LIN3", &DESCR_LIN3),    C("DURATION3", 21, &DURATION3),  M("DESCR_LIN4", &DESCR_LIN4),
          C("DURATION4", 21, &DURATION4),  C("DESCR_LIN5", 241, &DESCR_LIN5), C("DURATION5", 21, &DURATION5),
          C("D_OF_INJ", 11, &D_OF_INJ),    C("PLAC_OF_IN", 51, &PLAC_OF_IN), C("I_PLAC_CD", 2, &I_PLAC_CD),
          C("I_AT_W_CD", 2, &I_AT_W_CD),   M("INJ_DESCR", &INJ_DESCR),      C("ADDT_INF", 31, &ADDT_INF),
          M("IND", &IND),                  M("OCC", &OCC),                  C("ED", 3, &ED),
          M("VRL100", &VRL100),            L("REJECTS", &REJECTS),          C("TOB_USE", 2, &TOB_USE),
          C("IF_FEMALE", 2, &IF_FEMALE),   C("TRANS_INJ", 31, &TRANS_INJ),  C("AUT_PERF", 2, &AUT_PERF),
          C("AUT_FIND", 2, &AUT_FIND),     C("CERTIFIER", 31, &CERTIFIER),  C("TIME_UNIT", 2, &TIME_UNIT),
          C("INJ_TIME", 6, &INJ_TIME),     C("FEMEDIT_F", 2, &FEMEDIT_F),   C("AUXFILE", 13, &AUXFILE)};
}

std::vector<TagSlot> OMNVOREL_TBL::TagSlots() {
  // CERT_TAG holds one live row per number. Other live rows with that number are left out of it,
  // and UnreachableRows looks for them.
  return {T("CERT_TAG", "cert_nmb", ".NOT.DELETED()", kUnique, &CERT_TAG),
          T("DEL_TAG", "cert_nmb", "DELETED()", kUnique, &DEL_TAG),
          T("REJ_TAG", "cert_nmb", ".NOT.DELETED().AND.rejects=.T.", kUnique, &REJ_TAG)};
}

// Chooses between -211 and -210 for the first missing column in slot order. A table without
// D_OF_SUR and PLAC_OF_IN answers -211, because D_OF_SUR comes first; one that also lacks CERT_NMB
// answers -210. The comparison is exact, so names must be in capitals as in the slot list.
bool OMNVOREL_TBL::IsNewerField(const std::string& name) {
  for (const char* f : {"D_OF_SUR", "TOB_USE", "IF_FEMALE", "TRANS_INJ", "AUT_PERF", "AUT_FIND", "CERTIFIER",
                        "TIME_UNIT", "INJ_TIME", "FEMEDIT_F", "AUXFILE"}) {
    if (name == f) return true;
  }
  return false;
}

int OMNVOREL_TBL::OpenReadOnly(Code4& code, const std::string& fileName) {
  const int rc = OpenExisting(code, fileName);
  if (rc != 0) return rc;
  const int offError = xbase::code4offError(code, 1);
  for (const FieldSlot& s : FieldSlots()) {
    *s.handle = xbase::d4field(data, s.info.name);
    if (*s.handle == nullptr) {
      const bool older = IsNewerField(s.info.name);
      Close();
      xbase::code4offError(code, offError);
      return older ? kOlderCertLayout : kFieldMissing;
    }
  }
  BindTags();
  xbase::code4offError(code, offError);
  // The look-ups go through the certificate tag; an index without it is no index of this table.
  if (CERT_TAG == nullptr) {
    Close();
    // BindTags raises no error for a missing tag, so the code is set here, after the close, to
    // match the answer.
    xbase::code4errorCode(code, xbase::e4tagName);
    return xbase::e4tagName;
  }
  return 0;
}

std::vector<std::pair<std::string, long>> OMNVOREL_TBL::UnreachableRows(Code4& code) {
  if (data == nullptr || CERT_TAG == nullptr) return {};
  // Rows the tag misses whose number it does not hold at all: the index does not match the rows.
  auto misses = [&](const std::vector<std::pair<std::string, long>>& left) {
    // The seeks need CERT_TAG selected, and the caller's selection is put back after them. They
    // also move the table's current row, which is not put back.
    xbase::Tag4* selected = xbase::d4tagSelected(data);
    xbase::d4tagSelect(data, CERT_TAG);
    bool missing = false;
    // Say rows 3 and 9 are live with the same number and the tag holds row 3. Row 9 is left out,
    // but the seek finds its number: a true duplicate, and no rebuild. If the seek does not find
    // the number, no row stands for it in the tag, and the index is out of step with the table.
    // The first such number ends the seeking.
    for (const auto& [number, row] : left) missing = missing || xbase::d4seek(data, number) != 0;
    xbase::d4tagSelect(data, selected);
    return missing;
  };
  const int offError = xbase::code4offError(code, 1);
  std::vector<std::pair<std::string, long>> left = xbase::t4leftOut(CERT_TAG);
  if (misses(left)) {
    // The index file exists already, and with safety on the build could not replace it.
    const int safety = xbase::code4safety(code, 0);
    xbase::code4errorCode(code, 0);
    const bool built = xbase::i4create(data, {}, Tags()) != nullptr;
    BindTags();  // the handles of the old index ended with it
    // A rebuild that the open already noted stays noted.
    repairs_.indexRebuilt = repairs_.indexRebuilt || built;
    left = built && CERT_TAG != nullptr ? xbase::t4leftOut(CERT_TAG) : std::vector<std::pair<std::string, long>>{};
    xbase::code4safety(code, safety);
    xbase::code4errorCode(code, 0);  // a repeated number is answered by the caller's message
  }
  xbase::code4offError(code, offError);
  return left;
}

int OMNVOREL_TBL::Open(Code4& code, const std::string& fileName, bool bindFields) {
  bool indexUnfit = false;
  const int rc = OpenOrCreate(code, fileName, true, indexUnfit);
  // r4unique means that the table is open and only the index build met a repeated number, so the
  // binding goes on and the code is handed to the caller at the end.
  if (rc != 0 && rc != xbase::r4unique) return rc;
  const int offError = xbase::code4offError(code, 1);
  // Without binding, the layout is not checked either: -210 and -211 cannot come back, and the
  // field handles stay null.
  if (bindFields) {
    for (const FieldSlot& s : FieldSlots()) {
      *s.handle = xbase::d4field(data, s.info.name);
      if (*s.handle == nullptr) {
        const bool older = IsNewerField(s.info.name);
        Close();
        xbase::code4offError(code, offError);
        return older ? kOlderCertLayout : kFieldMissing;
      }
    }
  }
  xbase::code4offError(code, offError);
  // Comes after the field check for the same reason as in OpenChecked: a table without REJECTS
  // fails on the filter of REJ_TAG, and -210 tells more than e4expr.
  if (indexUnfit) return CloseUnfit(code);
  BindTags();
  return rc == xbase::r4unique ? xbase::r4unique : 0;
}

}  // namespace plox
