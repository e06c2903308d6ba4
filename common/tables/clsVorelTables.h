// The table classes of the suite: one class per table layout, each holding the engine's table
// handle, one field handle per column of its layout (in layout order) and one tag handle per
// index tag, with the open routine that opens the table, or creates it with its index when it is
// missing, and binds the fields and tags by name.
//
// Layouts (C character, N numeric without decimals, L logical, M memo):
//   OMNVOREL_TBL  the certificate table of a batch and its additional-information table
//   DKVOREL_TBL   the certificate table of the DOS-era program
//   BBD_TBL, STATE_TBL, EXT_ERN_TBL, DICT_TBL, ERN_TBL, THESAUR_TBL, RULE_TBL   dictionary tables
//   VRLTIME_TBL   the coder-time table
//
// Open routines answer 0 when the table is open with every field and tag bound, -210 when a
// field of the layout is missing (the table is then closed), or the engine's error code of the
// open, the create or the index build (the table is then closed). They show no message.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/xbase/xbase.h"

namespace plox {

inline constexpr int kFieldMissing = -210;       // not a table of this layout
inline constexpr int kOlderCertLayout = -211;    // a certificate table of the older layout

// How an open routine sets the context before it opens.
enum class TableOpenMode {
  kExclusive,       // code4exclusive 1
  kSharedReadOnly,  // code4exclusive 0 and code4readOnly 1; both stay so in the context
};

struct FieldSlot {
  xbase::Field4Info info;
  xbase::Field4** handle;
};

struct TagSlot {
  xbase::Tag4Info info;
  xbase::Tag4** handle;
};

class VorelTable {
 public:
  virtual ~VorelTable() = default;
  VorelTable() = default;
  VorelTable(const VorelTable&) = delete;
  VorelTable& operator=(const VorelTable&) = delete;

  xbase::Data4* data = nullptr;

  bool IsOpen() const { return data != nullptr; }
  // Closes the table (the changed row and the buffers are written) and clears every handle.
  // Answers the engine's result; 0 when it was not open.
  int Close();

  // Why the last open failed, in words, when the engine said more than its code (the index of a
  // table that could not be built, and what the engine answered); empty otherwise.
  const std::string& OpenProblem() const { return openProblem_; }

  // What the last open found that a program stopped while writing the table had left, and what
  // it repaired: the engine's findings (d4openFindings), and whether an index that opened
  // damaged was built again.
  struct OpenRepairs {
    xbase::Open4Findings found;
    bool indexRebuilt = false;
    bool Any() const { return found.Any() || indexRebuilt; }
  };
  const OpenRepairs& Repairs() const { return repairs_; }

  // The layout: the field list (for d4create) and the tag list (for i4create).
  std::vector<xbase::Field4Info> Fields();
  std::vector<xbase::Tag4Info> Tags();
  virtual TableOpenMode OpenMode() const { return TableOpenMode::kExclusive; }

 protected:
  virtual std::vector<FieldSlot> FieldSlots() = 0;
  virtual std::vector<TagSlot> TagSlots() = 0;

  // The common steps: open the table, or create it from the field list when the open fails;
  // open its own index, or build it from the tag list when the table was just created or its
  // index could not be opened. `certificateTable`: an existing file that is locked (50) or
  // cannot be opened (70) is answered at once, and a duplicate key met by the index build (20)
  // leaves the table open. Answers 0, 20 (certificate tables only) or the error code with the
  // table closed. A table whose fields do not fit the tag list (a key or filter names a field it
  // lacks) stays open without an index, with `indexUnfit` set, so that the field check names
  // what is missing; the caller closes it.
  // A table opened read-only (its open mode, or a context that an earlier shared read-only open
  // left read-only) cannot take a new index: when its index is missing or damaged, a short
  // exclusive writable open builds it, and the table is then opened again in its own mode. Only
  // when that fails (the folder is not writable, another program holds the table) does the open
  // fail, with OpenProblem() saying why.
  int OpenOrCreate(xbase::Code4& code, const std::string& fileName, bool certificateTable, bool& indexUnfit);
  // An existing table and its own index in the shared read-only mode, nothing else: answers 0
  // with both open, or the engine's code with the table closed (e4index when the index is
  // missing or damaged, so that e4open keeps meaning that the table itself could not be had).
  int OpenExisting(xbase::Code4& code, const std::string& fileName);
  // The open routine of the dictionary, state and coder-time tables: OpenOrCreate, then every
  // field bound with a check and the tags.
  int OpenChecked(xbase::Code4& code, const std::string& fileName);
  // Binds the fields by name in layout order; -210 at the first missing one (the table is then
  // closed), else 0.
  int BindAllFields();
  // Binds the tags by name; a missing tag leaves its handle null.
  void BindTags();
  // Closes a table whose index could not be built for its fields; answers e4expr.
  int CloseUnfit(xbase::Code4& code);
  void ClearHandles();

