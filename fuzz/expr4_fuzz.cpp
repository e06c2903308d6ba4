// Reader: common/xbase/expr4parse.cpp common/xbase/expr4eval.cpp common/xbase/expr4conv.cpp common/xbase/expr4calc.cpp
// Fuzzes the expression parser and evaluator: any text is parsed against a small table of every
// field type, with named calculations to call; what parses is evaluated over each row, also as
// a named calculation of its own. The conversions are fed the same bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/xbase/expr4.h"
#include "common/xbase/expr4memtable.h"

namespace {

using xbase::ExprTree;

xbase::MemoryTable& Table() {
  static xbase::MemoryTable* table = [] {
    auto* t = new xbase::MemoryTable({{"CERT_NMB", 'C', 7, 0},
                                      {"SEX", 'C', 2, 0},
                                      {"AGE", 'C', 5, 0},
                                      {"D_OF_DEATH", 'C', 11, 0},
                                      {"INJ_TIME", 'C', 6, 0},
                                      {"TIME_UNIT", 'C', 2, 0},
                                      {"DESCR_LIN2", 'M', 10, 0},
                                      {"ATTR_BYTE", 'N', 9, 0},
                                      {"RATE", 'N', 8, 2},
                                      {"REJECTS", 'L', 1, 0},
                                      {"BORN", 'D', 8, 0}});
    t->AppendRow({{"CERT_NMB", "000001"}, {"SEX", "M"}, {"AGE", "1045"},
                  {"D_OF_DEATH", "01/15/2009"}, {"INJ_TIME", "12:30"}, {"TIME_UNIT", "P"},
                  {"DESCR_LIN2", "PNEUMONIA"}, {"ATTR_BYTE", "1024"}, {"RATE", "-3.25"},
                  {"REJECTS", "T"}, {"BORN", "19620704"}});
    t->AppendRow({{"CERT_NMB", "000002"}, {"AGE", "9999"}, {"INJ_TIME", "  :  "}}, true);
    t->AppendRow({{"D_OF_DEATH", "02/29"}, {"ATTR_BYTE", "*********"}, {"BORN", "2009023x"},
                  {"REJECTS", "?"}});
    return t;
  }();
  return *table;
}

xbase::CalcRegistry& Calcs() {
  static xbase::CalcRegistry* calcs = [] {
    auto* c = new xbase::CalcRegistry();
    c->Create("MyExpr1", "SEX = 'M' ", Table(), nullptr);
    c->Create("MyExpr2", "VAL(CERT_NMB) / VAL(SUBSTR(AGE,2,3))", Table(), nullptr);
    c->Create("MyExpr3", "DESCR_LIN2 - ' ' + CERT_NMB", Table(), nullptr);
    return c;
  }();
  return *calcs;
}

void EvaluateEveryRow(const ExprTree& tree) {
  xbase::MemoryTable& table = Table();
  for (int row = -1; row < table.RowCount(); ++row) {  // -1: no current row
    table.Go(row);
    xbase::ExprValue value;
    tree.Evaluate(&value);
    std::string text;
    tree.EvalText(&text);
    bool logical = false;
    tree.EvalLogical(&logical);
    std::string_view view;
    tree.EvalString(&view);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  xbase::ValText(text);
  xbase::CtodText(text, "MM/DD/CCYY");
  if (size > 2) xbase::CtodText(text.substr(2), text.substr(0, 2));
  xbase::CompareText(text.substr(0, size / 2), text.substr(size / 2));

  xbase::ExprError error;
  std::unique_ptr<ExprTree> tree = ExprTree::Parse(text, Table(), &Calcs(), &error);
  if (!tree) {
    if (error.message.empty() || error.position < 0 ||
        static_cast<std::size_t>(error.position) > size) {
      __builtin_trap();  // every refusal says what and where
    }
    return 0;
  }
  EvaluateEveryRow(*tree);

  // The same text as a named calculation called from another expression.
  xbase::CalcRegistry local;
  if (local.Register("Fuzzed", std::move(tree))) {
    const auto call = ExprTree::Parse("Fuzzed()", Table(), &local, nullptr);
    if (call) EvaluateEveryRow(*call);
  }
  return 0;
}
