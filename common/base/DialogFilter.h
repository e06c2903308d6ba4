// The filter of a file dialog as the settings and the stored descriptions write it:
// "Description|pattern;pattern|Description|pattern...". Forms turn it into their toolkit's
// filters, with every letter of a pattern matching both cases because files arrive from Windows
// in any case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plox {

struct TFilterPart {
  std::string description;
  std::vector<std::string> patterns;  // case-blind patterns: "*.[eE]10"; "*.*" becomes "*"
};

// Splits "Description|pattern;pattern|..." into its parts. An odd last description is dropped.
std::vector<TFilterPart> SplitDialogFilter(std::string_view filter);

// "*.e10" -> "*.[eE]10"; other characters unchanged.
std::string CaseBlindPattern(std::string_view pattern);

}  // namespace plox
