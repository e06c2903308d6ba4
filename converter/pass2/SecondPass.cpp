/*
 * Binds the second pass to ConvertRecord, its step for each record.
 */
#include "converter/pass2/SecondPass.h"

#include "converter/pass2/ConvertRecord.h"

namespace plox::vorel200 {

std::unique_ptr<ISecondPass> MakeSecondPass() { return std::make_unique<TSecondPass>(&ConvertRecord); }

}  // namespace plox::vorel200
