// Tags: finding and selecting them, moving in a tag's order, and seeks.
//
// The table's place in a tag is the tag's cursor. After a move it stands on the current row's
// entry; when the row was changed, moved in another order or reached with d4go, the cursor is
// placed again from the row's key, so that a skip always starts from where the row stands in the
// tag now. A row that is not in the tag (outside its filter) stands between the entries around
// its key: the next row forward is the first entry after it, the next backward the last before.
#include <string>

#include "common/xbase/index4.h"

namespace xbase {

namespace {

// An index that could not read a leaf back took it for empty: where a move ended is not known.
int IndexReadFailure(Data4& d, Tag4& t) {
  t.cursorRow = 0;
  if (d.index) d.index->outOfStep = true;
  return Error4(*d.code, e4index, Error4Kind::kOther,
                "The " + t.index->file.ErrorText() + "; the index must be rebuilt");
}

// Past the last row: the table stands on no row.
int StandAtEnd(Data4& d, Tag4& t, bool alsoBof) {
  if (t.index->file.ReadFailed()) return IndexReadFailure(d, t);
  t.cursorRow = 0;
  d.recNo = d.recCount + 1;
  d.eof = true;
  d.bof = alsoBof;
  d.BlankRecord();
  return r4eof;
}

// The row of the cursor's entry becomes the current row.
int StandOnCursor(Data4& d, Tag4& t) {
  if (t.index->file.ReadFailed()) return IndexReadFailure(d, t);
  t.cursorRow = 0;
  const long n = static_cast<long>(t.cursor.RecNo());
  if (n < 1 || n > d.recCount) {
    return Error4(*d.code, e4index, Error4Kind::kOther,
                  "Tag " + t.cdx->Name() + " of " + d.path.string() + " names row " +
                      std::to_string(n) + ", which the table does not hold; the index must be rebuilt");
  }
  const int rc = d.ReadRow(n);
  if (rc == 0) t.cursorRow = n;
  return rc;
}

// Places the cursor for the current row: true when it stands on the row's own entry; otherwise
// it stands on the first entry after the row's place (or past the end).
bool PlaceCursor(Data4& d, Tag4& t) {
  if (t.cursorRow == d.recNo && t.cursor.RecNo() == static_cast<uint32_t>(d.recNo) &&
      t.cursor.OnEntry()) {
    return true;
  }
  t.KeyOf(d, &t.newKey);
  const bool on = t.cursor.GoTo(t.newKey, static_cast<uint32_t>(d.recNo));
  t.cursorRow = on ? d.recNo : 0;
  return on;
}

// The tag that seeks use: the selected one, else the table's first tag.
Tag4* SeekTag(Data4& d) {
  Tag4* t = d4tagDefault(&d);
  if (t == nullptr) Error4(*d.code, e4index, Error4Kind::kOther, "No tag to seek in: " + d.path.string());
  return t;
}

// A stored key matched by a seek key: a character key by the stored keys it begins.
bool SeekMatches(const Tag4& t, std::string_view stored, std::string_view key) {
  if (t.keyType == 'N' || t.keyType == 'D') return stored == key;
  return key.size() <= stored.size() && stored.substr(0, key.size()) == key;
}

// Lands the table where a cursor seek stopped and answers the seek's result.
int Land(Data4& d, Tag4& t, int found) {
  if (found == r4eof) return StandAtEnd(d, t, false);
  const int rc = StandOnCursor(d, t);
  return rc != 0 ? rc : found;
}

// A seek text in the tag's stored key form: numeric and date texts encoded into `encoded`,
// character texts as they are.
std::string_view StoredSeekKey(const Tag4& t, std::string_view text, std::string* encoded) {
  if (t.keyType != 'N' && t.keyType != 'D' && t.index->data->codePage == nullptr) return text;
  *encoded = t.SeekKey(text);
  return *encoded;
}

int SeekIn(Data4& d, Tag4& t, std::string_view text) {
  std::string encoded;
  return Land(d, t, t.cursor.Seek(StoredSeekKey(t, text, &encoded)));
}

int SeekNextIn(Data4& d, Tag4& t, std::string_view text) {
  std::string encoded;
  const std::string_view key = StoredSeekKey(t, text, &encoded);
  if (d.OnRow() && PlaceCursor(d, t) &&
      SeekMatches(t, t.cursor.Key(), key)) {
    t.cursorRow = 0;
    if (!t.cursor.Next()) return StandAtEnd(d, t, false);
    return Land(d, t, SeekMatches(t, t.cursor.Key(), key) ? r4found : r4after);
  }
  return Land(d, t, t.cursor.Seek(key));
}

}  // namespace

int Data4::MoveInTag(Move how, long n) {
  Tag4& t = *selectedTag;
  CdxCursor& c = t.cursor;
  switch (how) {
    case Move::kTop:
      if (!c.First()) return StandAtEnd(*this, t, true);
      return StandOnCursor(*this, t);
    case Move::kBottom:
      if (!c.Last()) return StandAtEnd(*this, t, true);
      return StandOnCursor(*this, t);
    case Move::kSkip:
      break;
  }
  if (recNo < 1 && !eof) {
    return Error4(*code, e4parm, Error4Kind::kOther, "No current row to skip from in " + path.string());
  }
  if (n == 0) return eof ? r4eof : ReadRow(recNo);
  const bool fromEnd = eof;
  const bool on = !fromEnd && PlaceCursor(*this, t);
  if (n > 0) {
    if (fromEnd) return StandAtEnd(*this, t, false);
    unsigned long steps = static_cast<unsigned long>(n);
    if (!on) {  // the first step is the entry after the row's place
      if (!c.OnEntry()) return StandAtEnd(*this, t, false);
      --steps;
    }
    for (; steps > 0; --steps) {
      if (!c.Next()) return StandAtEnd(*this, t, false);
    }
    return StandOnCursor(*this, t);
  }
  unsigned long steps = static_cast<unsigned long>(-(n + 1)) + 1;
  if (fromEnd) {
    if (!c.Last()) {
      StandAtEnd(*this, t, true);
      return r4bof;
    }
    --steps;
  }
  for (; steps > 0; --steps) {
    if (!c.Prior()) {  // before the first row: the table stays on the first
      if (!c.First()) {
        StandAtEnd(*this, t, true);
        return r4bof;
      }
      const int rc = StandOnCursor(*this, t);
      if (rc != 0) return rc;
      bof = true;
      return r4bof;
    }
  }
  return StandOnCursor(*this, t);
}

// ---- operations ---------------------------------------------------------------------------------

Tag4* d4tag(Data4* d, const std::string& name) {
  if (d == nullptr) return nullptr;
  Tag4* t = d->index ? d->index->Find(name) : nullptr;
  if (t == nullptr) {
    Error4(*d->code, e4tagName, Error4Kind::kOther, "No tag " + name + " in the index of " + d->path.string());
  }
  return t;
}

Tag4* d4tagDefault(Data4* d) {
  if (d == nullptr) return nullptr;
  if (d->selectedTag != nullptr) return d->selectedTag;
  if (d->index && !d->index->tags.empty()) return d->index->tags.front().get();
  return nullptr;
}

Tag4* d4tagNext(Data4* d, Tag4* tag) {
  if (d == nullptr || !d->index) return nullptr;
  const auto& tags = d->index->tags;
  if (tag == nullptr) return tags.empty() ? nullptr : tags.front().get();
  for (size_t i = 0; i + 1 < tags.size(); ++i) {
    if (tags[i].get() == tag) return tags[i + 1].get();
  }
  return nullptr;
}

void d4tagSelect(Data4* d, Tag4* tag) {
  if (d == nullptr) return;
  if (tag != nullptr && (!d->index || tag->index != d->index.get())) {
    Error4(*d->code, e4parm, Error4Kind::kOther, "The tag is not one of " + d->path.string());
    return;
  }
  d->selectedTag = tag;
}

Tag4* d4tagSelected(Data4* d) { return d == nullptr ? nullptr : d->selectedTag; }

std::string t4alias(Tag4* t) { return t == nullptr ? std::string() : t->cdx->Name(); }
std::string t4expr(Tag4* t) { return t == nullptr ? std::string() : t->cdx->Expression(); }
std::string t4filter(Tag4* t) { return t == nullptr ? std::string() : t->cdx->Filter(); }
long t4count(Tag4* t) { return t == nullptr ? 0 : static_cast<long>(t->cdx->Count()); }

int d4seek(Data4* d, std::string_view key) {
  if (d == nullptr) return e4parm;
  const int left = d->LeaveRow();
  if (left < 0) return left;
  Tag4* t = SeekTag(*d);
  if (t == nullptr) return e4index;
  return SeekIn(*d, *t, key);
}

int d4seekNext(Data4* d, std::string_view key) {
  if (d == nullptr) return e4parm;
  const int left = d->LeaveRow();
  if (left < 0) return left;
  Tag4* t = SeekTag(*d);
  if (t == nullptr) return e4index;
  return SeekNextIn(*d, *t, key);
}

bool d4seekFindsCurrent(Data4* d, std::string_view key) {
  if (d == nullptr || d->changed || d->appending || !d->OnRow() || !d->file->HeldAlone()) return false;
  Tag4* t = d4tagDefault(d);
  if (t == nullptr || t->keyType != 'C' || t->cdx->Descending() || d->codePage != nullptr) return false;
  const CdxCursor& c = t->cursor;
  if (t->cursorRow != d->recNo || c.RecNo() != static_cast<uint32_t>(d->recNo) || !c.OnCurrentEntry()) return false;
  if (!SeekMatches(*t, c.Key(), key)) return false;
  // The entries a key matches stand together in the tag's order: the first of them is the one
  // whose predecessor does not match.
  CdxCursor before = c;
  return !before.Prior() || !SeekMatches(*t, before.Key(), key);
}

int d4seekDouble(Data4* d, double key) {
  if (d == nullptr) return e4parm;
  const int left = d->LeaveRow();
  if (left < 0) return left;
  Tag4* t = SeekTag(*d);
  if (t == nullptr) return e4index;
  if (t->keyType != 'N' && t->keyType != 'D') {
    return Error4(*d->code, e4parm, Error4Kind::kOther,
                  "Tag " + t->cdx->Name() + " has character keys; seek it with a text");
  }
  return Land(*d, *t, t->cursor.Seek(EncodeNumericKey(key)));
}

}  // namespace xbase
