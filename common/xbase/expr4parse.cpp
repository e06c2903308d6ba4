// Parsing of expression texts into typed trees: a tokenizer and a recursive-descent parser with
// bounded nesting. Each node is typed when it is built, constant parts are computed once, and a
// few shapes that scans and index filters meet on every row get nodes of their own.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/platform/paths.h"
#include "common/xbase/expr4.h"
#include "common/xbase/expr4node.h"

namespace xbase {

namespace {

enum class Tok {
  kEnd,
  kNumber,
  kString,
  kName,
  kTrue,
  kFalse,
  kAnd,
  kOr,
  kNot,
  kLParen,
  kRParen,
  kComma,
  kPlus,
  kMinus,
  kStar,
  kSlash,
  kEq,
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
  kDollar,
};

struct Token {
  Tok kind = Tok::kEnd;
  int pos = 0;
  std::string_view text;  // names, strings (without their quotes), operators
  double number = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNameStart(char c) { return IsLetter(c) || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* TypeName(ExprType type) {
  switch (type) {
    case ExprType::kCharacter: return "character";
    case ExprType::kNumeric: return "numeric";
    case ExprType::kLogical: return "logical";
    case ExprType::kDate: return "date";
  }
  return "?";
}

bool IsConstant(const ExprNode& node) {
  return node.op == ExprOp::kConstLogical || node.op == ExprOp::kConstNumber ||
         node.op == ExprOp::kConstText || node.op == ExprOp::kConstDate;
}

}  // namespace

bool IsBuiltinFunction(std::string_view name) {
  const std::string upper = plox::UpperAscii(name);
  return upper == "DELETED" || upper == "ALLTRIM" || upper == "VAL" || upper == "CTOD" ||
         upper == "SUBSTR" || upper == "IIF" || upper == "TRIM" || upper == "RTRIM" ||
         upper == "UPPER";
}

class ExprParser {
 public:
  ExprParser(std::string_view text, const Expr4Source& table, const CalcRegistry* calcs,
             ExprTree& tree)
      : text_(text), table_(table), calcs_(calcs), tree_(tree), nodes_(tree.nodes_) {}

  bool Run();
  const ExprError& Error() const { return error_; }

 private:
  // A level of nesting in the text, refused beyond kMaxExprNesting.
  class Nest {
   public:
    explicit Nest(ExprParser& parser) : parser_(parser) {
      ok_ = ++parser_.nesting_ <= kMaxExprNesting;
      if (!ok_) parser_.Fail(parser_.tok_.pos, "Expression nested too deeply");
    }
    ~Nest() { --parser_.nesting_; }
    bool ok() const { return ok_; }

   private:
    ExprParser& parser_;
    bool ok_;
  };

  bool Next();
  bool LexDotted(int pos);

  std::int32_t ParseOr();
  std::int32_t ParseAnd();
  std::int32_t ParseNot();
  std::int32_t ParseComparison();
  std::int32_t ParseAdditive();
  std::int32_t ParseMultiplicative();
  std::int32_t ParseUnary();
  std::int32_t ParsePrimary();
  std::int32_t ParseField(std::string_view name, int pos);
  std::int32_t ParseFunction(std::string_view name, int pos);

  std::int32_t Fail(int pos, std::string message);
  const ExprNode& At(std::int32_t n) const { return nodes_[static_cast<size_t>(n)]; }
  ExprType TypeOf(std::int32_t n) const { return At(n).type; }
  std::int32_t Add(ExprNode node, int pos);
  std::int32_t Constant(ExprNode node, int pos);
  std::int32_t MakeNot(std::int32_t operand, int pos);
  std::int32_t MakeLogic(ExprOp op, std::int32_t a, std::int32_t b, int pos, const char* name);
  std::int32_t MakeCompare(ExprOp op, std::int32_t a, std::int32_t b, int pos,
                           std::string_view name);
  std::int32_t MakeArith(Tok tok, std::int32_t a, std::int32_t b, int pos);
  std::int32_t Fold(std::int32_t n);

