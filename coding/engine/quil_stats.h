// The statistics report of the first stage (.QST) after a complete run over the whole input, and
// the date of the reports of both stages.
//
// Derived values: T = new + reprocessed records; W = new-record rejects + reject 9 + reject 5;
// P = T - W; D = ambivalent table entry + no table address + circular linkage + invalid
// underlying cause + disagree; F = P - D; A = reprocessed records - reprocessed rejects. Every
// percentage is count / base x 100 with two decimals, 0.00 where the base is 0.
#pragma once

#include <string>

#include "common/base/LocalClock.h"

namespace plox::quil {

// Writes data folder + the statistics name anew; false when it cannot be written.
[[nodiscard]] bool WriteQuilStatistics();
// The report as it is written.
std::string QuilStatisticsText();

// Now, from the engine's clock.
void GetLocalDateTime(LocalDateTime& record);
// Style 2: "mm/dd/yyyy"; the only style the stages use (any other gives an empty text).
std::string FormatDate(const LocalDateTime& when, int style);

}  // namespace plox::quil
