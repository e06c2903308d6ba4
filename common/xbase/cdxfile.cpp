// CDX files: reading and checking, creating, writing back.
//
// Layout: the file header (1024 bytes at offset 0) is the header of the tag directory, a compact
// index with 10-byte keys (the tag names) whose record numbers are the offsets of the tag
// headers. Each tag header (1024 bytes) holds the offset of the tag's root node, the key length,
// the options (1 unique, 8 FOR expression, 32 compact, 64 compound), the order (502: 1
// descending) and, from byte 512, the key expression and the FOR expression, each ending in a NUL
// (504-511: offset and length of each in that pool). Nodes are 512 bytes at offsets that are
// multiples of 512.
//
// Free nodes: the free-list fields are written as 0 (none). Slots that no tree reaches are free
// for reuse while the file is open, so a file never needs a list that other programs might read
// differently.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/platform/paths.h"
#include "common/xbase/cdxnode.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_internal.h"

namespace xbase {

namespace {

constexpr int kHeaderBytes = 1024;
constexpr int kPoolBytes = 512;
constexpr uint8_t kOptUnique = 0x01;
constexpr uint8_t kOptFor = 0x08;
constexpr uint8_t kOptCompact = 0x20;
constexpr uint8_t kOptCompound = 0x40;
constexpr size_t kMaxDepth = 48;
// The unflushed mark: four bytes in the reserved part of the file header (16..501, zero in every
// file FoxPro and we write).
constexpr size_t kMarkAt = 16;
constexpr uint8_t kMark[4] = {'P', 'L', 'X', '!'};

const CdxKeyFormat kDirFormat{cdxTagNameLength, ' ', false};

bool IsNone(uint32_t offset) { return offset == 0xFFFFFFFFu || offset == 0; }

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

void EncodeFileHeader(uint8_t* h, uint32_t dirRoot, uint32_t version) {
  std::memset(h, 0, kHeaderBytes);
  PutLe32(h, SlotOffset(dirRoot));
  PutBe32(h + 8, version);
  PutLe16(h + 12, cdxTagNameLength);
  h[14] = 0x80 | kOptCompound | kOptCompact;
  h[15] = 1;
  // An empty key expression and an empty FOR expression: one NUL each.
  PutLe16(h + 504, 1);
  PutLe16(h + 506, 1);
  PutLe16(h + 508, 0);
  PutLe16(h + 510, 1);
}

void EncodeTagHeader(uint8_t* h, const CdxTagInfo& info, uint32_t root) {
  std::memset(h, 0, kHeaderBytes);
  PutLe32(h, SlotOffset(root));
  PutLe16(h + 12, static_cast<uint32_t>(info.keyLength));
  h[14] = kOptCompact | kOptCompound | (info.unique ? kOptUnique : 0) |
          (info.filter.empty() ? 0 : kOptFor);
  h[15] = 1;
  PutLe16(h + 502, info.descending ? 1 : 0);
  const auto keyLen = static_cast<uint32_t>(info.expression.size() + 1);
  const auto forLen = static_cast<uint32_t>(info.filter.size() + 1);
  PutLe16(h + 504, keyLen);
  PutLe16(h + 506, forLen);
  PutLe16(h + 508, 0);
  PutLe16(h + 510, keyLen);
  std::memcpy(h + 512, info.expression.data(), info.expression.size());
  std::memcpy(h + 512 + keyLen, info.filter.data(), info.filter.size());
}

// Text from `at` up to its NUL, at most `len` bytes.
std::string PoolText(const uint8_t* pool, size_t at, size_t len) {
  const char* p = reinterpret_cast<const char*>(pool + at);
  size_t n = 0;
  while (n < len && p[n] != '\0') ++n;
  return std::string(p, n);
}

// The nodes of one tree, root first, level by level from the left.
std::vector<uint32_t> TreeSlots(const CdxStore& store, uint32_t root) {
  std::vector<uint32_t> order{root};
  for (size_t i = 0; i < order.size(); ++i) {
    const CdxNode* n = store.At(order[i]);
    if (!n->leaf) order.insert(order.end(), n->children.begin(), n->children.end());
  }
  return order;
}

}  // namespace

// ---- reading ------------------------------------------------------------------------------------

namespace {

// Reads and checks one tree. Nodes go into the store, marked `what` and owned by `owner`; the
// slots of each level from the left are kept while it reads. Without `keepLeaves` the leaves
// are checked as they are read and then let go (their parents learn their last entries and
// counts from them on the way), so that reading a large tree holds its interior nodes only.
class TreeLoader {
 public:
  TreeLoader(CdxStore& store, std::string_view bytes)
      : store_(store), bytes_(bytes), slots_(static_cast<uint32_t>(bytes.size() / cdxNodeSize)) {}

