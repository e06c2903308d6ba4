// The record viewer TOmniView: the coding front end's look into the data-entry program's tables
// of the same batch, the main certificate table (<batch>.DBF) and, when it exists, the
// additional-information table (<batch>A.DBF) of the data folder. The editor shows the
// certificate of the same number beside an input record; backup and shipment use it to learn
// whether the data-entry program holds the batch. Both tables are opened read-only in the
// viewer's own context (record-file kind 6): they are never created, indexed, converted or
// written, and their open shows no message. A failed open of the main table with the context's
// error 70 means that the data-entry program holds the table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "common/tables/CertRecord.h"
#include "common/xbase/xbase.h"

namespace plox {
class TVorelFile;
}

namespace plox::quil {

inline constexpr const char* kCodeBaseInitMessage = "Could not init CodeBase object.";
inline constexpr const char* kOmniRecordNotFound = "OmniVorel Record Not Found";

// The answers of LocateCertificate.
inline constexpr int kFoundInAdditionalInfo = 2;
inline constexpr int kFoundInMainTable = 1;
inline constexpr int kCertificateNotFound = -1;

// The 21 display texts, in their order.
enum OmniText : int {
  kGender,
  kAgeCode,
  kAgeUnit,
  kDateOfDeath,
  kCauseIa,
  kDurationIa,
  kCauseIb,
  kDurationIb,
  kCauseIc,
  kDurationIc,
  kCauseId,
  kDurationId,
  kInjuryDescription,
  kPartII,
  kDateOfInjury,
  kPlaceOfInjuryCode,
  kDateOfSurgery,
  kTobaccoUse,
  kPregnancy,
  kPlaceOfInjury,
  kTransportInjury,
  kOmniTextCount,
};

// The five display flags.
enum OmniFlag : int { kContinuesIb, kContinuesIc, kContinuesId, kContinuesPartII, kIncomplete, kOmniFlagCount };

class TOmniView {
 public:
  // `batchFileName` is the input file's path or name; only its name and kind are used. The mode
  // is accepted and not used.
  explicit TOmniView(const std::string& batchFileName, int mode = 0);
  ~TOmniView();
  TOmniView(const TOmniView&) = delete;
  TOmniView& operator=(const TOmniView&) = delete;

  // Opens the main table `name` of `folder` and, beside it, its additional-information table
  // when that exists. True when the main table is open.
  bool FindCertificate(const std::string& name, const std::filesystem::path& folder);
  // Reads the certificate of the six-character number into the record buffer: 2 from the
  // additional-information table (or, with show-original set, from the main table of a
  // certificate found there), 1 from the main table only, -1 not found.
  int LocateCertificate(const std::string& number);
  // The display texts and flags from the record buffer.
  void ShowRecord();
  // The display texts of a certificate not found, the flags cleared.
  void ShowNotFound();
  // Closes and frees the main table object, then the additional-information table object.
  void CloseTables();
  // After a failed FindCertificate: the main table object exists and the context reports 70.
  bool InUse() const;

  const std::string& MainTableName() const { return mainTableName_; }
  const std::string& AdditionalInfoTableName() const { return aiTableName_; }
  bool MainExists() const { return mainExists_; }
  bool AdditionalInfoExists() const { return aiExists_; }
  bool MainOpen() const;
  bool AdditionalInfoOpen() const;
  const std::string& Text(OmniText which) const { return texts_[which]; }
  bool Flag(OmniFlag which) const { return flags_[which]; }
  const CertRecord& Record() const { return record_; }

  std::string tablePath;  // kept, not used by the viewer
  bool showOriginal = false;
  int32_t backgroundColor = 0;

 private:
  std::string mainTableName_;
  std::string aiTableName_;
  bool mainExists_ = false;
  bool aiExists_ = false;
  std::string texts_[kOmniTextCount];
  bool flags_[kOmniFlagCount] = {};
  std::unique_ptr<xbase::Code4> code_;
  std::unique_ptr<TVorelFile> main_;
  std::unique_ptr<TVorelFile> ai_;
  CertRecord record_;
  std::string aiFileName_;
  std::filesystem::path aiFullPath_;
};

}  // namespace plox::quil
