// The row copy: the current row of one table into the row being changed (usually started) in
// another, field by field by position.
#include <algorithm>
#include <string>

#include "common/xbase/xbase_internal.h"

namespace xbase {

int d4copyRow(Data4* to, Data4* from) {
  if (to == nullptr || from == nullptr) return e4parm;
  if (!from->OnRow()) {
    return Error4(*from->code, e4parm, Error4Kind::kOther, "No current row to copy in " + from->path.string());
  }
  const int rc = to->BeginChange();
  if (rc != 0) return rc;
  const size_t count = std::min(from->fields.size(), to->fields.size());
  std::string text;
  for (size_t j = 0; j < count; ++j) {
    const Field4& s = *from->fields[j];
    Field4& t = *to->fields[j];
    if (s.memo) {
      const int read = from->ReadMemo(s, &text);
      if (read != 0) return read;
    } else {
      text.assign(from->Row() + s.offset, static_cast<size_t>(s.len));
    }
    if (!s.memo && !t.memo && s.type == t.type && s.len == t.len) {
      // The same column: its stored bytes, binary fields included.
      std::copy(text.begin(), text.end(), to->record.begin() + t.offset);
      continue;
    }
    const int assigned = t.memo ? f4memoAssign(&t, text) : f4assign(&t, text);
    if (assigned != 0) return assigned;
  }
  return 0;
}

}  // namespace xbase
