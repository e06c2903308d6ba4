// A readable account of what the record conversion left in the work record: the grid with its
// statuses, entry indexes and durations, the conversion entries and the record flags.
#pragma once

#include <string>

namespace plox::vorel200 {

struct TWorkRecord;

// One line per grid line that has terms ("L01 (2 terms): T01 0938700 #1 d000 ..."), one per
// entry ("E1 " and its 175 columns), then the general, RHD and cancer flags as '0'/'1' strings.
std::string DescribeWorkRecord(const TWorkRecord& rec);

}  // namespace plox::vorel200
