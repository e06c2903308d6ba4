#include "entry/literal/phrase_rules.h"

#include "entry/literal/word_rules.h"

namespace plox {

void ApplyPhraseRules(TokenList& list, FixedText<kPhraseWidth>& date_text) {
  (void)date_text;
  for (int p = 0; p < list.Count() && p < kTokenCount; ++p) {
    apply_word_rules(list, p);
    apply_word_rules(list, p);
  }
}

}  // namespace plox
