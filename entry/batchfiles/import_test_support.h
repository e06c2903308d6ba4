// Lines of state input files for the tests of the import, built field by field.
#pragma once

#include <string>

#include "common/tables/CertRecord.h"
#include "entry/batchfiles/E10Layout.h"

namespace plox::import_testing {

// A state table of our own: alpha code, older numeric code, FIPS code, name.
inline constexpr const char* kStates =
    "AD0160Aldermoor\r\nBW0261Brightwater\r\nCF0362Covenford\r\nDM0463Dunmarsh\r\n";

// The header of a batch of state AD (numeric 60), data year 2003, coder status 2.
inline HeaderRecord BatchHeader() {
  HeaderRecord h;
  h.shipment = "007";
  h.lot = "0042";
  h.section = "1";
  h.dataYear = "2003";
  h.numericState = "60";
  h.alphaState = "AD";
  h.coderStatus = "2";
  return h;
}

// A complete, valid certificate of the 2003 layout: data year 2003, state AD, number `cert`.
inline E10LineWriter ValidLine(const std::string& cert = "000123") {
  using namespace e10;
  E10LineWriter w;
  w.Put(kDataYear, "2003");
  w.Put(kStateCode, "AD");
  w.Put(kCertNumber, cert);
  w.Put(kCoderStatus, "2");
  w.Put(kLot, "0042");
  w.Put(kSection, "1");
  w.Put(kShipment, "007");
  w.Put(kFiller8, "00000000");
  w.Put(kFiller4, "1010");
  w.Put(kDeathMonth, "03");
  w.Put(kDeathDay, "14");
  w.Put(kSex, "F");
  w.Put(kAgeCode, "1045");
  w.Put(kCauseText[0], "CARDIAC ARREST");
  w.Put(kCauseDuration[0], "MINUTES");
  w.Put(kCauseText[1], "MYOCARDIAL INFARCTION");
  w.Put(kCauseDuration[1], "2 DAYS");
  w.Put(kPartTwo, "DIABETES");
  w.Put(kTobaccoUse, "N");
  w.Put(kFemaleStatus, "1");
  w.Put(kFemeditF, " ");
  w.Put(kMannerOfDeath, "N");
  w.Put(kInjuryDate, "        ");
  w.Put(kInjuryTime, "    ");
  w.Put(kPlaceText, "");
  w.Put(kInjuryAtWork, " ");
  w.Put(kAutopsyPerformed, "N");
  w.Put(kAutopsyFindings, "N");
  w.Put(kCertifier, "DR ORWIN TALLOW");
  w.Put(kSurgeryDate, "        ");
  w.Put(kAuxFile, "AUX0001");
  w.Put(kStateData, "COUNTY 17");
  return w;
}

}  // namespace plox::import_testing