  std::string_view text_;
  size_t cursor_ = 0;
  Token tok_;
  int nesting_ = 0;
  bool failed_ = false;
  ExprError error_;
  const Expr4Source& table_;
  const CalcRegistry* calcs_;
  ExprTree& tree_;
  std::vector<ExprNode>& nodes_;
};

std::int32_t ExprParser::Fail(int pos, std::string message) {
  if (!failed_) {
    failed_ = true;
    error_.position = pos;
    error_.message = std::move(message);
  }
  return -1;
}

// ---- tokens -----------------------------------------------------------------------------------

bool ExprParser::LexDotted(int pos) {
  // .AND. .OR. .NOT. .T. .F. .Y. .N.
  size_t end = cursor_ + 1;
  while (end < text_.size() && IsLetter(text_[end]) && end - cursor_ <= 4) ++end;
  const std::string word = plox::UpperAscii(text_.substr(cursor_ + 1, end - cursor_ - 1));
  if (end >= text_.size() || text_[end] != '.' || word.empty()) {
    Fail(pos, "Unknown operator beginning with '.'");
    return false;
  }
  if (word == "AND") {
    tok_.kind = Tok::kAnd;
  } else if (word == "OR") {
    tok_.kind = Tok::kOr;
  } else if (word == "NOT") {
    tok_.kind = Tok::kNot;
  } else if (word == "T" || word == "Y") {
    tok_.kind = Tok::kTrue;
  } else if (word == "F" || word == "N") {
    tok_.kind = Tok::kFalse;
  } else {
    Fail(pos, "Unknown operator ." + word + ".");
    return false;
  }
  tok_.text = text_.substr(cursor_, end + 1 - cursor_);
  cursor_ = end + 1;
  return true;
}

bool ExprParser::Next() {
  while (cursor_ < text_.size() && IsBlank(text_[cursor_])) ++cursor_;
  tok_ = Token{};
  const int pos = static_cast<int>(cursor_);
  tok_.pos = pos;
  if (cursor_ >= text_.size()) {
    tok_.kind = Tok::kEnd;
    return true;
  }
  const char c = text_[cursor_];
  const char next = cursor_ + 1 < text_.size() ? text_[cursor_ + 1] : '\0';

  if (IsDigit(c) || (c == '.' && IsDigit(next))) {
    size_t end = cursor_;
    while (end < text_.size() && IsDigit(text_[end])) ++end;
    // A point belongs to the number unless a letter follows it (1.AND. ...).
    if (end < text_.size() && text_[end] == '.' &&
        !(end + 1 < text_.size() && IsLetter(text_[end + 1]))) {
      ++end;
      while (end < text_.size() && IsDigit(text_[end])) ++end;
    }
    const auto result = std::from_chars(text_.data() + cursor_, text_.data() + end, tok_.number,
                                        std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != text_.data() + end) {
      Fail(pos, "Number out of range");
      return false;
    }
    tok_.kind = Tok::kNumber;
    tok_.text = text_.substr(cursor_, end - cursor_);
    cursor_ = end;
    return true;
  }
  if (c == '\'' || c == '"') {
    const size_t close = text_.find(c, cursor_ + 1);
    if (close == std::string_view::npos) {
      Fail(pos, "Text constant without its closing quote");
      return false;
    }
    tok_.kind = Tok::kString;
    tok_.text = text_.substr(cursor_ + 1, close - cursor_ - 1);
    cursor_ = close + 1;
    return true;
  }
  if (IsNameStart(c)) {
    size_t end = cursor_;
    while (end < text_.size() && IsNameChar(text_[end])) ++end;
    tok_.kind = Tok::kName;
    tok_.text = text_.substr(cursor_, end - cursor_);
    cursor_ = end;
    return true;
  }
  if (c == '.') return LexDotted(pos);

  size_t width = 1;
  switch (c) {
    case '(': tok_.kind = Tok::kLParen; break;
    case ')': tok_.kind = Tok::kRParen; break;
    case ',': tok_.kind = Tok::kComma; break;
    case '+': tok_.kind = Tok::kPlus; break;
    case '-':
      if (next == '>') {
        Fail(pos, "Table aliases (->) are not supported");
        return false;
      }
      tok_.kind = Tok::kMinus;
      break;
    case '*': tok_.kind = Tok::kStar; break;
    case '/': tok_.kind = Tok::kSlash; break;
    case '$': tok_.kind = Tok::kDollar; break;
    case '#': tok_.kind = Tok::kNe; break;
    case '=':
      tok_.kind = Tok::kEq;
      if (next == '=') width = 2;
      break;
    case '<':
      tok_.kind = Tok::kLt;
      if (next == '=') {
        tok_.kind = Tok::kLe;
        width = 2;
      } else if (next == '>') {
        tok_.kind = Tok::kNe;
        width = 2;
      }
      break;
    case '>':
      tok_.kind = Tok::kGt;
      if (next == '=') {
        tok_.kind = Tok::kGe;
        width = 2;
      }
      break;
    case '!':
      tok_.kind = Tok::kNot;
      if (next == '=') {
        tok_.kind = Tok::kNe;
        width = 2;
      }
      break;
    default:
      Fail(pos, "Unexpected character");
      return false;
  }
  tok_.text = text_.substr(cursor_, width);
  cursor_ += width;
  return true;
}

// ---- nodes ------------------------------------------------------------------------------------

std::int32_t ExprParser::Add(ExprNode node, int pos) {
  int depth = 0;
  for (const std::int32_t child : {node.a, node.b, node.c}) {
    if (child >= 0 && At(child).depth > depth) depth = At(child).depth;
  }
  if (node.calc && node.calc->Depth() > depth) depth = node.calc->Depth();
  node.depth = depth + 1;
  if (node.depth > kMaxExprDepth) return Fail(pos, "Expression too complex");
  nodes_.push_back(std::move(node));
  return static_cast<std::int32_t>(nodes_.size() - 1);
}

std::int32_t ExprParser::Constant(ExprNode node, int pos) {
  if (node.op == ExprOp::kConstText) node.length = static_cast<std::int32_t>(node.text.size());
  node.type = node.op == ExprOp::kConstText     ? ExprType::kCharacter
              : node.op == ExprOp::kConstNumber ? ExprType::kNumeric
              : node.op == ExprOp::kConstDate   ? ExprType::kDate
                                                : ExprType::kLogical;
  return Add(std::move(node), pos);
}

// Computes a node whose operands are all constants once, here, and makes it a constant. A node
// whose computation faults (a division by zero) stays, so that it faults when evaluated. CTOD
// stays too: it reads the context's date format, which may change after the parse.
std::int32_t ExprParser::Fold(std::int32_t n) {
  if (n < 0) return n;
  const ExprNode& node = At(n);
  if (IsConstant(node) || node.op == ExprOp::kCtod || node.op == ExprOp::kCall ||
      node.op == ExprOp::kDeleted || node.op == ExprOp::kNotDeleted ||
      node.op == ExprOp::kFieldText || node.op == ExprOp::kFieldMemo ||
      node.op == ExprOp::kFieldNumber || node.op == ExprOp::kFieldLogical ||
      node.op == ExprOp::kFieldDate) {
    return n;
  }
  for (const std::int32_t child : {node.a, node.b, node.c}) {
    if (child >= 0 && !IsConstant(At(child))) return n;
  }
  ExprNode folded;
  folded.type = node.type;
  ExprEvaluator evaluator(nodes_.data(), table_);
  switch (node.type) {
    case ExprType::kLogical:
      folded.op = ExprOp::kConstLogical;
      folded.logical = evaluator.Logical(n);
      break;
    case ExprType::kNumeric:
      folded.op = ExprOp::kConstNumber;
      folded.number = evaluator.Number(n);
      break;
    case ExprType::kDate:
      folded.op = ExprOp::kConstDate;
      folded.date = evaluator.Date(n);
      break;
    case ExprType::kCharacter:
      folded.op = ExprOp::kConstText;
      folded.text.assign(evaluator.Text(n));
      folded.length = static_cast<std::int32_t>(folded.text.size());
      break;
  }
  if (evaluator.status != ExprStatus::kOk) return n;
  // The operands stay behind in the vector, unused.
  nodes_[static_cast<size_t>(n)] = std::move(folded);
  return n;
}

std::int32_t ExprParser::MakeNot(std::int32_t operand, int pos) {
  if (TypeOf(operand) != ExprType::kLogical) {
    return Fail(pos, std::string(".NOT. needs a logical operand, not ") +
                         TypeName(TypeOf(operand)));
  }
  const ExprNode& inner = At(operand);
  if (inner.op == ExprOp::kNot) return inner.a;
  ExprNode node;
  node.type = ExprType::kLogical;
  if (inner.op == ExprOp::kDeleted || inner.op == ExprOp::kNotDeleted) {
    // .NOT.DELETED() is the filter of most tags: one node, no walk.
    node.op = inner.op == ExprOp::kDeleted ? ExprOp::kNotDeleted : ExprOp::kDeleted;
    return Add(std::move(node), pos);
  }
  node.op = ExprOp::kNot;
  node.a = operand;
  return Fold(Add(std::move(node), pos));
}

std::int32_t ExprParser::MakeLogic(ExprOp op, std::int32_t a, std::int32_t b, int pos,
                                   const char* name) {
  if (TypeOf(a) != ExprType::kLogical || TypeOf(b) != ExprType::kLogical) {
    return Fail(pos, std::string(name) + " needs logical operands");
  }
  ExprNode node;
  node.op = op;
  node.type = ExprType::kLogical;
  node.a = a;
  node.b = b;
  return Fold(Add(std::move(node), pos));
}

std::int32_t ExprParser::MakeCompare(ExprOp op, std::int32_t a, std::int32_t b, int pos,
                                     std::string_view name) {
  const ExprType ta = TypeOf(a);
  const ExprType tb = TypeOf(b);
  if (ta != tb) {
    return Fail(pos, "Type mismatch: " + std::string(name) + " between " + TypeName(ta) +
                         " and " + TypeName(tb));
  }
  if (op == ExprOp::kContains && ta != ExprType::kCharacter) {
    return Fail(pos, "$ needs character operands");
  }
  if (ta == ExprType::kLogical) {
    if (op != ExprOp::kEq && op != ExprOp::kNe) {
      return Fail(pos, "Logical values compare only with = and <>");
    }
    // field = .T. is the field itself, field = .F. its negation.
    const bool constA = At(a).op == ExprOp::kConstLogical;
    const bool constB = At(b).op == ExprOp::kConstLogical;
    if (constA != constB) {
      const std::int32_t operand = constA ? b : a;
      const bool constant = constA ? At(a).logical : At(b).logical;
      const bool same = (op == ExprOp::kEq) == constant;
      return same ? operand : MakeNot(operand, pos);
    }
  }
  ExprNode node;
  node.op = op;
  node.type = ExprType::kLogical;
  node.operand = ta;
  node.a = a;
  node.b = b;
  return Fold(Add(std::move(node), pos));
}

std::int32_t ExprParser::MakeArith(Tok tok, std::int32_t a, std::int32_t b, int pos) {
  const ExprType ta = TypeOf(a);
  const ExprType tb = TypeOf(b);
  ExprNode node;
  node.a = a;
  node.b = b;
  const char* name = tok == Tok::kPlus ? "+" : tok == Tok::kMinus ? "-" : tok == Tok::kStar ? "*" : "/";
  if (ta == ExprType::kNumeric && tb == ExprType::kNumeric) {
    node.type = ExprType::kNumeric;
    node.op = tok == Tok::kPlus    ? ExprOp::kAdd
              : tok == Tok::kMinus ? ExprOp::kSub
              : tok == Tok::kStar  ? ExprOp::kMul
                                   : ExprOp::kDiv;
  } else if (ta == ExprType::kCharacter && tb == ExprType::kCharacter &&
             (tok == Tok::kPlus || tok == Tok::kMinus)) {
    node.type = ExprType::kCharacter;
    node.op = tok == Tok::kPlus ? ExprOp::kConcat : ExprOp::kConcatTrim;
    node.length = At(a).length + At(b).length;
  } else {
    return Fail(pos, std::string("Type mismatch: ") + TypeName(ta) + " " + name + " " +
                         TypeName(tb));
  }
  return Fold(Add(std::move(node), pos));
}

// ---- grammar ----------------------------------------------------------------------------------

bool ExprParser::Run() {
  tree_.text_.assign(text_);
  tree_.table_ = &table_;
  if (!Next()) return false;
  if (tok_.kind == Tok::kEnd) {
    Fail(tok_.pos, "Empty expression");
    return false;
  }
  const std::int32_t root = ParseOr();
  if (root < 0) return false;
  if (tok_.kind != Tok::kEnd) {
    Fail(tok_.pos, tok_.kind == Tok::kRParen ? "Closing parenthesis without its opening one"
                                             : "Operator expected");
    return false;
  }
  const ExprNode& node = At(root);
  tree_.root_ = root;
  tree_.type_ = node.type;
  tree_.depth_ = node.depth;
  if (node.op == ExprOp::kFieldText) tree_.rootField_ = node.field;
  switch (node.type) {
    case ExprType::kCharacter: tree_.length_ = node.length; break;
    case ExprType::kNumeric:
      tree_.length_ = node.op == ExprOp::kFieldNumber ? node.length : 0;
      tree_.decimals_ = node.op == ExprOp::kFieldNumber ? node.decimals : 0;
      break;
    case ExprType::kLogical: tree_.length_ = 1; break;
    case ExprType::kDate: tree_.length_ = 8; break;
  }
  return true;
}

std::int32_t ExprParser::ParseOr() {
  const Nest nest(*this);
  if (!nest.ok()) return -1;
  std::int32_t left = ParseAnd();
  while (left >= 0 && tok_.kind == Tok::kOr) {
    const int pos = tok_.pos;
    if (!Next()) return -1;
    const std::int32_t right = ParseAnd();
    if (right < 0) return -1;
    left = MakeLogic(ExprOp::kOr, left, right, pos, ".OR.");
  }
  return left;
}

std::int32_t ExprParser::ParseAnd() {
  std::int32_t left = ParseNot();
  while (left >= 0 && tok_.kind == Tok::kAnd) {
    const int pos = tok_.pos;
    if (!Next()) return -1;
    const std::int32_t right = ParseNot();
    if (right < 0) return -1;
    left = MakeLogic(ExprOp::kAnd, left, right, pos, ".AND.");
  }
  return left;
}

std::int32_t ExprParser::ParseNot() {
  if (tok_.kind != Tok::kNot) return ParseComparison();
  const int pos = tok_.pos;
  if (!Next()) return -1;
  const Nest nest(*this);
  if (!nest.ok()) return -1;
  const std::int32_t operand = ParseNot();
  if (operand < 0) return -1;
  return MakeNot(operand, pos);
}

std::int32_t ExprParser::ParseComparison() {
  std::int32_t left = ParseAdditive();
  while (left >= 0) {
    ExprOp op;
    switch (tok_.kind) {
      case Tok::kEq: op = ExprOp::kEq; break;
      case Tok::kNe: op = ExprOp::kNe; break;
      case Tok::kLt: op = ExprOp::kLt; break;
      case Tok::kLe: op = ExprOp::kLe; break;
      case Tok::kGt: op = ExprOp::kGt; break;
      case Tok::kGe: op = ExprOp::kGe; break;
      case Tok::kDollar: op = ExprOp::kContains; break;
      default: return left;
    }
    const int pos = tok_.pos;
    const std::string_view name = tok_.text;
    if (!Next()) return -1;
    const std::int32_t right = ParseAdditive();
    if (right < 0) return -1;
    left = MakeCompare(op, left, right, pos, name);
  }
  return left;
}

std::int32_t ExprParser::ParseAdditive() {
  std::int32_t left = ParseMultiplicative();
  while (left >= 0 && (tok_.kind == Tok::kPlus || tok_.kind == Tok::kMinus)) {
    const Tok tok = tok_.kind;
    const int pos = tok_.pos;
    if (!Next()) return -1;
    const std::int32_t right = ParseMultiplicative();
    if (right < 0) return -1;
    left = MakeArith(tok, left, right, pos);
  }
  return left;
}

std::int32_t ExprParser::ParseMultiplicative() {
  std::int32_t left = ParseUnary();
  while (left >= 0 && (tok_.kind == Tok::kStar || tok_.kind == Tok::kSlash)) {
    const Tok tok = tok_.kind;
    const int pos = tok_.pos;
    if (!Next()) return -1;
    const std::int32_t right = ParseUnary();
    if (right < 0) return -1;
    left = MakeArith(tok, left, right, pos);
  }
  return left;
}

std::int32_t ExprParser::ParseUnary() {
  if (tok_.kind != Tok::kMinus && tok_.kind != Tok::kPlus) return ParsePrimary();
  const bool minus = tok_.kind == Tok::kMinus;
  const int pos = tok_.pos;
  if (!Next()) return -1;
  const Nest nest(*this);
  if (!nest.ok()) return -1;
  const std::int32_t operand = ParseUnary();
  if (operand < 0) return -1;
  if (TypeOf(operand) != ExprType::kNumeric) {
    return Fail(pos, std::string("Unary ") + (minus ? "-" : "+") + " needs a numeric operand");
  }
  if (!minus) return operand;
  ExprNode node;
  node.op = ExprOp::kNeg;
  node.type = ExprType::kNumeric;
  node.a = operand;
  return Fold(Add(std::move(node), pos));
}

std::int32_t ExprParser::ParsePrimary() {
  const Token tok = tok_;
  ExprNode node;
  switch (tok.kind) {
    case Tok::kNumber:
      if (!Next()) return -1;
      node.op = ExprOp::kConstNumber;
      node.number = tok.number;
      return Constant(std::move(node), tok.pos);
    case Tok::kString:
      if (!Next()) return -1;
      node.op = ExprOp::kConstText;
      node.text.assign(tok.text);
      return Constant(std::move(node), tok.pos);
    case Tok::kTrue:
    case Tok::kFalse:
      if (!Next()) return -1;
      node.op = ExprOp::kConstLogical;
      node.logical = tok.kind == Tok::kTrue;
      return Constant(std::move(node), tok.pos);
    case Tok::kLParen: {
      if (!Next()) return -1;
      const std::int32_t inner = ParseOr();
      if (inner < 0) return -1;
      if (tok_.kind != Tok::kRParen) {
        return Fail(tok_.pos, "Closing parenthesis expected");
      }
      if (!Next()) return -1;
      return inner;
    }
    case Tok::kName: {
      if (!Next()) return -1;
      if (tok_.kind == Tok::kLParen) return ParseFunction(tok.text, tok.pos);
      return ParseField(tok.text, tok.pos);
    }
    case Tok::kEnd: return Fail(tok.pos, "Operand expected at the end of the expression");
    default: return Fail(tok.pos, "Operand expected");
  }
}

std::int32_t ExprParser::ParseField(std::string_view name, int pos) {
  const int index = table_.FindField(name);
  if (index < 0 || index >= table_.FieldCount()) {
    return Fail(pos, "Unknown field " + std::string(name));
  }
  const ExprField& field = table_.FieldAt(index);
  ExprNode node;
  node.field = index;
  node.length = field.len;
  switch (field.type) {
    case 'C':
      node.op = ExprOp::kFieldText;
      node.type = ExprType::kCharacter;
      break;
    case 'M':
      node.op = ExprOp::kFieldMemo;
      node.type = ExprType::kCharacter;
      break;
    case 'N':
    case 'F':
      node.op = ExprOp::kFieldNumber;
      node.type = ExprType::kNumeric;
      node.decimals = field.dec;
      break;
    case 'L':
      node.op = ExprOp::kFieldLogical;
      node.type = ExprType::kLogical;
      node.length = 1;
      break;
    case 'D':
      node.op = ExprOp::kFieldDate;
      node.type = ExprType::kDate;
      node.length = 8;
      break;
    default:
      return Fail(pos, "Field " + std::string(name) + " is of a type expressions cannot read");
  }
  if (index > tree_.maxField_) tree_.maxField_ = index;
  return Add(std::move(node), pos);
}

std::int32_t ExprParser::ParseFunction(std::string_view name, int pos) {
  // The current token is the opening parenthesis.
  std::vector<std::int32_t> args;
  if (!Next()) return -1;
  if (tok_.kind != Tok::kRParen) {
    for (;;) {
      if (args.size() == 3) return Fail(tok_.pos, "Too many arguments");
      const std::int32_t arg = ParseOr();
      if (arg < 0) return -1;
      args.push_back(arg);
      if (tok_.kind == Tok::kComma) {
        if (!Next()) return -1;
        continue;
      }
      if (tok_.kind == Tok::kRParen) break;
      return Fail(tok_.pos, "Comma or closing parenthesis expected");
    }
  }
  if (!Next()) return -1;

  const std::string upper = plox::UpperAscii(name);
  const auto argCountIs = [&](size_t low, size_t high) { return args.size() >= low && args.size() <= high; };
  const auto typeIs = [&](size_t i, ExprType type) { return TypeOf(args[i]) == type; };
  const auto wrong = [&](const char* usage) {
    return Fail(pos, upper + " is called as " + usage);
  };

  ExprNode node;
  if (upper == "DELETED") {
    if (!args.empty()) return wrong("DELETED()");
    node.op = ExprOp::kDeleted;
    node.type = ExprType::kLogical;
    return Add(std::move(node), pos);
  }
  if (upper == "ALLTRIM" || upper == "TRIM" || upper == "RTRIM" || upper == "UPPER" ||
      upper == "VAL" || upper == "CTOD") {
    if (!argCountIs(1, 1) || !typeIs(0, ExprType::kCharacter)) {
      return wrong((upper + "(character)").c_str());
    }
    node.a = args[0];
    if (upper == "ALLTRIM" || upper == "TRIM" || upper == "RTRIM" || upper == "UPPER") {
      node.op = upper == "ALLTRIM" ? ExprOp::kAlltrim
                : upper == "UPPER" ? ExprOp::kUpper
                                   : ExprOp::kRtrim;
      node.type = ExprType::kCharacter;
      node.length = At(args[0]).length;
    } else if (upper == "VAL") {
      node.op = ExprOp::kVal;
      node.type = ExprType::kNumeric;
    } else {
      node.op = ExprOp::kCtod;
      node.type = ExprType::kDate;
    }
    return Fold(Add(std::move(node), pos));
  }
  if (upper == "SUBSTR") {
    if (!argCountIs(2, 3) || !typeIs(0, ExprType::kCharacter) || !typeIs(1, ExprType::kNumeric) ||
        (args.size() == 3 && !typeIs(2, ExprType::kNumeric))) {
      return wrong("SUBSTR(character, start[, count])");
    }
    node.op = ExprOp::kSubstr;
    node.type = ExprType::kCharacter;
    node.a = args[0];
    node.b = args[1];
    node.c = args.size() == 3 ? args[2] : -1;
    // The most characters it can give, from the constant arguments.
    std::int64_t length = At(args[0]).length;
    if (At(args[1]).op == ExprOp::kConstNumber) {
      std::int64_t start = ExprCount(At(args[1]).number);
      if (start < 1) start = 1;
      length = length - start + 1;
      if (length < 0) length = 0;
    }
    if (args.size() == 3 && At(args[2]).op == ExprOp::kConstNumber) {
      const std::int64_t count = ExprCount(At(args[2]).number);
      if (count < length) length = count < 0 ? 0 : count;
    }
    node.length = static_cast<std::int32_t>(length);
    return Fold(Add(std::move(node), pos));
  }
  if (upper == "IIF") {
    if (!argCountIs(3, 3) || !typeIs(0, ExprType::kLogical) ||
        TypeOf(args[1]) != TypeOf(args[2])) {
      return wrong("IIF(logical, value, value of the same type)");
    }
    node.op = ExprOp::kIif;
    node.type = TypeOf(args[1]);
    node.a = args[0];
    node.b = args[1];
    node.c = args[2];
    node.length = std::max(At(args[1]).length, At(args[2]).length);
    return Fold(Add(std::move(node), pos));
  }
  std::shared_ptr<const ExprTree> calc = calcs_ != nullptr ? calcs_->Find(name) : nullptr;
  if (!calc) return Fail(pos, "Unknown function " + std::string(name));
  if (!args.empty()) return Fail(pos, std::string(name) + " takes no arguments");
  node.op = ExprOp::kCall;
  node.type = calc->Type();
  node.length = calc->ResultLength();
  node.decimals = calc->ResultDecimals();
  node.calc = std::move(calc);
  return Add(std::move(node), pos);
}

// ---- the tree ---------------------------------------------------------------------------------

ExprTree::ExprTree() = default;
ExprTree::~ExprTree() = default;

std::unique_ptr<ExprTree> ExprTree::Parse(std::string_view text, const Expr4Source& table,
                                          const CalcRegistry* calcs, ExprError* error) {
  std::unique_ptr<ExprTree> tree(new ExprTree());
  ExprParser parser(text, table, calcs, *tree);
  if (!parser.Run()) {
    if (error != nullptr) *error = parser.Error();
    return nullptr;
  }
  if (error != nullptr) *error = ExprError{};
  return tree;
}

}  // namespace xbase
