// The words of a long command stopped by the program's end (ProgramEnd.h: an end signal, the
// desktop session ending, a close of the main window confirmed while the command ran). Such a
// stop is not the operator's Esc: the command stops as its Cancel would, never says "Complete",
// and says in one sentence what it stopped, how far it got and what that leaves, both as a
// message and as the command's line of the action log.
#pragma once

#include <string>
#include <string_view>

namespace plox {

// A count with a comma between each group of three digits: 5470 -> "5,470".
std::string GroupedCount(long long n);

// The count and the noun, singular for one: (1, "certificate") -> "1 certificate",
// (5470, "certificate") -> "5,470 certificates".
std::string CountOf(long long n, std::string_view noun);

// "<what> was stopped by the end of the session after <howFar>; <leaves>."
//   e.g. ("The import", "5,470 certificates", "the rest of ABC1234.E10 was not read")
std::string SessionEndStopMessage(std::string_view what, std::string_view howFar, std::string_view leaves);

// "<menuPath> -- stopped by the end of the session after <howFar>"
//   e.g. ("File|Import", "5,470 certificates")
std::string SessionEndStopLogText(std::string_view menuPath, std::string_view howFar);

}  // namespace plox
