#include "common/dialogs/clsVorelMergeFiles.h"

#include <algorithm>
#include <system_error>

#include "common/base/UserDialogs.h"
#include "common/platform/paths.h"

namespace plox {

namespace {

// The order of the sorted list: letter case does not count, then the exact text decides.
bool SortsBefore(const std::string& a, const std::string& b) {
  const std::string ua = UpperAscii(a);
  const std::string ub = UpperAscii(b);
  return ua != ub ? ua < ub : a < b;
}

MergeFilesDlgFactory& Factory() {
  static MergeFilesDlgFactory factory;
  return factory;
}

}  // namespace

TVorelMergeFilesDlg::TVorelMergeFilesDlg() = default;
TVorelMergeFilesDlg::~TVorelMergeFilesDlg() = default;

bool TVorelMergeFilesDlg::FillSourceList(const fs::path& pattern) {
  const std::string kind = UpperAscii(pattern.extension().string());
  if (kind == ".OBX") checkBoxVisible = false;
  const fs::path folder = pattern.parent_path();
  folderText = folder.string();

  bool found = false;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= kind.size() || name.size() > kind.size() + 7) continue;
    if (!EqualsNoCase(std::string_view(name).substr(name.size() - kind.size()), kind)) continue;
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    InsertSorted(name);
    found = true;
  }
  SetButtons();
  return found;
}

void TVorelMergeFilesDlg::GetChosenFiles(std::vector<std::string>& list) const {
  list.insert(list.end(), dst_.begin(), dst_.end());
}

int TVorelMergeFilesDlg::ShowModal() {
  CancelBtnClick();
  return mrCancel;
}

void TVorelMergeFilesDlg::InsertSorted(const std::string& name) {
  src_.insert(std::upper_bound(src_.begin(), src_.end(), name, SortsBefore), name);
}

void TVorelMergeFilesDlg::Select(List list, int index) {
  const int count = static_cast<int>(Items(list).size());
  Selected(list) = index >= 0 && index < count ? index : -1;
  // The operator selects in the list that has the focus.
  focus_ = list;
  Changed();
}

int TVorelMergeFilesDlg::GetFirstSelection(List list) const {
  const int index = list == List::Source ? srcSelected_ : dstSelected_;
  return index >= 0 && index < static_cast<int>(Items(list).size()) ? index : -1;
}

void TVorelMergeFilesDlg::MoveSelected(List from) {
  const int index = GetFirstSelection(from);
  if (index < 0) return;
  std::vector<std::string>& items = Items(from);
  const std::string name = items[static_cast<size_t>(index)];
  items.erase(items.begin() + index);
  Selected(from) = -1;
  if (from == List::Source) {
    dst_.push_back(name);
  } else {
    InsertSorted(name);
  }
}

void TVorelMergeFilesDlg::SetItem(List list, int index) {
  focus_ = list;
  const int last = static_cast<int>(Items(list).size()) - 1;
  if (index < 0) index = 0;
  if (index > last) index = last;
  Selected(list) = index;  // -1 for an empty list
  SetButtons();
}

void TVorelMergeFilesDlg::SetButtons() {
  includeEnabled = incAllEnabled = !src_.empty();
  excludeEnabled = exAllEnabled = !dst_.empty();
  Changed();
}

void TVorelMergeFilesDlg::IncludeBtnClick() {
  const int index = GetFirstSelection(List::Source);
  MoveSelected(List::Source);
  SetItem(List::Source, index);
}

void TVorelMergeFilesDlg::ExcludeBtnClick() {
  const int index = GetFirstSelection(List::Destination);
  MoveSelected(List::Destination);
  SetItem(List::Destination, index);
}

void TVorelMergeFilesDlg::IncAllBtnClick() {
  dst_.insert(dst_.end(), src_.begin(), src_.end());
  src_.clear();
  srcSelected_ = -1;
  SetItem(List::Source, 0);
}

void TVorelMergeFilesDlg::ExcAllBtnClick() {
  for (const std::string& name : dst_) InsertSorted(name);
  dst_.clear();
  dstSelected_ = -1;
  SetItem(List::Destination, 0);
}

void TVorelMergeFilesDlg::SrcListKeyUp(Key key) {
  if (src_.empty()) return;
  if (key == Key::F2) IncludeBtnClick();
  if (key == Key::ShiftF2) IncAllBtnClick();
}

void TVorelMergeFilesDlg::DstListKeyUp(Key key) {
  if (dst_.empty()) return;
  if (key == Key::F2) ExcludeBtnClick();
  if (key == Key::ShiftF2) ExcAllBtnClick();
}

void TVorelMergeFilesDlg::CancelBtnClick() {
  dst_.clear();
  dstSelected_ = -1;
  SetButtons();
}

void TVorelMergeFilesDlg::HelpBtnClick() { OpenHelp(kHelpContext); }

int TBatchMergeFilesDlg::ShowModal() {
  IncAllBtnClick();
  return mrOk;
}

void SetMergeFilesDlgFactory(MergeFilesDlgFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<TVorelMergeFilesDlg> CreateMergeFilesDlg() {
  if (Factory()) {
    if (std::unique_ptr<TVorelMergeFilesDlg> dlg = Factory()()) return dlg;
  }
  return std::make_unique<TVorelMergeFilesDlg>();
}

}  // namespace plox