  // The slot of a node offset that lies wholly inside the file.
  bool SlotOf(uint32_t offset, uint32_t* slot) const {
    if (offset % cdxNodeSize != 0) return false;
    *slot = offset / cdxNodeSize;
    return *slot < slots_;
  }

  bool Load(const CdxKeyFormat& f, bool unique, uint32_t rootOffset, SlotUse what, CdxTag* owner,
            bool keepLeaves, uint32_t* root, size_t* count, std::string* why) {
    uint32_t slot;
    if (!SlotOf(rootOffset, &slot)) return Fail(why, "root node outside the file");
    const size_t len = static_cast<size_t>(f.length);
    // The entry before the next one, across the leaves: order and unique keys are checked as
    // the leaves come.
    std::vector<uint8_t> prev(len);
    bool havePrev = false;
    uint32_t prevRec = 0;
    size_t total = 0;
    overfull_ = false;
    std::vector<std::vector<uint32_t>> levels{{slot}};
    for (;;) {
      std::vector<uint32_t>& level = levels.back();
      std::vector<uint32_t> next;
      bool leafLevel = false;
      // The parent of the next leaf that is let go, and the leaf's entry in it.
      size_t parentAt = 0;
      int childAt = 0;
      for (size_t j = 0; j < level.size(); ++j) {
        const uint32_t s = level[j];
        if (store_.use[s] != SlotUse::kFree) return Fail(why, "node reached twice");
        store_.use[s] = what;
        store_.owner[s] = owner;
        auto node = std::make_unique<CdxNode>();
        bool rootFlag = false;
        if (!DecodeNode(f, reinterpret_cast<const uint8_t*>(bytes_.data()) +
                               static_cast<size_t>(s) * cdxNodeSize,
                        *node, &rootFlag, why))
          return false;
        const bool isRoot = levels.size() == 1;
        if (rootFlag != isRoot) return Fail(why, "root flag wrong");
        if (j == 0) leafLevel = node->leaf;
        if (node->leaf != leafLevel) return Fail(why, "leaves at different depths");
        const uint32_t wantLeft = j > 0 ? level[j - 1] : kNoSlot;
        const uint32_t wantRight = j + 1 < level.size() ? level[j + 1] : kNoSlot;
        uint32_t left = kNoSlot, right = kNoSlot;
        if (!IsNone(node->left) && !SlotOf(node->left, &left))
          return Fail(why, "sibling outside the file");
        if (!IsNone(node->right) && !SlotOf(node->right, &right))
          return Fail(why, "sibling outside the file");
        if (left != wantLeft || right != wantRight) return Fail(why, "sibling links broken");
        node->left = left;
        node->right = right;
        if (node->Count() == 0 && (!node->leaf || !isRoot))
          return Fail(why, "empty node below the root");
        if (!node->leaf) {
          for (uint32_t& child : node->children) {
            uint32_t c;
            if (!SlotOf(child, &c)) return Fail(why, "child outside the file");
            child = c;
            next.push_back(c);
          }
          store_.nodes[s] = std::move(node);
          continue;
        }
        const CdxNode& n = *node;
        if (LeafBytes(f, n) > kLeafRoom) overfull_ = true;
        for (int i = 0; i < n.Count(); ++i) {
          const uint8_t* k = n.KeyAt(f, i);
          const uint32_t r = n.recNos[static_cast<size_t>(i)];
          const uint8_t* before = i > 0 ? n.KeyAt(f, i - 1) : (havePrev ? prev.data() : nullptr);
          const uint32_t beforeRec = i > 0 ? n.recNos[static_cast<size_t>(i) - 1] : prevRec;
          if (before && CompareEntries(f, before, beforeRec, k, r) >= 0) return Fail(why, "keys out of order");
          if (before && unique && CompareKeys(f, before, k) == 0)
            return Fail(why, "a key repeated in a unique tag");
        }
        if (n.Count() > 0) {
          std::memcpy(prev.data(), n.KeyAt(f, n.Count() - 1), len);
          prevRec = n.recNos.back();
          havePrev = true;
        }
        total += static_cast<size_t>(n.Count());
        if (keepLeaves || isRoot) {
          store_.nodes[s] = std::move(node);
          continue;
        }
        const std::vector<uint32_t>& parents = levels[levels.size() - 2];
        while (childAt == store_.nodes[parents[parentAt]]->Count()) {
          ++parentAt;
          childAt = 0;
        }
        CdxNode& parent = *store_.nodes[parents[parentAt]];
        const int last = n.Count() - 1;
        std::memcpy(parent.keys.data() + static_cast<size_t>(childAt) * len, n.KeyAt(f, last), len);
        parent.recNos[static_cast<size_t>(childAt)] = n.recNos[static_cast<size_t>(last)];
        parent.sizes[static_cast<size_t>(childAt)] = static_cast<uint32_t>(n.Count());
        ++childAt;
      }
      if (leafLevel) break;
      // Far deeper than a tree of 2^32 entries gets with two entries per node.
      if (levels.size() >= kMaxDepth) return Fail(why, "tree too deep");
      levels.push_back(std::move(next));
    }
    // Separators and sizes from the children, bottom up (the parents of leaves that were let go
    // have theirs already).
    const size_t deepest = levels.size() - 1;
    for (size_t d = deepest; d-- > 0;) {
      if (!keepLeaves && d + 1 == deepest) continue;
      for (uint32_t s : levels[d]) {
        CdxNode& n = *store_.nodes[s];
        for (int i = 0; i < n.Count(); ++i) {
          const CdxNode& c = *store_.nodes[n.children[static_cast<size_t>(i)]];
          const int last = c.Count() - 1;
          std::memcpy(n.keys.data() + static_cast<size_t>(i) * len, c.KeyAt(f, last), len);
          n.recNos[static_cast<size_t>(i)] = c.recNos[static_cast<size_t>(last)];
          n.sizes[static_cast<size_t>(i)] = c.Total();
        }
      }
    }
    *root = slot;
    *count = total;
    leaves_ = levels.back();
    return true;
  }

