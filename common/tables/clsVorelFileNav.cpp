// The record-file class: record transfers, moving through a certificate table and changing it,
// the counts by index tag and the ordinal position, and the moves over the DOS-era table.
#include <cstdint>

#include "common/base/strfuns.h"
#include "common/tables/CertTransfer.h"
#include "common/tables/FieldText.h"
#include "common/tables/clsVorelFile.h"

namespace plox {

using xbase::Data4;
using xbase::Tag4;

namespace {

// Where the table stands: the current row number when the table has rows, else none (0). A
// table without rows has no saved row; one with rows may stand nowhere (0), which is not usable.
long SavedRow(Data4* d) { return xbase::d4recCount(d) > 0 ? xbase::d4recNo(d) : 0; }

bool Usable(Data4* d, long row) { return row > 0 && row <= xbase::d4recCount(d); }

bool HasRows(Data4* d) { return xbase::d4recCount(d) > 0; }

// Back to a usable saved row, else to the top.
void Restore(Data4* d, long saved) {
  if (Usable(d, saved)) {
    xbase::d4go(d, saved);
  } else {
    xbase::d4top(d);
  }
}

bool IsMainKind(int kind) { return kind == kMainFile || kind == kMainFileQuiet || kind == kMainFileReadOnly; }

// True when a move left the table on a row of the selected order. A move into an empty order
// (a tag without rows) stands nowhere, and nothing is read from there.
bool OnRow(Data4* d, int moved) { return moved == 0 && !xbase::d4eof(d) && xbase::d4recNo(d) >= 1; }

// The moves that the certificate record and the DOS-era record share; `read` fills the caller's
// record from the current row.
template <class Read>
void MoveFirst(Data4* d, Read read) {
  if (OnRow(d, xbase::d4top(d))) read();
}

template <class Read>
void MoveLast(Data4* d, Read read) {
  const int moved = Usable(d, SavedRow(d)) ? xbase::d4bottom(d) : xbase::d4top(d);
  if (OnRow(d, moved)) read();
}

template <class Read>
int MoveNext(Data4* d, Read read) {
  if (!HasRows(d)) {
    xbase::d4top(d);
    return -1;
  }
  if (xbase::d4skip(d, 1) != 0 || xbase::d4eof(d)) {
    // At the end the table stays on the last row, and the caller's record holds it again.
    if (OnRow(d, xbase::d4bottom(d))) read();
    return -1;
  }
  read();
  return 0;
}

}  // namespace

// ---- record transfers -----------------------------------------------------------------------

void TVorelFile::ReadRecord(CertRecord& record, CertColumns columns) {
  if (main_ && main_->IsOpen()) ReadCertRecord(*main_, record, columns);
}

int TVorelFile::WriteRecord(const CertRecord& record) {
  if (!main_ || !main_->IsOpen() || kind_ == kMainFileReadOnly) return -1;
  ForgetPosition();
  return WriteCertRecord(*main_, record) == 0 ? 0 : -1;
}

void TVorelFile::ReadDosRecord(DosCertRecord& record) {
  if (dos_ && dos_->IsOpen()) ReadDosCertRecord(*dos_, record);
}

// ---- seeks and changes ----------------------------------------------------------------------

int TVorelFile::Seek(CertRecord& record, std::string_view certNumber) {
  if (!IsMainKind(kind_)) return 0;
  const CertTable t = Cert();
  if (t.d == nullptr) return -1;
  if (HasRows(t.d)) xbase::d4tagSelect(t.d, t.cert);
  const long saved = SavedRow(t.d);
  if (!HasRows(t.d)) {
    xbase::d4top(t.d);
    return -1;
  }
  const int rc = xbase::d4seek(t.d, certNumber);
  if (rc == xbase::r4found) {
    ReadRecord(record);
    return 0;
  }
  // A miss leaves the caller's record on the row that was current before; a seek past the last
  // key goes to the top without reading.
  if (rc != xbase::r4eof && Usable(t.d, saved)) {
    xbase::d4go(t.d, saved);
    ReadRecord(record);
  } else {
    xbase::d4top(t.d);
  }
  return -1;
}

int TVorelFile::SeekAbove(CertRecord& record, std::string_view certNumber) {
  if (!IsMainKind(kind_)) return -1;
  const CertTable t = Cert();
  if (t.d == nullptr || !HasRows(t.d)) return -1;
  xbase::d4tagSelect(t.d, t.cert);
  const int rc = xbase::d4seek(t.d, certNumber);
  if (rc == xbase::r4found && (xbase::d4skip(t.d, 1) != 0 || xbase::d4eof(t.d))) return -1;
  if (rc == xbase::r4eof || xbase::d4eof(t.d)) return -1;
  ReadRecord(record);
  return 0;
}

bool TVorelFile::Holds(std::string_view certNumber) {
  if (!IsMainKind(kind_)) return false;
  const CertTable t = Cert();
  if (t.d == nullptr || !HasRows(t.d)) return false;
  xbase::d4tagSelect(t.d, t.cert);
  const long saved = SavedRow(t.d);
  if (xbase::d4seek(t.d, certNumber) == xbase::r4found) return true;
  if (Usable(t.d, saved)) xbase::d4go(t.d, saved);
  return false;
}

int TVorelFile::SeekNext(CertRecord& record, std::string_view key) {
  if (!main_ || !main_->IsOpen()) return -1;
  Data4* d = main_->data;
  if (HasRows(d)) xbase::d4tagSelect(d, main_->CERT_TAG);
  if (!HasRows(d)) {
    xbase::d4top(d);
    return -1;
  }
  const int rc = xbase::d4seekNext(d, key);
  if (rc != xbase::r4eof) ReadRecord(record);
  return rc;
}

template <class Write>
int TVorelFile::Rewrite(std::string_view newNumber, std::string_view certNumber, Write write) {
  if (!IsMainKind(kind_)) return 0;
  if (kind_ == kMainFileReadOnly) return -1;
  const CertTable t = Cert();
  if (t.d == nullptr) return -1;
  if (HasRows(t.d)) xbase::d4tagSelect(t.d, t.cert);
  const long saved = SavedRow(t.d);
  if (!HasRows(t.d)) return -1;
  // A table that stands on the row the seek would find (a walk's current row) is not sought again.
  if (xbase::d4seekFindsCurrent(t.d, certNumber) || xbase::d4seek(t.d, certNumber) == xbase::r4found) {
    // A rewrite under the same number leaves the number orders as they were (the rejects order
    // follows the reject mark, which may change).
    const KnownPosition known = known_;
    const int rc = write();
    if (known.tag != t.rej && TrimRightBlanks(newNumber) == TrimRightBlanks(certNumber)) known_ = known;
    return rc;
  }
  if (Usable(t.d, saved)) xbase::d4go(t.d, saved);
  return -1;
}

int TVorelFile::Update(const CertRecord& record, std::string_view certNumber) {
  return Rewrite(record.certNumber.View(), certNumber, [&] { return WriteRecord(record); });
}

int TVorelFile::UpdateChanged(const CertRecord& before, const CertRecord& after, std::string_view certNumber) {
  return Rewrite(after.certNumber.View(), certNumber, [&] {
    if (!main_ || !main_->IsOpen()) return -1;
    ForgetPosition();
    return WriteChangedColumns(*main_, before, after) == 0 ? 0 : -1;
  });
}

int TVorelFile::UpdateFlags(std::string_view certNumber, int32_t flags) {
  // No order reads the flags: the place the walk knows stays good.
  return Rewrite(certNumber, certNumber, [&] {
    if (!main_ || !main_->IsOpen() || main_->ATTR_BYTE == nullptr) return -1;
    return xbase::f4assignLong(main_->ATTR_BYTE, flags) == 0 ? 0 : -1;
  });
}

int TVorelFile::Delete(std::string_view certNumber) {
  if (kind_ != kMainFile && kind_ != kDosFile) return 0;
  const CertTable t = Cert();
  if (t.d == nullptr || !open_) return 0;
  const long saved = SavedRow(t.d);
  if (!HasRows(t.d)) {
    xbase::d4top(t.d);
    return -1;
  }
  if (HasRows(t.d)) xbase::d4tagSelect(t.d, t.cert);
  if (xbase::d4seek(t.d, certNumber) == xbase::r4found) {
    ForgetPosition();
    return xbase::d4delete(t.d) == 0 ? 0 : -1;
  }
  if (Usable(t.d, saved)) xbase::d4go(t.d, saved);
  return -1;
}

int TVorelFile::Renumber(std::string_view certNumber, std::string_view newNumber) {
  if (!main_ || !main_->IsOpen() || kind_ == kMainFileReadOnly) return -1;
  Data4* d = main_->data;
  if (!HasRows(d)) return -1;
  xbase::d4tagSelect(d, main_->CERT_TAG);
  if (xbase::d4seek(d, certNumber) != xbase::r4found) return -1;
  ForgetPosition();
  return xbase::f4assign(main_->CERT_NMB, newNumber) == 0 ? 0 : -1;
}

int TVorelFile::Append(const CertRecord& record) {
  if (!main_ || !main_->IsOpen() || kind_ == kMainFileReadOnly) return -1;
  Data4* d = main_->data;
  if (HasRows(d)) {
    xbase::d4tagSelect(d, main_->CERT_TAG);
    if (xbase::d4seek(d, record.certNumber.View()) == xbase::r4found) return 2;
  }
  ForgetPosition();
  if (xbase::d4appendStart(d, 0) != 0 || xbase::d4blank(d) != 0) return -1;
  if (WriteCertRecord(*main_, record) != 0) return -1;
  const int rc = xbase::d4append(d);
  if (rc == 0) return 0;
  return rc == xbase::r4unique ? 2 : -1;
}

// ---- moves ----------------------------------------------------------------------------------

int TVorelFile::First(CertRecord& record, CertColumns columns) {
  if (!IsMainKind(kind_)) return 0;
  Data4* d = Cert().d;
  if (d != nullptr) {
    MoveFirst(d, [&] { ReadRecord(record, columns); });
    if (IsOnRow()) KnowPosition(d, 1);
  }
  return 0;
}

int TVorelFile::Last(CertRecord& record) {
  if (!IsMainKind(kind_)) return 0;
  Data4* d = Cert().d;
  if (d != nullptr) {
    MoveLast(d, [&] { ReadRecord(record); });
    // The last row of a tag's order stands at the tag's count.
    Tag4* tag = xbase::d4tagSelected(d);
    if (tag != nullptr && IsOnRow()) KnowPosition(d, xbase::t4count(tag));
  }
  return 0;
}

int TVorelFile::Next(CertRecord& record, CertColumns columns) {
  if (!IsMainKind(kind_)) return 0;
  Data4* d = Cert().d;
  return d == nullptr ? -1 : MoveNext(d, [&] { ReadRecord(record, columns); });
}

int TVorelFile::NextNumber(CertRecord& record) {
  if (!IsMainKind(kind_)) return 0;
  Data4* d = Cert().d;
  if (d == nullptr) return -1;
  return MoveNext(d, [&] {
    if (main_ && main_->IsOpen() && main_->CERT_NMB != nullptr) record.certNumber = xbase::f4view(main_->CERT_NMB);
  });
}

int TVorelFile::Prior(CertRecord& record) {
  if (!IsMainKind(kind_)) return 0;
  Data4* d = Cert().d;
  if (d == nullptr) return -1;
  if (!HasRows(d)) {
    xbase::d4top(d);
    return -1;
  }
  if (xbase::d4skip(d, -1) == 0 && !xbase::d4bof(d)) {
    ReadRecord(record);
    return 0;
  }
  if (xbase::d4recNo(d) == 1) ReadRecord(record);
  return -1;
}

bool TVorelFile::IsOnRow() const {
  Data4* d = Cert().d;
  return d != nullptr && HasRows(d) && OnRow(d, 0) && Usable(d, xbase::d4recNo(d));
}

int TVorelFile::FirstDosRecord(DosCertRecord& record) {
  if (kind_ != kDosFile) return 0;
  Data4* d = Cert().d;
  if (d != nullptr) MoveFirst(d, [&] { ReadDosRecord(record); });
  return 0;
}

int TVorelFile::LastDosRecord(DosCertRecord& record) {
  if (kind_ != kDosFile) return 0;
  Data4* d = Cert().d;
  if (d != nullptr) MoveLast(d, [&] { ReadDosRecord(record); });
  return 0;
}

int TVorelFile::NextDosRecord(DosCertRecord& record) {
  if (kind_ != kDosFile) return 0;
  Data4* d = Cert().d;
  return d == nullptr ? -1 : MoveNext(d, [&] { ReadDosRecord(record); });
}

// ---- counts, position, order ------------------------------------------------------------------

long TVorelFile::Count(unsigned countKind) {
  switch (kind_) {
    case kBbdFile:
    case kStateFile:
    case kExtErnFile: {
      Data4* d = Data();
      return d == nullptr ? 0 : xbase::d4recCount(d);
    }
    case kMainFile:
    case kMainFileQuiet:
    case kMainFileReadOnly:
    case kDosFile: break;
    default: return 0;
  }
  const CertTable t = Cert();
  if (t.d == nullptr) return 0;
  if (countKind == kCountAll) return xbase::d4recCount(t.d);

  Tag4* tag = t.cert;
  if (countKind == kCountDeleted) tag = t.del;
  if (countKind == kCountRejects) tag = t.rej;
  // Bits 11 and 8 of ATTR_BYTE are tested on the DOS-era table only; a flag text that is not a
  // number counts as flags 0.
  int bit = -1;
  if (kind_ == kDosFile && countKind == kCountNotBit11) bit = 11;
  if (kind_ == kDosFile && countKind == kCountNotWritten) bit = 8;

  const long saved = SavedRow(t.d);
  if (bit < 0 && tag != nullptr) {
    // The tag knows how many rows it holds; a changed row is stored first, so that the answer is
    // what a walk of the order would count. The table stays where it stood.
    if (Usable(t.d, saved)) xbase::d4go(t.d, saved);
    return xbase::t4count(tag);
  }
  // The order and the position are put back as they were.
  Tag4* remembered = xbase::d4tagSelected(t.d);
  xbase::d4tagSelect(t.d, tag);
  long count = 0;
  for (int rc = xbase::d4top(t.d); rc == 0 && !xbase::d4eof(t.d); rc = xbase::d4skip(t.d, 1)) {
    if (bit >= 0) {
      const uint32_t flags = static_cast<uint32_t>(WholeNumberOrZero(xbase::f4view(dos_->ATTR_BYTE)));
      if ((flags >> bit) & 1u) continue;
    }
    ++count;
  }
  xbase::d4tagSelect(t.d, remembered);
  Restore(t.d, saved);
  return count;
}

void TVorelFile::KnowPosition(Data4* d, long ordinal) {
  known_ = KnownPosition{true, xbase::d4tagSelected(d), xbase::d4recNo(d), ordinal};
}

long TVorelFile::Position() {
  if (!IsMainKind(kind_) && kind_ != kDosFile) return 1;
  Data4* d = Cert().d;
  if (d == nullptr) return 1;
  const long saved = SavedRow(d);
  if (kind_ == kDosFile && !HasRows(d)) return 0;
  if (!Usable(d, saved) || xbase::d4deleted(d)) {
    Restore(d, saved);
    return 1;
  }
  Tag4* tag = xbase::d4tagSelected(d);
  if (known_.valid && known_.tag == tag && Usable(d, known_.row)) {
    if (known_.row == saved) return known_.ordinal;
    // The row is looked for a few rows either side of the one whose place is known; the keys
    // move one certificate at a time, so it is nearly always there.
    constexpr long kNearby = 64;
    for (const long step : {1L, -1L}) {
      if (xbase::d4go(d, known_.row) != 0) break;
      for (long k = 1; k <= kNearby && xbase::d4skip(d, step) == 0 && !xbase::d4eof(d) && !xbase::d4bof(d); ++k) {
        if (xbase::d4recNo(d) == saved) {
          const long ordinal = known_.ordinal + step * k;
          KnowPosition(d, ordinal);
          return ordinal;
        }
      }
    }
  }
  // Counted from the top of the order; a row the order does not hold counts after its last row.
  long position = 1;
  bool found = false;
  for (int rc = xbase::d4top(d); rc == 0 && !xbase::d4eof(d); rc = xbase::d4skip(d, 1)) {
    if (xbase::d4recNo(d) == saved) {
      found = true;
      break;
    }
    ++position;
  }
  if (found) KnowPosition(d, position);
  Restore(d, saved);
  return position;
}

bool TVorelFile::SelectTag(int tagNumber) {
  if (!IsMainKind(kind_) && kind_ != kDosFile) return false;
  const CertTable t = Cert();
  if (t.d != nullptr && HasRows(t.d)) {
    Tag4* tag = nullptr;
    if (tagNumber == 1) tag = t.cert;
    if (tagNumber == 2) tag = t.del;
    if (tagNumber == 3) tag = t.rej;
    xbase::d4tagSelect(t.d, tag);
  }
  return true;
}

int TVorelFile::Pack() {
  switch (kind_) {
    case kMainFile:
    case kMainFileQuiet:
    case kDosFile:
    case kBbdFile:
    case kStateFile:
    case kExtErnFile: break;
    default: return 0;
  }
  Data4* d = Data();
  if (d == nullptr) return 0;
  // The pack rebuilds every tag of the table as it removes the deleted rows; the table then
  // stands on its first row, so that the next move starts from a row.
  ForgetPosition();
  const int rc = xbase::d4pack(d);
  xbase::d4top(d);
  return rc == 0 ? 0 : -1;
}

int TVorelFile::Flush() {
  switch (kind_) {
    case kMainFile:
    case kMainFileQuiet:
    case kDosFile:
    case kTimeFile: break;
    default: return 0;
  }
  Data4* d = Data();
  if (d == nullptr) return -1;
  const int rc = xbase::d4flush(d);
  // A flush that failed takes back the change it stored of the current row, which may then stand
  // elsewhere in an order than the ordinal known before says.
  if (rc != 0) ForgetPosition();
  const bool lost = RowLost();
  return rc == 0 && !lost ? 0 : -1;
}

}  // namespace plox
