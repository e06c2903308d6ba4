// The fuzz targets as the replay program holds them: each target's entry point under its name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plox::fuzzing {

struct ReplayTarget {
  const char* name;
  int (*run)(const uint8_t* data, size_t size);
};

// Every target, ended by an entry without a name.
extern const ReplayTarget kReplayTargets[];

}  // namespace plox::fuzzing
