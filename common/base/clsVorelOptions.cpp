#include "common/base/clsVorelOptions.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "common/base/IniFile.h"
#include "common/base/SharedDialogs.h"
#include "common/base/Utilfuns.h"

namespace plox {

namespace {

constexpr const char* kPrograms[] = {"DKVOREL", "OmniVOREL", "Quil", "VOREL200"};
constexpr const char* kCvternNew = "CVTERN.2K8";
constexpr const char* kCvternOld = "CVTERN.W99";

bool CanOpenForReadAndWrite(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool HasFile(const std::string& folder, std::string_view name) {
  if (folder.empty() || name.empty()) return false;
  std::optional<fs::path> found = FindFileNoCase(fs::path(folder), name);
  std::error_code ec;
  return found && fs::is_regular_file(*found, ec);
}

// A whole decimal integer in the 32-bit range.
std::optional<int32_t> ParseInt32(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

TVorelOptions::TVorelOptions(const fs::path& settingsFileName, fs::path programFolder)
    : settingsPath_(ReplaceKind(settingsFileName, ".INI")), programFolder_(std::move(programFolder)) {}

fs::path TVorelOptions::SettingsFile() const {
  if (auto found = FindFileNoCase(settingsPath_.parent_path(), settingsPath_.filename().string())) return *found;
  return settingsPath_;
}

std::string TVorelOptions::ProgramFolderText() const {
  std::string folder = programFolder_.string();
  if (folder.empty() || folder.back() != fs::path::preferred_separator) folder += fs::path::preferred_separator;
  return folder;
}

int TVorelOptions::AppIndexOf(const std::string& name) {
  for (int i = 0; i < 4; ++i) {
    if (name == kPrograms[i]) programIndex_ = i;
  }
  return programIndex_;
}

std::optional<std::string> TVorelOptions::Value(std::string_view key) const {
  for (const auto& [name, value] : values_) {
    if (EqualsNoCase(name, key)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> TVorelOptions::ValueLines() const {
  std::vector<std::string> lines;
  for (const auto& [name, value] : values_) lines.push_back(name + "=" + value);
  return lines;
}

void TVorelOptions::SetValueByKind(const std::string& key, const std::string& value, char kind) {
  if (kind != 'b' && kind != 's') return;
  for (auto it = values_.begin(); it != values_.end(); ++it) {
    if (EqualsNoCase(it->first, key)) {
      if (value.empty()) {
        values_.erase(it);
      } else {
        it->second = value;
      }
      return;
    }
  }
  if (!value.empty()) values_.emplace_back(key, value);
}

bool TVorelOptions::StrToBool(std::string_view text) {
  const std::string upper = UpperAscii(text);
  if (upper.size() == 1) {
    const char c = upper[0];
    if (c >= '0' && c <= '9') return c == '1';
    return c == 'T' || c == 'Y';
  }
  return upper == "TRUE";
}

std::string TVorelOptions::BoolToStr(bool flag) { return flag ? "true" : "false"; }

std::string TVorelOptions::StoredOrEmpty(std::string_view key) const { return Value(key).value_or(std::string()); }

std::string TVorelOptions::StoredUnlessEmptyWord(std::string_view key) const {
  std::string value = StoredOrEmpty(key);
  return value == "Empty" ? std::string() : value;
}

std::string TVorelOptions::GetDataPath() const { return StoredOrEmpty("DataPath"); }
std::string TVorelOptions::GetTablePath() const { return StoredOrEmpty("TablePath"); }
std::string TVorelOptions::GetBackupPath() const { return StoredOrEmpty("BackupPath"); }
std::string TVorelOptions::GetQDWPath() const { return StoredOrEmpty("QDWPath"); }
bool TVorelOptions::GetCoderStatActive() const { return StrToBool(StoredOrEmpty("CoderStatActive")); }
bool TVorelOptions::GetUseAliasLookup() const { return StrToBool(StoredOrEmpty("UseAliasLookup")); }
bool TVorelOptions::GetMultipleCauseActive() const { return StrToBool(StoredOrEmpty("MultipleCauseActive")); }
bool TVorelOptions::GetAutoOpenLastFileOpened() const { return StrToBool(StoredOrEmpty("AutoOpenLastFileOpened")); }
int32_t TVorelOptions::GetAIBackgroundColor() const {
  return ParseInt32(StoredOrEmpty("AIBackgroundColor")).value_or(kDefaultAIBackgroundColor);
}
std::string TVorelOptions::GetLogFile() const { return StoredUnlessEmptyWord("LogFile"); }
std::string TVorelOptions::GetExternals() const { return StoredUnlessEmptyWord("Externals"); }
std::string TVorelOptions::GetLastFileOpened() const { return StoredUnlessEmptyWord("LastFileOpened"); }

void TVorelOptions::SetLastFileOpened(const std::string& name) {
  changed_ = true;
  SetValueByKind("LastFileOpened", name.empty() ? std::string("Empty") : name, 's');
}

void TVorelOptions::SetAutoOpenLastFileOpened(bool flag) {
  changed_ = true;
  SetValueByKind("AutoOpenLastFileOpened", BoolToStr(flag), 'b');
}

namespace {

// The settings file as it stands, for a change of some of its lines: false when the file exists
// but could not be read, which must never be taken for an empty file and written over.
bool LoadForChange(IniFile& ini, const fs::path& file) {
  if (ini.Load(file)) return true;
  std::error_code ec;
  return !fs::exists(fs::symlink_status(file, ec));
}

}  // namespace

bool TVorelOptions::LoadSection(const std::string& section) {
  IniFile ini;
  ini.Load(SettingsFile());
  section_ = section;
  changed_ = false;
  AppIndexOf(section);
  values_ = ini.SectionValues(section);
  const bool found = !values_.empty();
  if (found) {
    loaded_ = true;
  } else {
    SetDefaults();
    ShowMessage("Path information not found. Paths set to defaults.");
  }
  ValidatePaths();
  return found;
}

void TVorelOptions::SetDefaults() {
  const std::string folder = ProgramFolderText();
  SetValueByKind("DataPath", folder + "Data", 's');
  SetValueByKind("TablePath", folder + "Tables", 's');
  SetValueByKind("BackupPath", folder + "Backup", 's');
  SetValueByKind("QDWPath", folder, 's');
  SetValueByKind("DictionaryActive", BoolToStr(true), 'b');
  SetValueByKind("CoderStatActive", BoolToStr(false), 'b');
  SetValueByKind("UseAliasLookup", BoolToStr(false), 'b');
  SetValueByKind("AIBackgroundColor", std::to_string(kDefaultAIBackgroundColor), 's');
  SetValueByKind("AutoOpenLastFileOpened", BoolToStr(true), 'b');
  if (programIndex_ == 3) {
    SetValueByKind("AutoOpenLastFileOpened", BoolToStr(false), 'b');
    SetValueByKind("MultipleCauseActive", BoolToStr(true), 'b');
  }
}

bool TVorelOptions::HoldsCriticalTable(const std::string& folder) const {
  switch (programIndex_) {
    case 0:
    case 1: return HasFile(folder, "BBD.DBF");
    case 2: return HasFile(folder, criticalTable_);
    case 3: return HasFile(folder, kCvternNew) || HasFile(folder, kCvternOld);
    default: return true;
  }
}

void TVorelOptions::ResetTablePath() {
  SetValueByKind("TablePath", ProgramFolderText() + "Tables", 's');
  switch (programIndex_) {
    case 0: ShowMessage("Critical DKVOREL table BBD.DBF missing."); break;
    case 1: ShowMessage("Critical OmniVOREL table BBD.DBF missing."); break;
    case 2: ShowMessage("Critical QUIL table missing: " + criticalTable_); break;
    case 3: ShowMessage("Critical VOREL200 table CVTERN missing."); break;
    default: break;
  }
  ShowMessage("Table Path reset to default.");
}

void TVorelOptions::ValidatePaths() {
  if (programIndex_ < 0) return;
  if (!HoldsCriticalTable(GetTablePath())) ResetTablePath();
}

bool TVorelOptions::SaveSection() {
  const fs::path file = SettingsFile();
  std::error_code ec;
  if (fs::exists(fs::symlink_status(file, ec)) && !CanOpenForReadAndWrite(file)) {
    ShowMessage("Unable to write to INI file.");
    return false;
  }
  IniFile ini;
  if (!LoadForChange(ini, file)) {
    ShowMessage("Unable to write to INI file.");
    return false;
  }
  const std::string before = ini.Bytes();
  for (const auto& [name, value] : values_) ini.Write(section_, name, value);
  if (ini.Bytes() == before && fs::exists(file, ec)) return true;
  if (!SaveIniFile(file, ini)) {
    ShowMessage("Unable to write to INI file.");
    return false;
  }
  return true;
}

bool TVorelOptions::WriteKey(const std::string& key, const std::string& value, const std::string& section) {
  const std::string target = section == "UseAppName" ? section_ : section;
  const fs::path file = SettingsFile();
  IniFile ini;
  if (!LoadForChange(ini, file) || !ini.HasKey(target, key)) return false;
  if (EqualsNoCase(target, section_)) SetValueByKind(key, value, 's');
  ini.Write(target, key, value);
  return SaveIniFile(file, ini);
}

bool TVorelOptions::EditOptions(bool fileIsOpen) {
  std::unique_ptr<IOptionsDlg> dialog = SharedDialogs().CreateOptionsDlg();
  dialog->SetDataPathEnabled(!fileIsOpen);
  dialog->SetProgram(section_);
  FillDialog(*dialog);
  const int result = dialog->ShowModal();
  changed_ = result == mrOk && dialog->Changed();
  if (changed_) ReadDialog(*dialog);
  return changed_;
}

void TVorelOptions::FillDialog(IOptionsDlg& dialog) const {
  switch (programIndex_) {
    case 0:
      dialog.SetDataPath(GetDataPath());
      dialog.SetTablePath(GetTablePath());
      dialog.SetBackupPath(GetBackupPath());
      dialog.SetDictionaryActive(GetDictionaryActive());
      dialog.SetCoderStatActive(GetCoderStatActive());
      break;
    case 1:
      dialog.SetDataPath(GetDataPath());
      dialog.SetTablePath(GetTablePath());
      dialog.SetBackupPath(GetBackupPath());
      dialog.SetQdwPath(GetQDWPath());
      dialog.SetCoderStatActive(GetCoderStatActive());
      dialog.SetUseAliasLookup(GetUseAliasLookup());
      dialog.SetAIBackgroundColor(GetAIBackgroundColor());
      break;
    case 2:
      dialog.SetDataPath(GetDataPath());
      dialog.SetTablePath(GetTablePath());
      dialog.SetBackupPath(GetBackupPath());
      break;
    case 3:
      dialog.SetDataPath(GetDataPath());
      dialog.SetTablePath(GetTablePath());
      dialog.SetMultipleCauseActive(GetMultipleCauseActive());
      break;
    default: break;
  }
}

void TVorelOptions::ReadDialog(const IOptionsDlg& dialog) {
  if (programIndex_ < 0) return;
  SetValueByKind("DataPath", dialog.GetDataPath(), 's');
  const std::string tablePath = dialog.GetTablePath();
  if (programIndex_ == 3) {
    // The converter takes the new folder when it holds the current table set; a stored folder
    // that still holds the older set is kept without a word.
    if (HasFile(tablePath, kCvternNew)) {
      SetValueByKind("TablePath", tablePath, 's');
    } else if (!HasFile(GetTablePath(), kCvternOld)) {
      ResetTablePath();
    }
  } else if (HoldsCriticalTable(tablePath)) {
    SetValueByKind("TablePath", tablePath, 's');
  } else {
    ResetTablePath();
  }
  switch (programIndex_) {
    case 0:
      SetValueByKind("BackupPath", dialog.GetBackupPath(), 's');
      SetValueByKind("DictionaryActive", BoolToStr(dialog.GetDictionaryActive()), 's');
      SetValueByKind("CoderStatActive", BoolToStr(dialog.GetCoderStatActive()), 's');
      break;
    case 1:
      SetValueByKind("BackupPath", dialog.GetBackupPath(), 's');
      SetValueByKind("QDWPath", dialog.GetQdwPath(), 's');
      SetValueByKind("CoderStatActive", BoolToStr(dialog.GetCoderStatActive()), 's');
      SetValueByKind("UseAliasLookup", BoolToStr(dialog.GetUseAliasLookup()), 's');
      SetValueByKind("AIBackgroundColor", std::to_string(dialog.GetAIBackgroundColor()), 's');
      break;
    case 2: SetValueByKind("BackupPath", dialog.GetBackupPath(), 's'); break;
    case 3: SetValueByKind("MultipleCauseActive", BoolToStr(dialog.GetMultipleCauseActive()), 's'); break;
    default: break;
  }
}

}  // namespace plox
