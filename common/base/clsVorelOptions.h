// The running program's section of the suite's settings file PLOX2003.INI, which lies in the
// program folder. Each program owns one section, named after the program: "DKVOREL",
// "OmniVOREL", "Quil", "VOREL200". The section is held in memory as Name=Value pairs; a missing
// or empty section gets the defaults; the table folder is checked for the program's critical
// table; the options dialog edits the section; SaveSection writes it back, leaving every other
// line of the file as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/platform/paths.h"

namespace plox {

class IOptionsDlg;

class TVorelOptions {
 public:
  static constexpr std::string_view kSettingsFileName = "PLOX2003.ini";
  static constexpr int32_t kDefaultAIBackgroundColor = 7629762;  // red 194, green 107, blue 116

  // `settingsFileName` with its kind replaced by ".INI" is the settings file; an existing file
  // of that name in any letter case is used. `programFolder` is the folder of the program's
  // files, the base of the default paths.
  explicit TVorelOptions(const std::filesystem::path& settingsFileName,
                         std::filesystem::path programFolder = ProgramFolder());

  // Reads the named section. A section without values gets the defaults and the message "Path
  // information not found. Paths set to defaults."; then the paths are checked. Answers whether
  // the section had values.
  bool LoadSection(const std::string& section);
  // Writes every pair held into the loaded section of the file. A file that exists but cannot be
  // opened for reading and writing, or a write that fails, shows "Unable to write to INI file."
  // and leaves the file as it was; the values in memory stay. Answers whether it was written.
  bool SaveSection();
  // Writes a value of a name that the section in the file already holds (the section
  // "UseAppName" is the loaded one) and keeps it in memory too. False when the name is not in
  // the file's section or the file could not be written.
  bool WriteKey(const std::string& key, const std::string& value, const std::string& section);
  // Runs the options dialog on the section; answers whether the settings were changed.
  bool EditOptions(bool fileIsOpen);

  void ValidatePaths();
  void SetDefaults();
  void FillDialog(IOptionsDlg& dialog) const;
  void ReadDialog(const IOptionsDlg& dialog);
  // Kind 'b' (a boolean text) or 's' (a string) stores the pair; any other kind stores nothing.
  // An empty value removes the name.
  void SetValueByKind(const std::string& key, const std::string& value, char kind);

  // "true", "True", "T", "y" and "1" are true; "yes", "on", "0" and "" are false.
  static bool StrToBool(std::string_view text);
  static std::string BoolToStr(bool flag);
  // Sets the program index from the program name (matched exactly) and answers it; an unknown
  // name leaves the index as it was.
  int AppIndexOf(const std::string& name);

  const std::string& GetAppName() const { return section_; }
  std::string GetDataPath() const;
  std::string GetTablePath() const;
  std::string GetBackupPath() const;
  std::string GetQDWPath() const;
  bool GetDictionaryActive() const { return true; }
  bool GetCoderStatActive() const;
  bool GetUseAliasLookup() const;
  bool GetMultipleCauseActive() const;
  bool GetAutoOpenLastFileOpened() const;
  int32_t GetAIBackgroundColor() const;
  std::string GetLogFile() const;
  std::string GetExternals() const;
  std::string GetLastFileOpened() const;

  void SetLastFileOpened(const std::string& name);
  void SetAutoOpenLastFileOpened(bool flag);
  bool IsChanged() const { return changed_; }

  // The coding front end's critical table ("TABA.2KX"), checked in its table folder.
  void SetCriticalTable(const std::string& name) { criticalTable_ = name; }
  const std::string& CriticalTable() const { return criticalTable_; }

  int ProgramIndex() const { return programIndex_; }
  bool Loaded() const { return loaded_; }
  const std::filesystem::path& SettingsPath() const { return settingsPath_; }
  // The file read and written: the existing one in any letter case, else SettingsPath().
  std::filesystem::path SettingsFile() const;
  // The program folder as text, ending in the path separator.
  std::string ProgramFolderText() const;
  // The section in memory as Name=Value lines.
  std::vector<std::string> ValueLines() const;
  std::optional<std::string> Value(std::string_view key) const;

 private:
  std::string StoredOrEmpty(std::string_view key) const;
  // Empty for "Empty" and for an absent key.
  std::string StoredUnlessEmptyWord(std::string_view key) const;
  bool HoldsCriticalTable(const std::string& folder) const;
  void ResetTablePath();

  int programIndex_ = -1;
  std::filesystem::path settingsPath_;
  std::string section_;
  std::vector<std::pair<std::string, std::string>> values_;
  bool loaded_ = false;
  bool changed_ = false;
  std::string criticalTable_;
  std::filesystem::path programFolder_;
};

}  // namespace plox
