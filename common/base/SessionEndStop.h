// The words by which a long command says that the program's end stopped it (an end signal, the
// desktop session's end, a close of the main window confirmed while it ran: ProgramEnd.h). Such
// a stop is no Cancel of the operator's: the command stops as its Cancel would and then says,
// through the user-dialog seam and in the batch's action log, how far it got and what that
// leaves, never that it is complete.
//   message:  "<what> was stopped by the end of the session after <how far>; <what that leaves>."
//   log line: "<menu path> -- stopped by the end of the session after <how far>"
#pragma once

#include <string>
#include <string_view>

namespace plox {

// A count with its thousands grouped: 5470 -> "5,470".
std::string GroupedCount(long long count);

// How far a walk got: "5,470 of 200,000 certificates" (the noun in the singular when the total
// is 1).
std::string CountOfTotal(long long done, long long total, std::string_view singular, std::string_view plural);

std::string StoppedByEndOfSessionText(std::string_view what, std::string_view howFar, std::string_view leaves);

std::string StoppedByEndOfSessionAction(std::string_view menuPath, std::string_view howFar);

}  // namespace plox
