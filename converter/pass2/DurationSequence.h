// The Part I duration sequence check and the Part I line limit of the record conversion.
#pragma once

namespace plox::vorel200 {

struct TPass200;

int CheckDurationSequence(TPass200& p);  // answers 1
int CheckPartOneLines(TPass200& p);      // answers 1

}  // namespace plox::vorel200