  // Whether a leaf of the last tree holds more than our own compression fits in a node.
  bool Overfull() const { return overfull_; }
  const std::vector<uint32_t>& Leaves() const { return leaves_; }

 private:
  static bool Fail(std::string* why, const char* text) {
    *why = text;
    return false;
  }

  CdxStore& store_;
  std::string_view bytes_;
  uint32_t slots_;
  bool overfull_ = false;
  std::vector<uint32_t> leaves_;
};

// A file's bytes as the loader reads them: mapped (pages of the system's cache, not of the
// program), or read whole when it cannot be mapped.
class FileBytes {
 public:
  FileBytes() = default;
  ~FileBytes() {
    if (map_ != nullptr) ::munmap(map_, size_);
  }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  bool Read(int fd, size_t size) {
    size_ = size;
    if (size >= static_cast<size_t>(kHeaderBytes)) {
      void* m = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
      if (m != MAP_FAILED) {
        map_ = m;
        return true;
      }
    }
    copy_.resize(size);
    return PreadAll(fd, copy_.data(), copy_.size(), 0);
  }
  std::string_view View() const {
    return map_ != nullptr ? std::string_view(static_cast<const char*>(map_), size_) : std::string_view(copy_);
  }

 private:
  void* map_ = nullptr;
  size_t size_ = 0;
  std::string copy_;
};

}  // namespace

CdxFile::CdxFile() = default;

CdxFile::~CdxFile() { Close(); }

bool CdxFile::ReadOnly() const { return store_ && store_->readOnly; }

void CdxFile::Reset() {
  tags_.clear();
  store_.reset();
  dirSlots_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  open_ = false;
  imageOnly_ = false;
  version_ = 0;
  path_.clear();
  markedOnDisk_ = false;
  readFailed_ = false;
  holdFailed_ = false;
}

int CdxFile::Damaged(const std::string& why) {
  Reset();
  error_ = "damaged index: " + why;
  return e4index;
}

CdxTag* CdxFile::FindTag(std::string_view name) {
  for (auto& t : tags_)
    if (plox::EqualsNoCase(t->Name(), name)) return t.get();
  return nullptr;
}

int CdxFile::Load(std::string_view bytes, const KeyTypeOf& keyTypeOf, bool tagsOnly, bool keepLeaves) {
  store_ = std::make_unique<CdxStore>();
  CdxStore& st = *store_;
  st.file = this;
  if (bytes.size() < static_cast<size_t>(kHeaderBytes)) return Damaged("shorter than its header");
  const size_t slots = bytes.size() / cdxNodeSize;
  if (slots > 0x7FFFFFu) return Damaged("too large");
  st.use.assign(slots, SlotUse::kFree);
  st.nodes.resize(slots);
  st.owner.assign(slots, nullptr);
  st.use[0] = st.use[1] = SlotUse::kHeader;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());

