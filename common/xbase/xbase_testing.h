// Helpers shared by the engine's tests: the certificate table layout, a context that records
// what it reports, file bytes, forked children, and child programs started with an argument
// vector.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/platform/test_folder.h"
#include "common/xbase/xbase.h"

extern char** environ;

namespace xbase::testing {

// The certificate table (39 fields, 7 of them memos).
inline std::vector<Field4Info> CertificateFields() {
  return {
      {"ACTIVITY", 'C', 2, 0},    {"ATTR_BYTE", 'N', 9, 0},   {"AGE", 'C', 5, 0},
      {"CERT_NMB", 'C', 7, 0},    {"D_OF_DEATH", 'C', 11, 0}, {"SEX", 'C', 2, 0},
      {"MAN_OF_D", 'C', 2, 0},    {"D_OF_SUR", 'C', 11, 0},   {"DESCR_LIN1", 'C', 121, 0},
      {"DURATION1", 'C', 21, 0},  {"DESCR_LIN2", 'M', 10, 0}, {"DURATION2", 'C', 21, 0},
      {"DESCR_LIN3", 'M', 10, 0}, {"DURATION3", 'C', 21, 0},  {"DESCR_LIN4", 'M', 10, 0},
      {"DURATION4", 'C', 21, 0},  {"DESCR_LIN5", 'C', 241, 0}, {"DURATION5", 'C', 21, 0},
      {"D_OF_INJ", 'C', 11, 0},   {"PLAC_OF_IN", 'C', 51, 0}, {"I_PLAC_CD", 'C', 2, 0},
      {"I_AT_W_CD", 'C', 2, 0},   {"INJ_DESCR", 'M', 10, 0},  {"ADDT_INF", 'C', 31, 0},
      {"IND", 'M', 10, 0},        {"OCC", 'M', 10, 0},        {"ED", 'C', 3, 0},
      {"VRL100", 'M', 10, 0},     {"REJECTS", 'L', 1, 0},     {"TOB_USE", 'C', 2, 0},
      {"IF_FEMALE", 'C', 2, 0},   {"TRANS_INJ", 'C', 31, 0},  {"AUT_PERF", 'C', 2, 0},
      {"AUT_FIND", 'C', 2, 0},    {"CERTIFIER", 'C', 31, 0},  {"TIME_UNIT", 'C', 2, 0},
      {"INJ_TIME", 'C', 6, 0},    {"FEMEDIT_F", 'C', 2, 0},   {"AUXFILE", 'C', 13, 0},
  };
}

// The three tags of a certificate table.
inline std::vector<Tag4Info> CertificateTags() {
  return {
      {"CERT_TAG", "cert_nmb", ".NOT.DELETED()", r4uniqueContinue, false},
      {"DEL_TAG", "cert_nmb", "DELETED()", r4uniqueContinue, false},
      {"REJ_TAG", "cert_nmb", ".NOT.DELETED().AND.rejects=.T.", r4uniqueContinue, false},
  };
}

// Appends a certificate row with its number, reject flag, deleted mark and a memo.
inline int AppendCertificate(Data4* d, const std::string& cert, bool rejected = false,
                             bool deleted = false) {
  if (int rc = d4appendStart(d); rc != 0) return rc;
  d4blank(d);
  f4assign(d4field(d, "CERT_NMB"), cert);
  f4assign(d4field(d, "REJECTS"), rejected ? "T" : "F");
  f4memoAssign(d4field(d, "VRL100"), "coded " + cert);
  if (deleted) d4delete(d);
  return d4append(d);
}

// The rows of a tag's order as "key:row" (keys right-trimmed), walked with d4top and d4skip; the
// selection is put back afterwards.
inline std::vector<std::string> WalkTag(Data4* d, Tag4* tag, const std::string& field) {
  Tag4* before = d4tagSelected(d);
  d4tagSelect(d, tag);
  std::vector<std::string> out;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
    std::string k = f4str(d4field(d, field));
    while (!k.empty() && k.back() == ' ') k.pop_back();
    out.push_back(k + ":" + std::to_string(d4recNo(d)));
  }
  d4tagSelect(d, before);
  return out;
}

// A context whose reports are kept instead of printed.
struct RecordingContext {
  std::vector<std::pair<int, std::string>> reports;  // outlives the context, which may report
  Code4 code;                                        // while it closes its tables
  RecordingContext() {
    code.errorSink = [this](int c, const std::string& text) { reports.emplace_back(c, text); };
  }
};

using plox::FileBytes;

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

using plox::InChild;

// The bytes as lower-case hexadecimal digits, as the child scripts print texts.
inline std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

inline std::string RightTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Starts a program with an argument vector (no shell); its standard output goes to `outPath`.
// Answers its process number, or -1 when it could not be started.
inline pid_t StartProgram(const std::vector<std::string>& argv, const std::filesystem::path& outPath) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Waits for a program StartProgram started: its exit status, or -1.
inline int WaitProgram(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program to its end: StartProgram, then WaitProgram.
inline int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& outPath) {
  return WaitProgram(StartProgram(argv, outPath));
}

// The system's Python 3 (another one may come first on the PATH), the one python3-dbf is for.
inline constexpr char kPython[] = "/usr/bin/python3";

// Runs a script of the tests with the system's Python over the folders or files `args`, its
// output into `outPath`: the exit status, or -1 when that Python is not there. (The scripts exit
// with 3 when python3-dbf is not installed.)
inline int RunPythonScript(const std::filesystem::path& script, const std::vector<std::filesystem::path>& args,
                           const std::filesystem::path& outPath) {
  if (access(kPython, X_OK) != 0) return -1;
  std::vector<std::string> argv = {kPython, script.string()};
  for (const std::filesystem::path& a : args) argv.push_back(a.string());
  return RunProgram(argv, outPath);
}

}  // namespace xbase::testing
