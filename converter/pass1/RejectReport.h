// The formatted reject report: the converter's reject file (QIN records, kind .2RJ or .VRJ)
// turned into a paginated text listing with the kind .RPT beside it, 25 records a page, each page
// under its heading and closed by a form feed.
#pragma once

#include <string>

namespace plox::vorel200 {

inline constexpr const char* kRejectKindMessage = "File extension must be .2RJ or .VRJ.";

// Writes the report of the reject file `name`; afterwards `name` holds the .RPT name. A missing
// reject file writes nothing (an older report stays); a file of another kind is refused with
// kRejectKindMessage. True when the report was written.
bool FormatRejectFile(std::string& name);

// Formats the reject file `name` and answers whether its .RPT file exists.
bool ShowRejectReport(std::string& name);

}  // namespace plox::vorel200