  if (!tagsOnly && std::memcmp(b + kMarkAt, kMark, sizeof kMark) == 0)
    return Damaged("changes were not written back (the program writing it stopped)");
  const int dirLen = Le16(b + 12);
  if ((b[14] & (kOptCompact | kOptCompound)) != (kOptCompact | kOptCompound))
    return Damaged("not a compound index");
  // Tag names are 10 bytes in every compound index; the file is written back so.
  if (dirLen != cdxTagNameLength) return Damaged("bad tag name length");
  version_ = Be32(b + 8);
  const CdxKeyFormat dirFmt{dirLen, ' ', false};
  TreeLoader loader(st, bytes);
  std::string why;
  uint32_t dirRoot;
  size_t dirCount;
  if (!loader.Load(dirFmt, false, Le32(b), SlotUse::kDirectory, nullptr, true, &dirRoot, &dirCount, &why))
    return Damaged("tag directory: " + why);
  struct Entry {
    std::string name;
    uint32_t headerSlot;
  };
  std::vector<Entry> entries;
  for (uint32_t s : loader.Leaves()) {
    const CdxNode& n = *st.nodes[s];
    for (int i = 0; i < n.Count(); ++i) {
      std::string name(reinterpret_cast<const char*>(n.KeyAt(dirFmt, i)),
                       static_cast<size_t>(dirLen));
      while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
      uint32_t slot;
      const uint32_t offset = n.recNos[static_cast<size_t>(i)];
      if (!loader.SlotOf(offset, &slot) || slot + 1 >= slots) return Damaged("tag header outside the file");
      entries.push_back({name, slot});
    }
  }
  dirRoot_ = dirRoot;
  for (uint32_t s = 0; s < slots; ++s)
    if (st.use[s] == SlotUse::kDirectory) {
      dirSlots_.push_back(s);
      st.nodes[s].reset();
    }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& x, const Entry& y) { return x.headerSlot < y.headerSlot; });
  std::vector<CdxTag*> repack;

  for (const Entry& e : entries) {
    if (st.use[e.headerSlot] != SlotUse::kFree || st.use[e.headerSlot + 1] != SlotUse::kFree)
      return Damaged("tag " + e.name + ": header overlaps other data");
    st.use[e.headerSlot] = st.use[e.headerSlot + 1] = SlotUse::kHeader;
    const uint8_t* h = b + static_cast<size_t>(e.headerSlot) * cdxNodeSize;
    CdxTagInfo info;
    info.name = e.name;
    info.keyLength = Le16(h + 12);
    if ((h[14] & kOptCompact) == 0) return Damaged("tag " + e.name + ": not a compact index");
    if (info.keyLength < 1 || info.keyLength > cdxMaxKeyLength)
      return Damaged("tag " + e.name + ": bad key length");
    info.unique = (h[14] & kOptUnique) != 0;
    info.descending = Le16(h + 502) != 0;
    const size_t keyAt = Le16(h + 508), keyLen = Le16(h + 510), forLen = Le16(h + 506);
    if (keyAt + keyLen + forLen > static_cast<size_t>(kPoolBytes))
      return Damaged("tag " + e.name + ": expressions overrun the header");
    info.expression = PoolText(h + 512, keyAt, keyLen);
    info.filter = PoolText(h + 512, keyAt + keyLen, forLen);
    if (info.expression.size() + info.filter.size() + 2 > static_cast<size_t>(kPoolBytes))
      return Damaged("tag " + e.name + ": expressions without their ends");
    info.keyType = 'C';
    if (keyTypeOf) {
      const char t = keyTypeOf(info);
      if (t == 'N' || t == 'D' || t == 'C' || t == 'L') info.keyType = t;
    }
    auto tag = std::unique_ptr<CdxTag>(new CdxTag(*this, info));
    tag->headerSlot_ = e.headerSlot;
    tag->headerDirty_ = false;
    if (tagsOnly) {
      tags_.push_back(std::move(tag));
      continue;
    }
    if (!loader.Load(tag->fmt_, info.unique, Le32(h), SlotUse::kNode, tag.get(), keepLeaves, &tag->root_,
                     &tag->count_, &why))
      return Damaged("tag " + e.name + ": " + why);
    if (loader.Overfull()) repack.push_back(tag.get());
    tags_.push_back(std::move(tag));
  }
  for (uint32_t s = static_cast<uint32_t>(slots); s-- > 0;)
    if (st.use[s] == SlotUse::kFree) st.freeSlots.push_back(s);
  for (CdxTag* tag : repack) {
    // Another writer packed a leaf tighter than our compression can: repack the tag, so that
    // every node fits when it is written. Nothing is written unless something else changes.
    CdxKeyList all(tag->KeyLength());
    all.Reserve(tag->count_);
    CdxCursor c(*tag);
    for (bool on = c.First(); on; on = c.Next()) all.Add(c.Key(), c.RecNo());
    tag->Build(all);
  }
  st.changed = false;
  open_ = true;
  return 0;
}

int CdxFile::Open(const std::filesystem::path& path, bool readOnly, const KeyTypeOf& keyTypeOf) {
  Close();
  error_.clear();
  const int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) {
    error_ = ErrnoText(path.string());
    return e4open;
  }
  FileBytes bytes;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && bytes.Read(fd, static_cast<size_t>(st.st_size));
  if (!ok) {
    error_ = ErrnoText(path.string());
    ::close(fd);
    return e4open;
  }
  // A file opened for writing reads its leaves when they are needed, from its descriptor (also
  // while it is being loaded: a tag that is repacked there is read through). One opened
  // read-only is held whole and its descriptor closed.
  path_ = path;
  if (!readOnly) fd_ = fd;
  const int rc = Load(bytes.View(), keyTypeOf, false, readOnly);
  if (rc != 0) {
    if (readOnly) ::close(fd);
    fd_ = -1;
    path_.clear();
    return rc;
  }
  store_->readOnly = readOnly;
  if (readOnly) ::close(fd);
  return 0;
}

