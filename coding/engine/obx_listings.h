// The two listings of a finished .OBX file: the paged .OXO listing "MULTIPLE CAUSE OF DEATH DATA"
// (a heading and 50 lines of four certificate numbers with their underlying causes a page, each
// page ended by a form feed) and the plain .OXA list of the same pairs, one a line. The
// certificate number is .OBX characters 6 to 11, the underlying cause characters 50 to 54.
#pragma once

#include <filesystem>

namespace plox::quil {

// False when the .OBX file does not exist; else the listings beside it (WriteObxListings).
bool FormatObxListing(const std::filesystem::path& obxPath);
bool ObxListingFileExists(const std::filesystem::path& obxPath);
struct ObxListingNames {
  std::filesystem::path oxo;
  std::filesystem::path oxa;
};
// The .OBX path's folder and base name with the kinds ".OXO" and ".OXA".
ObxListingNames MakeObxListingNames(const std::filesystem::path& obxPath);
// Writes both listings; false after a message when the .OBX cannot be read or a listing cannot
// be written (neither listing is then left half-written).
bool WriteObxListings(const std::filesystem::path& obxPath, const std::filesystem::path& oxoName,
                      const std::filesystem::path& oxaName);

}  // namespace plox::quil
