// One tag's B+ tree: build, insert and remove with splits and merges, look-ups and the cursor.
//
// Invariants kept after every change: every leaf holds at most 488 bytes of entries and keys
// (compressed as they are written), every interior node at most 500 / (key length + 8) entries,
// each interior entry carries the key and record number of the last entry under its child,
// siblings on each level are linked left to right, and only the root may be empty.
#include <algorithm>
#include <cstring>

#include "common/xbase/cdxnode.h"
#include "common/xbase/xbase.h"

namespace xbase {

namespace {

// Keeps one tag's entries, pairs of key and record number, in nodes that a shared store holds by
// slot number, and lets cursors walk them in order. Insert and Remove descend from root_ to a
// leaf, note the steps taken, change the leaf and then work back up those steps to mend sizes,
// separators and badly filled nodes; Build replaces the whole tree at once. Each change raises
// version_, which tells a cursor that its slot and index must be searched again from its copied
// entry. Insert, Remove, the look-ups and the cursor moves call Settle before fetching a node; the
// private helpers do not.
const uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Moves entries [from, end) of `src` to the end of `dst` (keys, record numbers and, for
// interior nodes, children and sizes).
void MoveTail(const CdxKeyFormat& f, CdxNode& src, int from, CdxNode& dst) {
  // Neither keyBytes nor the sibling links are touched here. SplitLeaf recounts the bytes of both
  // nodes afterwards, MergeLeaf stores a sum it took beforehand, and the callers mend the links.
  // With `from` 0 the source ends up empty, which is how merges use it.
  const size_t len = static_cast<size_t>(f.length);
  const auto at = static_cast<size_t>(from);
  dst.keys.insert(dst.keys.end(), src.keys.begin() + static_cast<long>(at * len), src.keys.end());
  src.keys.resize(at * len);
  dst.recNos.insert(dst.recNos.end(), src.recNos.begin() + static_cast<long>(at), src.recNos.end());
  src.recNos.resize(at);
  if (!src.leaf) {
    dst.children.insert(dst.children.end(), src.children.begin() + static_cast<long>(at),
                        src.children.end());
    src.children.resize(at);
    dst.sizes.insert(dst.sizes.end(), src.sizes.begin() + static_cast<long>(at), src.sizes.end());
    src.sizes.resize(at);
  }
  src.dirty = dst.dirty = true;
}

// Later entries move down one place, so key pointers and indexes at or past `i` no longer hold
// after the call. keyBytes is left as it was; Remove works out the change in bytes before it
// erases from a leaf.
void EraseEntry(const CdxKeyFormat& f, CdxNode& n, int i) {
  const size_t len = static_cast<size_t>(f.length);
  const auto at = static_cast<size_t>(i);
  n.keys.erase(n.keys.begin() + static_cast<long>(at * len),
               n.keys.begin() + static_cast<long>((at + 1) * len));
  n.recNos.erase(n.recNos.begin() + static_cast<long>(at));
  if (!n.leaf) {
    n.children.erase(n.children.begin() + static_cast<long>(at));
    n.sizes.erase(n.sizes.begin() + static_cast<long>(at));
  }
  n.dirty = true;
}

// Replaces the key and record number of entry `i` but not its child or its size. When both are the
// same already the node is not marked dirty, so carrying an unchanged separator upwards costs no
// write.
void SetEntryKey(const CdxKeyFormat& f, CdxNode& n, int i, const uint8_t* key, uint32_t recNo) {
  uint8_t* dst = n.keys.data() + static_cast<size_t>(i) * static_cast<size_t>(f.length);
  if (n.recNos[static_cast<size_t>(i)] == recNo &&
      std::memcmp(dst, key, static_cast<size_t>(f.length)) == 0)
    return;
  std::memcpy(dst, key, static_cast<size_t>(f.length));
  n.recNos[static_cast<size_t>(i)] = recNo;
  n.dirty = true;
}

// Bytes of the leaf that `a` followed by `b` would make.
int MergedLeafBytes(const CdxKeyFormat& f, const CdxNode& a, const CdxNode& b) {
  // The width of an entry depends on the largest record number in its node, so it has to be taken
  // over both leaves: one high number in `b` can widen the entries that come from `a`.
  const uint32_t maxRec = std::max(MaxRecNo(a), MaxRecNo(b));
  // The first key of `b` is sized without a predecessor now, but would follow the last key of `a`
  // once merged. If it takes 12 bytes alone and 3 after that key, joint is -9. Both leaves must
  // hold an entry.
  const int joint = StoredBytes(f, a.KeyAt(f, a.Count() - 1), b.KeyAt(f, 0)) -
                    StoredBytes(f, nullptr, b.KeyAt(f, 0));
  return (a.Count() + b.Count()) * EntryBytes(f, maxRec) + static_cast<int>(a.keyBytes) +
         static_cast<int>(b.keyBytes) + joint;
}

// Where an overfull leaf is cut: the first index of each new node to the right. Two nodes of
// about equal bytes when that works; with `atEnd` (an entry appended at the right end of the
// tree) the left node stays full and the new entry starts the next one.
std::vector<int> PlanLeafCuts(const CdxKeyFormat& f, const CdxNode& leaf, bool atEnd) {
  const int n = leaf.Count();
  // stored[i] is the size of key i after key i-1, full[i] its size when it opens a node. Both are
  // needed because a cut at i turns the first into the second.
  std::vector<int> stored(static_cast<size_t>(n)), full(static_cast<size_t>(n));
  std::vector<long> sum(static_cast<size_t>(n) + 1, 0);  // sum[i]: stored bytes of 0..i-1
  // The largest record number of entries 0..i-1 and of i..n-1: each cut is sized without
  // walking its entries again.
  std::vector<uint32_t> maxBefore(static_cast<size_t>(n) + 1, 0), maxFrom(static_cast<size_t>(n) + 1, 0);
  for (int i = 0; i < n; ++i) {
    full[static_cast<size_t>(i)] = StoredBytes(f, nullptr, leaf.KeyAt(f, i));
    stored[static_cast<size_t>(i)] =
        i > 0 ? StoredBytes(f, leaf.KeyAt(f, i - 1), leaf.KeyAt(f, i)) : full[0];
    sum[static_cast<size_t>(i) + 1] = sum[static_cast<size_t>(i)] + stored[static_cast<size_t>(i)];
    maxBefore[static_cast<size_t>(i) + 1] = std::max(maxBefore[static_cast<size_t>(i)], leaf.recNos[static_cast<size_t>(i)]);
  }
  for (int i = n - 1; i >= 0; --i) {
    maxFrom[static_cast<size_t>(i)] = std::max(maxFrom[static_cast<size_t>(i) + 1], leaf.recNos[static_cast<size_t>(i)]);
  }
  // With stored sizes 10, 2, 3, 4 the sums are 0, 10, 12, 15, 19. If key 2 takes 9 bytes in full,
  // the keys of node 2..3 take 9 + (19 - 15) = 13 bytes, to which the two entries' own bytes are
  // added. The range must not be empty.
  auto bytes = [&](int a, int b, uint32_t maxRec) {  // a node of entries a..b-1, maxRec the largest record number
    return (b - a) * EntryBytes(f, maxRec) + full[static_cast<size_t>(a)] +
           static_cast<int>(sum[static_cast<size_t>(b)] - sum[static_cast<size_t>(a) + 1]);
  };
  // Keys that arrive in ascending tag order would leave a row of half-full leaves if each split
  // were even. Cutting before the last entry leaves the left node filled instead.
  if (atEnd && n > 1 && bytes(0, n - 1, maxBefore[static_cast<size_t>(n) - 1]) <= kLeafRoom) return {n - 1};
  int best = -1, bestScore = 0;
  for (int k = 1; k < n; ++k) {
    const int l = bytes(0, k, maxBefore[static_cast<size_t>(k)]), r = bytes(k, n, maxFrom[static_cast<size_t>(k)]);
    if (l > kLeafRoom || r > kLeafRoom) continue;
    // The larger half is what counts: a cut into 200 and 300 bytes scores 300 and loses to one
    // into 260 and 240, which scores 260. On equal scores the leftmost cut stays.
    const int score = std::max(l, r);
    if (best < 0 || score < bestScore) best = k, bestScore = score;
  }
  if (best > 0) return {best};
  std::vector<int> cuts;  // no two-way cut fits: as many nodes as it takes
  int a = 0;
  uint32_t run = n > 0 ? leaf.recNos[0] : 0;  // the largest record number of entries a..b-1
  for (int b = 1; b < n; ++b) {
    const uint32_t withNext = std::max(run, leaf.recNos[static_cast<size_t>(b)]);
    // Fills the current node until entry b no longer fits, then opens the next one with b. The
    // cuts therefore rise and no node is empty. The running record number restarts at b, since a
    // high number left behind in the earlier node must not widen this one.
    if (bytes(a, b + 1, withNext) <= kLeafRoom) {
      run = withNext;
      continue;
    }
    cuts.push_back(b);
    a = b;
    run = leaf.recNos[static_cast<size_t>(b)];
  }
  return cuts;
}

}  // namespace

CdxTag::CdxTag(CdxFile& file, CdxTagInfo info)
    : store_(*file.store_), info_(std::move(info)) {
  // The format is read from info_ because the parameter has been moved from by now. Tags of type N
  // and D pad with zero bytes, others with spaces, and PadKey looks at this byte to decide whether
  // to pad at all.
  fmt_.length = info_.keyLength;
  fmt_.pad = (info_.keyType == 'N' || info_.keyType == 'D') ? 0 : ' ';
  fmt_.descending = info_.descending;
}

CdxTag::~CdxTag() = default;

CdxNode* CdxTag::Node(uint32_t slot) const { return store_.At(slot); }
bool CdxTag::Writable() const { return !store_.readOnly; }

// Must follow each change to the entries. A cursor that sees an unchanged version_ goes on using
// its slot and index without searching.
void CdxTag::Changed() {
  ++version_;
  store_.changed = true;
}

// Keys of tags that do not pad with spaces come back as they are, whatever their length. One of
// the wrong length is then turned down by the length tests in Insert, Remove, Contains and
// Position.
std::string CdxTag::PadKey(std::string_view key) const {
  if (fmt_.pad == ' ') return PadCharKey(key, fmt_.length);
  return std::string(key);
}

// Finds the first entry that is not before (key, recNo). `path` gets one step for each interior
// node, the root first, and does not include the leaf; it may be null for callers that change
// nothing. `pos` equals the leaf's count only when the entry sorts after all others, or the tree
// is empty, because otherwise a separator has already led to a leaf whose last entry is not
// smaller.
void CdxTag::Descend(const uint8_t* key, uint32_t recNo, std::vector<Step>* path, uint32_t* leaf,
                     int* pos) const {
  if (path != nullptr) path->clear();
  uint32_t slot = root_;
  for (;;) {
    const CdxNode* n = Node(slot);
    int lo = 0, hi = n->Count();
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (CompareEntries(fmt_, n->KeyAt(fmt_, mid), n->recNos[static_cast<size_t>(mid)], key,
                         recNo) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (n->leaf) {
      *leaf = slot;
      *pos = lo;
      return;
    }
    // Past the last separator the search still goes down the last child, so that a new largest
    // entry joins the rightmost leaf instead of having no place.
    if (lo == n->Count()) lo = n->Count() - 1;
    if (path != nullptr) path->push_back({slot, lo});
    slot = n->children[static_cast<size_t>(lo)];
  }
}

// The node at `depth` (0: the root) has a new last entry: carry it up into the separators.
void CdxTag::FixSeparators(const std::vector<Step>& path, size_t depth) {
  // Goes up from the parent of the changed node. It can stop at the first level where the child is
  // not the last one, since that parent's own last entry, and so every separator above it, is
  // unaffected.
  for (size_t d = depth; d-- > 0;) {
    CdxNode* parent = Node(path[d].slot);
    const int i = path[d].index;
    const CdxNode* child = Node(parent->children[static_cast<size_t>(i)]);
    const int last = child->Count() - 1;
    SetEntryKey(fmt_, *parent, i, child->KeyAt(fmt_, last),
                child->recNos[static_cast<size_t>(last)]);
    if (i != parent->Count() - 1) break;
  }
}

// Adds one entry. A read-only store, a key of the wrong length, record number 0 or a pair that is
// already there gives e4parm, and a repeated key in a unique tag gives r4unique; the tree is
// unchanged in all these cases.
int CdxTag::Insert(std::string_view key, uint32_t recNo) {
  if (!Writable() || key.size() != static_cast<size_t>(fmt_.length) || recNo == 0) return e4parm;
  store_.Settle();
  const uint8_t* k = Bytes(key);
  std::vector<Step> path;
  uint32_t leafSlot;
  int pos;
  if (info_.unique) {
    // Record number 0 sorts before the real ones, which Insert does not let be 0. The search thus
    // stops at the first entry with this key, whatever its record, and one comparison settles
    // whether the key is taken.
    Descend(k, 0, &path, &leafSlot, &pos);
    const CdxNode* n = Node(leafSlot);
    if (pos < n->Count() && CompareKeys(fmt_, n->KeyAt(fmt_, pos), k) == 0) return r4unique;
  }
  Descend(k, recNo, &path, &leafSlot, &pos);
  CdxNode* leaf = Node(leafSlot);
  const int n = leaf->Count();
  if (pos < n && CompareEntries(fmt_, leaf->KeyAt(fmt_, pos), leaf->recNos[static_cast<size_t>(pos)],
                                k, recNo) == 0)
    return e4parm;
  const uint8_t* prev = pos > 0 ? leaf->KeyAt(fmt_, pos - 1) : nullptr;
  const uint8_t* next = pos < n ? leaf->KeyAt(fmt_, pos) : nullptr;
  // Only the new key and the one after it change their stored size. If the new key takes 4 bytes
  // after prev, and next takes 2 after the new key where it took 5 after prev, delta is 4 + 2 - 5
  // = 1. This must come before the insert, which can move the key bytes that prev and next point
  // to.
  const int delta = StoredBytes(fmt_, prev, k) +
                    (next ? StoredBytes(fmt_, k, next) - StoredBytes(fmt_, prev, next) : 0);
  const size_t len = static_cast<size_t>(fmt_.length);
  leaf->keys.insert(leaf->keys.begin() + static_cast<long>(static_cast<size_t>(pos) * len), k,
                    k + len);
  leaf->recNos.insert(leaf->recNos.begin() + pos, recNo);
  leaf->keyBytes = static_cast<uint32_t>(static_cast<int>(leaf->keyBytes) + delta);
  leaf->dirty = true;
  // Counts the entry at all levels before any split. InsertChildren recomputes the sizes of the
  // nodes it splits, but the levels above the last split rely on this step.
  for (const Step& s : path) Node(s.slot)->sizes[static_cast<size_t>(s.index)]++;
  ++count_;
  Changed();
  const bool last = pos == n;
  // Runs before the split because InsertChildren resets separators only in the parents it reaches.
  // Higher ancestors would otherwise keep the old largest entry.
  if (last) FixSeparators(path, path.size());
  if (LeafBytes(fmt_, *leaf) > kLeafRoom) SplitLeaf(path, leafSlot, last && leaf->right == kNoSlot);
  return 0;
}

// Cuts an overfull leaf into two or more. With ten entries and cuts 4 and 7, the second piece
// takes 7..9, then the first takes 4..6, and the old leaf keeps 0..3 in its slot. Moving from the
// left would give the first piece everything from 4 on.
void CdxTag::SplitLeaf(std::vector<Step>& path, uint32_t leafSlot, bool atEnd) {
  CdxNode* leaf = Node(leafSlot);
  const std::vector<int> cuts = PlanLeafCuts(fmt_, *leaf, atEnd);
  std::vector<uint32_t> pieces;
  for (size_t j = 0; j < cuts.size(); ++j) pieces.push_back(store_.NewNode(true, this));
  // From the right: each piece takes what is left of the leaf from its cut on.
  for (size_t j = cuts.size(); j-- > 0;) MoveTail(fmt_, *leaf, cuts[j], *Node(pieces[j]));
  // The first key of a piece has lost its predecessor and is now stored in full, so the old byte
  // count cannot simply be shared out.
  RecountKeyBytes(fmt_, *leaf);
  uint32_t prev = leafSlot;
  const uint32_t oldRight = leaf->right;
  for (uint32_t p : pieces) {
    CdxNode* piece = Node(p);
    RecountKeyBytes(fmt_, *piece);
    piece->left = prev;
    Node(prev)->right = p;
    prev = p;
  }
  // The old right neighbour is hooked on after the last piece, and its left link is turned to that
  // piece, so a cursor can cross the split in both directions.
  Node(prev)->right = oldRight;
  if (oldRight != kNoSlot) {
    Node(oldRight)->left = prev;
    Node(oldRight)->dirty = true;
  }
  InsertChildren(path, path.size(), pieces);
}

// The node at `depth` was split; `pieces` are its new right neighbours, in order.
void CdxTag::InsertChildren(std::vector<Step>& path, size_t depth,
                            const std::vector<uint32_t>& pieces) {
  const size_t len = static_cast<size_t>(fmt_.length);
  // Adds an entry for a child at place `at`, copying the child's last key and record number and
  // its total. The child must therefore hold its final entries before this is called.
  auto append = [&](CdxNode& parent, int at, uint32_t childSlot) {
    const CdxNode* child = Node(childSlot);
    const int last = child->Count() - 1;
    const uint8_t* key = child->KeyAt(fmt_, last);
    parent.keys.insert(parent.keys.begin() + static_cast<long>(static_cast<size_t>(at) * len), key,
                       key + len);
    parent.recNos.insert(parent.recNos.begin() + at, child->recNos[static_cast<size_t>(last)]);
    parent.children.insert(parent.children.begin() + at, childSlot);
    parent.sizes.insert(parent.sizes.begin() + at, child->Total());
    parent.dirty = true;
  };
  // A root has no parent to take the pieces. The new root gets the old one as entry 0 and the
  // pieces from entry 1 on, and the header is marked dirty because it has to name another root.
  if (depth == 0) {  // the root was split: a new root above it
    const uint32_t oldRoot = root_;
    const uint32_t newRoot = store_.NewNode(false, this);
    CdxNode* r = Node(newRoot);
    append(*r, 0, oldRoot);
    for (size_t j = 0; j < pieces.size(); ++j) append(*r, static_cast<int>(j) + 1, pieces[j]);
    Node(oldRoot)->dirty = true;
    root_ = newRoot;
    headerDirty_ = true;
    return;
  }
  const Step s = path[depth - 1];
  CdxNode* parent = Node(s.slot);
  const CdxNode* node = Node(parent->children[static_cast<size_t>(s.index)]);
  const int last = node->Count() - 1;
  // The split node kept only its front part, so its separator and size both shrink to what is
  // left. The pieces go right behind it: for index 2 and two pieces, at places 3 and 4.
  SetEntryKey(fmt_, *parent, s.index, node->KeyAt(fmt_, last),
              node->recNos[static_cast<size_t>(last)]);
  parent->sizes[static_cast<size_t>(s.index)] = node->Total();
  for (size_t j = 0; j < pieces.size(); ++j)
    append(*parent, s.index + 1 + static_cast<int>(j), pieces[j]);
  if (parent->Count() > InteriorCapacity(fmt_)) {
    // True when the pieces became the last entries of the rightmost node on this level, which
    // means the tree is growing at its right end.
    const bool atEnd = s.index + static_cast<int>(pieces.size()) == parent->Count() - 1 &&
                       parent->right == kNoSlot;
    SplitInterior(path, depth - 1, atEnd);
  }
}

void CdxTag::SplitInterior(std::vector<Step>& path, size_t depth, bool atEnd) {
  // The node is found again through the step above it, which still holds: the levels above `depth`
  // have not been changed yet.
  const uint32_t slot = depth == 0 ? root_
                                   : Node(path[depth - 1].slot)
                                         ->children[static_cast<size_t>(path[depth - 1].index)];
  CdxNode* node = Node(slot);
  const int n = node->Count();
  // For 28 entries, atEnd keeps 27 and moves one, and an ordinary split moves 14. Interior entries
  // all have the same size, so a count is enough here where leaves need bytes.
  const int keep = atEnd ? n - 1 : n / 2;
  const uint32_t newSlot = store_.NewNode(false, this);
  CdxNode* right = Node(newSlot);
  MoveTail(fmt_, *node, keep, *right);
  right->left = slot;
  right->right = node->right;
  if (node->right != kNoSlot) {
    Node(node->right)->left = newSlot;
    Node(node->right)->dirty = true;
  }
  node->right = newSlot;
  // The new node goes into the parent the same way a leaf piece does, so a full parent splits in
  // turn, up to a new root if need be.
  InsertChildren(path, depth, {newSlot});
}

// Takes out the entry that matches both key and record number, or returns cdxNoEntry and changes
// nothing. Afterwards an empty leaf is dropped, and one that is less than half full is joined to a
// neighbour if the two fit.
int CdxTag::Remove(std::string_view key, uint32_t recNo) {
  if (!Writable() || key.size() != static_cast<size_t>(fmt_.length)) return e4parm;
  store_.Settle();
  const uint8_t* k = Bytes(key);
  std::vector<Step> path;
  uint32_t leafSlot;
  int pos;
  Descend(k, recNo, &path, &leafSlot, &pos);
  CdxNode* leaf = Node(leafSlot);
  const int n = leaf->Count();
  if (pos >= n || CompareEntries(fmt_, leaf->KeyAt(fmt_, pos),
                                 leaf->recNos[static_cast<size_t>(pos)], k, recNo) != 0)
    return cdxNoEntry;
  const uint8_t* prev = pos > 0 ? leaf->KeyAt(fmt_, pos - 1) : nullptr;
  const uint8_t* cur = leaf->KeyAt(fmt_, pos);
  const uint8_t* next = pos + 1 < n ? leaf->KeyAt(fmt_, pos + 1) : nullptr;
  // Insert's sum in reverse: the bytes of the removed key, plus what its successor gains or loses
  // by following prev instead. It is taken first because the erase shifts the keys these pointers
  // refer to.
  const int delta = StoredBytes(fmt_, prev, cur) +
                    (next ? StoredBytes(fmt_, cur, next) - StoredBytes(fmt_, prev, next) : 0);
  EraseEntry(fmt_, *leaf, pos);
  leaf->keyBytes = static_cast<uint32_t>(static_cast<int>(leaf->keyBytes) - delta);
  for (const Step& s : path) Node(s.slot)->sizes[static_cast<size_t>(s.index)]--;
  --count_;
  Changed();
  if (leaf->Count() == 0) {
    if (!path.empty()) RemoveChild(path, path.size());
  } else {
    // After the erase, pos equal to the count means that the leaf's last entry went, so the
    // separators above still name an entry that no longer exists.
    if (pos == leaf->Count()) FixSeparators(path, path.size());
    MergeLeaf(path, leafSlot);
  }
  // Comes last because the steps before it use `path`, whose first step names the present root.
  CollapseRoot();
  return 0;
}

// Joins the two neighbours to each other. The node's own links stay as they were, and the caller
// frees it afterwards.
void CdxTag::Unlink(uint32_t slot) {
  const CdxNode* n = Node(slot);
  if (n->left != kNoSlot) {
    Node(n->left)->right = n->right;
    Node(n->left)->dirty = true;
  }
  if (n->right != kNoSlot) {
    Node(n->right)->left = n->left;
    Node(n->right)->dirty = true;
  }
}

// Takes the (empty) node at `depth` out of its parent.
void CdxTag::RemoveChild(std::vector<Step>& path, size_t depth) {
  // The parent's entry goes along with the child. If that was its only entry, the parent is empty
  // too and is taken out of the level above in the same way.
  const Step s = path[depth - 1];
  CdxNode* parent = Node(s.slot);
  const uint32_t child = parent->children[static_cast<size_t>(s.index)];
  Unlink(child);
  store_.Free(child);
  EraseEntry(fmt_, *parent, s.index);
  if (parent->Count() == 0) {
    if (depth - 1 == 0) {  // the root lost its last child: the tag is empty
      // The root slot is kept and turned into an empty leaf, so First, Last and Descend still find
      // a leaf at root_ in an empty tag.
      parent->leaf = true;
      parent->keys.clear();
      parent->recNos.clear();
      parent->children.clear();
      parent->sizes.clear();
      parent->keyBytes = 0;
      return;
    }
    RemoveChild(path, depth - 1);
    return;
  }
  // The last child went, so this node now ends with an earlier entry and the levels above must
  // learn of it before any merge copies their separators.
  if (s.index == parent->Count()) FixSeparators(path, depth - 1);
  MergeInterior(path, depth - 1);
}

// Joins a leaf of less than 244 bytes to a neighbour under the same parent, the right one first.
// Entries are not borrowed: if neither pair fits in one leaf, the leaf stays small. It must not be
// empty, since the size estimate reads its last key.
void CdxTag::MergeLeaf(std::vector<Step>& path, uint32_t leafSlot) {
  if (path.empty()) return;
  CdxNode* leaf = Node(leafSlot);
  if (LeafBytes(fmt_, *leaf) >= kLeafRoom / 2) return;
  const Step s = path.back();
  CdxNode* parent = Node(s.slot);
  int into = -1;  // the entry of the parent that keeps the merged node
  if (s.index + 1 < parent->Count() &&
      MergedLeafBytes(fmt_, *leaf, *Node(parent->children[static_cast<size_t>(s.index) + 1])) <=
          kLeafRoom)
    into = s.index;
  else if (s.index > 0 &&
           MergedLeafBytes(fmt_, *Node(parent->children[static_cast<size_t>(s.index) - 1]),
                           *leaf) <= kLeafRoom)
    into = s.index - 1;
  if (into < 0) return;
  CdxNode* a = Node(parent->children[static_cast<size_t>(into)]);
  const uint32_t bSlot = parent->children[static_cast<size_t>(into) + 1];
  CdxNode* b = Node(bSlot);
  // Taken before the move, while both leaves still have their keys. A negative difference wraps in
  // the cast, and the unsigned sum comes out right again.
  const uint32_t joined = a->keyBytes + b->keyBytes +
                          static_cast<uint32_t>(StoredBytes(fmt_, a->KeyAt(fmt_, a->Count() - 1),
                                                            b->KeyAt(fmt_, 0)) -
                                                StoredBytes(fmt_, nullptr, b->KeyAt(fmt_, 0)));
  MoveTail(fmt_, *b, 0, *a);
  a->keyBytes = joined;
  // The merged node now ends with the last entry of `b`, so it takes over that separator before
  // entry into + 1 is erased. The parent's own last entry does not change, and nothing above needs
  // mending for it.
  SetEntryKey(fmt_, *parent, into, parent->KeyAt(fmt_, into + 1),
              parent->recNos[static_cast<size_t>(into) + 1]);
  parent->sizes[static_cast<size_t>(into)] += parent->sizes[static_cast<size_t>(into) + 1];
  EraseEntry(fmt_, *parent, into + 1);
  Unlink(bSlot);
  store_.Free(bSlot);
  MergeInterior(path, path.size() - 1);
}

// Does for interior nodes what MergeLeaf does for leaves, by count. With keys of 10 bytes the
// capacity is 500 / 18 = 27, so a node of 13 looks for a neighbour and one of 14 does not. Each
// merge takes an entry from the parent, which is then tried in turn. The root has no neighbours
// and is left to CollapseRoot.
void CdxTag::MergeInterior(std::vector<Step>& path, size_t depth) {
  if (depth == 0) return;
  const Step s = path[depth - 1];
  CdxNode* parent = Node(s.slot);
  CdxNode* node = Node(parent->children[static_cast<size_t>(s.index)]);
  const int cap = InteriorCapacity(fmt_);
  if (node->Count() * 2 >= cap) return;
  int into = -1;
  if (s.index + 1 < parent->Count() &&
      node->Count() + Node(parent->children[static_cast<size_t>(s.index) + 1])->Count() <= cap)
    into = s.index;
  else if (s.index > 0 &&
           node->Count() + Node(parent->children[static_cast<size_t>(s.index) - 1])->Count() <=
               cap)
    into = s.index - 1;
  if (into < 0) return;
  CdxNode* a = Node(parent->children[static_cast<size_t>(into)]);
  const uint32_t bSlot = parent->children[static_cast<size_t>(into) + 1];
  MoveTail(fmt_, *Node(bSlot), 0, *a);
  SetEntryKey(fmt_, *parent, into, parent->KeyAt(fmt_, into + 1),
              parent->recNos[static_cast<size_t>(into) + 1]);
  parent->sizes[static_cast<size_t>(into)] += parent->sizes[static_cast<size_t>(into) + 1];
  EraseEntry(fmt_, *parent, into + 1);
  Unlink(bSlot);
  store_.Free(bSlot);
  MergeInterior(path, depth - 1);
}

// A root with one child only adds a level. The loop goes on because that child may have a single
// child too; a root that is a leaf stays, even when empty.
void CdxTag::CollapseRoot() {
  for (;;) {
    CdxNode* r = Node(root_);
    if (r->leaf || r->Count() != 1) return;
    const uint32_t child = r->children[0];
    store_.Free(root_);
    root_ = child;
    CdxNode* c = Node(child);
    c->left = c->right = kNoSlot;
    c->dirty = true;
    headerDirty_ = true;
  }
}

// Children are put on the stack before their parent is freed, as the node cannot be read
// afterwards. On return root_ still names a freed slot, so the caller has to set a new root, as
// Build does.
void CdxTag::FreeTree() {
  std::vector<uint32_t> stack{root_};
  while (!stack.empty()) {
    const uint32_t slot = stack.back();
    stack.pop_back();
    // A node that is not in memory is a leaf: it goes without being read.
    const CdxNode* n = store_.Resident(slot) ? Node(slot) : nullptr;
    if (n != nullptr && !n->leaf) stack.insert(stack.end(), n->children.begin(), n->children.end());
    store_.Free(slot);
  }
}

// Replaces all entries by those in `keys`, in any order. Bad arguments are turned down before the
// old tree is touched. `leftOut` gets the number of entries dropped as repeats; r4unique tells
// that a unique tag dropped some, but the tree is built all the same.
int CdxTag::Build(const CdxKeyList& keys, size_t* leftOut) {
  if (leftOut) *leftOut = 0;
  if (!Writable() || keys.KeyLength() != fmt_.length) return e4parm;
  const size_t n = keys.Size();
  const size_t len = static_cast<size_t>(fmt_.length);
  // Later keys are reached as base + i * len, which needs the list to hold its keys end to end.
  // For an empty list base stays null and is not read.
  const uint8_t* base = n > 0 ? Bytes(keys.KeyAt(0)) : nullptr;
  // Sort on the first eight key bytes first, so that most comparisons stay in the array.
  struct Item {
    uint64_t prefix;
    uint32_t recNo;
    uint32_t index;
  };
  std::vector<Item> items(n);
  const size_t head = std::min<size_t>(8, len);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* k = base + i * len;
    uint64_t p = 0;
    // The first byte lands in the highest place, so comparing numbers gives the same order as
    // memcmp. The two-byte key AB becomes 0x4142000000000000. Inverting all bits turns the order
    // round for a descending tag.
    for (size_t b = 0; b < 8; ++b) p = p << 8 | (b < head ? k[b] : 0);
    items[i] = {fmt_.descending ? ~p : p, keys.RecNoAt(i), static_cast<uint32_t>(i)};
  }
  const bool desc = fmt_.descending;
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (len > 8) {
      int c = std::memcmp(base + a.index * len + 8, base + b.index * len + 8, len - 8);
      if (c != 0) return desc ? c > 0 : c < 0;
    }
    // Equal keys go by ascending record number even in a descending tag, so the unique filter
    // below keeps the lowest record.
    return a.recNo < b.recNo;
  });
  std::vector<uint8_t> sorted;
  sorted.reserve(n * len);
  std::vector<uint32_t> recNos;
  recNos.reserve(n);
  size_t dropped = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* k = base + items[i].index * len;
    if (!recNos.empty()) {
      const uint8_t* last = sorted.data() + sorted.size() - len;
      // Repeats are neighbours after the sort, so looking at the last kept entry is enough. From K
      // with records 3, 3 and 7 an ordinary tag keeps 3 and 7, and a unique tag keeps only 3.
      if (std::memcmp(last, k, len) == 0 && (info_.unique || recNos.back() == items[i].recNo)) {
        ++dropped;
        continue;
      }
    }
    sorted.insert(sorted.end(), k, k + len);
    recNos.push_back(items[i].recNo);
  }
  FreeTree();
  std::vector<std::pair<uint32_t, std::unique_ptr<CdxNode>>> made;
  root_ = BulkLoad(fmt_, sorted.data(), recNos.data(), recNos.size(),
                   [this] { return store_.Allocate(SlotUse::kNode, this); }, made);
  for (auto& [slot, node] : made) store_.nodes[slot] = std::move(node);
  store_.arrived += made.size();
  count_ = recNos.size();
  headerDirty_ = true;
  store_.rewrite = true;
  Changed();
  if (leftOut) *leftOut = dropped;
  return info_.unique && dropped > 0 ? r4unique : 0;
}

