// Conversion of a certificate table of the older layout into the current one. The new table is
// built beside the original under a temporary name and takes the original's place only when it
// is complete; until then the original's files stay as they were, and while the files change
// places the original is kept under a backup name, so that a failure at any step leaves it
// usable.
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/platform/batch_files.h"
#include "common/platform/paths.h"
#include "common/tables/FieldText.h"
#include "common/tables/clsVorelFile.h"

namespace plox {

namespace fs = std::filesystem;
using xbase::Code4;
using xbase::Data4;
using xbase::Field4;

namespace {

constexpr const char* kTableKinds[] = {"DBF", "FPT", "CDX"};

// The context settings the conversion changes, put back when it ends.
class SettingsGuard {
 public:
  explicit SettingsGuard(Code4& c)
      : c_(c), autoOpen_(c.autoOpen), exclusive_(c.exclusive), readOnly_(c.readOnly), safety_(c.safety),
        openError_(c.openError), createError_(c.createError), offError_(c.offError) {}
  ~SettingsGuard() {
    c_.autoOpen = autoOpen_;
    c_.exclusive = exclusive_;
    c_.readOnly = readOnly_;
    c_.safety = safety_;
    c_.openError = openError_;
    c_.createError = createError_;
    c_.offError = offError_;
  }
  SettingsGuard(const SettingsGuard&) = delete;
  SettingsGuard& operator=(const SettingsGuard&) = delete;

