// Evaluation of a parsed expression over one row.
#include <string_view>

#include "common/platform/paths.h"
#include "common/xbase/expr4.h"
#include "common/xbase/expr4conv.h"
#include "common/xbase/expr4node.h"

namespace xbase {

namespace {

template <typename T>
bool Relate(ExprOp op, T x, T y) {
  switch (op) {
    case ExprOp::kEq: return x == y;
    case ExprOp::kNe: return x != y;
    case ExprOp::kLt: return x < y;
    case ExprOp::kLe: return x <= y;
    case ExprOp::kGt: return x > y;
    case ExprOp::kGe: return x >= y;
    default: return false;
  }
}

bool LogicalByte(std::string_view raw) {
  if (raw.empty()) return false;
  const char c = raw[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

std::string_view TrimBlanks(std::string_view s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && s[begin] == ' ') ++begin;
  while (end > begin && s[end - 1] == ' ') --end;
  return s.substr(begin, end - begin);
}

}  // namespace

const char* ExprStatusText(ExprStatus status) {
  switch (status) {
    case ExprStatus::kOk: return "no error";
    case ExprStatus::kDivisionByZero: return "division by zero";
    case ExprStatus::kWrongType: return "the expression is of another type";
    case ExprStatus::kLayoutMismatch: return "the row lacks a field of the expression";
  }
  return "unknown status";
}

bool ExprEvaluator::Compare(const ExprNode& node) {
  switch (node.operand) {
    case ExprType::kCharacter: {
      const std::string_view a = Text(node.a);
      const std::string_view b = Text(node.b);
      if (node.op == ExprOp::kContains) return a.empty() || b.find(a) != std::string_view::npos;
      return Relate(node.op, CompareText(a, b), 0);
    }
    case ExprType::kNumeric: {
      const double x = Number(node.a);
      return Relate(node.op, x, Number(node.b));
    }
    case ExprType::kDate: {
      const ExprDate x = Date(node.a);
      return Relate(node.op, x, Date(node.b));
    }
    case ExprType::kLogical: {
      const bool x = Logical(node.a);
      return Relate(node.op, x, Logical(node.b));
    }
  }
  return false;
}

// The leaves that tag filters test on every row, answered in place; anything else recurses.
inline bool ExprEvaluator::Operand(std::int32_t n) {
  const ExprNode& node = nodes_[n];
  switch (node.op) {
    case ExprOp::kFieldLogical: return LogicalByte(row_.FieldRaw(node.field));
    case ExprOp::kNotDeleted: return !row_.RowDeleted();
    case ExprOp::kDeleted: return row_.RowDeleted();
    default: return Logical(n);
  }
}

bool ExprEvaluator::Logical(std::int32_t n) {
  const ExprNode& node = nodes_[n];
  switch (node.op) {
    case ExprOp::kConstLogical: return node.logical;
    case ExprOp::kFieldLogical: return LogicalByte(row_.FieldRaw(node.field));
    case ExprOp::kDeleted: return row_.RowDeleted();
    case ExprOp::kNotDeleted: return !row_.RowDeleted();
    case ExprOp::kNot: return !Operand(node.a);
    case ExprOp::kAnd: return Operand(node.a) && Operand(node.b);
    case ExprOp::kOr: return Operand(node.a) || Operand(node.b);
    case ExprOp::kEq:
    case ExprOp::kNe:
    case ExprOp::kLt:
    case ExprOp::kLe:
    case ExprOp::kGt:
    case ExprOp::kGe:
    case ExprOp::kContains: return Compare(node);
    case ExprOp::kIif: return Logical(node.a) ? Logical(node.b) : Logical(node.c);
    case ExprOp::kCall: {
      const ExprTree& calc = *node.calc;
      ExprEvaluator inner(Nodes(calc), calc.Table());
      const bool value = inner.Logical(Root(calc));
      if (inner.status != ExprStatus::kOk) status = inner.status;
      return value;
    }
    default: return false;
  }
}

double ExprEvaluator::Number(std::int32_t n) {
  const ExprNode& node = nodes_[n];
  switch (node.op) {
    case ExprOp::kConstNumber: return node.number;
    case ExprOp::kFieldNumber: return ValText(row_.FieldRaw(node.field));
    case ExprOp::kNeg: return -Number(node.a);
    case ExprOp::kAdd: {
      const double x = Number(node.a);
      return x + Number(node.b);
    }
    case ExprOp::kSub: {
      const double x = Number(node.a);
      return x - Number(node.b);
    }
    case ExprOp::kMul: {
      const double x = Number(node.a);
      return x * Number(node.b);
    }
    case ExprOp::kDiv: {
      const double x = Number(node.a);
      const double y = Number(node.b);
      if (y == 0) {
        status = ExprStatus::kDivisionByZero;
        return 0;
      }
      return x / y;
    }
    case ExprOp::kVal: return ValText(Text(node.a));
    case ExprOp::kIif: return Logical(node.a) ? Number(node.b) : Number(node.c);
    case ExprOp::kCall: {
      const ExprTree& calc = *node.calc;
      ExprEvaluator inner(Nodes(calc), calc.Table());
      const double value = inner.Number(Root(calc));
      if (inner.status != ExprStatus::kOk) status = inner.status;
      return value;
    }
    default: return 0;
  }
}

ExprDate ExprEvaluator::Date(std::int32_t n) {
  const ExprNode& node = nodes_[n];
  switch (node.op) {
    case ExprOp::kConstDate: return node.date;
    case ExprOp::kFieldDate: return DateFromStored(row_.FieldRaw(node.field));
    case ExprOp::kCtod: return CtodText(Text(node.a), row_.DateFormat());
    case ExprOp::kIif: return Logical(node.a) ? Date(node.b) : Date(node.c);
    case ExprOp::kCall: {
      const ExprTree& calc = *node.calc;
      ExprEvaluator inner(Nodes(calc), calc.Table());
      const ExprDate value = inner.Date(Root(calc));
      if (inner.status != ExprStatus::kOk) status = inner.status;
      return value;
    }
    default: return 0;
  }
}

std::string_view ExprEvaluator::Text(std::int32_t n) {
  const ExprNode& node = nodes_[n];
  switch (node.op) {
    case ExprOp::kConstText: return node.text;
    case ExprOp::kFieldText: return row_.FieldRaw(node.field);
    case ExprOp::kFieldMemo:
      node.scratch = row_.MemoText(node.field);
      return node.scratch;
    case ExprOp::kConcat: {
      const std::string_view a = Text(node.a);
      const std::string_view b = Text(node.b);
      node.scratch.assign(a);
      node.scratch.append(b);
      return node.scratch;
    }
    case ExprOp::kConcatTrim: {
      const std::string_view a = Text(node.a);
      const std::string_view b = Text(node.b);
      size_t keep = a.size();
      while (keep > 0 && a[keep - 1] == ' ') --keep;
      node.scratch.assign(a.substr(0, keep));
      node.scratch.append(b);
      node.scratch.append(a.size() - keep, ' ');
      return node.scratch;
    }
    case ExprOp::kAlltrim: return TrimBlanks(Text(node.a));
    case ExprOp::kRtrim: {
      std::string_view s = Text(node.a);
      while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
      return s;
    }
    case ExprOp::kUpper: {
      const std::string_view s = Text(node.a);
      node.scratch.assign(s);
      for (char& c : node.scratch) c = plox::UpperAnsi(c);
      return node.scratch;
    }
    case ExprOp::kSubstr: {
      const std::string_view s = Text(node.a);
      std::int64_t start = ExprCount(Number(node.b));
      std::int64_t count = node.c >= 0 ? ExprCount(Number(node.c)) : kExprCountMax;
      const auto size = static_cast<std::int64_t>(s.size());
      if (start < 1) start = 1;
      if (start > size || count <= 0) return {};
      if (count > size - start + 1) count = size - start + 1;
      return s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
    }
    case ExprOp::kIif: return Logical(node.a) ? Text(node.b) : Text(node.c);
    case ExprOp::kCall: {
      const ExprTree& calc = *node.calc;
      ExprEvaluator inner(Nodes(calc), calc.Table());
      // Copied: two calls of one calculation in one expression share its buffers.
      node.scratch.assign(inner.Text(Root(calc)));
      if (inner.status != ExprStatus::kOk) status = inner.status;
      return node.scratch;
    }
    default: return {};
  }
}

// ---- the tree's evaluation calls --------------------------------------------------------------

ExprStatus ExprTree::Check(const Expr4Source& row, ExprType wanted) const {
  if (type_ != wanted) return ExprStatus::kWrongType;
  if (&row != table_ && maxField_ >= 0 && row.FieldCount() <= maxField_) {
    return ExprStatus::kLayoutMismatch;
  }
  return ExprStatus::kOk;
}

ExprStatus ExprTree::EvalLogical(const Expr4Source& row, bool* out) const {
  *out = false;
  const ExprStatus check = Check(row, ExprType::kLogical);
  if (check != ExprStatus::kOk) return check;
  ExprEvaluator evaluator(nodes_.data(), row);
  const bool value = evaluator.Logical(root_);
  if (evaluator.status == ExprStatus::kOk) *out = value;
  return evaluator.status;
}

ExprStatus ExprTree::EvalNumber(const Expr4Source& row, double* out) const {
  *out = 0;
  const ExprStatus check = Check(row, ExprType::kNumeric);
  if (check != ExprStatus::kOk) return check;
  ExprEvaluator evaluator(nodes_.data(), row);
  const double value = evaluator.Number(root_);
  if (evaluator.status == ExprStatus::kOk) *out = value;
  return evaluator.status;
}

ExprStatus ExprTree::EvalDate(const Expr4Source& row, ExprDate* out) const {
  *out = 0;
  const ExprStatus check = Check(row, ExprType::kDate);
  if (check != ExprStatus::kOk) return check;
  ExprEvaluator evaluator(nodes_.data(), row);
  const ExprDate value = evaluator.Date(root_);
  if (evaluator.status == ExprStatus::kOk) *out = value;
  return evaluator.status;
}

ExprStatus ExprTree::EvalString(const Expr4Source& row, std::string_view* out) const {
  *out = {};
  const ExprStatus check = Check(row, ExprType::kCharacter);
  if (check != ExprStatus::kOk) return check;
  if (rootField_ >= 0) {  // a key of one field: its bytes
    *out = row.FieldRaw(rootField_);
    return ExprStatus::kOk;
  }
  ExprEvaluator evaluator(nodes_.data(), row);
  const std::string_view value = evaluator.Text(root_);
  if (evaluator.status == ExprStatus::kOk) *out = value;
  return evaluator.status;
}

ExprStatus ExprTree::Evaluate(const Expr4Source& row, ExprValue* out) const {
  *out = ExprValue{};
  out->type = type_;
  switch (type_) {
    case ExprType::kLogical: return EvalLogical(row, &out->logical);
    case ExprType::kNumeric: return EvalNumber(row, &out->number);
    case ExprType::kDate: return EvalDate(row, &out->date);
    case ExprType::kCharacter: {
      std::string_view view;
      const ExprStatus status = EvalString(row, &view);
      out->text.assign(view);
      return status;
    }
  }
  return ExprStatus::kWrongType;
}

ExprStatus ExprTree::EvalText(const Expr4Source& row, std::string* out) const {
  out->clear();
  ExprValue value;
  const ExprStatus status = Evaluate(row, &value);
  if (status != ExprStatus::kOk) return status;
  switch (type_) {
    case ExprType::kCharacter: *out = std::move(value.text); break;
    case ExprType::kNumeric: *out = FormatNumber(value.number, length_, decimals_); break;
    case ExprType::kDate: *out = DateToStored(value.date); break;
    case ExprType::kLogical: out->assign(1, value.logical ? 'T' : 'F'); break;
  }
  return ExprStatus::kOk;
}

}  // namespace xbase
