// The options dialog of the three programs: one tab per program of the suite, of which only the
// running program's is shown. It edits the program's section of the settings file through the
// setters and getters of IOptionsDlg, checks the folders at OK, writes path separators the way
// this platform does, lets the operator browse for folders and pick the background colour of the
// additional-information screen.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/base/SharedDialogs.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace plox {

class TVorelOptionsDlg : public QDialog, public IOptionsDlg {
  Q_OBJECT
 public:
  static constexpr int kPrograms = 4;  // DKVOREL, OmniVOREL, Quil, VOREL200
  enum PathKind { kDataPath, kTablePath, kBackupPath, kQdwPath, kPathKinds };

  explicit TVorelOptionsDlg(QWidget* owner = nullptr);

  void SetProgram(const std::string& section) override;
  void SetDataPathEnabled(bool enabled) override;
  void SetDataPath(const std::string& path) override { SetPath(kDataPath, path); }
  void SetTablePath(const std::string& path) override { SetPath(kTablePath, path); }
  void SetBackupPath(const std::string& path) override { SetPath(kBackupPath, path); }
  void SetQdwPath(const std::string& path) override { SetPath(kQdwPath, path); }
  void SetDictionaryActive(bool on) override { SetCheck(dictionaryChk_, on); }
  void SetCoderStatActive(bool on) override { SetCheck(coderStatChk_, on); }
  void SetUseAliasLookup(bool on) override { SetCheck(aliasChk_, on); }
  void SetAIBackgroundColor(int32_t color) override;
  void SetMultipleCauseActive(bool on) override { SetCheck(multCauseChk_, on); }
  std::string GetDataPath() const override { return GetPath(kDataPath); }
  std::string GetTablePath() const override { return GetPath(kTablePath); }
  std::string GetBackupPath() const override { return GetPath(kBackupPath); }
  std::string GetQdwPath() const override { return GetPath(kQdwPath); }
  bool GetDictionaryActive() const override { return GetCheck(dictionaryChk_); }
  bool GetCoderStatActive() const override { return GetCheck(coderStatChk_); }
  bool GetUseAliasLookup() const override { return GetCheck(aliasChk_); }
  int32_t GetAIBackgroundColor() const override;
  bool GetMultipleCauseActive() const override { return GetCheck(multCauseChk_); }
  int ShowModal() override;
  bool Changed() const override { return changed_; }

  int ProgramIndex() const { return program_; }

  // The folder chooser of the "Browse..." buttons (start folder in, chosen folder out, empty on
  // Cancel) and the colour dialog of "&Change" (the colour it holds, nothing on Cancel). Both
  // default to the shared dialogs.
  using FolderChooser = std::function<std::string(QWidget* owner, const std::string& start)>;
  using ColorChooser = std::function<std::optional<int32_t>(QWidget* owner, int32_t current)>;
  void SetFolderChooser(FolderChooser chooser) { folderChooser_ = std::move(chooser); }
  void SetColorChooser(ColorChooser chooser) { colorChooser_ = std::move(chooser); }

  // The controls, by program index (null where that tab has none).
  QTabWidget* TabPageCtrl() const { return tabs_; }
  QLineEdit* PathEdit(PathKind kind, int program) const { return pathEdits_[kind][program]; }
  QPushButton* BrowseButton(PathKind kind, int program) const { return browseBtns_[kind][program]; }
  QCheckBox* CoderStatCheck(int program) const { return coderStatChk_[program]; }
  QCheckBox* MultipleCauseCheck(int program) const { return multCauseChk_[program]; }
  QFrame* AIBackColorPanel() const { return aiBackColorPanel_; }
  QPushButton* ChangeColorButton() const { return changeColorBtn_; }
  QPushButton* DefaultColorButton() const { return defaultColorBtn_; }
  QPushButton* OkButton() const { return okBtn_; }
  QPushButton* CancelButton() const { return cancelBtn_; }

  // OK: the checks; closes with OK when they pass.
  void OKBtnClick();
  // The browse button of a kind on the current tab.
  void BrowseClick(PathKind kind);
  void AIScreenBGColorBtnClick();
  void DefaultColorBtnClick();

 protected:
  void done(int result) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using Row = std::array<QLineEdit*, kPrograms>;
  using CheckRow = std::array<QCheckBox*, kPrograms>;

  void BuildTab(int program);
  void SetPath(PathKind kind, const std::string& path);
  std::string GetPath(PathKind kind) const;
  void SetCheck(const CheckRow& row, bool on);
  bool GetCheck(const CheckRow& row) const;
  // Writes the edit's separators the platform's way; a change of the text is a change.
  void NormaliseEdit(QLineEdit* edit);
  bool IsPathEdit(const QObject* object) const;
  bool CheckFolder(QLineEdit* edit);
  void TrimTrailingSeparator(QLineEdit* edit);
  void PaintColor(int32_t color);
  int32_t PanelColor() const { return panelColor_; }

  int program_ = 0;
  bool changed_ = false;
  QTabWidget* tabs_ = nullptr;
  std::array<Row, kPathKinds> pathEdits_{};
  std::array<std::array<QPushButton*, kPrograms>, kPathKinds> browseBtns_{};
  std::array<QLabel*, kPrograms> dataPathLbls_{};
  CheckRow dictionaryChk_{};
  CheckRow coderStatChk_{};
  CheckRow aliasChk_{};
  CheckRow multCauseChk_{};
  std::array<int32_t, kPrograms> colors_{};
  int32_t panelColor_ = 0;
  QFrame* aiBackColorPanel_ = nullptr;
  QPushButton* changeColorBtn_ = nullptr;
  QPushButton* defaultColorBtn_ = nullptr;
  QPushButton* okBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  QPushButton* helpBtn_ = nullptr;
  FolderChooser folderChooser_;
  ColorChooser colorChooser_;
};

}  // namespace plox
