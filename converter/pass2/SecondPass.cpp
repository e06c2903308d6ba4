#include "converter/pass2/SecondPass.h"

namespace plox::vorel200 {

bool TDefaultSecondPass::Run(const TSecondPassNames& names) {
  runs_.push_back(names);
  return true;
}

std::unique_ptr<ISecondPass> MakeSecondPass() { return std::make_unique<TDefaultSecondPass>(); }

}  // namespace plox::vorel200
