#include "common/base/UserDialogs.h"

#include <iostream>

namespace plox {

namespace {
BatchUserDialogs& DefaultDialogs() {
  static BatchUserDialogs dialogs;
  return dialogs;
}
IUserDialogs*& Installed() {
  static IUserDialogs* dialogs = nullptr;
  return dialogs;
}

const char* TypeCaption(DlgType type) {
  switch (type) {
    case DlgType::Warning: return "Warning";
    case DlgType::Error: return "Error";
    case DlgType::Information: return "Information";
    case DlgType::Confirmation: return "Confirm";
    case DlgType::Custom: return "";
  }
  return "";
}
}  // namespace

int ResultOfButton(DlgButton button) {
  switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
  }
  return mrNone;
}

std::vector<DlgButton> ButtonsInOrder(DlgButtons buttons) {
  static const DlgButton order[] = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll};
  std::vector<DlgButton> out;
  for (DlgButton b : order) {
    if (buttons & b) out.push_back(b);
  }
  return out;
}

IUserDialogs& UserDialogs() {
  IUserDialogs* installed = Installed();
  return installed != nullptr ? *installed : DefaultDialogs();
}

void SetUserDialogs(IUserDialogs* dialogs) { Installed() = dialogs; }

ScopedUserDialogs::ScopedUserDialogs(IUserDialogs& dialogs) : previous_(Installed()) { Installed() = &dialogs; }
ScopedUserDialogs::~ScopedUserDialogs() { Installed() = previous_; }

BatchUserDialogs::BatchUserDialogs() : sink_([](const std::string& line) { std::cerr << line << '\n'; }) {}
BatchUserDialogs::BatchUserDialogs(Sink sink) : sink_(std::move(sink)) {}

int BatchUserDialogs::Ask(const DialogRequest& request) {
  std::string caption = request.caption.empty() ? TypeCaption(request.type) : request.caption;
  std::string line = caption.empty() ? request.text : caption + ": " + request.text;
  if (sink_) sink_(line);
  return request.defaultResult;
}

void BatchUserDialogs::ShowBusy(const std::string&, const std::string&) {}
void BatchUserDialogs::HideBusy() {}

int FakeUserDialogs::Ask(const DialogRequest& request) {
  requests.push_back(request);
  if (planned.empty()) return request.defaultResult;
  int result = planned.front();
  planned.pop_front();
  return result;
}

void FakeUserDialogs::ShowBusy(const std::string& caption, const std::string& text) {
  busy.push_back({true, caption, text});
  busyShown = true;
}

void FakeUserDialogs::HideBusy() {
  busy.push_back({false, {}, {}});
  busyShown = false;
}

std::vector<std::string> FakeUserDialogs::Texts() const {
  std::vector<std::string> out;
  for (const auto& r : requests) out.push_back(r.text);
  return out;
}

}  // namespace plox
