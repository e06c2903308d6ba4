// Inside the engine: the expression handles (Expr4), relations (Relate4) and named calculations
// of a context. The context owns all of them through its Calc4Set (Code4::Impl::calcs); callers
// free their handles with expr4free and relate4free, and whatever they leave goes with the
// context.
//
// A handle never outlives what it reads: when a table closes, the calculations over it (and the
// calculations that call those) are dropped, and every expression and relation that reads it
// becomes empty. An empty handle evaluates to nothing (expr4true answers e4parm, a relation
// e4parm), so a caller that keeps one too long gets an error instead of a read of freed memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/xbase/expr4.h"
#include "common/xbase/xbase_internal.h"

namespace xbase {

class ExprLayer;

class Expr4 {
 public:
  ExprLayer* owner = nullptr;
  Data4* table = nullptr;  // null once emptied
  std::unique_ptr<ExprTree> tree;
};

class Relate4 {
 public:
  ExprLayer* owner = nullptr;
  Data4* master = nullptr;  // null once its master closed
  std::unique_ptr<ExprTree> query;  // null: every row
  bool queryBad = false;    // the last query set could not be parsed
  bool terminated = false;  // the scan ended with an evaluation error

  void Detach() {
    master = nullptr;
    query.reset();
  }
};

class ExprLayer final : public Calc4Set {
 public:
  // The context's layer, installed at its first use.
  static ExprLayer& Of(Code4& c);
  ~ExprLayer() override;

  void Clear() override;                      // drops every named calculation
  void DropFor(const Data4& table) override;  // the table is being closed
  void Free(Expr4* e);
  void Free(Relate4* r);

  CalcRegistry registry;
  std::vector<std::string> names;  // of the calculations registered, upper case
  std::vector<std::unique_ptr<Expr4>> exprs;
  std::vector<std::unique_ptr<Relate4>> relations;
};

// True when the tree reads the table: parsed against it, or calling a calculation that does.
bool ExprReads(const ExprTree& tree, const Expr4Source& table);

}  // namespace xbase
