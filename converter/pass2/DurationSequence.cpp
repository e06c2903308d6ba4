// The default steps of the duration sequence check and the Part I line limit: each notes its
// call and leaves the record as it is.
#include "converter/pass2/DurationSequence.h"

#include "converter/pass2/InstructionSteps.h"
#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

int CheckDurationSequence(TPass200& p) {
  NoteDefaultStep(p, "CheckDurationSequence");
  return 1;
}

int CheckPartOneLines(TPass200& p) {
  NoteDefaultStep(p, "CheckPartOneLines");
  return 1;
}

}  // namespace plox::vorel200