bool CdxTag::Contains(std::string_view key, uint32_t recNo) const {
  // Position's descent without the path and the count of the entries before.
  if (key.size() != static_cast<size_t>(fmt_.length)) return false;
  store_.Settle();
  uint32_t leafSlot;
  int pos;
  Descend(Bytes(key), recNo, nullptr, &leafSlot, &pos);
  const CdxNode* leaf = Node(leafSlot);
  return pos < leaf->Count() &&
         CompareEntries(fmt_, leaf->KeyAt(fmt_, pos), leaf->recNos[static_cast<size_t>(pos)], Bytes(key), recNo) == 0;
}

// Gives the zero-based rank of an entry, or -1 if it is not there. With root sizes 40, 35 and 50,
// a step to child 2 and place 7 in that leaf, the rank is 7 + 40 + 35 = 82, found without visiting
// the other leaves.
long CdxTag::Position(std::string_view key, uint32_t recNo) const {
  if (key.size() != static_cast<size_t>(fmt_.length)) return -1;
  store_.Settle();
  std::vector<Step> path;
  uint32_t leafSlot;
  int pos;
  Descend(Bytes(key), recNo, &path, &leafSlot, &pos);
  const CdxNode* leaf = Node(leafSlot);
  if (pos >= leaf->Count() ||
      CompareEntries(fmt_, leaf->KeyAt(fmt_, pos), leaf->recNos[static_cast<size_t>(pos)],
                     Bytes(key), recNo) != 0)
    return -1;
  long before = pos;
  for (const Step& s : path) {
    const CdxNode* n = Node(s.slot);
    for (int i = 0; i < s.index; ++i) before += n->sizes[static_cast<size_t>(i)];
  }
  return before;
}