 private:
  // Builds the index of the read-only table `data` through a writable open of its own and opens
  // the table again as the context says; false (the table closed) when that cannot be done.
  bool BuildIndexThroughWritableOpen(xbase::Code4& code, const std::string& fileName, bool& indexUnfit);
  // Builds the index of the open table from the tag list; false when the build failed.
  bool BuildIndex(xbase::Code4& code, xbase::Data4* table, bool& indexUnfit);

  std::string openProblem_;

 protected:
  OpenRepairs repairs_;
};

// The dictionary tables, the state table and the coder-time table: each Open(context, file name)
// as described at the top.
class BBD_TBL : public VorelTable {
 public:
  xbase::Field4* ERN = nullptr;
  xbase::Field4* ATTRIB = nullptr;
  xbase::Field4* QRYLEVEL = nullptr;
  xbase::Field4* KEYTXT = nullptr;
  xbase::Tag4* KEYTXT_TAG = nullptr;

  int Open(xbase::Code4& code, const std::string& fileName);
  TableOpenMode OpenMode() const override { return TableOpenMode::kSharedReadOnly; }

 protected:
  std::vector<FieldSlot> FieldSlots() override;
  std::vector<TagSlot> TagSlots() override;
};

class STATE_TBL : public VorelTable {
 public:
  xbase::Field4* ABBREV = nullptr;
  xbase::Field4* STATE_CODE = nullptr;
  xbase::Field4* STATE_NAME = nullptr;
  xbase::Tag4* ABBREV_TAG = nullptr;      // tag ABBREV
  xbase::Tag4* STATE_CODE_TAG = nullptr;  // tag STATE_CODE
  xbase::Tag4* STATE_NAME_TAG = nullptr;  // tag STATE_NAME

  int Open(xbase::Code4& code, const std::string& fileName);

 protected:
  std::vector<FieldSlot> FieldSlots() override;
  std::vector<TagSlot> TagSlots() override;
};

class EXT_ERN_TBL : public VorelTable {
 public:
  xbase::Field4* ERN = nullptr;
  xbase::Tag4* ERN_TAG = nullptr;  // tag ERN

  int Open(xbase::Code4& code, const std::string& fileName);

 protected:
  std::vector<FieldSlot> FieldSlots() override;
  std::vector<TagSlot> TagSlots() override;
};

class DICT_TBL : public VorelTable {
 public:
  xbase::Field4* SUBDICT = nullptr;
  xbase::Field4* LITERAL = nullptr;
  xbase::Field4* CATEGORY = nullptr;
  xbase::Field4* ATTRIB = nullptr;
  xbase::Field4* RULE1 = nullptr;
  xbase::Field4* RULE2 = nullptr;
  xbase::Tag4* SUBDICT_TAG = nullptr;  // tag SUBDICT

  int Open(xbase::Code4& code, const std::string& fileName);

 protected:
  std::vector<FieldSlot> FieldSlots() override;
  std::vector<TagSlot> TagSlots() override;
};

// The thesaurus: the layout and tag of DICT_TBL.
class THESAUR_TBL : public DICT_TBL {};

class ERN_TBL : public VorelTable {
 public:
  xbase::Field4* ERN = nullptr;
  xbase::Field4* TERM = nullptr;
  xbase::Tag4* ERN_TAG = nullptr;  // tag ERN

