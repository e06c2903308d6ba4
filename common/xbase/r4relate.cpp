// Relations over a master table: its rows in the master's selected-tag order (physical order when
// no tag is selected) that satisfy a query expression. The query is evaluated over each row the
// scan visits; an evaluation fault ends the scan with r4terminate, and every later move answers
// r4terminate too until the scan starts again at relate4top.
#include <string>

#include "common/xbase/e4expr.h"

namespace xbase {

namespace {

bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// From the row the master stands on (rc its move's answer), the first that satisfies the query,
// moving `direction` rows at a time.
int ScanFrom(Relate4& r, int rc, long direction) {
  Data4& d = *r.master;
  while (rc == 0) {
    if (!r.query) return 0;
    bool match = false;
    const ExprStatus status = r.query->EvalLogical(&match);
    if (status != ExprStatus::kOk) {
      r.terminated = true;
      Error4(*d.code, e4expr, Error4Kind::kOther,
             std::string("The query could not be evaluated over row ") + std::to_string(d.recNo) +
                 " of " + d.path.string() + " (" + ExprStatusText(status) + "): " + r.query->Text());
      return r4terminate;
    }
    if (match) return 0;
    rc = d4skip(&d, direction);
  }
  return rc;
}

bool Usable(const Relate4* r) { return r != nullptr && r->master != nullptr && !r->queryBad; }

}  // namespace

Relate4* relate4init(Data4* master) {
  if (master == nullptr) return nullptr;
  ExprLayer& layer = ExprLayer::Of(*master->code);
  auto r = std::make_unique<Relate4>();
  r->owner = &layer;
  r->master = master;
  layer.relations.push_back(std::move(r));
  return layer.relations.back().get();
}

int relate4querySet(Relate4* r, const std::string& query) {
  if (r == nullptr || r->master == nullptr) return e4parm;
  Data4& d = *r->master;
  r->query.reset();
  r->queryBad = false;
  r->terminated = false;
  if (IsBlank(query)) return 0;
  ExprError error;
  r->query = ExprTree::Parse(query, d, &r->owner->registry, &error);
  if (r->query && r->query->Type() != ExprType::kLogical) {
    r->query.reset();
    error.message = "the query is not logical";
    error.position = 0;
  }
  if (!r->query) {
    r->queryBad = true;
    return Error4(*d.code, e4expr, Error4Kind::kOther,
                  "Query error (" + error.message + " at " + std::to_string(error.position) +
                      "): " + query);
  }
  return 0;
}

int relate4sortSet(Relate4* r, const std::string& sort) {
  if (r == nullptr || r->master == nullptr) return e4parm;
  if (IsBlank(sort)) return 0;
  return Error4(*r->master->code, e4parm, Error4Kind::kOther,
                "A relation is not sorted by an expression here; select a tag instead: " + sort);
}

int relate4top(Relate4* r) {
  if (!Usable(r)) return r != nullptr && r->queryBad ? e4expr : e4parm;
  r->terminated = false;
  return ScanFrom(*r, d4top(r->master), 1);
}

int relate4skip(Relate4* r, long n) {
  if (!Usable(r)) return r != nullptr && r->queryBad ? e4expr : e4parm;
  if (r->terminated) return r4terminate;
  const long direction = n < 0 ? -1 : 1;
  unsigned long steps = n < 0 ? static_cast<unsigned long>(-(n + 1)) + 1 : static_cast<unsigned long>(n);
  for (; steps > 0; --steps) {
    const int rc = ScanFrom(*r, d4skip(r->master, direction), direction);
    if (rc != 0) return rc;
  }
  return 0;
}

int relate4free(Relate4* r) {
  if (r == nullptr) return e4parm;
  r->owner->Free(r);
  return 0;
}

}  // namespace xbase
