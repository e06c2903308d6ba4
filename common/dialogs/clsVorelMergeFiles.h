// The merge-file picker without a toolkit: the operator chooses several files of one kind from
// one folder by moving them from the sorted source list to the destination list, which keeps
// the order in which they were chosen. The data-entry program chooses the batches of Merge
// Multiple and of Process Multiple with it; the coding front end its .OBX files (the
// delete-originals box is then hidden). Only files of one to seven characters before the kind
// are offered, which keeps the additional-information tables (eight characters) out.
//
// The object is the dialog as the caller sees it and as the form mirrors it: the form
// (dlgVorelMergeFiles) derives from it, shows its state and turns the controls' events into the
// handlers below. Created through the picker factory; without a form installed the picker has no
// window and answers Cancel when shown.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plox {

class TVorelMergeFilesDlg {
 public:
  static constexpr const char* kCaption = "Merge Files Dialog";
  static constexpr int kWidth = 354;
  static constexpr int kHeight = 355;
  static constexpr int kHelpContext = 32;

  enum class List { Source, Destination };
  enum class Key { F2, ShiftF2, Other };

  TVorelMergeFilesDlg();
  virtual ~TVorelMergeFilesDlg();
  TVorelMergeFilesDlg(const TVorelMergeFilesDlg&) = delete;
  TVorelMergeFilesDlg& operator=(const TVorelMergeFilesDlg&) = delete;

  // `pattern` is a folder and a kind ("<data folder>/*.DBF"). Fills the source list with the
  // folder's files of that kind (compared without regard to letter case) whose names have one to
  // seven characters before it; the kind .OBX hides the delete-originals box. True when at least
  // one file was found.
  bool FillSourceList(const std::filesystem::path& pattern);
  // Appends the destination list's entries (file names without folder), in their order.
  void GetChosenFiles(std::vector<std::string>& list) const;
  bool HasChosenFiles() const { return !dst_.empty(); }
  // The delete-originals box: false while it is hidden.
  bool DeleteOriginals() const { return checkBoxVisible && checkBoxChecked; }

  // Shows the dialog modally and answers its modal result. Without a window: Cancel.
  virtual int ShowModal();
  // Shows the dialog without waiting. Without a window: nothing.
  virtual void Show() {}

  // ---- the handlers of the form ----
  void IncludeBtnClick();  // the selected source entry to the end of the destination list
  void ExcludeBtnClick();  // the selected destination entry back into the sorted source list
  void IncAllBtnClick();   // every source entry, in list order, to the end of the destination list
  void ExcAllBtnClick();
  void SrcListDblClick() { IncludeBtnClick(); }
  void DstListDblClick() { ExcludeBtnClick(); }
  // F2 moves the selected entry, Shift+F2 all of them; only while the list has entries.
  void SrcListKeyUp(Key key);
  void DstListKeyUp(Key key);
  // Empties the destination list: a cancelled dialog reports no chosen files.
  void CancelBtnClick();
  void HelpBtnClick();

  // The published helpers of the handlers: the selected entries of `from` moved to the other
  // list; the first selected index of a list (-1 for none); the selection put back on a list
  // after a move (its first entry for -1, the last one past the end) with the focus on that list;
  // the buttons enabled by what each list holds.
  void MoveSelected(List from);
  int GetFirstSelection(List list) const;
  void SetItem(List list, int index);
  void SetButtons();

  // ---- the state the form shows ----
  const std::vector<std::string>& SourceItems() const { return src_; }
  const std::vector<std::string>& DestinationItems() const { return dst_; }
  int Selection(List list) const { return list == List::Source ? srcSelected_ : dstSelected_; }
  // The operator's selection in a list (-1: none); the focus is then in that list.
  void Select(List list, int index);
  List Focus() const { return focus_; }

  std::string caption = kCaption;
  std::string folderLabel = "Current Data  Path is:";
  std::string folderText;
  std::string srcLabel = "Mergeable Files List:";
  std::string dstLabel = "Destination List:";
  std::string checkBoxCaption = " Delete original files after successful merge.";
  bool checkBoxVisible = true;
  bool checkBoxChecked = false;
  bool includeEnabled = false;
  bool incAllEnabled = false;
  bool excludeEnabled = false;
  bool exAllEnabled = false;

 protected:
  // After every change of the state; the form repaints from it.
  virtual void Changed() {}
  // Opens the help file at a context; the form installs the program's opener.
  virtual void OpenHelp(int /*context*/) {}

 private:
  std::vector<std::string>& Items(List list) { return list == List::Source ? src_ : dst_; }
  const std::vector<std::string>& Items(List list) const { return list == List::Source ? src_ : dst_; }
  int& Selected(List list) { return list == List::Source ? srcSelected_ : dstSelected_; }
  void InsertSorted(const std::string& name);

  std::vector<std::string> src_;
  std::vector<std::string> dst_;
  int srcSelected_ = -1;
  int dstSelected_ = -1;
  List focus_ = List::Source;
};

// Batch mode's picker: shown, it moves every file to the chosen list and answers OK.
class TBatchMergeFilesDlg : public TVorelMergeFilesDlg {
 public:
  int ShowModal() override;
};

// The picker factory. The program installs its form; an empty factory goes back to the picker
// without a window.
using MergeFilesDlgFactory = std::function<std::unique_ptr<TVorelMergeFilesDlg>()>;
void SetMergeFilesDlgFactory(MergeFilesDlgFactory factory);
std::unique_ptr<TVorelMergeFilesDlg> CreateMergeFilesDlg();

}  // namespace plox