  int Open(xbase::Code4& code, const std::string& fileName);
  TableOpenMode OpenMode() const override { return TableOpenMode::kSharedReadOnly; }

 protected:
  std::vector<FieldSlot> FieldSlots() override;
  std::vector<TagSlot> TagSlots() override;
};

class RULE_TBL : public VorelTable {
 public:
  xbase::Field4* KEY = nullptr;
  xbase::Field4* RULE = nullptr;
  xbase::Tag4* KEY_TAG = nullptr;  // tag KEY

  int Open(xbase::Code4& code, const std::string& fileName);

 protected:
  std::vector<FieldSlot> FieldSlots() override;
  std::vector<TagSlot> TagSlots() override;
};

class VRLTIME_TBL : public VorelTable {
 public:
  xbase::Field4* CODERID = nullptr;
  xbase::Field4* DATE = nullptr;
  xbase::Field4* MINUTES = nullptr;
  xbase::Field4* RECORDS = nullptr;
  xbase::Field4* MODE = nullptr;
  xbase::Field4* CODERST = nullptr;
  xbase::Tag4* DATE_TAG = nullptr;

  int Open(xbase::Code4& code, const std::string& fileName);

 protected:
  std::vector<FieldSlot> FieldSlots() override;
  std::vector<TagSlot> TagSlots() override;
};

// The DOS-era certificate table: 184 fields, three tags.
struct DosLineFields {
  xbase::Field4* PART_NMB = nullptr;  // PART_NMBn / IPRT_NMBn
  xbase::Field4* LINE_CD = nullptr;   // LINE_CDn / ILINE_CDn
  xbase::Field4* CAUS_NMB = nullptr;  // CAUS_NMBn / ICAUS_NBn
  xbase::Field4* RFRNC_CD = nullptr;  // RFRNC_CDn / IRFRNC_CDn
  xbase::Field4* DESCRIPT = nullptr;  // DESCRIPTn / IDESCRIPTn
  xbase::Field4* DURATION = nullptr;  // DURATIONn / IDURATIONn
  xbase::Field4* MOD = nullptr;       // MODn / IMODn
};

class DKVOREL_TBL : public VorelTable {
 public:
  static constexpr int kCauseLines = 20;
  static constexpr int kInjuryLines = 4;

  xbase::Field4* ACTIVITY = nullptr;
  xbase::Field4* ATTR_BYTE = nullptr;
  xbase::Field4* AGE = nullptr;
  xbase::Field4* CERT_NMB = nullptr;
  xbase::Field4* D_OF_DEATH = nullptr;
  xbase::Field4* SEX = nullptr;
  xbase::Field4* MAN_OF_D = nullptr;
  xbase::Field4* D_OF_SURG = nullptr;
  DosLineFields lines[kCauseLines];
  xbase::Field4* D_OF_INJ = nullptr;
  xbase::Field4* I_PLAC_CD = nullptr;
  xbase::Field4* I_AT_W_CD = nullptr;
  DosLineFields injuries[kInjuryLines];
  xbase::Field4* ADDT_INF = nullptr;
  xbase::Field4* VRL100 = nullptr;
  xbase::Field4* REJECTS = nullptr;
  xbase::Field4* I_P_OUT = nullptr;
  xbase::Field4* PRESENT = nullptr;
  xbase::Tag4* CERT_TAG = nullptr;
  xbase::Tag4* DEL_TAG = nullptr;
  xbase::Tag4* REJ_TAG = nullptr;

  // Binds the first nine fields (ACTIVITY to PART_NMB1) with a check (-210 at the first missing
  // one, the table closed); the others and the tags are bound as they are found.
  int Open(xbase::Code4& code, const std::string& fileName);

 protected:
  std::vector<FieldSlot> FieldSlots() override;
  std::vector<TagSlot> TagSlots() override;
};

// The certificate table of a batch (and its additional-information table): 39 fields, three tags.
class OMNVOREL_TBL : public VorelTable {
 public:
  static constexpr int kFieldCount = 39;