// Checks the tree level by level from the root and stops at the first rule that is broken, with
// the reason in `why` if it is given. It compares what the nodes cache, such as sizes and key
// bytes, with fresh counts.
bool CdxTag::CheckStructure(std::string* why) const {
  std::string sink;
  std::string& w = why ? *why : sink;
  auto fail = [&](const std::string& text) {
    w = info_.name + ": " + text;
    return false;
  };
  std::vector<uint32_t> level{root_};
  const int cap = InteriorCapacity(fmt_);
  const uint8_t* prevKey = nullptr;
  uint32_t prevRec = 0;
  size_t total = 0;
  for (int depth = 0;; ++depth) {
    // Bounds the walk when child links lead back to a node further up.
    if (depth > 64) return fail("tree too deep");
    std::vector<uint32_t> next;
    const bool leafLevel = Node(level[0])->leaf;
    for (size_t j = 0; j < level.size(); ++j) {
      const CdxNode* n = Node(level[j]);
      if (!n) return fail("missing node");
      if (n->leaf != leafLevel) return fail("leaves at different depths");
      // `level` holds the nodes in order across all parents, so the expected neighbours are simply
      // the ones beside it, also where two parents meet.
      const uint32_t wantLeft = j > 0 ? level[j - 1] : kNoSlot;
      const uint32_t wantRight = j + 1 < level.size() ? level[j + 1] : kNoSlot;
      if (n->left != wantLeft || n->right != wantRight) return fail("sibling links broken");
      if (n->Count() == 0 && depth > 0) return fail("empty node below the root");
      if (n->leaf) {
        const uint32_t kb = n->keyBytes;
        // RecountKeyBytes writes its result into the node, so it works on a copy and the stored
        // count can still be compared.
        CdxNode copy = *n;
        RecountKeyBytes(fmt_, copy);
        if (copy.keyBytes != kb) return fail("key byte count wrong");
        if (LeafBytes(fmt_, *n) > kLeafRoom) return fail("leaf overfull");
        for (int i = 0; i < n->Count(); ++i) {
          const uint8_t* k = n->KeyAt(fmt_, i);
          const uint32_t r = n->recNos[static_cast<size_t>(i)];
          // The previous entry is kept from one leaf to the next, so order and uniqueness are also
          // checked across leaf borders.
          if (prevKey) {
            const int c = CompareEntries(fmt_, prevKey, prevRec, k, r);
            if (c >= 0) return fail("entries out of order");
            if (info_.unique && CompareKeys(fmt_, prevKey, k) == 0)
              return fail("repeated key in a unique tag");
          }
          prevKey = k;
          prevRec = r;
        }
        total += static_cast<size_t>(n->Count());
      } else {
        if (n->Count() > cap) return fail("interior node overfull");
        for (int i = 0; i < n->Count(); ++i) {
          const CdxNode* c = Node(n->children[static_cast<size_t>(i)]);
          if (!c || c->Count() == 0) return fail("bad child");
          const int last = c->Count() - 1;
          if (CompareEntries(fmt_, n->KeyAt(fmt_, i), n->recNos[static_cast<size_t>(i)],
                             c->KeyAt(fmt_, last), c->recNos[static_cast<size_t>(last)]) != 0)
            return fail("separator is not the child's last entry");
          if (n->sizes[static_cast<size_t>(i)] != c->Total()) return fail("subtree size wrong");
          next.push_back(n->children[static_cast<size_t>(i)]);
        }
      }
    }
    if (leafLevel) break;
    level.swap(next);
  }
  if (total != count_) return fail("entry count wrong");
  return true;
}

