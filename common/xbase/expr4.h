// The dBASE expression language of our engine. An expression text is parsed once against a table
// into a typed tree; the tree is then evaluated over the table's current row as often as needed
// (once per row of a scan, once per key of an index).
//
// The language:
//   constants   'text', "text", 12, 365.0, .5, .T. .F. (also .t. .f. .Y. .N.)
//   fields      by name, without regard to letter case; memo fields read as character
//   functions   DELETED() ALLTRIM(c) TRIM(c) RTRIM(c) UPPER(c) VAL(c) CTOD(c)
//               SUBSTR(c,start[,count]) IIF(l,x,y)
//               and named calculations NAME() registered in a CalcRegistry
//   operators   by falling precedence:
//                 unary - +
//                 * /
//                 + -            numbers; texts: + joins, - joins with the left text's trailing
//                                blanks moved to the end
//                 = (also ==) <> # != < <= > >= $
//                 .NOT. !
//                 .AND.
//                 .OR.
//
// Semantics:
//   - Character comparisons compare byte by byte as if the shorter text were padded with blanks,
//     so trailing blanks never count: 'M ' = 'M' is true. '=' is an exact comparison: a right
//     side that is only a prefix of the left does not match ('PNEUMONIA X' = 'PNEUMONIA' is
//     false), and ALLTRIM(f) = "" is true only when f is blank.
//   - a $ b is true when the text a occurs in b, blanks included; an empty a occurs everywhere.
//   - Logical values compare with = and <> only; dates and numbers with every comparison. The
//     blank date sorts before every other date and equals only itself.
//   - VAL skips leading blanks, reads an optional sign, digits and one decimal point, and gives 0
//     when there is no digit. CTOD reads the context's date format ("MM/DD/CCYY") position by
//     position from the start of the text, ignores what follows, and gives the blank date for
//     anything malformed (a short text, a non-digit where a digit belongs, no such day).
//   - TRIM and RTRIM drop trailing blanks, ALLTRIM leading ones too. UPPER gives the capitals of
//     Windows-1252 (a-z and the accented small letters); other bytes stay as they are.
//   - SUBSTR is 1-based; a start below 1 counts as 1, a count past the end stops at the end.
//   - .AND., .OR. and IIF evaluate only what decides the result. No function has side effects.
//   - Types are fixed by the table's fields, so a type mismatch ('A' + 1, IIF(l,'A',1)) is found
//     when the text is parsed. Division by zero is found when evaluated and is reported as a
//     status, like every evaluation fault; nothing is thrown.
//   - Nesting is bounded: too deep a text is a parse error, never a stack overflow.
//
// A tree keeps scratch buffers for the texts it computes: one thread at a time evaluates a tree
// (and the named calculations it calls).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/xbase/expr4conv.h"
#include "common/xbase/expr4source.h"

namespace xbase {

enum class ExprType : char {
  kCharacter = 'C',
  kNumeric = 'N',
  kLogical = 'L',
  kDate = 'D',
};

enum class ExprStatus {
  kOk = 0,
  kDivisionByZero,
  kWrongType,       // the result was asked for as a type the expression does not have
  kLayoutMismatch,  // the row given has fewer fields than the expression reads
};
const char* ExprStatusText(ExprStatus status);

struct ExprError {
  std::string message;
  int position = -1;  // 0-based offset into the text where the fault was found
};

struct ExprValue {
  ExprType type = ExprType::kLogical;
  bool logical = false;
  double number = 0;
  ExprDate date = 0;
  std::string text;
};

class CalcRegistry;
struct ExprNode;

class ExprTree {
 public:
  // Parses `text` against `table` (its fields by name), with the named calculations of `calcs`
  // (may be null). Null on an error, which is then described in `*error` (may be null). The
  // tree keeps a reference to `table`, which must outlive it.
  static std::unique_ptr<ExprTree> Parse(std::string_view text, const Expr4Source& table,
                                         const CalcRegistry* calcs, ExprError* error);
  ~ExprTree();
  ExprTree(const ExprTree&) = delete;
  ExprTree& operator=(const ExprTree&) = delete;

