/*
 * Counts death and injury as months from 1900 and subtracts; the result is negative when the
 * injury is dated later.
 */
#include "converter/pass2/InjuryMonths.h"

#include "common/base/strfuns.h"
#include "converter/pass2/WorkRecord.h"

namespace plox::vorel200 {

namespace {

int MonthsInYear(int month) { return month >= 1 && month <= 12 ? month : 0; }

}  // namespace

int MonthsFromInjuryToDeath(const TWorkHeader& header) {
  const int death = (static_cast<int>(to_long(header.year.View())) - 1900) * 12 + MonthsInYear(header.deathMonth);
  const int injury = (header.injuryYear - 1900) * 12 + MonthsInYear(header.injuryMonth);
  // March 1999 less November 1998: 1191 - 1187 = 4.
  return death - injury;
}

}  // namespace plox::vorel200
