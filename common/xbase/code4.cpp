// The engine context: settings, error reporting and the operations over every open table.
#include <cstdio>
#include <string>

#include "common/xbase/xbase_internal.h"

namespace xbase {

// Holds the settings shared by the open tables, reports errors through one function and runs
// optimize, flush, unlock and close over the whole table list. Those sweeps go on after a failure
// and return the first one, so a bad table does not keep the rest from being handled. Destruction
// goes through code4initUndo, which closes what is still open.
Code4::Code4() : impl(std::make_unique<Impl>()) {}

Code4::~Code4() { code4initUndo(*this); }

// Stores and returns the code even when the report is held back, so callers can write return
// Error4(...). A non-zero offError silences all kinds; openError or createError at 0 silences just
// its own kind. Without an errorSink the line goes to stderr.
int Error4(Code4& c, int code, Error4Kind kind, const std::string& text) {
  c.errorCode = code;
  bool report = c.offError == 0;
  if (kind == Error4Kind::kOpen && c.openError == 0) report = false;
  if (kind == Error4Kind::kCreate && c.createError == 0) report = false;
  if (report) {
    if (c.errorSink) {
      c.errorSink(code, text);
    } else {
      std::fprintf(stderr, "%s\n", error4line(code, text).c_str());
    }
  }
  return code;
}

std::string error4line(int code, const std::string& text) {
  return "xBase error " + std::to_string(code) + ": " + text;
}

namespace {
// Returning the former value lets a caller change a setting for a while and then put it back.
int Swap(int& setting, int value) {
  const int previous = setting;
  setting = value;
  return previous;
}
}  // namespace

int code4autoOpen(Code4& c, int value) { return Swap(c.autoOpen, value); }
int code4exclusive(Code4& c, int value) { return Swap(c.exclusive, value); }
int code4readOnly(Code4& c, int value) { return Swap(c.readOnly, value); }
int code4safety(Code4& c, int value) { return Swap(c.safety, value); }
int code4openError(Code4& c, int value) { return Swap(c.openError, value); }
int code4createError(Code4& c, int value) { return Swap(c.createError, value); }
int code4offError(Code4& c, int value) { return Swap(c.offError, value); }
int code4errorCode(Code4& c, int value) { return Swap(c.errorCode, value); }
int code4errorCode(const Code4& c) { return c.errorCode; }
int code4defaultUniqueError(Code4& c, int value) { return Swap(c.defaultUniqueError, value); }
int code4optimize(Code4& c, int value) { return Swap(c.optimize, value); }
int code4optimizeWrite(Code4& c, int value) { return Swap(c.optimizeWrite, value); }
int64_t code4optimizeMemory(Code4& c, int64_t bytes) {
  const int64_t previous = c.optimizeMemory;
  c.optimizeMemory = bytes;
  return previous;
}
void code4dateFormatSet(Code4& c, const std::string& format) { c.dateFormat = format; }

// Unlike flush, close and unlock, which keep only negative results, this returns the first
// non-zero one, positive codes included.
int code4optAll(Code4& c) {
  int result = 0;
  for (auto& table : c.impl->tables) {
    const int rc = table->Optimize();
    if (rc != 0 && result == 0) result = rc;
  }
  return result;
}

int code4flush(Code4& c) {
  int result = 0;
  for (auto& table : c.impl->tables) {
    const int rc = table->Flush();
    if (rc < 0 && result == 0) result = rc;
  }
  return result;
}

int code4close(Code4& c) {
  int result = 0;
  // Close from the last opened, so that a table closing never sees a freed neighbour.
  while (!c.impl->tables.empty()) {
    // The loop ends only because d4close takes the table out of the list, even when it returns an
    // error.
    const int rc = d4close(c.impl->tables.back().get());
    if (rc < 0 && result == 0) result = rc;
  }
  return result;
}

int code4unlock(Code4& c) {
  int result = 0;
  for (auto& table : c.impl->tables) {
    const int rc = table->Unlock();
    if (rc < 0 && result == 0) result = rc;
  }
  return result;
}

// Can be called more than once: a later call, such as the destructor's, finds an empty table list.
// The tables are closed before the calcs are cleared, and the settings keep their values.
int code4initUndo(Code4& c) {
  if (!c.impl) return 0;
  const int rc = code4close(c);
  if (c.impl->calcs) c.impl->calcs->Clear();
  return rc;
}

}  // namespace xbase
