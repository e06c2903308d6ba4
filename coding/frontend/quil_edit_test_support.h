// What the editor's tests share: a record line of the edited files.
#pragma once

#include <cstdio>
#include <string>

namespace plox::quil::testing {

// A QIN line of 261 characters: year 2010, state "AB", the certificate, the characters 29 to 36,
// QUIL reject code '0', the UC, the codes, and the '.' that ends the state data.
inline std::string EditLine(int certificate, const std::string& codes = "I219", const std::string& uc = "") {
  std::string line(261, ' ');
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06d", certificate);
  line.replace(0, 12, std::string("2010AB") + digits);
  line.replace(29, 8, "XYZ12345");
  line[43] = '0';
  line.replace(45, uc.size(), uc);
  line.replace(50, codes.size(), codes);
  line[260] = '.';
  return line;
}

}  // namespace plox::quil::testing
