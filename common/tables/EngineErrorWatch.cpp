#include "common/tables/EngineErrorWatch.h"

#include <cstdio>

namespace plox {

TEngineErrorWatch::TEngineErrorWatch(xbase::Code4& code) : code_(code), previous_(code.errorSink) {
  code_.errorSink = [this](int error, const std::string& text) {
    ++reports_;
    if (first_.empty()) first_ = xbase::error4line(error, text);
    if (previous_) {
      previous_(error, text);
    } else {
      std::fprintf(stderr, "%s\n", xbase::error4line(error, text).c_str());
    }
  };
}

TEngineErrorWatch::~TEngineErrorWatch() { code_.errorSink = previous_; }

}  // namespace plox
