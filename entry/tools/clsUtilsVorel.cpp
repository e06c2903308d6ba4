/*
 * Copies chosen rows of one batch into a newly named batch, the choice made by up to three
 * condition rows or by the certificate numbers in a reject file. Both runs open the source tables
 * in their own contexts, ask for a name, make the header and certificate table, then append rows
 * through AppendCopy. The name dialog fills the Filter... members, on which the header step, the
 * writing code and the deletion of a failed batch all rely. The cached field maps hold raw table
 * pointers, so they are cleared whenever a table they may name is closed.
 */
#include "entry/tools/clsUtilsVorel.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "common/base/SharedDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/batch_files.h"
#include "common/platform/paths.h"
#include "common/tables/Copyfile.h"
#include "common/tables/clsVorelFile.h"

namespace plox {

namespace fs = std::filesystem;

namespace {

// Fields of older layouts that a filtered batch never takes over.
bool IsNeverCopied(const std::string& upperName) {
  // The comparison is exact, so the name must come in capitals, as MapOf passes it.
  return upperName == "QUIL" || upperName == "OBX_IN" || upperName == "OBX_OUT" || upperName == "I_P_OUT" ||
         upperName == "PRESENT";
}

// The kind of a path removed (the last dot of its file name and what follows).
std::string WithoutKind(const std::string& path) {
  // "x.old/ABCDEFG.DBF" gives "x.old/ABCDEFG", to which callers add "A.DBF"; a dot in a folder
  // name does not count.
  const fs::path p(path);
  if (!p.has_extension()) return path;
  return (p.parent_path() / p.stem()).string();
}

// The existing file `path` names, found in its folder without regard to letter case.
std::optional<fs::path> FindNoCase(const fs::path& path) {
  return FindFileNoCase(path.parent_path(), path.filename().string());
}

// The null leaves the dialog's caption alone; the final false makes a failed header copy end with
// the unexpected-error message instead of the missing-header one.
constexpr NewBatchTexts kFilterTexts = {nullptr, kNoFilterNameMessage, kCreateFilterQuestion, kNoHeaderFileMessage,
                                        false};

}  // namespace

TUtilsVOREL::TUtilsVOREL(IToolHost& host) : host_(host) {}

TUtilsVOREL::~TUtilsVOREL() {
  // A run may have ended with the busy window still up. Closing a set that has no context does
  // nothing, so this may follow a run that closed both.
  HideBusy();
  CloseMainTable();
  CloseAITable();
}

// ---- table sets -------------------------------------------------------------------------------

void TUtilsVOREL::OpenTableSet(TableSet& set, const std::string& fileName) {
  // Replacing the context while its table is open would leave the table and the field maps
  // pointing into freed memory, so any earlier use of the set is ended first.
  CloseTableSet(set);
  set.code = std::make_unique<xbase::Code4>();
  xbase::Code4& code = *set.code;
  xbase::code4exclusive(code, 1);
  xbase::code4optimize(code, 1);
  xbase::code4optimizeWrite(code, 1);
  // The sink keeps the address of the set. The sets are members of an object that cannot be
  // copied, so the address holds for as long as the context does.
  TableSet* owner = &set;
  code.errorSink = [owner](int, const std::string& text) { owner->lastEngineError = text; };
  // A source is an existing batch: opening it never makes a table.
  if (fileName.empty() || !TableFileExists(fileName)) return;
  set.table.Open(code, fileName, true);
  // On failure the context stays without an open table, so callers must test table.IsOpen() and
  // not whether `code` is set.
  if (!set.table.IsOpen()) return;
  // Later d4seek calls look in the selected tag, so this is what lets them take a certificate
  // number as the key.
  xbase::d4tagSelect(set.table.data, set.table.CERT_TAG);
  xbase::code4optAll(code);
}

void TUtilsVOREL::CloseTableSet(TableSet& set) {
  if (!set.code) return;
  if (set.table.IsOpen()) {
    // The table is flushed and closed while its context still exists; the context is torn down
    // after it and freed last.
    xbase::d4flush(set.table.data);
    set.table.Close();
  }
  xbase::code4flush(*set.code);
  xbase::code4close(*set.code);
  xbase::code4initUndo(*set.code);
  // Field maps name fields of tables that are now closed.
  maps_.clear();
  set.code.reset();
}

void TUtilsVOREL::OpenMainTable(const std::string& fileName) { OpenTableSet(main_, fileName); }
void TUtilsVOREL::OpenAITable(const std::string& fileName) { OpenTableSet(ai_, fileName); }
void TUtilsVOREL::CloseMainTable() { CloseTableSet(main_); }
void TUtilsVOREL::CloseAITable() { CloseTableSet(ai_); }

// ---- the run ----------------------------------------------------------------------------------

bool TUtilsVOREL::Filter(const std::string& sourceFileName, const std::string& expression, const std::string& row1,
                         const std::string& row2, const std::string& row3, const std::string& logic1,
                         const std::string& logic2, bool bothFiles) {
  // HeaderStep finds the source's header file from this member, so it is set before anything else.
  SourceFileName = sourceFileName;
  OpenMainTable(sourceFileName);
  // For ABCDEFG.DBF this is ABCDEFGA.DBF in the same folder.
  const std::string aiName = WithoutKind(sourceFileName) + "A.DBF";
  const bool aiExists = !sourceFileName.empty() && TableFileExists(aiName);
  bool result = false;
  if (main_.table.IsOpen()) {
    if (aiExists) OpenAITable(aiName);
    // The date format belongs to a context, so each open context gets it, and before the condition
    // rows are parsed there.
    xbase::code4dateFormatSet(*main_.code, "MM/DD/CCYY");
    if (ai_.table.IsOpen()) xbase::code4dateFormatSet(*ai_.code, "MM/DD/CCYY");
    if (aiExists && !ai_.table.IsOpen()) {
      // The batch's additional-information rows cannot be judged: a run over the certificate
      // table alone would select and later remove certificates by rows that are not theirs.
      Unexpected();
    } else if (ai_.table.IsOpen()) {
      result = FilterRecordsWithAI(main_.table, ai_.table, expression, row1, row2, row3, logic1, logic2, bothFiles);
    } else {
      result = FilterRecords(main_.table, expression, row1, row2, row3, logic1, logic2);
    }
  }
  // Both filters free their relations before they return, on failure too, so no relation still
  // refers to the tables closed here.
  CloseMainTable();
  CloseAITable();
  return result;
}

std::string TUtilsVOREL::QueryText(const std::string& stem, const std::string& row2, const std::string& row3,
                                   const std::string& logic1, const std::string& logic2) {
  // With row3 empty and logic1 ".AND. " the stem "MyExpr" gives "MyExpr1() .AND. MyExpr2()". No
  // blank is added after an operator and no parentheses are put in, so three rows combine by the
  // query parser's own precedence. An empty row2 means row3 is ignored.
  if (row2.empty()) return stem + "1()";
  if (row3.empty()) return stem + "1() " + logic1 + stem + "2()";
  return stem + "1() " + logic1 + stem + "2() " + logic2 + stem + "3()";
}

bool TUtilsVOREL::RegisterRows(TableSet& set, const std::string& stem, const std::string& row1,
                               const std::string& row2, const std::string& row3) {
  auto registerRow = [&](const std::string& row, int n) {
    xbase::Expr4* e = xbase::expr4parse(set.table.data, row);
    if (e == nullptr) return false;
    const int rc = xbase::code4calcCreate(*set.code, e, stem + std::to_string(n));
    xbase::expr4free(e);
    return rc == 0;
  };
  if (!registerRow(row1, 1)) return false;
  // Registration stops at the first empty row, just as QueryText does, so each calculation the
  // query calls has been registered.
  if (row2.empty()) return true;
  if (!registerRow(row2, 2)) return false;
  return row3.empty() || registerRow(row3, 3);
}

xbase::Relate4* TUtilsVOREL::SetUpRelation(TableSet& set, const std::string& stem, const std::string& row1,
                                           const std::string& row2, const std::string& row3,
                                           const std::string& logic1, const std::string& logic2) {
  xbase::Relate4* relation = xbase::relate4init(set.table.data);
  if (relation == nullptr) return nullptr;
  // The order matters: the query calls the calculations by name, so they must be registered before
  // relate4querySet parses it. On failure the relation is freed here, and a caller that gets null
  // has nothing to release.
  if (!RegisterRows(set, stem, row1, row2, row3) ||
      xbase::relate4querySet(relation, QueryText(stem, row2, row3, logic1, logic2)) != 0 ||
      xbase::relate4sortSet(relation, "") != 0) {
    xbase::relate4free(relation);
    return nullptr;
  }
  return relation;
}

bool TUtilsVOREL::FilterRecords(OMNVOREL_TBL& source, const std::string& /*expression*/, const std::string& row1,
                                const std::string& row2, const std::string& row3, const std::string& logic1,
                                const std::string& logic2) {
  ShowBusy();
  xbase::Relate4* relation = SetUpRelation(main_, "MyExpr", row1, row2, row3, logic1, logic2);
  if (relation == nullptr) return Unexpected();

  // The first walk just counts, so that the question can give the number before any file is made.
  // The second walk, after the name and header are settled, does the copying.
  long count = 0;
  int rc = xbase::relate4top(relation);
  while (rc == 0) {
    ++count;
    rc = xbase::relate4skip(relation, 1);
  }
  HideBusy();
  // The loop stops on any nonzero code, but r4eof alone means the rows ran out. Any other code is
  // a failure, and the count would be too low.
  if (rc != xbase::r4eof) {
    xbase::relate4free(relation);
    return Unexpected();
  }
  if (count == 0) {
    ShowMessage(kNoRecordsSatisfyMessage);
    xbase::relate4free(relation);
    return false;
  }
  const std::string question = count == 1 ? std::string(kOneRecordQuestion) : std::to_string(count) + kRecordsQuestionSuffix;
  // The steps run left to right and stop at the first refusal. HeaderStep removes the files it
  // made when it fails, so just the relation is left to free.
  if (!AskYesNo(question) || !AskNewBatchName(false, kFilterTexts) || !HeaderStep(kFilterTexts)) {
    xbase::relate4free(relation);
    return false;
  }

  ShowBusy();
  OMNVOREL_TBL target;
  // HeaderStep has already made and closed this table; it is opened again in the source's context
  // to receive the rows.
  target.Open(*main_.code, FilterBaseName, true);
  if (!target.IsOpen()) {
    xbase::relate4free(relation);
    DeleteNewBatch(false);
    return Unexpected();
  }
  bool copied = true;
  rc = xbase::relate4top(relation);
  while (rc == 0 && copied) {
    copied = AppendCopy(source.data, target.data);
    // After a failed append the relation is not advanced, so `rc` stays 0 and the loop ends
    // through `copied`.
    if (copied) rc = xbase::relate4skip(relation, 1);
  }
  // Writes are buffered, so a failed write may show up only at the flush or the close; either one
  // makes the run fail.
  if (xbase::d4flush(target.data) != 0) copied = false;
  if (target.Close() != 0) copied = false;
  // The cached map names the target just closed. A table opened later could get the same address
  // and would then be matched with dead field pointers.
  maps_.clear();
  xbase::code4unlock(*main_.code);
  xbase::relate4free(relation);
  if (!copied || rc != xbase::r4eof) return Unexpected();
  HideBusy();
  return true;
}

bool TUtilsVOREL::FilterRecordsWithAI(OMNVOREL_TBL& source, OMNVOREL_TBL& sourceAI, const std::string& /*expression*/,
                                      const std::string& row1, const std::string& row2, const std::string& row3,
                                      const std::string& logic1, const std::string& logic2, bool bothFiles) {
  // The same rows are parsed against both tables, so a condition that either of them cannot parse
  // ends the run before a name is asked for.
  xbase::Relate4* mainRelation = SetUpRelation(main_, "MyExpr", row1, row2, row3, logic1, logic2);
  if (mainRelation == nullptr) return Unexpected();
  xbase::Relate4* aiRelation = SetUpRelation(ai_, "MyAIExpr", row1, row2, row3, logic1, logic2);
  if (aiRelation == nullptr) {
    xbase::relate4free(mainRelation);
    return Unexpected();
  }
  auto freeRelations = [&] {
    xbase::relate4free(mainRelation);
    xbase::relate4free(aiRelation);
  };
  // Nothing has been counted yet, unlike in FilterRecords: an empty result shows only after the
  // passes, and the new files are then deleted.
  if (!AskNewBatchName(true, kFilterTexts) || !HeaderStep(kFilterTexts)) {
    freeRelations();
    return false;
  }

  ShowBusy();
  OMNVOREL_TBL newMain;
  OMNVOREL_TBL newAI;
  newMain.Open(*main_.code, FilterBaseName, true);
  // HeaderStep made the new certificate table but not this one, which first comes into being here.
  if (newMain.IsOpen()) newAI.Open(*ai_.code, FilterAIBaseName, true);
  if (!newMain.IsOpen() || !newAI.IsOpen()) {
    newMain.Close();
    newAI.Close();
    freeRelations();
    DeleteNewBatch(true);
    return Unexpected();
  }
  // The passes look up certificate numbers in the new tables as well, so these need the same tag
  // selected as the sources.
  xbase::d4tagSelect(newMain.data, newMain.CERT_TAG);
  xbase::d4tagSelect(newAI.data, newAI.CERT_TAG);

  // A successful seek also moves the table to the row found. The steps below rely on this: the row
  // they copy or delete is the one the seek landed on, so the order of the seeks must not be
  // changed carelessly.
  auto found = [](xbase::Data4* table, const std::string& key) { return xbase::d4seek(table, key) == 0; };
  bool ok = true;
  auto flushBoth = [&] {
    if (xbase::d4flush(newMain.data) != 0 || xbase::d4flush(newAI.data) != 0) ok = false;
  };
  // One pass over a relation: `step` for each of its rows; false when the relation or a step
  // failed.
  auto pass = [&](xbase::Relate4* relation, const auto& step) {
    // Each step seeks only in tables other than the one its relation walks, so relate4skip goes on
    // from the right row. A failed step leaves `rc` at 0, which the test after the loop also
    // counts as failure.
    int rc = xbase::relate4top(relation);
    while (rc == 0 && ok) {
      if (!step()) {
        ok = false;
        break;
      }
      rc = xbase::relate4skip(relation, 1);
    }
    if (rc != xbase::r4eof) ok = false;
    flushBoth();
    return ok;
  };

  // Pass A: the main matches.
  pass(mainRelation, [&] { return AppendCopy(source.data, newMain.data); });
  // Pass B: the additional-information matches, each with its live parent certificate.
  if (ok) {
    // If 000123 matched by its additional information alone, its certificate row is added here. If
    // pass A already copied it, or an earlier row of the same number did so here, the seek in the
    // new table prevents a second copy. A row without a certificate in the source is still copied.
    pass(aiRelation, [&] {
      std::string key;
      if (!AppendCopy(sourceAI.data, newAI.data, &key)) return false;
      if (found(source.data, key) && !found(newMain.data, key)) return AppendCopy(source.data, newMain.data);
      return true;
    });
  }
  if (ok && bothFiles) {
    // Pass C: the additional-information rows of the main matches.
    pass(mainRelation, [&] {
      const std::string key = xbase::f4str(source.CERT_NMB);
      // Additional-information rows that matched by themselves were copied in pass B, so the
      // second seek keeps them from being added twice.
      if (found(sourceAI.data, key) && !found(newAI.data, key)) return AppendCopy(sourceAI.data, newAI.data);
      return true;
    });
  } else if (ok) {
    // Pass D: a main match whose additional-information row did not match is left out. Its row
    // leaves the tag at once when marked; the table is packed once after the pass.
    bool marked = false;
    pass(mainRelation, [&] {
      const std::string key = xbase::f4str(source.CERT_NMB);
      // The first seek spares certificates that have no additional information at all. Of three
      // main matches, 000001 without such a row stays, 000002 whose row matched stays, and 000003
      // whose row did not match is deleted. The seek in the new certificate table comes last
      // because it sets the row that d4delete marks.
      if (found(sourceAI.data, key) && !found(newAI.data, key) && found(newMain.data, key)) {
        if (xbase::d4delete(newMain.data) != 0) return false;
        marked = true;
      }
      return true;
    });
    // d4recCount also counts rows marked as deleted, so without packing the test for an empty
    // table below could miss one.
    if (ok && marked && xbase::d4pack(newMain.data) != 0) ok = false;
    flushBoth();
  }

  // The counts need open tables, so they are taken before the closes and acted on after them, when
  // the files can be deleted.
  const bool mainEmpty = xbase::d4recCount(newMain.data) == 0;
  const bool aiEmpty = xbase::d4recCount(newAI.data) == 0;
  if (newMain.Close() != 0) ok = false;
  if (newAI.Close() != 0) ok = false;
  maps_.clear();
  xbase::code4unlock(*main_.code);
  xbase::code4unlock(*ai_.code);
  freeRelations();
  if (!ok) return Unexpected();
  // Additional-information rows alone make no batch: without a certificate row everything goes,
  // header included. With certificates but no additional information, just the "A" files go.
  if (mainEmpty) {
    DeleteNewBatch(true);
  } else if (aiEmpty) {
    DeleteBatchFiles(FilterDataPath, NewBatchName(), BatchKinds({"A.DBF", "A.FPT", "A.CDX"}));
  }
  HideBusy();
  if (mainEmpty) {
    ShowMessage(kNoRecordsExistMessage);
    return false;
  }
  return true;
}

// ---- the row copy -----------------------------------------------------------------------------

const TUtilsVOREL::FieldMap& TUtilsVOREL::MapOf(xbase::Data4* from, int fieldCount, xbase::Data4* to) {
  // A map is built once for a pair of tables and a field count, then reused for each row. The
  // returned reference points into `maps_` and is good until another map is added or the list is
  // cleared.
  for (const FieldMap& m : maps_) {
    if (m.from == from && m.to == to && m.fieldCount == fieldCount) return m;
  }
  FieldMap map;
  map.from = from;
  map.to = to;
  map.fieldCount = fieldCount;
  std::map<std::string, xbase::Field4*> targetFields;
  for (int j = 1; j <= xbase::d4numFields(to); ++j) {
    xbase::Field4* f = xbase::d4fieldJ(to, j);
    // Names are compared in capitals. Should two target fields share a name that way, emplace
    // keeps the first.
    targetFields.emplace(UpperAscii(xbase::f4name(f)), f);
  }
  const int count = std::min(fieldCount, xbase::d4numFields(from));
  for (int j = 1; j <= count; ++j) {
    xbase::Field4* f = xbase::d4fieldJ(from, j);
    const std::string name = UpperAscii(xbase::f4name(f));
    // Taken before the tests that skip a field, so the number is known even when the target has no
    // CERT_NMB.
    if (name == "CERT_NMB") map.certNumber = f;
    // The system field of null flags is no column of the row.
    if (IsNeverCopied(name) || name == "_NULLFLAGS") continue;
    const auto target = targetFields.find(name);
    if (target == targetFields.end()) continue;
    map.fields.emplace_back(f, target->second);
    // Kept in step with `fields`: index i of both lists describes the same pair. The target's type
    // decides, since it is the target that is written.
    map.memo.push_back(xbase::f4type(target->second) == 'M');
  }
  maps_.push_back(std::move(map));
  return maps_.back();
}

std::string TUtilsVOREL::CopyRecordFields(xbase::Data4* source, int fieldCount, xbase::Data4* target) {
  const FieldMap& map = MapOf(source, fieldCount, target);
  for (size_t i = 0; i < map.fields.size(); ++i) {
    const auto& [from, to] = map.fields[i];
    if (map.memo[i]) {
      // A memo's text is stored outside the record, which holds just a reference to it, so it
      // needs its own assign call.
      xbase::f4memoAssign(to, xbase::f4view(from));
    } else {
      xbase::f4assign(to, xbase::f4view(from));
    }
  }
  // Empty when the source has no CERT_NMB among the fields looked at.
  return map.certNumber != nullptr ? xbase::f4str(map.certNumber) : std::string();
}

bool TUtilsVOREL::AppendCopy(xbase::Data4* source, xbase::Data4* target, std::string* certNumber) {
  // The new row is filled between d4appendStart and d4append, and the source must stay on its row
  // until then. `certNumber` is set only when the append succeeded.
  if (xbase::d4appendStart(target, 0) != 0) return false;
  std::string key = CopyRecordFields(source, xbase::d4numFields(source), target);
  if (xbase::d4append(target) != 0) return false;
  if (certNumber != nullptr) *certNumber = std::move(key);
  return true;
}

// ---- the name dialog and the header step ------------------------------------------------------

std::string TUtilsVOREL::NewBatchName() const { return fs::path(FilterBaseName).filename().string(); }

bool TUtilsVOREL::AskNewBatchName(bool withAI, const NewBatchTexts& texts) {
  while (true) {
    // Each try gets a new dialog, which is destroyed before any message appears.
    std::unique_ptr<INewFileQuery> dialog = SharedDialogs().CreateNewFileQuery();
    if (texts.caption != nullptr) dialog->SetCaption(texts.caption);
    const int result = dialog->ShowModal();
    const std::string text = dialog->Text();
    dialog.reset();
    // An empty text ends the run like a cancel. Text of blanks alone is not empty here: it fails
    // the name rule below, and the dialog comes back.
    if (result != mrOk || text.empty()) {
      ShowMessage(texts.noName);
      return false;
    }
    // The name rule of File > New: exactly seven letters or digits, in capitals.
    const std::string trimmed = trim(text);
    if (!IsBatchName(trimmed)) {
      ShowMessage(kFilterNameLengthMessage);
      continue;
    }
    const std::string name = UpperAscii(trimmed);
    // The members are filled before the name is checked, so after a false return they may hold a
    // name that was turned down.
    FilterDataPath = host_.DataPath();
    FilterBaseName = (fs::path(FilterDataPath) / name).string();
    FilterFileName = FilterBaseName + ".dbf";
    if (withAI) {
      FilterAIBaseName = FilterBaseName + "A";
      FilterAIFileName = FilterAIBaseName + ".dbf";
    }
    if (TableFileExists(FilterFileName)) {
      ShowMessage(FilterBaseName + kFilterExistsSuffix);
      continue;
    }
    if (withAI && TableFileExists(FilterAIFileName)) {
      ShowMessage(FilterAIBaseName + kFilterAIExistsSuffix);
      continue;
    }
    if (MessageDlg(texts.createQuestion + FilterBaseName + "?", DlgType::Confirmation, mbYes | mbNo) == mrNo) continue;
    return true;
  }
}

bool TUtilsVOREL::HeaderStep(const NewBatchTexts& texts) {
  // Looked for before anything is created, so a missing header leaves no files to remove.
  const std::optional<fs::path> sourceHeader = FindNoCase(ReplaceKind(fs::path(SourceFileName), ".HDR"));
  if (!sourceHeader) {
    ShowMessage(texts.noHeader);
    return false;
  }
  const fs::path newHeader = FilterBaseName + ".HDR";
  auto fail = [this] {
    // The files are deleted before the name is cleared, because DeleteNewBatch works out what to
    // delete from FilterBaseName.
    DeleteNewBatch(false);
    FilterBaseName.clear();
    return Unexpected();
  };
  // The new certificate table is made here: opening a batch by name never creates one.
  {
    OMNVOREL_TBL created;
    created.Open(*main_.code, FilterBaseName, true);
    // Closed again at once, since the host opens the same table further down and tables are held
    // exclusively.
    if (!created.IsOpen() || created.Close() != 0) return fail();
  }
  if (!CopyTextFile(*sourceHeader, newHeader)) {
    // A reject run reports a failed copy in the words for a missing header; a filter run shows the
    // unexpected-error message.
    if (!texts.failedCopyAsNoHeader) return fail();
    DeleteNewBatch(false);
    FilterBaseName.clear();
    ShowMessage(texts.noHeader);
    return false;
  }
  if (!host_.FileOpen(FilterFileName, true)) {
    // The host lets go of the new batch and shows the source's name again before the files are
    // deleted.
    host_.FileClose();
    host_.UpdateCaption(SourceFileName);
    return fail();
  }
  // Cleared before the dialog opens, so the source batch's shipment is not carried into the new
  // one.
  host_.HeaderCopy().shipment.Clear();
  const bool accepted = host_.EditHeaderInformation(true);
  // Closed whatever the answer: a refused batch is about to be deleted, and an accepted one is
  // reopened exclusively by the caller to receive its rows.
  host_.FileClose();
  host_.UpdateCaption(SourceFileName);
  if (!accepted) {
    ShowMessage(kFilterHeaderIncompleteMessage);
    DeleteNewBatch(false);
    FilterBaseName.clear();
    return false;
  }
  return true;
}

void TUtilsVOREL::DeleteNewBatch(bool withAI) {
  // Relies on FilterBaseName and FilterDataPath from the last accepted name, so it has to run
  // before they are cleared or changed.
  const std::string name = NewBatchName();
  if (withAI) {
    DeleteBatchFiles(FilterDataPath, name, BatchKinds({".DBF", ".CDX", ".FPT", ".HDR", "A.DBF", "A.CDX", "A.FPT"}));
  } else {
    DeleteBatchFiles(FilterDataPath, name, BatchKinds({".DBF", ".CDX", ".FPT", ".HDR"}));
  }
}

bool TUtilsVOREL::Unexpected() {
  HideBusy();
  ShowMessageButtons(kUnexpectedErrorMessage, mbOK);
  return false;
}

void TUtilsVOREL::ShowBusy(const char* caption, const char* text) {
  // A second call while the window is up changes nothing, not even the caption. To show another
  // text, call HideBusy first, as GenerateRejectDatabase does between finding and writing.
  if (busy_) return;
  UserDialogs().ShowBusy(caption, text);
  busy_ = true;
}

void TUtilsVOREL::HideBusy() {
  if (!busy_) return;
  UserDialogs().HideBusy();
  busy_ = false;
}

// ---- the reject database ----------------------------------------------------------------------

namespace {

// The final true makes a failed header copy end with the missing-header message.
constexpr NewBatchTexts kRejectTexts = {kRejectNameCaption, kNoRejectNameMessage, kCreateRejectQuestion,
                                        kNoRejectHeaderMessage, true};

// Columns `first` to `last` (counted from 1) of a line, as far as the line reaches.
std::string Columns(std::string_view line, size_t first, size_t last) {
  // Columns 7 to 12 of "2003NY000123" give "000123"; a line cut after nine characters gives "000".
  // The size test is needed because substr throws when its start lies past the end.
  if (line.size() < first) return {};
  return std::string(line.substr(first - 1, last - first + 1));
}

}  // namespace

RejectFileKind RejectFileKindOf(const std::string& fileName) {
  // The kind comes from the file name alone, in any letter case; the contents are not looked at.
  const std::string kind = UpperAscii(fs::path(fileName).extension().string());
  if (kind == ".VRJ") return RejectFileKind::Vrj;
  if (kind == ".QIN") return RejectFileKind::Qin;
  if (kind == ".QRJ") return RejectFileKind::Qrj;
  return RejectFileKind::None;
}

std::vector<RejectEntry> ReadRejectEntries(const std::string& bytes, RejectFileKind kind) {
  std::vector<RejectEntry> entries;
  if (kind == RejectFileKind::None) return entries;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    // A last line without a line feed still counts: `end` becomes the size, and the next start
    // lies past it, which ends the loop.
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + at, end - at);
    at = end + 1;
    // Removes the carriage return of a CR LF line end, which would otherwise count as a column.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (trim(std::string(line)).empty()) continue;
    RejectEntry e;
    // In this layout "NY 000123" gives state "NY" and number "000123"; column 3 is passed over.
    if (kind == RejectFileKind::Qrj) {
      e.state = Columns(line, 1, 2);
      e.certNumber = Columns(line, 4, 9);
    } else {
      e.dataYear = Columns(line, 1, 4);
      e.state = Columns(line, 5, 6);
      e.certNumber = Columns(line, 7, 12);
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

bool TUtilsVOREL::CopyListedRows(TableSet& source, OMNVOREL_TBL& target, const std::vector<RejectEntry>& matches) {
  std::set<std::string> copied;
  for (const RejectEntry& e : matches) {
    if (!copied.insert(e.certNumber).second) continue;
    // A number that is not there is no failure: a listed certificate may have no
    // additional-information row. A hit leaves the source on the row that AppendCopy then takes.
    if (xbase::d4seek(source.table.data, e.certNumber) != xbase::r4found) continue;
    if (!AppendCopy(source.table.data, target.data)) return false;
  }
  return true;
}

int TUtilsVOREL::GenerateRejectDatabase(const std::string& rejectFileName) {
  ShowBusy(kRejectBusyCaption, kRejectBusyText);
  std::string bytes;
  // A file that cannot be read counts as empty, so the run ends with the no-rejects message.
  if (!ReadWholeFile(rejectFileName, bytes)) bytes.clear();
  const RejectFileKind kind = RejectFileKindOf(rejectFileName);
  const std::vector<RejectEntry> entries = ReadRejectEntries(bytes, kind);
  std::string dataYear, stateCode;
  // Without a header both values stay empty. An entry long enough for a six-character number also
  // has a two-character state, so none can match.
  if (const std::optional<fs::path> header = FindNoCase(ReplaceKind(fs::path(SourceFileName), ".HDR"))) {
    ReadHeaderStateAndYear(*header, dataYear, stateCode);
  }

  // Exits after this point go through here so that the source tables do not stay open; it hands
  // its argument back for use in a return.
  const auto finish = [this](int result) {
    HideBusy();
    CloseMainTable();
    CloseAITable();
    return result;
  };
  OpenMainTable(SourceFileName);
  const std::string aiName = WithoutKind(SourceFileName) + "A.DBF";
  const bool aiExists = !SourceFileName.empty() && TableFileExists(aiName);
  if (aiExists) OpenAITable(aiName);
  if (!main_.table.IsOpen() || (aiExists && !ai_.table.IsOpen())) {
    // A batch whose tables do not open lists nothing; an additional-information table that does
    // not open would lose the rows of the listed certificates.
    finish(0);
    Unexpected();
    return 0;
  }

  // A certificate is sought with all six characters of its number: a shorter key would find
  // every number it begins.
  std::vector<RejectEntry> matches;
  for (const RejectEntry& e : entries) {
    if (e.certNumber.size() != 6 || e.state != stateCode) continue;
    // A .QRJ line carries no year, so its state and number must be enough.
    if (kind != RejectFileKind::Qrj && e.dataYear != dataYear) continue;
    if (xbase::d4seek(main_.table.data, e.certNumber) != xbase::r4found) continue;
    // Repeated lines are kept, so the question counts lines rather than certificates;
    // CopyListedRows later drops the repeats.
    matches.push_back(e);
  }
  HideBusy();
  if (matches.empty()) {
    ShowMessage(kNoRejectsMessage);
    return finish(0);
  }
  const std::string question =
      matches.size() == 1 ? std::string(kOneRejectQuestion) : std::to_string(matches.size()) + kRejectsQuestionSuffix;
  if (AskConfirmation(question) != mrYes) return finish(0);
  if (!AskNewBatchName(aiExists, kRejectTexts)) return finish(0);
  // Taken over before HeaderStep, which works on the Filter... members and empties FilterBaseName
  // on most of its failures.
  RejectDataPath = FilterDataPath;
  RejectBaseName = FilterBaseName;
  RejectAIBaseName = aiExists ? FilterAIBaseName : (fs::path(FilterDataPath) / "").string();
  RejectFileName = RejectBaseName + ".dbf";
  RejectAIFileName = RejectAIBaseName + ".dbf";
  if (!HeaderStep(kRejectTexts)) {
    RejectBaseName.clear();
    return finish(0);
  }

  ShowBusy(kRejectWritingCaption, kRejectWritingText);
  bool written = true;
  {
    OMNVOREL_TBL target;
    // Opened in the source's context, so it has to be closed before CloseMainTable tears that
    // context down.
    target.Open(*main_.code, RejectBaseName, true);
    written = target.IsOpen() && CopyListedRows(main_, target, matches);
    if (target.IsOpen() && (xbase::d4flush(target.data) != 0 || target.Close() != 0)) written = false;
    maps_.clear();
  }
  CloseMainTable();
  if (written && aiExists) {
    OMNVOREL_TBL targetAI;
    targetAI.Open(*ai_.code, RejectAIBaseName, true);
    written = targetAI.IsOpen() && CopyListedRows(ai_, targetAI, matches);
    // Counted while the table is open; the number decides below whether its files are kept.
    const long rows = targetAI.IsOpen() ? xbase::d4recCount(targetAI.data) : 0;
    if (targetAI.IsOpen() && (xbase::d4flush(targetAI.data) != 0 || targetAI.Close() != 0)) written = false;
    maps_.clear();
    CloseAITable();
    if (written && rows == 0) {
      // None of the listed certificates had additional information, so the new batch is left with
      // its certificate table alone.
      DeleteBatchFiles(RejectDataPath, NewBatchName(), BatchKinds({"A.DBF", "A.FPT", "A.CDX"}));
    }
  }
  if (!written) {
    // A batch that did not receive every row is no reject database: none is left.
    DeleteNewBatch(aiExists);
    finish(0);
    Unexpected();
    return 0;
  }
  // The sets may be closed already; closing them again does nothing.
  return finish(1);
}

}  // namespace plox
