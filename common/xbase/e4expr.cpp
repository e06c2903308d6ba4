// Expressions and named calculations of a context, and the handles the callers hold.
#include "common/xbase/e4expr.h"

#include <algorithm>
#include <string>

#include "common/platform/paths.h"
#include "common/xbase/expr4node.h"

namespace xbase {

namespace {

bool Calls(const ExprTree& tree, const Expr4Source& table, int depth) {
  if (depth > kMaxExprDepth) return true;  // cannot happen; err on the safe side
  return AnyExprNode(tree, [&](const ExprNode& node) {
    return node.op == ExprOp::kCall && node.calc &&
           (&node.calc->Table() == &table || Calls(*node.calc, table, depth + 1));
  });
}

}  // namespace

bool ExprReads(const ExprTree& tree, const Expr4Source& table) {
  return &tree.Table() == &table || Calls(tree, table, 0);
}

ExprLayer& ExprLayer::Of(Code4& c) {
  if (!c.impl->calcs) c.impl->calcs = std::make_unique<ExprLayer>();
  return static_cast<ExprLayer&>(*c.impl->calcs);
}

ExprLayer::~ExprLayer() = default;

void ExprLayer::Clear() {
  registry.Clear();
  names.clear();
}

void ExprLayer::DropFor(const Data4& table) {
  const Expr4Source& source = table;
  registry.RemoveForTable(source);
  for (auto it = names.begin(); it != names.end();) {
    const auto calc = registry.Find(*it);
    if (!calc) {
      it = names.erase(it);
    } else if (ExprReads(*calc, source)) {
      registry.Remove(*it);
      it = names.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& e : exprs) {
    if (e->tree && ExprReads(*e->tree, source)) {
      e->tree.reset();
      e->table = nullptr;
    }
  }
  for (const auto& r : relations) {
    if (r->master == &table || (r->query && ExprReads(*r->query, source))) r->Detach();
  }
}

void ExprLayer::Free(Expr4* e) {
  const auto it = std::find_if(exprs.begin(), exprs.end(), [e](const auto& p) { return p.get() == e; });
  if (it != exprs.end()) exprs.erase(it);
}

void ExprLayer::Free(Relate4* r) {
  const auto it =
      std::find_if(relations.begin(), relations.end(), [r](const auto& p) { return p.get() == r; });
  if (it != relations.end()) relations.erase(it);
}

// ---- operations ---------------------------------------------------------------------------------

Expr4* expr4parse(Data4* d, const std::string& text) {
  if (d == nullptr) return nullptr;
  ExprLayer& layer = ExprLayer::Of(*d->code);
  ExprError error;
  std::unique_ptr<ExprTree> tree = ExprTree::Parse(text, *d, &layer.registry, &error);
  if (!tree) {
    Error4(*d->code, e4expr, Error4Kind::kOther,
           "Expression error (" + error.message + " at " + std::to_string(error.position) +
               "): " + text);
    return nullptr;
  }
  auto e = std::make_unique<Expr4>();
  e->owner = &layer;
  e->table = d;
  e->tree = std::move(tree);
  layer.exprs.push_back(std::move(e));
  return layer.exprs.back().get();
}

void expr4free(Expr4* e) {
  if (e != nullptr) e->owner->Free(e);
}

std::string expr4str(Expr4* e) {
  std::string out;
  if (e != nullptr && e->tree) e->tree->EvalText(&out);
  return out;
}

double expr4double(Expr4* e) {
  if (e == nullptr || !e->tree) return 0;
  switch (e->tree->Type()) {
    case ExprType::kNumeric: {
      double x = 0;
      e->tree->EvalNumber(&x);
      return x;
    }
    case ExprType::kDate: {
      ExprDate date = 0;
      e->tree->EvalDate(&date);
      return date;
    }
    case ExprType::kLogical: {
      bool b = false;
      e->tree->EvalLogical(&b);
      return b ? 1 : 0;
    }
    case ExprType::kCharacter: {
      std::string_view s;
      e->tree->EvalString(&s);
      return ValText(s);
    }
  }
  return 0;
}

int expr4true(Expr4* e) {
  if (e == nullptr) return e4parm;
  if (!e->tree || e->table == nullptr) return e4parm;
  bool b = false;
  const ExprStatus status = e->tree->EvalLogical(&b);
  if (status != ExprStatus::kOk) {
    return Error4(*e->table->code, e4expr, Error4Kind::kOther,
                  std::string("Expression could not be evaluated (") + ExprStatusText(status) +
                      "): " + e->tree->Text());
  }
  return b ? 1 : 0;
}

char expr4type(Expr4* e) {
  if (e == nullptr || !e->tree) return '\0';
  return static_cast<char>(e->tree->Type());
}

int code4calcCreate(Code4& c, Expr4* e, const std::string& name) {
  if (e == nullptr || !e->tree || e->owner != &ExprLayer::Of(c)) {
    return Error4(c, e4parm, Error4Kind::kOther, "No expression of this context for the calculation " + name);
  }
  ExprLayer& layer = *e->owner;
  // Checked before the tree is handed over, so that a refused name leaves the handle whole.
  bool plain = !name.empty() && !IsBuiltinFunction(name);
  for (size_t i = 0; i < name.size(); ++i) {
    const char ch = name[i];
    const bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
    plain = plain && (letter || (i > 0 && ch >= '0' && ch <= '9'));
  }
  if (!plain || !layer.registry.Register(name, std::move(e->tree))) {
    return Error4(c, e4parm, Error4Kind::kOther, "Not a name for a calculation: \"" + name + "\"");
  }
  e->table = nullptr;  // the handle is empty now; the calculation is the context's
  const std::string upper = plox::UpperAscii(name);
  if (std::find(layer.names.begin(), layer.names.end(), upper) == layer.names.end()) {
    layer.names.push_back(upper);
  }
  return 0;
}

void code4calcReset(Code4& c) {
  if (c.impl->calcs) c.impl->calcs->Clear();
}

}  // namespace xbase