// ---- cursor -------------------------------------------------------------------------------------

bool CdxCursor::StandAt(uint32_t leaf, int index) {
  const CdxNode* n = tag_->Node(leaf);
  while (index >= n->Count()) {
    if (n->right == kNoSlot) {
      state_ = State::kEof;
      version_ = tag_->version_;
      return false;
    }
    leaf = n->right;
    n = tag_->Node(leaf);
    index = 0;
  }
  leaf_ = leaf;
  index_ = index;
  state_ = State::kOn;
  version_ = tag_->version_;
  key_.assign(reinterpret_cast<const char*>(n->KeyAt(tag_->fmt_, index)),
              static_cast<size_t>(tag_->fmt_.length));
  recNo_ = n->recNos[static_cast<size_t>(index)];
  return true;
}

// Stands on the entry just before the given place. `index` may equal the leaf's count, which leads
// to its last entry.
bool CdxCursor::StandBefore(uint32_t leaf, int index) {
  if (index > 0) return StandAt(leaf, index - 1);
  const CdxNode* n = tag_->Node(leaf);
  for (;;) {
    if (n->left == kNoSlot) {
      state_ = State::kBof;
      version_ = tag_->version_;
      return false;
    }
    leaf = n->left;
    n = tag_->Node(leaf);
    if (n->Count() > 0) return StandAt(leaf, n->Count() - 1);
  }
}

