// The road benchmark's input: a state input file (.E10, the 2003 layout of 1279 characters a
// line, CR LF) of varied certificates, written a line at a time so that a year's batch is never
// held in memory. The certificates are those of ForEachVariedCertificate, of the made-up state
// Aldermoor (AD) of the sample tables, data year 2003, in one shipment.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "bench/process_all_data.h"
#include "common/tables/CertRecord.h"
#include "entry/batchfiles/E10Layout.h"

namespace plox::bench_data {

// The certificate as one line of the 2003 layout, without its line end.
inline std::string StateInputLine(const CertRecord& r, size_t index) {
  std::string line(e10::kLineLength, ' ');
  auto put = [&line](const E10Field& f, std::string_view text) {
    std::string field(text.substr(0, f.width));
    field.resize(f.width, ' ');
    line.replace(f.pos, f.width, field);
  };
  put(e10::kDataYear, "2003");
  put(e10::kStateCode, "AD");
  put(e10::kCertNumber, r.certNumber.View());
  put(e10::kCoderStatus, "2");
  put(e10::kLot, "0042");
  put(e10::kSection, "1");
  put(e10::kShipment, "007");
  put(e10::kFiller8, "00000000");
  put(e10::kFiller4, "1010");
  // The date of death: MM/DD/CCYY in the record, month and day in the line.
  put(e10::kDeathMonth, r.dateOfDeath.View().substr(0, 2));
  put(e10::kDeathDay, r.dateOfDeath.View().substr(3, 2));
  put(e10::kSex, r.sex.View());
  char age[8];
  std::snprintf(age, sizeof age, "1%03zu", 30 + index % 65);
  put(e10::kAgeCode, age);
  for (int l = 0; l < 4; ++l) {
    put(e10::kCauseText[l], r.lines[l].text.View());
    put(e10::kCauseDuration[l], r.lines[l].duration.View());
  }
  put(e10::kPartTwo, r.lines[4].text.View());
  put(e10::kTobaccoUse, index % 3 == 0 ? "Y" : "N");
  put(e10::kMannerOfDeath, r.mannerOfDeath.Empty() ? std::string_view("N") : r.mannerOfDeath.View());
  if (!r.injuryDescription.Empty()) {
    put(e10::kInjuryDate, r.dateOfDeath.View().substr(0, 2));
    line.replace(e10::kInjuryDate.pos + 2, 6, "132003");
    put(e10::kInjuryTime, "1530");
    put(e10::kTimeUnit, "M");
    put(e10::kPlaceText, r.placeOfInjury.View());
    put(e10::kInjuryAtWork, "N");
    put(e10::kInjuryDescription, r.injuryDescription.View());
  }
  put(e10::kAutopsyPerformed, "N");
  put(e10::kAutopsyFindings, "N");
  put(e10::kCertifier, index % 2 == 0 ? "DR ORWIN TALLOW" : "DR MAREN COLDWATER");
  return line;
}

// Writes `count` varied certificates (seed `seed`) as a state input file; false when the file
// cannot be written.
inline bool WriteVariedStateInput(const std::filesystem::path& path, size_t count, uint32_t seed) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  static char buffer[1 << 20];
  std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
  bool ok = true;
  size_t index = 0;
  ForEachVariedCertificate(count, seed, [&](const CertRecord& r) {
    const std::string line = StateInputLine(r, index++) + "\r\n";
    ok = std::fwrite(line.data(), 1, line.size(), out) == line.size() && ok;
  });
  return std::fclose(out) == 0 && ok;
}

}  // namespace plox::bench_data
