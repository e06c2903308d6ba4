// Named calculations of a context.
#include <string>
#include <utility>

#include "common/platform/paths.h"
#include "common/xbase/expr4.h"

namespace xbase {

bool IsIdentifier(std::string_view name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

CalcRegistry::CalcRegistry() = default;
CalcRegistry::~CalcRegistry() = default;

bool CalcRegistry::Register(std::string_view name, std::unique_ptr<ExprTree> tree) {
  if (!tree || !IsIdentifier(name) || IsBuiltinFunction(name)) return false;
  calcs_[plox::UpperAscii(name)] = std::shared_ptr<const ExprTree>(std::move(tree));
  return true;
}

bool CalcRegistry::Create(std::string_view name, std::string_view text,
                          const Expr4Source& table, ExprError* error) {
  if (!IsIdentifier(name) || IsBuiltinFunction(name)) {
    if (error != nullptr) *error = ExprError{"Not a name for a calculation: " + std::string(name), -1};
    return false;
  }
  std::unique_ptr<ExprTree> tree = ExprTree::Parse(text, table, this, error);
  if (!tree) return false;
  return Register(name, std::move(tree));
}

std::shared_ptr<const ExprTree> CalcRegistry::Find(std::string_view name) const {
  const auto it = calcs_.find(plox::UpperAscii(name));
  return it == calcs_.end() ? nullptr : it->second;
}

bool CalcRegistry::Remove(std::string_view name) { return calcs_.erase(plox::UpperAscii(name)) > 0; }

void CalcRegistry::RemoveForTable(const Expr4Source& table) {
  for (auto it = calcs_.begin(); it != calcs_.end();) {
    if (&it->second->Table() == &table) {
      it = calcs_.erase(it);
    } else {
      ++it;
    }
  }
}

void CalcRegistry::Clear() { calcs_.clear(); }

}  // namespace xbase
