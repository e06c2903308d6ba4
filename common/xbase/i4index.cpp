// The index layer: opening, creating, building and closing a table's compound index, and keeping
// every tag in step with each stored row.
//
// Keys and filters are evaluated over row images (the stored bytes of a row), never over the
// table's record buffer, so that maintenance and builds leave the current row alone. A tag's
// expressions may not read memo fields: a memo rewritten in place would change the key of the
// row as it was stored, and the old entry could no longer be found.
//
// Write-back: changes stay in memory until the index is committed (the table is flushed or
// closes, gives its write lock back, or the index closes), always after the table's rows reached
// the disk. Before the first row change that changes a tag the file carries the mark of unwritten
// changes (Data4::PrepareRowChange), so that an index whose writer stopped in between is found
// damaged when next opened and is rebuilt from the rows, never trusted with rows missing. A build
// writes the whole file anew under a temporary name, renamed over the old one only when complete.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/platform/paths.h"
#include "common/xbase/expr4node.h"
#include "common/xbase/index4.h"

namespace xbase {

namespace fs = std::filesystem;

namespace {

// ---- expressions of a tag -----------------------------------------------------------------------

// True when the tree (or a calculation it calls) reads a memo field.
bool ReadsMemo(const ExprTree& tree) {
  return AnyExprNode(tree, [](const ExprNode& node) {
    return node.op == ExprOp::kFieldMemo ||
           (node.op == ExprOp::kCall && node.calc && ReadsMemo(*node.calc));
  });
}

char KeyTypeOf(ExprType type) {
  switch (type) {
    case ExprType::kNumeric: return 'N';
    case ExprType::kDate: return 'D';
    case ExprType::kLogical: return 'L';
    case ExprType::kCharacter: return 'C';
  }
  return 'C';
}

// Parses a tag's key and filter against the table. True when both are usable as a tag's; else
// `why` says what is wrong.
bool ParseTagExpressions(const Data4& d, const std::string& keyText, const std::string& filterText,
                         std::unique_ptr<ExprTree>* key, std::unique_ptr<ExprTree>* filter,
                         char* keyType, int* keyLength, std::string* why) {
  ExprError error;
  *key = ExprTree::Parse(keyText, d, nullptr, &error);
  if (!*key) {
    *why = "key expression \"" + keyText + "\": " + error.message;
    return false;
  }
  filter->reset();
  const bool hasFilter = filterText.find_first_not_of(' ') != std::string::npos;
  if (hasFilter) {
    *filter = ExprTree::Parse(filterText, d, nullptr, &error);
    if (!*filter) {
      *why = "filter expression \"" + filterText + "\": " + error.message;
      return false;
    }
    if ((*filter)->Type() != ExprType::kLogical) {
      *why = "filter expression \"" + filterText + "\" is not logical";
      return false;
    }
  }
  if (ReadsMemo(**key) || (*filter && ReadsMemo(**filter))) {
    *why = "a tag's expressions cannot read memo fields";
    return false;
  }
  *keyType = KeyTypeOf((*key)->Type());
  switch (*keyType) {
    case 'C':
      *keyLength = (*key)->ResultLength();
      if (*keyLength < 1 || *keyLength > cdxMaxKeyLength) {
        *why = "key expression \"" + keyText + "\" gives keys of " + std::to_string(*keyLength) +
               " characters (1 to " + std::to_string(cdxMaxKeyLength) + " fit a tag)";
        return false;
      }
      break;
    case 'L':
      *keyLength = 1;
      break;
    default:
      *keyLength = 8;
  }
  return true;
}

bool IsTagName(const std::string& name) {
  return name.size() <= static_cast<size_t>(cdxTagNameLength) && IsIdentifier(name);
}

// The changed current row is stored before the tags are built from the stored rows.
int StorePending(Data4& d) {
  const int rc = d.StoreChanged();
  return rc < 0 ? rc : 0;
}

int OutOfStep(Data4& d, const Tag4& t, const std::string& what) {
  if (d.index) d.index->outOfStep = true;
  return Error4(*d.code, e4index, Error4Kind::kOther,
                "The index of " + d.path.string() + " does not match the table (tag " +
                    t.cdx->Name() + ": " + what + "); it must be rebuilt");
}

// ---- unique tags --------------------------------------------------------------------------------

// The rows that a unique tag leaves out, computed from the stored rows once; `skip` is the row
// being stored now, which its caller enters itself.
int EnsureLeftOut(Data4& d, Tag4& t, long skip) {
  if (t.leftOutKnown) return 0;
  t.leftOut.clear();
  RowScanner rows(d);
  std::string key;
  // Rows stored in key order hold their entries one after another: the entry after the last one
  // found is looked at before the tag is searched from its root.
  CdxCursor finger(*t.cdx);
  bool fingerOn = false;
  const size_t keyLength = static_cast<size_t>(t.cdx->KeyLength());
  for (long n = 1; n <= d.recCount; ++n) {
    if (n == skip) continue;
    const std::string_view image = rows.Row(n);
    if (image.empty()) {
      return Error4(*d.code, e4read, Error4Kind::kOther,
                    "Row " + std::to_string(n) + " could not be read from " + d.path.string());
    }
    const RowImage row(d, image);
    if (!t.EntryOf(row, &key)) continue;
    const auto r = static_cast<uint32_t>(n);
    const bool next = fingerOn && finger.Next() && finger.RecNo() == r && finger.Key() == key;
    fingerOn = next || (key.size() == keyLength && finger.GoTo(key, r));
    if (!fingerOn) t.leftOut.emplace(key, r);
  }
  t.leftOutKnown = true;
  return 0;
}

// Enters the row into the tag. In a unique tag the lowest row number of a key is the one held.
int AddEntry(Data4& d, Tag4& t, const std::string& key, long n) {
  const auto r = static_cast<uint32_t>(n);
  if (!t.Unique()) {
    if (t.cdx->Insert(key, r) != 0) return OutOfStep(d, t, "row " + std::to_string(n) + " was there already");
    return 0;
  }
  if (t.probe.Seek(key) == r4found) {
    const uint32_t holder = t.probe.RecNo();
    if (holder == r) return OutOfStep(d, t, "row " + std::to_string(n) + " was there already");
    if (holder < r) {  // the key stays with the lower row; this one is left out
      if (t.leftOutKnown) t.leftOut.emplace(key, r);
      return 0;
    }
    if (t.cdx->Remove(key, holder) != 0) return OutOfStep(d, t, "a holder of a key could not be removed");
    if (t.leftOutKnown) t.leftOut.emplace(key, holder);
  }
  if (t.leftOutKnown) t.leftOut.erase({key, r});
  if (t.cdx->Insert(key, r) != 0) return OutOfStep(d, t, "row " + std::to_string(n) + " could not be entered");
  return 0;
}

// Takes the row out of the tag. In a unique tag the next row with the key takes its place.
int RemoveEntry(Data4& d, Tag4& t, const std::string& key, long n) {
  const auto r = static_cast<uint32_t>(n);
  const int rc = t.cdx->Remove(key, r);
  if (rc == cdxNoEntry) {
    // A row that a unique tag left out has its key held by another row; a row whose key no row
    // holds was entered under another key (its row changed outside the index).
    if (!t.Unique() || t.probe.Seek(key) != r4found) {
      return OutOfStep(d, t, "row " + std::to_string(n) + " was missing");
    }
    if (t.leftOutKnown) t.leftOut.erase({key, r});  // it was left out: nothing to take away
    return 0;
  }
  if (rc != 0) return OutOfStep(d, t, "row " + std::to_string(n) + " could not be removed");
  if (!t.Unique()) return 0;
  const int known = EnsureLeftOut(d, t, n);
  if (known != 0) return known;
  const auto next = t.leftOut.lower_bound({key, 0});
  if (next == t.leftOut.end() || next->first != key) return 0;
  const uint32_t heir = next->second;
  t.leftOut.erase(next);
  if (t.cdx->Insert(key, heir) != 0) return OutOfStep(d, t, "the next row of a key could not be entered");
  return 0;
}

}  // namespace

// ---- tags ---------------------------------------------------------------------------------------

void Tag4::KeyOf(const Expr4Source& row, std::string* out) const {
  switch (keyType) {
    case 'C': {
      std::string_view v;
      key->EvalString(row, &v);  // a fault gives the empty key, the same for the row each time
      const size_t len = static_cast<size_t>(keyLength);
      out->assign(v.data(), std::min(v.size(), len));
      out->resize(len, ' ');
      if (const CodePage4* cp = index->data->codePage) cp->ToStored(out);  // kept as the table stores texts
      return;
    }
    case 'L': {
      bool b = false;
      key->EvalLogical(row, &b);
      out->assign(1, b ? 'T' : 'F');
      return;
    }
    case 'D': {
      ExprDate date = 0;
      key->EvalDate(row, &date);
      *out = EncodeDateKey(static_cast<long>(date));
      return;
    }
    default: {
      double x = 0;
      key->EvalNumber(row, &x);
      *out = EncodeNumericKey(x);
      return;
    }
  }
}

bool Tag4::Passes(const Expr4Source& row) const {
  if (!filter) return true;
  bool in = false;
  filter->EvalLogical(row, &in);  // a fault counts as false, the same for the row each time
  return in;
}

std::string Tag4::SeekKey(std::string_view text) const {
  switch (keyType) {
    case 'N': return EncodeNumericKey(ValText(text));
    case 'D': {
      size_t b = 0;
      while (b < text.size() && text[b] == ' ') ++b;
      return EncodeDateKey(static_cast<long>(DateFromStored(text.substr(b))));
    }
    default: {
      std::string key(text);
      if (const CodePage4* cp = index->data->codePage) cp->ToStored(&key);
      return key;
    }
  }
}

Index4::~Index4() = default;

Tag4* Index4::Find(std::string_view name) const {
  for (const auto& t : tags) {
    if (plox::EqualsNoCase(t->cdx->Name(), name)) return t.get();
  }
  return nullptr;
}

void DeleteIndex4(Index4* index) { delete index; }

std::string_view RowScanner::Row(long n) {
  const std::string_view stored = StoredRow(n);
  if (!convert_ || stored.empty()) return stored;
  row_.assign(stored.data(), stored.size());
  d_.RowToWindows(row_.data());
  return row_;
}

std::string_view RowScanner::StoredRow(long n) {
  const size_t len = static_cast<size_t>(d_.layout.recordLen);
  if (const char* view = d_.file->View(d_.RowOffset(n), len)) return {view, len};
  if (n < first_ || n >= first_ + count_) {
    constexpr size_t kBlock = 256 * 1024;
    const long rows = std::max<long>(1, std::min<long>(d_.recCount - n + 1, static_cast<long>(kBlock / len)));
    block_.resize(static_cast<size_t>(rows) * len);
    first_ = n;
    count_ = rows;
    if (!d_.file->Read(d_.RowOffset(n), block_.data(), block_.size())) {
      count_ = 0;  // one row at a time then, so that a short file gives the rows it holds
      block_.resize(len);
      if (!d_.file->Read(d_.RowOffset(n), block_.data(), len)) return {};
      return block_;
    }
  }
  return std::string_view(block_).substr(static_cast<size_t>(n - first_) * len, len);
}

// ---- opening ------------------------------------------------------------------------------------

fs::path StructuralIndexPath(const Data4& d, const std::string& name, bool* exists) {
  *exists = false;
  fs::path folder = d.path.parent_path();
  std::string file;
  if (name.empty()) {
    file = CompanionName(d.path, ".CDX");
  } else {
    const fs::path p(name);
    if (p.has_parent_path()) folder = p.parent_path();
    file = p.filename().string();
    if (!plox::IsPlainFileName(file)) return {};
    if (!p.has_extension()) file += ".CDX";
  }
  if (std::optional<fs::path> found = plox::FindFileNoCase(folder, file)) {
    *exists = true;
    return *found;
  }
  return plox::JoinPath(folder, file);
}

namespace {

int ReadIndex(Data4& d, const fs::path& path) {
  Code4& c = *d.code;
  auto index = std::make_unique<Index4>(d);
  index->path = path;
  const CdxFile::KeyTypeOf keyTypeOf = [&d](const CdxTagInfo& info) {
    ExprError error;
    const auto tree = ExprTree::Parse(info.expression, d, nullptr, &error);
    return tree ? KeyTypeOf(tree->Type()) : 'C';
  };
  index->file.SetLeafBudget(static_cast<size_t>(std::max(c.indexLeaves, 1)));
  const int rc = index->file.Open(path, !d.file->Writable(), keyTypeOf);
  if (rc == e4open) {
    return Error4(c, e4open, Error4Kind::kOpen, "Index file could not be opened: " + index->file.ErrorText());
  }
  if (rc != 0) {
    return Error4(c, e4index, Error4Kind::kOpen,
                  "Damaged index (" + index->file.ErrorText() + "): " + path.string());
  }
  auto misfit = [&](const std::string& tag, const std::string& why) {
    return Error4(c, e4index, Error4Kind::kOpen,
                  "Index does not fit its table (tag " + tag + ": " + why + "): " + path.string());
  };
  for (int i = 0; i < index->file.TagCount(); ++i) {
    CdxTag& cdx = *index->file.TagAt(i);
    auto t = std::make_unique<Tag4>(*index, cdx);
    std::string why;
    if (!ParseTagExpressions(d, cdx.Expression(), cdx.Filter(), &t->key, &t->filter, &t->keyType,
                             &t->keyLength, &why)) {
      return misfit(cdx.Name(), why);
    }
    if (t->keyLength != cdx.KeyLength()) {
      return misfit(cdx.Name(), "keys of " + std::to_string(cdx.KeyLength()) +
                                    " bytes, the expression gives " + std::to_string(t->keyLength));
    }
    t->uniqueCode = cdx.Unique() ? r4uniqueContinue : 0;
    // Every entry names a row of the table; a tag of every row holds each row once.
    CdxCursor walk(cdx);
    for (bool on = walk.First(); on; on = walk.Next()) {
      if (walk.RecNo() < 1 || walk.RecNo() > static_cast<uint32_t>(d.recCount)) {
        return misfit(cdx.Name(), "an entry for row " + std::to_string(walk.RecNo()) + " of " +
                                      std::to_string(d.recCount));
      }
    }
    if (!cdx.Unique() && !t->filter && cdx.Count() != static_cast<size_t>(d.recCount)) {
      return misfit(cdx.Name(), std::to_string(cdx.Count()) + " entries for " +
                                    std::to_string(d.recCount) + " rows");
    }
    index->tags.push_back(std::move(t));
  }
  d.selectedTag = nullptr;
  d.index = std::unique_ptr<Index4, void (*)(Index4*)>(index.release(), DeleteIndex4);
  return 0;
}

}  // namespace

int OpenIndex(Data4& d, const fs::path& path) {
  if (d.file->LockIndexReading() != 0) {
    return Error4(*d.code, r4locked, Error4Kind::kOpen,
                  "Index cannot be read while another program writes the table: " + path.string());
  }
  const int rc = ReadIndex(d, path);
  if (rc != 0) d.file->UnlockIndexReading();
  return rc;
}

int OpenStructuralIndex(Data4& d) {
  bool exists = false;
  const fs::path path = StructuralIndexPath(d, {}, &exists);
  if (!exists) {
    return Error4(*d.code, e4open, Error4Kind::kOpen, "Index file does not exist: " + path.string());
  }
  return OpenIndex(d, path);
}

// ---- building and writing back ------------------------------------------------------------------

int RebuildIndex(Data4& d, size_t* leftOut) {
  if (leftOut != nullptr) *leftOut = 0;
  if (!d.index) return 0;
  Index4& index = *d.index;
  std::vector<CdxKeyList> lists;
  lists.reserve(index.tags.size());
  for (const auto& t : index.tags) {
    lists.emplace_back(t->keyLength);
    lists.back().Reserve(static_cast<size_t>(d.recCount));
  }
  RowScanner rows(d);
  std::string key;
  for (long n = 1; n <= d.recCount; ++n) {
    const std::string_view image = rows.Row(n);
    if (image.empty()) {
      return Error4(*d.code, e4read, Error4Kind::kOther,
                    "Row " + std::to_string(n) + " could not be read to index " + d.path.string());
    }
    const RowImage row(d, image);
    for (size_t i = 0; i < index.tags.size(); ++i) {
      if (index.tags[i]->EntryOf(row, &key)) lists[i].Add(key, static_cast<uint32_t>(n));
    }
  }
  for (size_t i = 0; i < index.tags.size(); ++i) {
    Tag4& t = *index.tags[i];
    size_t dropped = 0;
    const int rc = t.cdx->Build(lists[i], &dropped);
    if (rc != 0 && rc != r4unique) {
      return Error4(*d.code, e4index, Error4Kind::kOther, "Tag " + t.cdx->Name() + " could not be built");
    }
    if (leftOut != nullptr) *leftOut += dropped;
    t.leftOut.clear();
    t.leftOutKnown = false;
    t.cursorRow = 0;
  }
  index.outOfStep = false;
  return CommitIndex(d);
}

int CommitIndex(Data4& d) {
  if (!d.index) return 0;
  Index4& index = *d.index;
  // The rows the index describes reach the disk before the index says it describes them.
  const int rc = d.WriteBack(true);
  if (rc != 0) return rc;
  if (index.outOfStep) {
    return Error4(*d.code, e4index, Error4Kind::kOther,
                  "The index of " + d.path.string() + " may not match the table; it must be rebuilt");
  }
  if (index.file.Flush(true) != 0) {
    return Error4(*d.code, e4write, Error4Kind::kOther, "Index could not be written: " + index.file.ErrorText());
  }
  index.marked = false;
  return 0;
}

// ---- which rows change a tag ---------------------------------------------------------------------

bool Tag4::MayChange(const Data4& d, std::string_view oldImage, std::string_view newImage) {
  if (!readsLearned) {
    readsLearned = true;
    readRanges.clear();
    // Tags call no named calculations and read no memo (ParseTagExpressions), so key and filter
    // depend only on the bytes of the fields they name, the deletion flag and the table's
    // settings, which both images share. Anything else is evaluated every time.
    bool other = false;
    auto note = [&](const ExprNode& node) {
      switch (node.op) {
        case ExprOp::kFieldText:
        case ExprOp::kFieldNumber:
        case ExprOp::kFieldLogical:
        case ExprOp::kFieldDate: {
          if (node.field < 0 || node.field >= d.FieldCount()) {
            other = true;
            break;
          }
          const Field4& f = *d.fields[static_cast<size_t>(node.field)];
          readRanges.emplace_back(static_cast<size_t>(f.offset), static_cast<size_t>(d.FieldAt(node.field).len));
          break;
        }
        case ExprOp::kDeleted:
        case ExprOp::kNotDeleted: readRanges.emplace_back(0, 1); break;
        case ExprOp::kFieldMemo:
        case ExprOp::kCall: other = true; break;
        default: break;
      }
      return other;
    };
    AnyExprNode(*key, note);
    if (!other && filter) AnyExprNode(*filter, note);
    readsKnown = !other;
    std::sort(readRanges.begin(), readRanges.end());
    readRanges.erase(std::unique(readRanges.begin(), readRanges.end()), readRanges.end());
  }
  if (!readsKnown || oldImage.empty() || oldImage.size() != newImage.size()) return true;
  for (const auto& [offset, length] : readRanges) {
    if (offset + length > oldImage.size()) return true;
    if (std::memcmp(oldImage.data() + offset, newImage.data() + offset, length) != 0) return true;
  }
  return false;
}

// ---- the table's hooks --------------------------------------------------------------------------

namespace {

// After the tags of the open index took a row change: an index that could not read a leaf back
// took it for empty, and no longer matches the rows. `result`, or e4index for that when it was 0.
int AfterLeafReads(Data4& d, int result) {
  Index4& idx = *d.index;
  if (!idx.file.ReadFailed()) return result;
  idx.outOfStep = true;
  if (result != 0) return result;
  return Error4(*d.code, e4index, Error4Kind::kOther, "The " + idx.file.ErrorText() + "; the index must be rebuilt");
}

}  // namespace

int Data4::NotifyRowWrite(long n, std::string_view oldImage, std::string_view newImage) {
  int result = 0;
  if (index) {
    Index4& idx = *index;
    const RowImage before(*this, oldImage);
    const RowImage after(*this, newImage);
    for (const auto& tp : idx.tags) {
      Tag4& t = *tp;
      if (!t.MayChange(*this, oldImage, newImage)) continue;  // the fields it reads are as they were
      const bool oldIn = !oldImage.empty() && t.EntryOf(before, &t.oldKey);
      const bool newIn = t.EntryOf(after, &t.newKey);
      if (oldIn == newIn && (!oldIn || t.oldKey == t.newKey)) continue;  // the tag is unchanged
      if (t.cursorRow == n) t.cursorRow = 0;  // its place moved: found again from the new key
      int rc = oldIn ? RemoveEntry(*this, t, t.oldKey, n) : 0;
      if (rc == 0 && newIn) rc = AddEntry(*this, t, t.newKey, n);
      if (rc != 0 && result == 0) result = rc;
    }
  }
  if (index) result = AfterLeafReads(*this, result);
  if (rowWriteHook) {
    const int rc = rowWriteHook(*this, n, oldImage, newImage);
    if (result == 0) result = rc;
  }
  return result;
}

int Data4::NotifyRowGone(long n, std::string_view image) {
  if (!index) return 0;
  Index4& idx = *index;
  int result = 0;
  const RowImage before(*this, image);
  for (const auto& tp : idx.tags) {
    Tag4& t = *tp;
    if (!t.EntryOf(before, &t.oldKey)) continue;
    if (t.cursorRow == n) t.cursorRow = 0;
    const int rc = RemoveEntry(*this, t, t.oldKey, n);
    if (rc != 0 && result == 0) result = rc;
  }
  return AfterLeafReads(*this, result);
}

bool Data4::RowChangesIndex(std::string_view oldImage, std::string_view newImage) {
  if (!index) return true;
  const RowImage before(*this, oldImage);
  const RowImage after(*this, newImage);
  for (const auto& tp : index->tags) {
    Tag4& t = *tp;
    if (!t.MayChange(*this, oldImage, newImage)) continue;
    const bool oldIn = !oldImage.empty() && t.EntryOf(before, &t.oldKey);
    const bool newIn = t.EntryOf(after, &t.newKey);
    if (oldIn != newIn || (oldIn && t.oldKey != t.newKey)) return true;
  }
  return false;
}

void Data4::RowWriteFailed(long n, std::string_view oldImage) {
  // A failed append is no row of the table: neither the count nor the index has it.
  if (!index || oldImage.empty()) return;
  // What the file holds of the row now, as the table reads it.
  std::string found(static_cast<size_t>(layout.recordLen), '\0');
  if (file->Read(RowOffset(n), found.data(), found.size())) {
    RowToWindows(found.data());
    if (found == oldImage) return;
  }
  index->outOfStep = true;
}

int Data4::RebuildTags() { return RebuildIndex(*this, nullptr); }

int Data4::PrepareRowChange() {
  if (index) {
    if (index->marked) return 0;
    if (index->file.MarkUnflushed() != 0) {
      return Error4(*code, e4write, Error4Kind::kOther, "Index could not be written: " + index->file.ErrorText());
    }
    index->marked = true;
    return 0;
  }
  // The table's own index is not open: when it exists it would no longer match the rows, so it
  // is marked damaged and built again when next opened.
  if (indexGuarded) return 0;
  bool exists = false;
  const fs::path cdx = StructuralIndexPath(*this, {}, &exists);
  if (exists) {
    std::string why;
    if (CdxFile::MarkDamaged(cdx, &why) != 0) {
      return Error4(*code, e4write, Error4Kind::kOther, "Index could not be marked out of date: " + why);
    }
  }
  indexGuarded = true;
  return 0;
}

int Data4::CloseIndex() {
  const int rc = CommitIndex(*this);
  // An index that could not be committed is left as its file is (marked), not written as it goes.
  if (rc != 0 && index) index->file.Discard();
  selectedTag = nullptr;
  index.reset();
  indexGuarded = false;
  if (file) file->UnlockIndexReading();
  return rc;
}

// ---- operations ---------------------------------------------------------------------------------

std::vector<std::pair<std::string, long>> t4leftOut(Tag4* t) {
  std::vector<std::pair<std::string, long>> out;
  if (t == nullptr || t->index == nullptr || t->index->data == nullptr || !t->Unique()) return out;
  if (EnsureLeftOut(*t->index->data, *t, 0) != 0) return out;
  out.reserve(t->leftOut.size());
  for (const auto& [key, row] : t->leftOut) out.emplace_back(key, static_cast<long>(row));
  return out;
}

Index4* i4open(Data4* d, const std::string& name) {
  if (d == nullptr) return nullptr;
  if (d->index) return d->index.get();
  bool exists = false;
  const fs::path path = StructuralIndexPath(*d, name, &exists);
  if (!exists) {
    Error4(*d->code, e4open, Error4Kind::kOpen,
           "Index file does not exist: " + (path.empty() ? name : path.string()));
    return nullptr;
  }
  if (OpenIndex(*d, path) != 0) return nullptr;
  return d->index.get();
}

Index4* i4create(Data4* d, const std::string& name, const std::vector<Tag4Info>& tagList) {
  if (d == nullptr) return nullptr;
  Code4& c = *d->code;
  auto fail = [&](int code, const std::string& text) -> Index4* {
    Error4(c, code, Error4Kind::kCreate, text);
    return nullptr;
  };
  if (!d->file->Writable()) return fail(e4create, "Table is open read-only: " + d->path.string());
  if (tagList.empty()) return fail(e4create, "An index needs at least one tag: " + d->path.string());

  struct Parsed {
    CdxTagInfo info;
    std::unique_ptr<ExprTree> key;
    std::unique_ptr<ExprTree> filter;
    int uniqueCode = 0;
  };
  std::vector<Parsed> parsed;
  for (const Tag4Info& in : tagList) {
    Parsed p;
    p.info.name = plox::UpperAscii(in.name);
    if (!IsTagName(p.info.name)) return fail(e4create, "Not a tag name: \"" + in.name + "\"");
    for (const Parsed& seen : parsed) {
      if (seen.info.name == p.info.name) return fail(e4create, "Tag " + p.info.name + " is listed twice");
    }
    std::string why;
    if (!ParseTagExpressions(*d, in.expression, in.filter, &p.key, &p.filter, &p.info.keyType,
                             &p.info.keyLength, &why)) {
      return fail(e4expr, "Tag " + p.info.name + " not created (" + why + ")");
    }
    p.info.expression = in.expression;
    p.info.filter = p.filter ? in.filter : std::string();
    p.info.unique = in.unique != 0;
    p.info.descending = in.descending;
    p.uniqueCode = in.unique;
    parsed.push_back(std::move(p));
  }

  bool exists = false;
  const fs::path path = StructuralIndexPath(*d, name, &exists);
  if (path.empty()) return fail(e4create, "Not an index name: \"" + name + "\"");
  if (exists && c.safety != 0) return fail(e4create, "File exists: " + path.string());
  const int stored = StorePending(*d);
  if (stored < 0) return nullptr;
  d->selectedTag = nullptr;
  // The index open now is replaced: what it holds in memory is not written. Its file keeps its
  // mark, if it has one, until the new file takes its name.
  if (d->index) d->index->file.Discard();
  d->index.reset();

  auto index = std::make_unique<Index4>(*d);
  index->path = path;
  std::vector<CdxTagInfo> infos;
  for (const Parsed& p : parsed) infos.push_back(p.info);
  index->file.SetLeafBudget(static_cast<size_t>(std::max(c.indexLeaves, 1)));
  if (index->file.Create(path, infos, true, false) != 0) {
    return fail(e4create, "Index file could not be created: " + index->file.ErrorText());
  }
  for (size_t i = 0; i < parsed.size(); ++i) {
    auto t = std::make_unique<Tag4>(*index, *index->file.TagAt(static_cast<int>(i)));
    t->key = std::move(parsed[i].key);
    t->filter = std::move(parsed[i].filter);
    t->keyType = parsed[i].info.keyType;
    t->keyLength = parsed[i].info.keyLength;
    t->uniqueCode = parsed[i].uniqueCode;
    index->tags.push_back(std::move(t));
  }
  d->index = std::unique_ptr<Index4, void (*)(Index4*)>(index.release(), DeleteIndex4);
  size_t leftOut = 0;
  if (RebuildIndex(*d, &leftOut) != 0 || d->SetStructuralIndexFlag(true) != 0) {
    d->index.reset();
    return nullptr;
  }
  // A repeated key in a unique tag is no failure: the row is left out of that tag and the build
  // says so through the context's error code.
  if (leftOut > 0) c.errorCode = c.defaultUniqueError;
  return d->index.get();
}

int i4close(Index4* i) {
  if (i == nullptr) return e4parm;
  Data4& d = *i->data;
  if (d.index.get() != i) return e4parm;
  return d.CloseIndex();
}

int d4reindex(Data4* d) {
  if (d == nullptr) return e4parm;
  if (!d->file->Writable()) {
    return Error4(*d->code, e4write, Error4Kind::kOther, "Table is open read-only: " + d->path.string());
  }
  if (!d->index) {
    // The table's own index could not be opened (it reports itself damaged): built again from the
    // tags its file describes. Nothing to do for a table without one.
    bool exists = false;
    const fs::path path = StructuralIndexPath(*d, {}, &exists);
    if (!exists) return 0;
    std::vector<CdxTagInfo> infos;
    std::string why;
    if (CdxFile::ReadTagList(path, &infos, &why) != 0) {
      return Error4(*d->code, e4index, Error4Kind::kOther,
                    "Index cannot be rebuilt, its tags cannot be read (" + why + "): " + path.string());
    }
    std::vector<Tag4Info> tags;
    for (const CdxTagInfo& info : infos) {
      tags.push_back({info.name, info.expression, info.filter, info.unique ? r4uniqueContinue : 0, info.descending});
    }
    Code4& c = *d->code;
    const int safety = c.safety;
    c.safety = 0;
    const int error = c.errorCode;
    Index4* rebuilt = i4create(d, {}, tags);
    c.safety = safety;
    if (rebuilt == nullptr) return c.errorCode != 0 ? c.errorCode : e4index;
    c.errorCode = error;  // a repeated key of a unique tag is no failure of the rebuild
    return 0;
  }
  const int stored = StorePending(*d);
  if (stored < 0) return stored;
  return RebuildIndex(*d, nullptr);
}

}  // namespace xbase
