// Answers that the engine keeps for a run: each under a key of everything its work read, good
// while the dictionary tables stay as they were read (dictionary_generation). They are kept in two
// generations of at most a fixed number each, so that the memory stays bounded however long the
// run: new answers go into the recent generation; when it is full it becomes the older one (the
// older one before it goes) and a new recent one starts. An answer found in the older generation
// is taken into the recent one, so an answer that keeps being asked for stays while the answers
// of a long varied batch come and go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "entry/literal/access.h"
#include "entry/literal/text_key_table.h"

namespace plox {

// `GenerationSize` answers a generation: each kind of answer its own, by how often a run meets a
// new one and how large one is (a run of varied certificates meets about one new line text a
// certificate, one new position search in ten), so that the generations are full within the
// first few ten thousand certificates of a batch and the memory stays flat after that.
template <class Answer, size_t GenerationSize>
class KeptAnswers {
 public:
  static constexpr size_t kGenerationSize = GenerationSize;

  // The key of the next Find and Keep, built by the caller.
  std::string& Key() { return key_; }

  // The answer kept under the key, or nullptr. Answers of tables read before now are let go. The
  // answer stays where it is until the next Find or Keep.
  const Answer* Find() {
    if (generation_ != dictionary_generation()) {
      recent_.Reset();
      older_.Reset();
      generation_ = dictionary_generation();
    }
    if (const auto* row = recent_.Find(key_)) return &row->value;
    const auto* old = older_.Find(key_);
    if (old == nullptr) return nullptr;
    // Taken into the recent generation (which may turn over first, letting the older one go).
    Answer answer = old->value;
    return &Add(std::move(answer));
  }

  // Keeps the answer under the key of the last Find.
  void Keep(Answer answer) { Add(std::move(answer)); }

  // The answers kept (both generations; an answer taken into the recent one is counted in both
  // until the older one goes).
  size_t Size() const { return recent_.Size() + older_.Size(); }

 private:
  const Answer& Add(Answer answer) {
    if (recent_.Size() >= kGenerationSize) {
      std::swap(recent_, older_);
      recent_.Reset();
    }
    if (recent_.Size() == 0) recent_.Reserve(kGenerationSize);
    return recent_.Put(key_, std::move(answer));
  }

  TextKeyTable<Answer> recent_;
  TextKeyTable<Answer> older_;
  uint64_t generation_ = UINT64_MAX;
  std::string key_;
};

}  // namespace plox
