#include "common/tables/EngineErrorWatch.h"

#include <cstdio>
#include <cstring>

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

std::string TEngineErrorWatch::Cause(int err, std::string_view otherwise) const {
  if (!first_.empty()) return first_;
  return err != 0 ? std::string(std::strerror(err)) : std::string(otherwise);
}

}  // namespace plox
