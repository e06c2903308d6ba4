// The transfers between a row of a certificate table and a record image: the certificate record
// to and from a row of OMNVOREL_TBL, and a row of the DOS-era DKVOREL_TBL into the older
// certificate record. The record-file class (TVorelFile) moves records through these; they read
// and write the current row only and never move the table.
#pragma once

#include "common/tables/CertRecord.h"
#include "common/tables/DosCertRecord.h"
#include "common/tables/clsVorelTables.h"

namespace plox {

// Read limits of the transfer: how many characters of a column reach the record.
inline constexpr size_t kPartOneLineReadLimit = 120;  // DESCR_LIN1 to DESCR_LIN4
inline constexpr size_t kAdditionalInfoReadLimit = 30;

// Fills `record` from the current row (the record is zero-filled first). Character columns are
// copied as stored, blank padding included, up to their read limit; ATTR_BYTE is read as a whole
// number (0 when it is not one); AGE passes through the age code into the age value and its unit
// word; REJECTS is not read. A field whose handle is not bound reads as empty.
void ReadCertRecord(const OMNVOREL_TBL& table, CertRecord& record, CertColumns columns = CertColumns::kAll);

// Fills the current row from `record`. Character columns take their buffer's text (the engine
// blank-fills and cuts it at the column width); ATTR_BYTE the flags as a decimal number; AGE the
// age code of age value and unit word; memo columns their whole texts, except that an empty coded
// entity string leaves the stored VRL100 as it was; REJECTS "T" when flag bit 0 is set, else
// "F". Neither appends, moves nor flushes: the engine stores the row when the table next moves,
// is flushed or is closed. Answers 0, or the first engine error of an assignment.
int WriteCertRecord(const OMNVOREL_TBL& table, const CertRecord& record);

// Fills the current row from `after` where it differs from `before`, the record as it was read
// from this row: each column whose field changed takes it as WriteCertRecord writes it (AGE when
// the age value or its unit word changed, REJECTS when flag bit 0 did), and the others stay as
// they are stored, texts longer than a record holds included. A row read and written back so
// holds the bytes that WriteCertRecord gives it, when it holds no more than a record does.
// Answers 0, or the first engine error of an assignment.
int WriteChangedColumns(const OMNVOREL_TBL& table, const CertRecord& before, const CertRecord& after);

// Fills `record` from the current row of a DOS-era table (the record is cleared first). Texts
// are the first characters of their columns, not trimmed; ATTR_BYTE and each group's MOD column
// are read as whole numbers, 0 when they are not; every conversion stands alone.
void ReadDosCertRecord(const DKVOREL_TBL& table, DosCertRecord& record);

}  // namespace plox
