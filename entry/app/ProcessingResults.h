// The counts that a processing run shows at its end in the "Processing Results" form, as the
// texts of the form's value labels; the run formats them.
#pragma once

#include <string>

namespace plox {

struct TProcessingResults {
  std::string caption = "Processing Results";  // "Rejects Processing Results (New)", ...
  std::string processedRecords = "0";
  std::string processedTerms = "0";
  std::string completeRecords = "0";
  std::string completeTerms = "0";
  std::string incompleteRecords = "0";
  std::string incompleteTerms = "0";
  std::string percentCompleteRecords = "0";
  std::string percentCompleteTerms = "0";
  std::string time = "0:00";
};

}  // namespace plox