  ExprType Type() const { return type_; }
  // Width of the result: for a character expression the most characters it can give (the key
  // length of an index over it: a field's width, the sum of a concatenation, the count of a
  // SUBSTR with constant arguments); a memo field counts with its width in the field list.
  // Numeric: the field's width for a bare numeric field, else 0 (no fixed width). Logical 1,
  // date 8 (the CCYYMMDD form).
  int ResultLength() const { return length_; }
  int ResultDecimals() const { return decimals_; }
  const std::string& Text() const { return text_; }
  const Expr4Source& Table() const { return *table_; }
  // Nesting depth of the tree (named calculations it calls included).
  int Depth() const { return depth_; }

  // Evaluation over the current row of the table parsed against ...
  ExprStatus EvalLogical(bool* out) const { return EvalLogical(*table_, out); }
  ExprStatus EvalNumber(double* out) const { return EvalNumber(*table_, out); }
  ExprStatus EvalDate(ExprDate* out) const { return EvalDate(*table_, out); }
  ExprStatus EvalString(std::string_view* out) const { return EvalString(*table_, out); }
  ExprStatus Evaluate(ExprValue* out) const { return Evaluate(*table_, out); }
  ExprStatus EvalText(std::string* out) const { return EvalText(*table_, out); }

  // ... or over the current row of another source with the same field layout (the fields this
  // expression reads at the same positions), such as a record image of the same table. Named
  // calculations always read the table they were parsed against.
  //
  // On a fault the result is false, 0, the blank date or the empty text. The typed calls answer
  // kWrongType when the expression is of another type.
  ExprStatus EvalLogical(const Expr4Source& row, bool* out) const;
  ExprStatus EvalNumber(const Expr4Source& row, double* out) const;
  ExprStatus EvalDate(const Expr4Source& row, ExprDate* out) const;
  // A character result as a view: into the row's field bytes (valid until the row changes) or
  // into the tree's own buffers (valid until the tree is evaluated again).
  ExprStatus EvalString(const Expr4Source& row, std::string_view* out) const;
  ExprStatus Evaluate(const Expr4Source& row, ExprValue* out) const;
  // The result of any type as text: character as it is, numbers right-aligned in
  // ResultLength() with ResultDecimals() decimals (shortest form when there is no fixed width),
  // dates as CCYYMMDD (8 blanks for the blank date), logicals as T or F.
  ExprStatus EvalText(const Expr4Source& row, std::string* out) const;

 private:
  ExprTree();
  ExprStatus Check(const Expr4Source& row, ExprType wanted) const;

  friend class ExprParser;
  friend class ExprEvaluator;

  std::string text_;
  const Expr4Source* table_ = nullptr;
  std::vector<ExprNode> nodes_;
  std::int32_t root_ = -1;
  ExprType type_ = ExprType::kLogical;
  int length_ = 0;
  int decimals_ = 0;
  int depth_ = 0;
  int maxField_ = -1;    // the highest field position read, -1 when none
  int rootField_ = -1;   // the field of a tree that is one character field, else -1
};

// Named calculations of a context: expressions registered under a name (without regard to letter
// case) and callable as NAME() from expressions parsed later. A calculation evaluates over the
// table it was parsed against. An expression that calls a calculation keeps the definition it
// was parsed with: registering the name again, or clearing, changes only later parses. A
// calculation, and every expression that calls it, must not outlive its table (RemoveForTable
// drops the calculations over a table that is being closed).
class CalcRegistry {
 public:
  CalcRegistry();
  ~CalcRegistry();
  CalcRegistry(const CalcRegistry&) = delete;
  CalcRegistry& operator=(const CalcRegistry&) = delete;

  // Registers a parsed expression; registering a name again replaces it. False (and the tree
  // not taken) when the name is not a plain name (a letter or '_', then letters, digits and
  // '_') or is the name of a built-in function.
  bool Register(std::string_view name, std::unique_ptr<ExprTree> tree);
  // Parses `text` against `table` with this registry's calculations and registers it.
  bool Create(std::string_view name, std::string_view text, const Expr4Source& table,
              ExprError* error);

  std::shared_ptr<const ExprTree> Find(std::string_view name) const;
  bool Remove(std::string_view name);
  void RemoveForTable(const Expr4Source& table);
  void Clear();
  int Count() const { return static_cast<int>(calcs_.size()); }

 private:
  std::map<std::string, std::shared_ptr<const ExprTree>> calcs_;  // by upper-case name
};

// True for the names of the built-in functions (without regard to letter case).
bool IsBuiltinFunction(std::string_view name);
// True for a name of letters, digits and underscores that does not start with a digit (the names
// of calculations and tags).
bool IsIdentifier(std::string_view name);

}  // namespace xbase
