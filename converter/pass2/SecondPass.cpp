#include "converter/pass2/SecondPass.h"

#include "converter/pass2/ConvertRecord.h"

namespace plox::vorel200 {

bool TDefaultSecondPass::Run(const TSecondPassNames& names) {
  runs_.push_back(names);
  return true;
}

std::unique_ptr<ISecondPass> MakeSecondPass() { return std::make_unique<TSecondPass>(&ConvertRecord); }

}  // namespace plox::vorel200