 private:
  Code4& c_;
  int autoOpen_, exclusive_, readOnly_, safety_, openError_, createError_, offError_;
};

// Copies one column's value into a column of the new layout, converting between types: numbers
// that cannot be read store 0, logicals keep T or F.
int CopyValue(Field4* from, Field4* to) {
  const char fromType = xbase::f4type(from);
  const char toType = xbase::f4type(to);
  const std::string text = fromType == 'M' ? xbase::f4memoStr(from) : std::string(xbase::f4view(from));
  switch (toType) {
    case 'M': return xbase::f4memoAssign(to, fromType == 'M' ? std::string_view(text) : TrimRightBlanks(text));
    case 'N':
    case 'F': {
      if (fromType == 'N' || fromType == 'F') return xbase::f4assignLong(to, xbase::f4long(from));
      return xbase::f4assignLong(to, WholeNumberOrZero(text));
    }
    case 'L': {
      const std::string_view t = TrimBlanks(text);
      const char c = t.empty() ? ' ' : t.front();
      const char* value = (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? "T"
                          : (c == 'F' || c == 'f' || c == 'N' || c == 'n') ? "F"
                                                                           : " ";
      return xbase::f4assign(to, value);
    }
    default: return xbase::f4assign(to, text);
  }
}

std::string KindLike(const fs::path& model, const char* kind) {
  // The letter case of the original table's kind: "dbf" gives lower-case kinds.
  const std::string ext = model.extension().string();
  bool lower = false;
  for (char ch : ext) lower = lower || (ch >= 'a' && ch <= 'z');
  return "." + (lower ? LowerAscii(kind) : std::string(kind));
}

void RemoveIfPresent(const fs::path& folder, const std::string& name) {
  if (std::optional<fs::path> p = FindFileNoCase(folder, name)) {
    std::error_code ec;
    fs::remove(*p, ec);
  }
}

// Deletes the table's other files: the same name with any kind but the table's own files and
// the header file, for a batch's main table ("ABCDEFG") or its additional-information table
// ("ABCDEFGA"). The name must match exactly; other batches' files, whose names merely begin
// with it, stay.
void DeleteAssociatedFiles(const fs::path& folder, const std::string& stem) {
  const bool additional = stem.size() == kBatchNameLength + 1 && (stem.back() == 'A' || stem.back() == 'a');
  if (!additional && stem.size() != kBatchNameLength) return;
  const std::string own = additional ? "A." : ".";
  DeleteBatchFiles(folder, stem.substr(0, kBatchNameLength), [own](std::string_view rest) {
    if (rest == std::string_view(own).substr(0, own.size() - 1)) return true;  // the name without a kind
    if (rest.substr(0, own.size()) != own) return false;
    const std::string_view kind = rest.substr(own.size() - 1);
    if (kind.find('.', 1) != std::string_view::npos) return false;
    return kind != ".DBF" && kind != ".CDX" && kind != ".FPT" && kind != ".HDR";
  });
}

}  // namespace

bool ConvertOlderCertificateTable(Code4& code, const fs::path& folder, std::string_view fileName, std::string* why) {
  auto fail = [&](const std::string& text) {
    if (why != nullptr) *why = text;
    return false;
  };
  if (!IsPlainFileName(fileName)) return fail("not a plain file name");
  std::string dbfName(fileName);
  if (!fs::path(dbfName).has_extension()) dbfName += ".DBF";
  const std::optional<fs::path> source = FindFileNoCase(folder, dbfName);
  if (!source) return fail("the table does not exist");
  const std::string stem = source->stem().string();
  const std::string tempStem = stem + "$CV";
  const std::string backupStem = stem + "$BK";

  // Backup names still present mean an earlier conversion stopped half-way: their files may be
  // the only copy of a table, so nothing is touched.
  for (const char* k : kTableKinds) {
    if (FindFileNoCase(folder, backupStem + "." + k)) return fail("backup files of an earlier conversion exist");
  }
  // Temporary files of an earlier attempt are incomplete copies.
  for (const char* k : kTableKinds) RemoveIfPresent(folder, tempStem + "." + k);
  auto removeTemporary = [&] {
    for (const char* k : kTableKinds) RemoveIfPresent(folder, tempStem + "." + k);
  };

  SettingsGuard settings(code);
  code.autoOpen = 0;
  code.exclusive = 1;
  code.readOnly = 0;
  code.safety = 0;
  code.openError = 0;
  code.createError = 0;
  code.offError = 1;
  xbase::code4errorCode(code, 0);

  // ---- the rows into the new table --------------------------------------------------------------
  Data4* src = xbase::d4open(code, source->string());
  if (src == nullptr) return fail("the table could not be opened (" + std::to_string(code.errorCode) + ")");
  OMNVOREL_TBL layout;
  const fs::path tempDbf = JoinPath(folder, tempStem + KindLike(*source, "DBF"));
  Data4* dst = xbase::d4create(code, tempDbf.string(), layout.Fields());
  if (dst == nullptr) {
    xbase::d4close(src);
    return fail("the new table could not be created");
  }
  auto abandon = [&](const std::string& text) {
    xbase::d4close(dst);
    xbase::d4close(src);
    removeTemporary();
    xbase::code4errorCode(code, 0);
    return fail(text);
  };

  std::map<std::string, Field4*> sourceFields;
  for (int j = 1; j <= xbase::d4numFields(src); ++j) {
    Field4* f = xbase::d4fieldJ(src, j);
    sourceFields[UpperAscii(xbase::f4name(f))] = f;
  }
  std::vector<std::pair<Field4*, Field4*>> columns;
  for (int j = 1; j <= xbase::d4numFields(dst); ++j) {
    Field4* to = xbase::d4fieldJ(dst, j);
    auto it = sourceFields.find(UpperAscii(xbase::f4name(to)));
    if (it != sourceFields.end()) columns.emplace_back(it->second, to);
  }

  const long rows = xbase::d4recCount(src);
  for (long n = 1; n <= rows; ++n) {
    if (xbase::d4go(src, n) != 0) return abandon("row " + std::to_string(n) + " could not be read");
    if (xbase::d4appendStart(dst, 0) != 0 || xbase::d4blank(dst) != 0) return abandon("no new row could be started");
    int rc = 0;
    for (const auto& [from, to] : columns) {
      const int r = CopyValue(from, to);
      if (rc == 0) rc = r;
    }
    if (rc != 0 || code.errorCode != 0) return abandon("row " + std::to_string(n) + " could not be copied");
    if (xbase::d4append(dst) != 0) return abandon("row " + std::to_string(n) + " could not be appended");
    if (xbase::d4deleted(src) && xbase::d4delete(dst) != 0) return abandon("row " + std::to_string(n) + " could not be marked");
    if (code.errorCode != 0) return abandon("row " + std::to_string(n) + " could not be copied");
  }
  if (xbase::i4create(dst, {}, layout.Tags()) == nullptr) return abandon("the new index could not be built");
  // A repeated certificate number is left out of its tag; the rows are all there.
  if (code.errorCode == xbase::r4unique) xbase::code4errorCode(code, 0);
  if (code.errorCode != 0) return abandon("the new index could not be built");
  const int closedNew = xbase::d4close(dst);
  const int closedOld = xbase::d4close(src);
  if (closedNew != 0 || closedOld != 0 || code.errorCode != 0) {
    removeTemporary();
    xbase::code4errorCode(code, 0);
    return fail("the tables could not be closed");
  }

  // ---- the files change places ------------------------------------------------------------------
  struct Rename {
    fs::path from;
    fs::path to;
  };
  std::vector<Rename> done;
  auto undo = [&] {
    std::error_code ec;
    for (auto it = done.rbegin(); it != done.rend(); ++it) fs::rename(it->to, it->from, ec);
    removeTemporary();
  };
  std::map<std::string, fs::path> finalPath;
  for (const char* k : kTableKinds) {
    const std::optional<fs::path> original = FindFileNoCase(folder, stem + "." + k);
    if (!original) {
      finalPath[k] = JoinPath(folder, stem + KindLike(*source, k));
      continue;
    }
    finalPath[k] = *original;
    const fs::path backup = JoinPath(folder, backupStem + KindLike(*source, k));
    std::error_code ec;
    fs::rename(*original, backup, ec);
    if (ec) {
      undo();
      return fail("the original could not be kept under a backup name: " + ec.message());
    }
    done.push_back({*original, backup});
  }
  for (const char* k : kTableKinds) {
    const std::optional<fs::path> temp = FindFileNoCase(folder, tempStem + "." + k);
    if (!temp) continue;
    std::error_code ec;
    fs::rename(*temp, finalPath[k], ec);
    if (ec) {
      undo();
      return fail("the new table could not take the original's place: " + ec.message());
    }
    done.push_back({*temp, finalPath[k]});
  }
  for (const char* k : kTableKinds) RemoveIfPresent(folder, backupStem + "." + k);

  DeleteAssociatedFiles(folder, stem);
  return true;
}

}  // namespace plox
