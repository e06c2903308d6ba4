#include "common/dialogs/dlgOptions.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/base/UserDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/clsVorelOptions.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/DialogHelp.h"
#include "common/dialogs/OptionsRules.h"
#include "common/dialogs/dlgUtilities.h"
#include "common/dialogs/qtDialogSupport.h"

namespace plox {

namespace {

struct TabDesign {
  const char* sheet;
  const char* caption;
  const char* pathEdits[TVorelOptionsDlg::kPathKinds];  // nullptr: the tab has no such edit
  const char* dataPathLabel;
  const char* suffix;  // of the browse buttons' names
};

const TabDesign kTabs[TVorelOptionsDlg::kPrograms] = {
    {"DkVorelSht", "&DKVOREL", {"DataPathEc", "TablePathEc", "BackupPathEc", nullptr}, "DataPathLbl", ""},
    {"OmniVrlSht", "&OmniVOREL", {"OVrlDataPathEc", "OVrlTblPathEc", "OVrlBckPathEc", "QDWPathEc"}, "OVrlDataPathLbl", "2"},
    {"QuilSht", "&QUIL", {"QuilDataPathEc", "QuilTblPathEc", "QuilBckPathEc", nullptr}, "QuilDataPathLbl", "3"},
    {"Vrl100Sht", "&VOREL200", {"V100DataPathEc", "V100TblPathEc", nullptr, nullptr}, "V100DataPathLbl", "4"},
};

const char* const kPathLabels[TVorelOptionsDlg::kPathKinds] = {"Data Path: ", "Table Path: ", "Backup Path:", "QDW Path:"};
const char* const kPathPlaceholders[TVorelOptionsDlg::kPathKinds] = {"<Data Path>", "<Table Path>", "<Backup Path>",
                                                                     "<QDW Path>"};
const char* const kBrowseNames[TVorelOptionsDlg::kPathKinds] = {"DataPath", "TablePath", "BackupPath", "QDWPath"};

QColor ColorOf(int32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }
int32_t ValueOf(const QColor& color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

QGroupBox* CoderStatGroup(QWidget* parent, QCheckBox* check) {
  auto* group = new QGroupBox(QStringLiteral("Coder Statistics"), parent);
  auto* layout = new QVBoxLayout(group);
  auto* text = new QLabel(
      QStringLiteral("Check box to turn Coder Statistics ON. Blank box to turn Coder Statistics OFF."), group);
  text->setWordWrap(true);
  layout->addWidget(text);
  layout->addWidget(check);
  return group;
}

}  // namespace

TVorelOptionsDlg::TVorelOptionsDlg(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("VorelOptionsDlg"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  folderChooser_ = [](QWidget* chooserOwner, const std::string& start) { return TdmUtil::SelectFolder(chooserOwner, start); };
  colorChooser_ = [](QWidget* chooserOwner, int32_t current) -> std::optional<int32_t> {
    const QColor chosen = QColorDialog::getColor(ColorOf(current), chooserOwner);
    if (!chosen.isValid()) return std::nullopt;
    return ValueOf(chosen);
  };

  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("TabPageCtrl"));
  auto* spare = new QWidget(tabs_);
  spare->setObjectName(QStringLiteral("SpareSht"));
  tabs_->addTab(spare, QString());
  for (int program = 0; program < kPrograms; ++program) BuildTab(program);
  layout->addWidget(tabs_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  okBtn_ = new QPushButton(QStringLiteral("&OK"), this);
  okBtn_->setObjectName(QStringLiteral("OKBtn"));
  okBtn_->setDefault(true);
  cancelBtn_ = new QPushButton(QStringLiteral("&Cancel"), this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  helpBtn_ = new QPushButton(QStringLiteral("&Help"), this);
  helpBtn_->setObjectName(QStringLiteral("HelpBtn"));
  helpBtn_->hide();
  buttons->addWidget(okBtn_);
  buttons->addWidget(cancelBtn_);
  buttons->addWidget(helpBtn_);
  layout->addLayout(buttons);
  connect(okBtn_, &QPushButton::clicked, this, &TVorelOptionsDlg::OKBtnClick);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);

  SetF1Help(this, kOptionsHelpContext);
  CenterOnScreen(this);
}

void TVorelOptionsDlg::BuildTab(int program) {
  const TabDesign& design = kTabs[program];
  auto* page = new QWidget(tabs_);
  page->setObjectName(QString::fromLatin1(design.sheet));
  auto* pageLayout = new QVBoxLayout(page);

  auto* paths = new QGroupBox(QStringLiteral("File Path Options"), page);
  auto* grid = new QGridLayout(paths);
  int row = 0;
  for (int kind = 0; kind < kPathKinds; ++kind) {
    const bool hiddenBackup = program == 3 && kind == kBackupPath;  // present, hidden, never read
    if (design.pathEdits[kind] == nullptr && !hiddenBackup) continue;
    auto* label = new QLabel(QString::fromLatin1(kPathLabels[kind]), paths);
    auto* edit = new QLineEdit(QString::fromLatin1(kPathPlaceholders[kind]), paths);
    edit->setObjectName(hiddenBackup ? QStringLiteral("V100BckPathEc") : QString::fromLatin1(design.pathEdits[kind]));
    auto* browse = new QPushButton(QStringLiteral("Browse..."), paths);
    browse->setObjectName(QString::fromLatin1(kBrowseNames[kind]) + QString::fromLatin1(design.suffix) +
                          QStringLiteral("_BrowseBtn"));
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(browse, row, 2);
    ++row;
    if (hiddenBackup) {
      label->hide();
      edit->hide();
      browse->hide();
      continue;
    }
    if (kind == kDataPath) {
      label->setObjectName(QString::fromLatin1(design.dataPathLabel));
      dataPathLbls_[program] = label;
    }
    edit->setMinimumWidth(260);
    pathEdits_[kind][program] = edit;
    browseBtns_[kind][program] = browse;
    connect(edit, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    const auto pathKind = static_cast<PathKind>(kind);
    connect(browse, &QPushButton::clicked, this, [this, pathKind] { BrowseClick(pathKind); });
    if (program == kOmniVorelIndex) edit->installEventFilter(this);
  }
  pageLayout->addWidget(paths);

  auto makeCheck = [this, page](const char* name, const char* text) {
    auto* check = new QCheckBox(QString::fromLatin1(text), page);
    check->setObjectName(QString::fromLatin1(name));
    connect(check, &QCheckBox::clicked, this, [this] { changed_ = true; });
    return check;
  };
  switch (program) {
    case kDkVorelIndex: {
      auto* dictionary = new QGroupBox(QStringLiteral("Dictionary Settings"), page);
      auto* dictLayout = new QVBoxLayout(dictionary);
      dictionaryChk_[program] = makeCheck("DictionaryChk", "Dictionary ON");
      dictionaryChk_[program]->setChecked(true);
      dictLayout->addWidget(dictionaryChk_[program]);
      dictionary->hide();
      pageLayout->addWidget(dictionary);
      coderStatChk_[program] = makeCheck("CoderStatChk", "Coder Statistics ON");
      pageLayout->addWidget(CoderStatGroup(page, coderStatChk_[program]));
      break;
    }
    case kOmniVorelIndex: {
      coderStatChk_[program] = makeCheck("CheckBox1", "Coder Statistics ON");
      pageLayout->addWidget(CoderStatGroup(page, coderStatChk_[program]));
      aliasChk_[program] = makeCheck("cbUseAliasLookups", "Use Alias Lookups");
      aliasChk_[program]->setEnabled(false);
      aliasChk_[program]->hide();
      pageLayout->addWidget(aliasChk_[program]);
      auto* colorGroup = new QGroupBox(QStringLiteral(" AI Screen Background Color "), page);
      auto* colorLayout = new QHBoxLayout(colorGroup);
      aiBackColorPanel_ = new QFrame(colorGroup);
      aiBackColorPanel_->setObjectName(QStringLiteral("AIBackColorPanel"));
      aiBackColorPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      aiBackColorPanel_->setAutoFillBackground(true);
      aiBackColorPanel_->setMinimumSize(80, 24);
      changeColorBtn_ = new QPushButton(QStringLiteral("&Change"), colorGroup);
      changeColorBtn_->setObjectName(QStringLiteral("AIScreenBGColorBtn"));
      defaultColorBtn_ = new QPushButton(QStringLiteral("&Default"), colorGroup);
      defaultColorBtn_->setObjectName(QStringLiteral("DefaultColorBtn"));
      colorLayout->addWidget(aiBackColorPanel_);
      colorLayout->addWidget(changeColorBtn_);
      colorLayout->addWidget(defaultColorBtn_);
      pageLayout->addWidget(colorGroup);
      connect(changeColorBtn_, &QPushButton::clicked, this, &TVorelOptionsDlg::AIScreenBGColorBtnClick);
      connect(defaultColorBtn_, &QPushButton::clicked, this, &TVorelOptionsDlg::DefaultColorBtnClick);
      break;
    }
    case kVorel200Index: {
      auto* group = new QGroupBox(QStringLiteral("Multiple Cause Coding"), page);
      auto* groupLayout = new QVBoxLayout(group);
      multCauseChk_[program] = makeCheck("MultCauseUseChk", "Yes use Multiple Cause Coding in QUIL");
      groupLayout->addWidget(multCauseChk_[program]);
      pageLayout->addWidget(group);
      break;
    }
    default: break;
  }
  pageLayout->addStretch();
  tabs_->addTab(page, QString::fromLatin1(design.caption));
}

void TVorelOptionsDlg::SetProgram(const std::string& section) {
  setWindowTitle(FromLatin(section + kOptionsCaptionSuffix));
  program_ = OptionsProgramIndex(section, program_);
  for (int i = 0; i < tabs_->count(); ++i) tabs_->setTabVisible(i, false);
  const int page = program_ + 1;
  if (page >= tabs_->count()) {
    ShowMessage(kApplicationNamingError);
    return;
  }
  tabs_->setTabVisible(page, true);
  tabs_->setCurrentIndex(page);
}

void TVorelOptionsDlg::SetDataPathEnabled(bool enabled) {
  for (int program : {kDkVorelIndex, kOmniVorelIndex}) {
    dataPathLbls_[program]->setEnabled(enabled);
    pathEdits_[kDataPath][program]->setEnabled(enabled);
    browseBtns_[kDataPath][program]->setEnabled(enabled);
  }
}

void TVorelOptionsDlg::SetPath(PathKind kind, const std::string& path) {
  if (QLineEdit* edit = pathEdits_[kind][program_]) edit->setText(FromLatin(path));
}

std::string TVorelOptionsDlg::GetPath(PathKind kind) const {
  const QLineEdit* edit = pathEdits_[kind][program_];
  return edit == nullptr ? std::string() : ToLatin(edit->text());
}

void TVorelOptionsDlg::SetCheck(const CheckRow& row, bool on) {
  if (QCheckBox* check = row[program_]) check->setChecked(on);
}

bool TVorelOptionsDlg::GetCheck(const CheckRow& row) const {
  const QCheckBox* check = row[program_];
  return check != nullptr && check->isChecked();
}

void TVorelOptionsDlg::SetAIBackgroundColor(int32_t color) {
  if (program_ == kOmniVorelIndex) colors_[program_] = color;
}

int32_t TVorelOptionsDlg::GetAIBackgroundColor() const { return program_ == kOmniVorelIndex ? colors_[program_] : 0; }

int TVorelOptionsDlg::ShowModal() { return ModalResultOf(exec()); }

void TVorelOptionsDlg::PaintColor(int32_t color) {
  panelColor_ = color;
  QPalette palette = aiBackColorPanel_->palette();
  palette.setColor(QPalette::Window, ColorOf(color));
  aiBackColorPanel_->setPalette(palette);
}

void TVorelOptionsDlg::showEvent(QShowEvent* event) {
  PaintColor(colors_[kOmniVorelIndex]);
  QDialog::showEvent(event);
}

bool TVorelOptionsDlg::IsPathEdit(const QObject* object) const {
  for (const Row& row : pathEdits_) {
    for (const QLineEdit* edit : row) {
      if (edit != nullptr && edit == object) return true;
    }
  }
  return false;
}

void TVorelOptionsDlg::NormaliseEdit(QLineEdit* edit) {
  const std::string typed = ToLatin(edit->text());
  const std::string normalised = NormalisePathSeparators(typed);
  if (normalised == typed) return;
  edit->setText(FromLatin(normalised));
  changed_ = true;
}

bool TVorelOptionsDlg::eventFilter(QObject* watched, QEvent* event) {
  // The data-entry tab's path edits write their separators the platform's way when left.
  if (event->type() == QEvent::FocusOut && IsPathEdit(watched)) NormaliseEdit(static_cast<QLineEdit*>(watched));
  return QDialog::eventFilter(watched, event);
}

bool TVorelOptionsDlg::CheckFolder(QLineEdit* edit) {
  if (edit == nullptr) return true;
  const std::string text = ToLatin(edit->text());
  if (FolderExists(text)) return true;
  MessageDlg(MissingFolderMessage(text), DlgType::Warning, mbOK);
  edit->setFocus();
  return false;
}

void TVorelOptionsDlg::TrimTrailingSeparator(QLineEdit* edit) {
  if (edit == nullptr) return;
  if (std::optional<std::string> trimmed = WithoutTrailingSeparator(ToLatin(edit->text()))) {
    edit->setText(FromLatin(*trimmed));
  }
}

void TVorelOptionsDlg::OKBtnClick() {
  QWidget* focused = focusWidget();
  if (IsPathEdit(focused)) NormaliseEdit(static_cast<QLineEdit*>(focused));

  const bool converter = program_ == kVorel200Index;
  QLineEdit* data = pathEdits_[kDataPath][program_];
  QLineEdit* backup = converter ? nullptr : pathEdits_[kBackupPath][program_];
  if (!CheckFolder(data) || !CheckFolder(pathEdits_[kTablePath][program_]) || !CheckFolder(backup)) return;
  if (program_ == kOmniVorelIndex && !CheckFolder(pathEdits_[kQdwPath][program_])) return;

  TrimTrailingSeparator(data);
  TrimTrailingSeparator(backup);

  if (program_ <= kQuilIndex && data != nullptr && backup != nullptr &&
      SameFolderText(ToLatin(data->text()), ToLatin(backup->text()))) {
    ShowMessage(kDataEqualsBackup);
    return;
  }
  accept();
}

void TVorelOptionsDlg::BrowseClick(PathKind kind) {
  QLineEdit* edit = pathEdits_[kind][program_];
  if (edit == nullptr || !folderChooser_) return;
  const std::string chosen = folderChooser_(this, ToLatin(edit->text()));
  if (chosen.empty()) return;
  if (kind == kDataPath) {
    const QLineEdit* backup = pathEdits_[kBackupPath][program_];
    if (backup != nullptr && chosen == ToLatin(backup->text())) {
      ShowMessage(kDataEqualsBackup);
      return;
    }
  } else if (kind == kBackupPath) {
    const QLineEdit* data = pathEdits_[kDataPath][program_];
    if (data != nullptr && chosen == ToLatin(data->text())) {
      ShowMessage(kBackupEqualsData);
      return;
    }
  }
  edit->setText(FromLatin(chosen));
  changed_ = true;
}

void TVorelOptionsDlg::AIScreenBGColorBtnClick() {
  if (!colorChooser_) return;
  const std::optional<int32_t> chosen = colorChooser_(this, colors_[kOmniVorelIndex]);
  if (!chosen || *chosen == PanelColor()) return;
  changed_ = true;
  PaintColor(*chosen);
  colors_[kOmniVorelIndex] = *chosen;
}

void TVorelOptionsDlg::DefaultColorBtnClick() {
  if (PanelColor() == TVorelOptions::kDefaultAIBackgroundColor) return;
  changed_ = true;
  PaintColor(TVorelOptions::kDefaultAIBackgroundColor);
  colors_[kOmniVorelIndex] = TVorelOptions::kDefaultAIBackgroundColor;
}

void TVorelOptionsDlg::done(int result) {
  if (result != QDialog::Accepted) changed_ = false;
  QDialog::done(result);
}

}  // namespace plox
