// The months between the injury and the death of a record, which the late-effect rules read.
#pragma once

namespace plox::vorel200 {

struct TWorkHeader;

// (data year - 1900) x 12 plus the month of death, less (injury year - 1900) x 12 plus the
// injury month; a month outside 1 to 12 (99, unknown) counts as 0 months into its year. The
// callers decide first whether the injury date can be read at all.
int MonthsFromInjuryToDeath(const TWorkHeader& header);

}  // namespace plox::vorel200
