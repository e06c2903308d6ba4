// The state table "States03.txt": one state a line, columns counted from 1:
//   1-2 alpha state code, 3-4 older numeric code (data years up to 2002),
//   5-6 FIPS code (data years from 2003), 7 to the end of the line the state name.
// Entry i of every list belongs to line i of the file, so one index links a state's name and
// its three codes. The state picker form shows these lists; the header file and the listings
// translate codes through them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plox {

class TStateList {
 public:
  static constexpr std::string_view kFileName = "States03.txt";
  static constexpr std::string_view kNotFoundMessage =
      "States03.TXT file not found. Please check the Tools/Options menu for the correct table path!";

  TStateList() = default;

  // Loads the state table from `tableFolder` (the TablePath setting as typed; when it is empty
  // or all blanks, the program's own folder). The file is found without regard to letter case.
  // A missing file shows kNotFoundMessage and leaves the lists empty. Answers whether the file
  // was read.
  bool Load(const std::string& tableFolder);
  // Fills the lists from the text of a state table (CR LF or LF line ends).
  void LoadFromText(std::string_view text);
  void Clear();

  const std::vector<std::string>& Lines() const { return lines_; }
  const std::vector<std::string>& StateNames() const { return stateNames_; }
  const std::vector<std::string>& AlphaCodes() const { return alphaCodes_; }
  const std::vector<std::string>& OldCodes() const { return oldCodes_; }
  const std::vector<std::string>& FipsCodes() const { return fipsCodes_; }
  size_t Count() const { return lines_.size(); }

  // The first row whose entry equals `code` without regard to letter case. An empty code is not
  // a state and is never found.
  static std::optional<size_t> IndexOf(const std::vector<std::string>& list, std::string_view code);
  // The numeric list that holds a data year's codes: FIPS from 2003, the older codes up to 2002.
  const std::vector<std::string>& NumericCodes(long dataYear) const;

  std::optional<std::string> NumericForAlpha(std::string_view alpha, long dataYear) const;
  std::optional<std::string> AlphaForNumeric(std::string_view numeric, long dataYear) const;
  std::optional<std::string> NameForAlpha(std::string_view alpha) const;

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> stateNames_;
  std::vector<std::string> alphaCodes_;
  std::vector<std::string> oldCodes_;
  std::vector<std::string> fipsCodes_;
};

}  // namespace plox
