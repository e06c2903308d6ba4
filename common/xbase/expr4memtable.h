// A table held in memory for expressions: rows laid out like DBF records (the deletion flag, '*'
// for a deleted row, then the bytes of every non-memo field in field order), memo texts kept
// beside them. Serves tests, benchmarks and fuzzing, and any record image that an expression
// must be evaluated over.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/platform/paths.h"
#include "common/xbase/expr4source.h"

namespace xbase {

class MemoryTable final : public Expr4Source {
 public:
  explicit MemoryTable(std::vector<ExprField> fields, std::string dateFormat = "MM/DD/CCYY")
      : fields_(std::move(fields)), dateFormat_(std::move(dateFormat)) {
    recordLength_ = 1;
    for (ExprField& field : fields_) {
      field.name = plox::UpperAscii(field.name);
      if (field.len < 0) field.len = 0;
      if (field.type == 'M') {
        offsets_.push_back(-1);
      } else {
        offsets_.push_back(recordLength_);
        recordLength_ += field.len;
      }
    }
  }

  // Appends a blank row, makes it the current row and answers its number (0-based).
  int AppendBlank() {
    data_.resize(data_.size() + static_cast<size_t>(recordLength_), ' ');
    Go(RowCount() - 1);
    return current_;
  }

  // Appends a row from values by field name (any letter case) and makes it current: character
  // texts left-aligned and cut or blank-padded to the width, numbers right-aligned, logical and
  // date texts as given. False (and nothing appended) when a name is not a field.
  bool AppendRow(const std::map<std::string, std::string>& values, bool deleted = false) {
    for (const auto& entry : values) {
      if (FindField(entry.first) < 0) return false;
    }
    const int row = AppendBlank();
    for (const auto& [name, value] : values) SetField(row, FindField(name), value);
    SetDeleted(row, deleted);
    return true;
  }

  void SetField(int row, int field, std::string_view value) {
    const ExprField& f = fields_[static_cast<size_t>(field)];
    if (f.type == 'M') {
      memos_[{row, field}] = std::string(value);
      return;
    }
    char* bytes = RecordAt(row) + offsets_[static_cast<size_t>(field)];
    const size_t width = static_cast<size_t>(f.len);
    const size_t n = value.size() < width ? value.size() : width;
    std::memset(bytes, ' ', width);
    if (f.type == 'N' || f.type == 'F') {
      std::memcpy(bytes + (width - n), value.data() + (value.size() - n), n);
    } else {
      std::memcpy(bytes, value.data(), n);
    }
  }

  void SetDeleted(int row, bool deleted) { RecordAt(row)[0] = deleted ? '*' : ' '; }
  void SetDateFormat(std::string format) { dateFormat_ = std::move(format); }

  void Go(int row) {
    current_ = row;
    record_ = (row >= 0 && row < RowCount()) ? RecordAt(row) : nullptr;
  }
  int Current() const { return current_; }
  int RowCount() const { return static_cast<int>(data_.size() / static_cast<size_t>(recordLength_)); }
  int RecordLength() const { return recordLength_; }
  // The stored bytes of a row: the deletion flag, then the non-memo fields.
  const char* Record(int row) const {
    return data_.data() + static_cast<size_t>(row) * static_cast<size_t>(recordLength_);
  }
  // Where a non-memo field's bytes begin in a record; -1 for a memo field.
  int FieldOffset(int field) const { return offsets_[static_cast<size_t>(field)]; }

  // ---- Expr4Source ----
  int FieldCount() const override { return static_cast<int>(fields_.size()); }
  const ExprField& FieldAt(int index) const override { return fields_[static_cast<size_t>(index)]; }
  int FindField(std::string_view name) const override {
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (plox::EqualsNoCase(fields_[i].name, name)) return static_cast<int>(i);
    }
    return -1;
  }
  std::string_view FieldRaw(int index) const override {
    const int offset = offsets_[static_cast<size_t>(index)];
    if (record_ == nullptr || offset < 0) return {};
    return {record_ + offset, static_cast<size_t>(fields_[static_cast<size_t>(index)].len)};
  }
  std::string MemoText(int index) const override {
    const auto it = memos_.find({current_, index});
    return it == memos_.end() ? std::string() : it->second;
  }
  bool RowDeleted() const override { return record_ != nullptr && record_[0] == '*'; }
  std::string_view DateFormat() const override { return dateFormat_; }

 private:
  char* RecordAt(int row) {
    return data_.data() + static_cast<size_t>(row) * static_cast<size_t>(recordLength_);
  }

  std::vector<ExprField> fields_;
  std::vector<int> offsets_;
  int recordLength_ = 1;
  std::vector<char> data_;
  std::map<std::pair<int, int>, std::string> memos_;
  std::string dateFormat_;
  int current_ = -1;
  const char* record_ = nullptr;
};

}  // namespace xbase
