// The dictionary entries: small fixed records that the look-ups of the record-file class fill
// from one row of a dictionary table. Every text is trimmed of blanks before it is copied and
// cut at its width.
#pragma once

#include <cstdint>

#include "common/base/FixedText.h"

namespace plox {

// A row of BBD (key texts of terms).
struct BbdEntry {
  FixedText<6> ERN;
  FixedText<1> ATTRIB;   // an empty or blank value becomes "0"
  int32_t QRYLEVEL = 0;
  FixedText<80> KEYTXT;
};

// A row of DICT or THESAUR.
struct DictEntry {
  FixedText<34> LITERAL;
  int32_t CATEGORY = 0;
  int32_t RULE1 = 0;
  int32_t RULE2 = 0;
  int32_t ATTRIB = 0;
};

// A row of ERN (entity texts).
struct ErnEntry {
  FixedText<6> ERN;
  FixedText<80> TERM;
};

// A row of EXT_ERN (external-cause entity numbers).
struct ExtErnEntry {
  FixedText<8> ERN;
};

// A row of RULEDATA.
struct RuleEntry {
  FixedText<35> KEY;
  FixedText<120> RULE;
};

}  // namespace plox
