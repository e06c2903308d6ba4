// While a step that writes a batch's tables runs, the first error that the engine reports for the
// tables of a context (a write the drive refused, a memo that could not be written) is kept, so
// that the step's own message can name its first cause; every report still goes where it went
// before (the sink installed earlier, else standard error). Watches nest: each keeps the first
// report it saw and hands every report on.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/xbase/xbase.h"

namespace plox {

class TEngineErrorWatch {
 public:
  explicit TEngineErrorWatch(xbase::Code4& code);
  ~TEngineErrorWatch();
  TEngineErrorWatch(const TEngineErrorWatch&) = delete;
  TEngineErrorWatch& operator=(const TEngineErrorWatch&) = delete;

  // "xBase error -50: Memo file could not be written: PATH" of the first report; empty while
  // none came.
  const std::string& First() const { return first_; }
  // The cause of a failed step, for its message: the first report, else the system's error text
  // of `err` (the errno the step left), else `otherwise`.
  std::string Cause(int err, std::string_view otherwise) const;
  // The reports seen so far.
  long Reports() const { return reports_; }

 private:
  xbase::Code4& code_;
  std::function<void(int, const std::string&)> previous_;
  std::string first_;
  long reports_ = 0;
};

}  // namespace plox
