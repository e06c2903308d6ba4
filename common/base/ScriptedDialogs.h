// A user-dialog seam for tests: boxes answered by the start of their text, each answer in turn
// and the last one again; anything else takes its default. Every box and every busy window is
// recorded.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/base/UserDialogs.h"

namespace plox::testing_support {

class ScriptedDialogs : public IUserDialogs {
 public:
  int Ask(const DialogRequest& request) override {
    texts.push_back(request.text);
    requests.push_back(request);
    for (auto& [start, results] : answers) {
      if (request.text.rfind(start, 0) != 0 || results.empty()) continue;
      const int result = results.front();
      if (results.size() > 1) results.pop_front();
      return result;
    }
    return request.defaultResult;
  }
  void ShowBusy(const std::string& caption, const std::string& text) override {
    busy.push_back("show " + caption + "|" + text);
  }
  void HideBusy() override { busy.push_back("hide"); }
  // Each new text of the busy message is recorded, and handed to `onBusyText` when set.
  void SetBusyText(const std::string& text) override {
    busyTexts.push_back(text);
    if (onBusyText) onBusyText(text);
  }
  bool Saw(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
  // How many boxes of this text were shown.
  long Count(const std::string& text) const { return std::count(texts.begin(), texts.end(), text); }
  // The kinds of box every request of this text was shown as, in turn.
  std::vector<DlgType> TypesOf(const std::string& text) const {
    std::vector<DlgType> types;
    for (const DialogRequest& request : requests) {
      if (request.text == text) types.push_back(request.type);
    }
    return types;
  }

  std::map<std::string, std::deque<int>> answers;
  std::vector<std::string> texts;
  std::vector<DialogRequest> requests;
  std::vector<std::string> busy;
  std::vector<std::string> busyTexts;
  std::function<void(const std::string&)> onBusyText;
};

}  // namespace plox::testing_support
