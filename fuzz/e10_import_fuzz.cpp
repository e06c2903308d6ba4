// The state input file reader and the conversion of its lines into certificate records over
// arbitrary bytes: every line is cleaned, tested as a blank record and a separator, prepared and
// converted, as the import run does, without any table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/base/UserDialogs.h"
#include "entry/batchfiles/E10Layout.h"
#include "entry/batchfiles/clsImportExport.h"

namespace {

// Answers every box silently, so the missing state table costs nothing.
class Silent : public plox::IUserDialogs {
 public:
  int Ask(const plox::DialogRequest& request) override { return request.defaultResult; }
  void ShowBusy(const std::string&, const std::string&) override {}
  void HideBusy() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Silent silent;
  plox::SetUserDialogs(&silent);
  static plox::TImportExport ie("/nonexistent-table-folder");
  ie.SetToday([] { return std::string("06152010"); });

  std::FILE* file = fmemopen(const_cast<uint8_t*>(size == 0 ? reinterpret_cast<const uint8_t*>("") : data),
                             size == 0 ? 1 : size, "rb");
  if (file == nullptr) return 0;
  plox::E10LineReader reader(file);
  int lines = 0;
  while (std::optional<std::string> raw = reader.Next()) {
    if (++lines > 64) break;
    if (raw->size() > plox::e10::kReadLimit) __builtin_trap();
    const std::string cleaned = plox::CleanE10Line(*raw);
    if (cleaned.size() > plox::e10::kLineLength) __builtin_trap();
    plox::IsSeparatorLine(cleaned);
    plox::TImportExport::IsBlankRecord(cleaned);
    const plox::ImportLine in = plox::TImportExport::PrepareImportLine(cleaned);
    if (in.line.size() != plox::e10::kLineLength) __builtin_trap();
    plox::CertRecord record;
    record.certNumber = in.line.substr(6, 6);
    plox::TImportListing listing;
    ie.ConvertImportRecord(in, record, listing);
    plox::TImportExport::CheckImportDate(in.injuryDate, in.deathDate, in.surgeryDate);
  }
  std::fclose(file);
  return 0;
}
