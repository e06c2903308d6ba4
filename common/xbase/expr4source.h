// What the expression language needs of a table: its fields and the current row. The table
// class implements it; tests use small in-memory tables.
#pragma once

#include <string>
#include <string_view>

namespace xbase {

struct ExprField {
  std::string name;  // upper case
  char type = 'C';   // 'C', 'N', 'F', 'L', 'D', 'M'
  int len = 1;
  int dec = 0;
};

class Expr4Source {
 public:
  virtual ~Expr4Source() = default;
  virtual int FieldCount() const = 0;
  virtual const ExprField& FieldAt(int index) const = 0;       // 0-based
  virtual int FindField(std::string_view name) const = 0;      // without regard to case; -1 when absent
  // The current row's stored bytes of a non-memo field, with their blank padding. The view stays
  // valid until the row changes.
  virtual std::string_view FieldRaw(int index) const = 0;
  // The memo text of a memo field of the current row.
  virtual std::string MemoText(int index) const = 0;
  virtual bool RowDeleted() const = 0;
  // The date format of the context ("MM/DD/CCYY"), used by CTOD and DTOC.
  virtual std::string_view DateFormat() const = 0;
};

}  // namespace xbase