// Finds the place again after the tag has changed. With entries 10, 20 and 30 and the cursor on
// 20, removing 20 leads to index 1, which is now 30, and to kBetween: Next then gives 30 and Prior
// gives 10. The copied key stays 20, so putting the entry back restores kOn. kBof and kEof need no
// search.
void CdxCursor::Refresh() {
  if ((state_ != State::kOn && state_ != State::kBetween) || version_ == tag_->version_) return;
  uint32_t leaf;
  int pos;
  tag_->Descend(reinterpret_cast<const uint8_t*>(key_.data()), recNo_, nullptr, &leaf, &pos);
  const CdxNode* n = tag_->Node(leaf);
  const bool exact =
      pos < n->Count() &&
      CompareEntries(tag_->fmt_, n->KeyAt(tag_->fmt_, pos), n->recNos[static_cast<size_t>(pos)],
                     reinterpret_cast<const uint8_t*>(key_.data()), recNo_) == 0;
  leaf_ = leaf;
  index_ = pos;
  version_ = tag_->version_;
  if (!exact) state_ = State::kBetween;
  else state_ = State::kOn;
}

bool CdxCursor::First() {
  tag_->store_.Settle();
  uint32_t slot = tag_->root_;
  while (!tag_->Node(slot)->leaf) slot = tag_->Node(slot)->children[0];
  return StandAt(slot, 0);
}