int CdxFile::OpenImage(std::string_view bytes, const KeyTypeOf& keyTypeOf) {
  Close();
  error_.clear();
  const int rc = Load(bytes, keyTypeOf, false, true);
  if (rc == 0) imageOnly_ = true;
  return rc;
}

int CdxFile::ReadTagList(const std::filesystem::path& path, std::vector<CdxTagInfo>* tags,
                         std::string* why) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  bool ok = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    ok = PreadAll(fd, bytes.data(), bytes.size(), 0);
  }
  if (fd >= 0) ::close(fd);
  if (!ok) {
    *why = ErrnoText(path.string());
    return e4open;
  }
  CdxFile file;
  const int rc = file.Load(bytes, {}, true, true);
  if (rc != 0) {
    *why = file.error_;
    return rc;
  }
  tags->clear();
  for (const auto& t : file.tags_) tags->push_back(t->info_);
  file.Reset();
  return 0;
}

int CdxFile::MarkDamaged(const std::filesystem::path& path, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    *why = ErrnoText(path.string());
    return errno == ENOENT ? 0 : e4write;
  }
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0 && st.st_size >= kHeaderBytes;
  const bool ok = !sized || (PwriteAll(fd, kMark, sizeof kMark, kMarkAt) && Sync4(fd));
  if (!ok) *why = ErrnoText(path.string());
  ::close(fd);
  return ok ? 0 : e4write;
}

void CdxFile::Discard() {
  error_.clear();
  Reset();
}

// ---- creating -----------------------------------------------------------------------------------

int CdxFile::Create(const std::filesystem::path& path, const std::vector<CdxTagInfo>& tags,
                    bool replace, bool writeNow) {
  Close();
  error_.clear();
  std::vector<CdxTagInfo> tagList = tags;
  for (size_t i = 0; i < tagList.size(); ++i) {
    CdxTagInfo& s = tagList[i];
    s.name = plox::UpperAscii(s.name);
    auto bad = [&](const std::string& why) {
      error_ = "tag " + s.name + ": " + why;
      return e4parm;
    };
    if (s.name.empty() || s.name.size() > static_cast<size_t>(cdxTagNameLength) ||
        s.name.find_first_of(std::string(" \0", 2)) != std::string::npos)
      return bad("bad name");
    for (size_t j = 0; j < i; ++j)
      if (tagList[j].name == s.name) return bad("name given twice");
    if (s.keyType == 'N' || s.keyType == 'D') {
      if (s.keyLength == 0) s.keyLength = 8;
      if (s.keyLength != 8) return bad("numeric and date keys have 8 bytes");
    } else if (s.keyType == 'C' || s.keyType == 'L') {
      if (s.keyLength < 1 || s.keyLength > cdxMaxKeyLength) return bad("bad key length");
    } else {
      return bad("bad key type");
    }
    if (s.expression.size() + s.filter.size() + 2 > static_cast<size_t>(kPoolBytes) ||
        s.expression.find('\0') != std::string::npos || s.filter.find('\0') != std::string::npos)
      return bad("expressions too long for the header");
  }
  std::error_code ec;
  if (!replace && std::filesystem::exists(path, ec)) {
    error_ = path.string() + ": the file exists";
    return e4create;
  }
  store_ = std::make_unique<CdxStore>();
  store_->file = this;
  store_->Allocate(SlotUse::kHeader);
  store_->Allocate(SlotUse::kHeader);
  for (const CdxTagInfo& s : tagList) {
    auto tag = std::unique_ptr<CdxTag>(new CdxTag(*this, s));
    tag->headerSlot_ = store_->Allocate(SlotUse::kHeader);
    store_->Allocate(SlotUse::kHeader);
    tag->root_ = store_->NewNode(true, tag.get());
    tags_.push_back(std::move(tag));
  }
  store_->rewrite = true;
  store_->changed = true;
  path_ = path;
  open_ = true;
  if (!writeNow) return 0;
  const int rc = Flush();
  if (rc != 0) {
    const std::string why = error_;
    Reset();
    error_ = why;
    return e4create;
  }
  return 0;
}

// ---- writing ------------------------------------------------------------------------------------

void CdxFile::LoadAll() {
  CdxStore& st = *store_;
  for (uint32_t s = 0; s < st.SlotCount(); ++s)
    if (st.use[s] == SlotUse::kNode && !st.Resident(s)) st.At(s);
}

