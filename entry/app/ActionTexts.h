// The action-log texts of the main-menu commands: the menu path with "|" between menu and
// command, blanks inside a command written as "_", then an optional remark.
#pragma once

namespace plox::action_text {

inline constexpr const char* kFileNew = "File|New (File Created)";
inline constexpr const char* kFileOpen = "File|Open";
inline constexpr const char* kFileClose = "File|Close";
inline constexpr const char* kFileRestore = "File|Restore";
// Followed by the deleted batch's name.
inline constexpr const char* kFileDeleteSuccessful = "File|Delete (successful) ";
inline constexpr const char* kFileDeleteProblem = "File|Delete (problem occured) ";
inline constexpr const char* kBackupAll = "Backup|All";
inline constexpr const char* kBackupToZorn = "Backup|To ZORN";
inline constexpr const char* kEditCertificates = "Edit|Certificates";
inline constexpr const char* kEditHeaderInformation = "Edit|Header_Information";
inline constexpr const char* kFileMergeMultiple = "File|Merge_Multiple (New File)";
inline constexpr const char* kFileMergeIntoOpen = "File|Merge_File_Into_Open_File";
inline constexpr const char* kProcessAllRecords = "Process|All_Records";
inline constexpr const char* kProcessCancelled = "Process|All_Records -- Cancelled by User";

}  // namespace plox::action_text