// An empty tag leaves the cursor at kEof, as First does.
bool CdxCursor::Last() {
  tag_->store_.Settle();
  uint32_t slot = tag_->root_;
  while (!tag_->Node(slot)->leaf) slot = tag_->Node(slot)->children.back();
  const CdxNode* n = tag_->Node(slot);
  if (n->Count() == 0) {
    state_ = State::kEof;
    version_ = tag_->version_;
    return false;
  }
  return StandAt(slot, n->Count() - 1);
}

bool CdxCursor::Next() {
  tag_->store_.Settle();
  Refresh();
  switch (state_) {
    case State::kNone:
    case State::kBof:
      return First();
    case State::kEof:
      return false;
    case State::kOn:
      return StandAt(leaf_, index_ + 1);
    case State::kBetween:
      // index_ is already the entry after the vanished one; adding 1 as for kOn would skip it.
      return StandAt(leaf_, index_);
  }
  return false;
}

bool CdxCursor::Prior() {
  tag_->store_.Settle();
  Refresh();
  switch (state_) {
    case State::kNone:
    case State::kEof:
      return Last();
    case State::kBof:
      return false;
    case State::kOn:
    case State::kBetween:
      return StandBefore(leaf_, index_);
  }
  return false;
}

// Accepts a key shorter than the tag's and stands on the first entry that is not before it.
// r4found means that entry matches over the given length, r4after that it is a later one, and
// r4eof that there is none. A key longer than the tag's is not reported as found.
int CdxCursor::Seek(std::string_view key) {
  tag_->store_.Settle();
  const CdxKeyFormat& f = tag_->fmt_;
  const uint8_t* k = reinterpret_cast<const uint8_t*>(key.data());
  uint32_t slot = tag_->root_;
  for (;;) {
    const CdxNode* n = tag_->Node(slot);
    int lo = 0, hi = n->Count();
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (CompareForSeek(f, n->KeyAt(f, mid), k, key.size()) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (n->leaf) {
      if (!StandAt(slot, lo)) return r4eof;
      break;
    }
    // Each separator is the largest entry below it, so when all of them are before the key, so is
    // the whole tree, and no leaf has to be read.
    if (lo == n->Count()) {
      state_ = State::kEof;
      version_ = tag_->version_;
      return r4eof;
    }
    slot = n->children[static_cast<size_t>(lo)];
  }
  const bool found =
      key.size() <= static_cast<size_t>(f.length) &&
      CompareForSeek(f, reinterpret_cast<const uint8_t*>(key_.data()), k, key.size()) == 0;
  return found ? r4found : r4after;
}

// True only if the exact pair exists. Otherwise the cursor stands on the next entry or at kEof, so
// a caller can go on from there. A key of another length is handled as a Seek and gives false.
bool CdxCursor::GoTo(std::string_view key, uint32_t recNo) {
  tag_->store_.Settle();
  if (key.size() != static_cast<size_t>(tag_->fmt_.length)) {
    Seek(key);
    return false;
  }
  uint32_t leaf;
  int pos;
  tag_->Descend(reinterpret_cast<const uint8_t*>(key.data()), recNo, nullptr, &leaf, &pos);
  if (!StandAt(leaf, pos)) return false;
  return recNo_ == recNo && key_ == key;
}

bool CdxCursor::OnEntry() const { return state_ == State::kOn; }

// OnEntry can stay true after the tag has changed, since the state is mended only by the next
// Refresh. This also asks that nothing changed since, so leaf_ and index_ still point at the
// entry.
bool CdxCursor::OnCurrentEntry() const { return state_ == State::kOn && version_ == tag_->version_; }

}  // namespace xbase