void CdxFile::Relayout() {
  LoadAll();
  CdxStore& st = *store_;
  // Slots: file header, directory, then each tag's header and its nodes, root first.
  std::vector<std::vector<uint32_t>> trees;
  for (auto& t : tags_) trees.push_back(TreeSlots(st, t->root_));
  std::vector<std::pair<uint32_t, std::unique_ptr<CdxNode>>> dir;
  uint32_t dirRoot = 0;
  std::vector<uint32_t> headerSlot(tags_.size());
  for (size_t dirNodes = 1;;) {
    uint32_t at = 2 + static_cast<uint32_t>(dirNodes);
    for (size_t i = 0; i < tags_.size(); ++i) {
      headerSlot[i] = at;
      at += 2 + static_cast<uint32_t>(trees[i].size());
    }
    std::vector<size_t> byName(tags_.size());
    for (size_t i = 0; i < byName.size(); ++i) byName[i] = i;
    std::sort(byName.begin(), byName.end(), [&](size_t x, size_t y) {
      const std::string a = PadCharKey(tags_[x]->Name(), cdxTagNameLength);
      const std::string b = PadCharKey(tags_[y]->Name(), cdxTagNameLength);
      return a != b ? a < b : x < y;
    });
    std::string keys;
    std::vector<uint32_t> offsets;
    for (size_t i : byName) {
      keys += PadCharKey(tags_[i]->Name(), cdxTagNameLength);
      offsets.push_back(SlotOffset(headerSlot[i]));
    }
    dir.clear();
    uint32_t next = 2;
    dirRoot = BulkLoad(kDirFormat, reinterpret_cast<const uint8_t*>(keys.data()), offsets.data(),
                       offsets.size(), [&next] { return next++; }, dir);
    if (dir.size() == dirNodes) break;
    dirNodes = dir.size();
  }
  const uint32_t total = headerSlot.empty()
                             ? 2 + static_cast<uint32_t>(dir.size())
                             : headerSlot.back() + 2 + static_cast<uint32_t>(trees.back().size());
  std::vector<uint32_t> newOf(st.SlotCount(), kNoSlot);
  for (size_t i = 0; i < tags_.size(); ++i)
    for (size_t j = 0; j < trees[i].size(); ++j)
      newOf[trees[i][j]] = headerSlot[i] + 2 + static_cast<uint32_t>(j);
  std::vector<std::unique_ptr<CdxNode>> nodes(total);
  std::vector<SlotUse> use(total, SlotUse::kHeader);
  std::vector<CdxTag*> owner(total, nullptr);
  auto remap = [&](uint32_t s) { return s == kNoSlot ? kNoSlot : newOf[s]; };
  for (size_t i = 0; i < tags_.size(); ++i) {
    for (uint32_t old : trees[i]) {
      std::unique_ptr<CdxNode> n = std::move(st.nodes[old]);
      n->left = remap(n->left);
      n->right = remap(n->right);
      for (uint32_t& c : n->children) c = remap(c);
      n->dirty = true;
      nodes[newOf[old]] = std::move(n);
      use[newOf[old]] = SlotUse::kNode;
      owner[newOf[old]] = tags_[i].get();
    }
    CdxTag& t = *tags_[i];
    t.root_ = newOf[t.root_];
    t.headerSlot_ = headerSlot[i];
    t.headerDirty_ = true;
    ++t.version_;
  }
  dirSlots_.clear();
  for (auto& [slot, node] : dir) {
    nodes[slot] = std::move(node);
    use[slot] = SlotUse::kDirectory;
    dirSlots_.push_back(slot);
  }
  dirRoot_ = dirRoot;
  st.nodes = std::move(nodes);
  st.use = std::move(use);
  st.owner = std::move(owner);
  st.freeSlots.clear();
}

std::string CdxFile::Serialize() const {
  const CdxStore& st = *store_;
  std::string out(static_cast<size_t>(st.SlotCount()) * cdxNodeSize, '\0');
  auto* o = reinterpret_cast<uint8_t*>(out.data());
  EncodeFileHeader(o, dirRoot_, version_);
  for (uint32_t s : dirSlots_)
    EncodeNode(kDirFormat, *st.At(s), s == dirRoot_, o + static_cast<size_t>(s) * cdxNodeSize);
  for (const auto& t : tags_) {
    EncodeTagHeader(o + static_cast<size_t>(t->headerSlot_) * cdxNodeSize, t->info_, t->root_);
    for (uint32_t s : TreeSlots(st, t->root_))
      EncodeNode(t->fmt_, *st.At(s), s == t->root_, o + static_cast<size_t>(s) * cdxNodeSize);
  }
  return out;
}

std::string CdxFile::Image() {
  if (!open_) return {};
  Relayout();
  if (!imageOnly_) store_->rewrite = true;  // the file on disk keeps its old layout
  std::string bytes = Serialize();
  return bytes;
}

