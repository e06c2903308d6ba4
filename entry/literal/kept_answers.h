// Answers that the engine keeps for a run: each under a key of everything its work read, good
// while the dictionary tables stay as they were read (dictionary_generation), and at most a fixed
// number of them (when that is reached they all go, so that the memory stays bounded).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "entry/literal/access.h"
#include "entry/literal/text_key_table.h"

namespace plox {

template <class Answer>
class KeptAnswers {
 public:
  static constexpr size_t kMaxAnswers = 8192;

  // The key of the next Find and Keep, built by the caller.
  std::string& Key() { return key_; }

  // The answer kept under the key, or nullptr. Answers of tables read before now are let go.
  const Answer* Find() {
    if (generation_ != dictionary_generation()) {
      answers_.Reset();
      generation_ = dictionary_generation();
    }
    const auto* row = answers_.Find(key_);
    return row == nullptr ? nullptr : &row->value;
  }

  // Keeps the answer under the key of the last Find.
  void Keep(Answer answer) {
    if (answers_.Size() >= kMaxAnswers) answers_.Reset();
    if (answers_.Size() == 0) answers_.Reserve(kMaxAnswers);
    answers_.Put(key_, std::move(answer));
  }

 private:
  TextKeyTable<Answer> answers_;
  uint64_t generation_ = UINT64_MAX;
  std::string key_;
};

}  // namespace plox
