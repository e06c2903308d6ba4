// A scripted session for the single-instance check: the locks held by others and the programs
// that answer are planned; every call is recorded.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/dialogs/clsInstanceProbe.h"

namespace plox::testing {

class FakeProbe : public IInstanceProbe {
 public:
  std::map<std::string, Lock> locks;
  std::set<std::string> running;
  std::vector<std::string> calls;

  Lock AcquireLock(const std::string& name) override {
    calls.push_back("lock " + name);
    auto it = locks.find(name);
    return it == locks.end() ? Lock::Acquired : it->second;
  }
  bool FindRunning(const std::string& name) override {
    calls.push_back("find " + name);
    return running.count(name) > 0;
  }
  void RequestRaise(const std::string& name) override { calls.push_back("raise " + name); }
};

}  // namespace plox::testing
