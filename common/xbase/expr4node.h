// Inside the expression tree: the nodes the parser builds and the evaluator walks. A tree keeps
// its nodes in one vector and children by position, so that a tree is freed without recursion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/xbase/expr4.h"

namespace xbase {

// Bounds that keep parsing and evaluation off the end of the stack: nested parentheses, function
// arguments and unary operators in the text, and the depth of the finished tree.
inline constexpr int kMaxExprNesting = 100;
inline constexpr int kMaxExprDepth = 1000;

// A number used as a position or a count (SUBSTR): truncated toward zero and held within
// +-kExprCountMax, NaN counting as the lowest.
inline constexpr std::int64_t kExprCountMax = 1000000000;
inline std::int64_t ExprCount(double x) {
  if (!(x > -static_cast<double>(kExprCountMax))) return -kExprCountMax;
  if (!(x < static_cast<double>(kExprCountMax))) return kExprCountMax;
  return static_cast<std::int64_t>(x);
}

enum class ExprOp : std::uint8_t {
  // constants
  kConstLogical,
  kConstNumber,
  kConstText,
  kConstDate,
  // fields of the current row
  kFieldText,
  kFieldMemo,
  kFieldNumber,
  kFieldLogical,
  kFieldDate,
  kDeleted,
  kNotDeleted,
  // logic
  kNot,
  kAnd,
  kOr,
  // comparisons of two operands of type `operand`
  kEq,
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
  kContains,
  // numbers
  kNeg,
  kAdd,
  kSub,
  kMul,
  kDiv,
  // texts
  kConcat,
  kConcatTrim,
  // functions
  kAlltrim,
  kRtrim,
  kUpper,
  kVal,
  kCtod,
  kSubstr,
  kIif,
  kCall,
};

struct ExprNode {
  ExprOp op = ExprOp::kConstLogical;
  ExprType type = ExprType::kLogical;     // type of the result
  ExprType operand = ExprType::kLogical;  // comparisons: type of both operands
  std::int32_t a = -1, b = -1, c = -1;    // children by position in the tree's nodes
  std::int32_t field = -1;
  std::int32_t length = 0;    // most characters of a character result; numeric width
  std::int32_t decimals = 0;
  std::int32_t depth = 1;     // depth of the subtree
  bool logical = false;       // kConstLogical
  double number = 0;          // kConstNumber
  ExprDate date = 0;          // kConstDate
  std::string text;           // kConstText
  mutable std::string scratch;  // texts computed by this node, reused from row to row
  std::shared_ptr<const ExprTree> calc;  // kCall
};

// Evaluates nodes over one row. A fault sets `status` and makes the node answer false, 0, the
// blank date or the empty text; the walk goes on to its end.
class ExprEvaluator {
 public:
  ExprEvaluator(const ExprNode* nodes, const Expr4Source& row) : nodes_(nodes), row_(row) {}

  bool Logical(std::int32_t n);
  double Number(std::int32_t n);
  ExprDate Date(std::int32_t n);
  std::string_view Text(std::int32_t n);

  ExprStatus status = ExprStatus::kOk;

  // The root of a tree (the parser evaluates constant parts of a tree it is building).
  static const ExprNode* Nodes(const ExprTree& tree) { return tree.nodes_.data(); }
  static std::int32_t Root(const ExprTree& tree) { return tree.root_; }

 private:
  bool Operand(std::int32_t n);
  bool Compare(const ExprNode& node);

  const ExprNode* nodes_;
  const Expr4Source& row_;
};

// True when `test` holds for a node that the tree's root reaches. The walk keeps its own stack;
// the trees of calculations that nodes call are entered only where `test` enters them.
template <typename Test>
bool AnyExprNode(const ExprTree& tree, Test test) {
  const ExprNode* nodes = ExprEvaluator::Nodes(tree);
  std::vector<std::int32_t> stack{ExprEvaluator::Root(tree)};
  while (!stack.empty()) {
    const std::int32_t n = stack.back();
    stack.pop_back();
    if (n < 0) continue;
    const ExprNode& node = nodes[n];
    if (test(node)) return true;
    stack.push_back(node.a);
    stack.push_back(node.b);
    stack.push_back(node.c);
  }
  return false;
}

}  // namespace xbase