int CdxFile::WriteInPlace(bool sync) {
  CdxStore& st = *store_;
  ++version_;
  uint8_t buf[kHeaderBytes];
  for (auto& t : tags_) {
    // Only a tag that changed since its last write-back has changed nodes, and only nodes in
    // memory can have changed.
    if (t->version_ == t->writtenVersion_) continue;
    for (uint32_t s = 0; s < st.SlotCount(); ++s) {
      if (st.owner[s] != t.get() || !st.Resident(s)) continue;
      CdxNode& n = *st.nodes[s];
      if (!n.dirty) continue;
      EncodeNode(t->fmt_, n, s == t->root_, buf);
      if (!PwriteAll(fd_, buf, cdxNodeSize, uint64_t(s) * cdxNodeSize)) {
        error_ = ErrnoText(path_.string());
        return e4write;
      }
      n.dirty = false;
    }
    t->writtenVersion_ = t->version_;
  }
  for (auto& t : tags_) {
    if (!t->headerDirty_) continue;
    EncodeTagHeader(buf, t->info_, t->root_);
    if (!PwriteAll(fd_, buf, kHeaderBytes, uint64_t(t->headerSlot_) * cdxNodeSize)) {
      error_ = ErrnoText(path_.string());
      return e4write;
    }
    t->headerDirty_ = false;
  }
  // The nodes reach the disk before the file header, which clears the unflushed mark.
  EncodeFileHeader(buf, dirRoot_, version_);
  if ((sync && !Sync4(fd_)) || !PwriteAll(fd_, buf, kHeaderBytes, 0)) {
    error_ = ErrnoText(path_.string());
    return e4write;
  }
  st.changed = false;
  markedOnDisk_ = false;
  holdFailed_ = false;
  return 0;
}

int CdxFile::MarkUnflushed() {
  if (!open_ || fd_ < 0 || !store_ || store_->readOnly || imageOnly_) return 0;
  // The next Flush writes the header, which clears the mark: also when the write below fails,
  // since the mark may have reached the file all the same (its write went through and the sync
  // failed, or the write was cut short), so that an index whose nodes never changed is not left
  // looking damaged.
  store_->changed = true;
  // On the disk before any change it covers can be.
  if (!PwriteAll(fd_, kMark, sizeof kMark, kMarkAt) || !Sync4(fd_)) {
    error_ = ErrnoText(path_.string());
    return e4write;
  }
  markedOnDisk_ = true;
  return 0;
}

bool CdxFile::HoldsUnwritten() const { return open_ && store_ && !store_->readOnly && store_->changed && !imageOnly_; }

int CdxFile::Flush(bool sync) {
  if (!HoldsUnwritten()) return 0;
  // A leaf that could not be read back stands empty in memory: nothing of this file is written
  // over what it holds, and it stays marked as not written back.
  if (readFailed_) return e4index;
  if (!store_->rewrite) return WriteInPlace(sync);
  ++version_;
  if (!WriteWholeImage(false)) return e4write;
  store_->changed = false;
  markedOnDisk_ = false;
  holdFailed_ = false;
  return 0;
}

// ---- leaves read and let go -------------------------------------------------------------------

CdxNode* CdxStore::Fetch(uint32_t slot) const { return file->FetchLeaf(slot); }

void CdxStore::Settle() {
  if (file != nullptr && arrived > 0 && arrived * 2 >= file->leafBudget_) file->Trim();
}

void CdxFile::SetLeafBudget(size_t leaves) { leafBudget_ = std::max<size_t>(leaves, 1); }

size_t CdxFile::LeavesInMemory() const {
  if (!store_) return 0;
  size_t n = 0;
  for (const auto& node : store_->nodes)
    if (node && node->leaf) ++n;
  return n;
}

CdxNode* CdxFile::FetchLeaf(uint32_t slot) {
  CdxStore& st = *store_;
  auto node = std::make_unique<CdxNode>();
  const CdxTag* tag = st.owner[slot];
  uint8_t buf[cdxNodeSize];
  std::string why = "the index has no such node";
  bool ok = tag != nullptr && fd_ >= 0;
  if (ok && !PreadAll(fd_, buf, sizeof buf, uint64_t(slot) * cdxNodeSize)) {
    why = std::strerror(errno != 0 ? errno : EIO);
    ok = false;
  }
  bool root = false;
  if (ok) ok = DecodeNode(tag->fmt_, buf, *node, &root, &why);
  if (ok && !node->leaf) {
    why = "a leaf reads as an interior node";
    ok = false;
  }
  for (uint32_t* link : {&node->left, &node->right}) {
    if (!ok) break;
    if (IsNone(*link)) {
      *link = kNoSlot;
    } else if (*link % cdxNodeSize != 0 || *link / cdxNodeSize >= st.SlotCount()) {
      why = "a sibling outside the file";
      ok = false;
    } else {
      *link /= cdxNodeSize;
    }
  }
  if (!ok) {
    // What the file gave back is not the leaf it was: the file changed under the index, or could
    // not be read. An empty leaf stands in for it so that no operation follows a wrong link; the
    // file answers the failure (ReadFailed) and is never written again.
    if (!readFailed_) error_ = "index " + path_.string() + " could not be read back (" + why + ")";
    readFailed_ = true;
    *node = CdxNode();
    node->dirty = false;
  }
  CdxNode* n = node.get();
  st.nodes[slot] = std::move(node);
  ++st.arrived;
  return n;
}