  xbase::Field4* ACTIVITY = nullptr;
  xbase::Field4* ATTR_BYTE = nullptr;
  xbase::Field4* AGE = nullptr;
  xbase::Field4* CERT_NMB = nullptr;
  xbase::Field4* D_OF_DEATH = nullptr;
  xbase::Field4* SEX = nullptr;
  xbase::Field4* MAN_OF_D = nullptr;
  xbase::Field4* D_OF_SUR = nullptr;
  xbase::Field4* DESCR_LIN1 = nullptr;
  xbase::Field4* DURATION1 = nullptr;
  xbase::Field4* DESCR_LIN2 = nullptr;  // memo
  xbase::Field4* DURATION2 = nullptr;
  xbase::Field4* DESCR_LIN3 = nullptr;  // memo
  xbase::Field4* DURATION3 = nullptr;
  xbase::Field4* DESCR_LIN4 = nullptr;  // memo
  xbase::Field4* DURATION4 = nullptr;
  xbase::Field4* DESCR_LIN5 = nullptr;
  xbase::Field4* DURATION5 = nullptr;
  xbase::Field4* D_OF_INJ = nullptr;
  xbase::Field4* PLAC_OF_IN = nullptr;
  xbase::Field4* I_PLAC_CD = nullptr;
  xbase::Field4* I_AT_W_CD = nullptr;
  xbase::Field4* INJ_DESCR = nullptr;  // memo
  xbase::Field4* ADDT_INF = nullptr;
  xbase::Field4* IND = nullptr;        // memo
  xbase::Field4* OCC = nullptr;        // memo
  xbase::Field4* ED = nullptr;
  xbase::Field4* VRL100 = nullptr;     // memo
  xbase::Field4* REJECTS = nullptr;
  xbase::Field4* TOB_USE = nullptr;
  xbase::Field4* IF_FEMALE = nullptr;
  xbase::Field4* TRANS_INJ = nullptr;
  xbase::Field4* AUT_PERF = nullptr;
  xbase::Field4* AUT_FIND = nullptr;
  xbase::Field4* CERTIFIER = nullptr;
  xbase::Field4* TIME_UNIT = nullptr;
  xbase::Field4* INJ_TIME = nullptr;
  xbase::Field4* FEMEDIT_F = nullptr;
  xbase::Field4* AUXFILE = nullptr;
  xbase::Tag4* CERT_TAG = nullptr;
  xbase::Tag4* DEL_TAG = nullptr;
  xbase::Tag4* REJ_TAG = nullptr;

  // Opens the table exclusively, creating a missing one with its index. Answers 0 opened; 20
  // opened, and the index build met a duplicate key in a unique tag; -210 a field that every
  // certificate table has is missing; -211 a field that tables of the older layout lack is
  // missing; 50 or 70 when the file exists but is locked or cannot be opened; any other engine
  // error code. On every answer but 0 and 20 the table is closed. With `bindFields` false only
  // the tags are bound.
  int Open(xbase::Code4& code, const std::string& fileName, bool bindFields);
  // Opens an existing table with its own index, shared and read-only (the context stays so):
  // nothing is created, indexed or written. Answers 0 with every field and tag bound; the
  // engine's code when the table or its index cannot be opened (70 for a table another program
  // holds exclusively, e4index for a damaged index); -210 or -211 as Open. On every answer but 0
  // the table is closed.
  int OpenReadOnly(xbase::Code4& code, const std::string& fileName);

  // True for the fields that tables of the older layout lack.
  static bool IsNewerField(const std::string& name);

  // The live rows that the certificate-number order (CERT_TAG) cannot reach, because a row before
  // them holds their number: (number, row), in number order. An index that misses live rows whose
  // number no row of the tag holds does not match the table: it is built again first (and
  // Repairs() says so). Empty when every live row is reached, or the table is not open.
  std::vector<std::pair<std::string, long>> UnreachableRows(xbase::Code4& code);

 protected:
  std::vector<FieldSlot> FieldSlots() override;
  std::vector<TagSlot> TagSlots() override;
};

// True when the table file of `fileName` (".DBF" added when it has no kind) exists, found without
// regard to letter case.
bool TableFileExists(const std::string& fileName);

}  // namespace plox