bool CdxFile::HoldsLeavesInMemoryOnly() const {
  return !open_ || imageOnly_ || !store_ || store_->readOnly || path_.empty() || readFailed_ || holdFailed_;
}

// Changed leaves in memory reach the file, under the mark that says the file holds changes not
// yet written back (so that a file left so by a stopped program is found damaged, never read as
// sound). False when one could not be written.
bool CdxFile::WriteBackLeaves() {
  CdxStore& st = *store_;
  uint8_t buf[cdxNodeSize];
  for (uint32_t s = 0; s < st.SlotCount(); ++s) {
    if (!st.Resident(s) || st.owner[s] == nullptr) continue;
    CdxNode& n = *st.nodes[s];
    if (!n.leaf || !n.dirty) continue;
    if (!markedOnDisk_ && MarkUnflushed() != 0) return false;
    const CdxTag& t = *st.owner[s];
    EncodeNode(t.fmt_, n, s == t.root_, buf);
    if (!PwriteAll(fd_, buf, cdxNodeSize, uint64_t(s) * cdxNodeSize)) {
      error_ = ErrnoText(path_.string());
      return false;
    }
    n.dirty = false;
  }
  return true;
}

// A file whose whole image is still to be written (created, or rebuilt) is written now, marked
// as holding changes not yet written back, so that its leaves can be read back from it. False
// when it could not be.
bool CdxFile::WriteMarkedImage() {
  if (!WriteWholeImage(true)) return false;
  markedOnDisk_ = true;
  return true;
}

// The whole file written anew from memory (under a temporary name, then renamed) and opened
// again, its nodes and tags then as written; `marked` writes it with the mark of changes not yet
// written back. False (error_ set) when it could not be: its nodes stay in memory and the next
// flush writes the whole file again.
bool CdxFile::WriteWholeImage(bool marked) {
  Relayout();
  std::string bytes = Serialize();
  if (marked) std::memcpy(bytes.data() + kMarkAt, kMark, sizeof kMark);
  std::string why;
  if (!WriteNewFile4(path_, bytes, &why)) {
    error_ = why;
    return false;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = ErrnoText(path_.string());
    return false;
  }
  for (auto& n : store_->nodes)
    if (n) n->dirty = false;
  for (auto& t : tags_) {
    t->headerDirty_ = false;
    t->writtenVersion_ = t->version_;
  }
  store_->rewrite = false;
  return true;
}

// Called once half the budget of leaves has arrived since the last call (Settle, before an
// operation): the leaves go down to half the budget, so that with the half that may arrive before
// the next call no operation starts with more leaves in memory than the budget.
void CdxFile::Trim() {
  CdxStore& st = *store_;
  st.arrived = 0;
  if (HoldsLeavesInMemoryOnly()) return;
  size_t held = LeavesInMemory();
  const size_t keep = leafBudget_ / 2;
  if (held <= keep) return;
  // Leaves that cannot be written now stay in memory until the next flush.
  const bool whole = st.rewrite;
  const bool written = whole ? st.changed && WriteMarkedImage() : WriteBackLeaves();
  if (!written) {
    holdFailed_ = true;
    return;
  }
  // A whole image is laid out from every leaf of every tag, which are all read for it first.
  if (whole) held = LeavesInMemory();
  // The leaves asked for longest ago go.
  std::vector<std::pair<uint64_t, uint32_t>> clean;
  for (uint32_t s = 0; s < st.SlotCount(); ++s) {
    if (!st.Resident(s) || st.owner[s] == nullptr) continue;
    const CdxNode& n = *st.nodes[s];
    if (n.leaf && !n.dirty) clean.emplace_back(n.used, s);
  }
  const size_t drop = std::min(held - keep, clean.size());
  if (drop == 0) return;
  std::nth_element(clean.begin(), clean.begin() + static_cast<long>(drop - 1), clean.end());
  for (size_t i = 0; i < drop; ++i) st.nodes[clean[i].second].reset();
}

int CdxFile::Close() {
  if (!open_) {
    Reset();
    return 0;
  }
  const int rc = Flush();
  Reset();
  return rc;
}

}  // namespace xbase
