// The user-dialog seam: every information, warning and error box, every question and the busy
// message form of the logic go through one interface, so that the logic runs with no display.
//
// - The Qt side (qtUserDialogs) shows QMessageBox and the busy form.
// - Batch mode (BatchUserDialogs) answers every question with its default button and never blocks.
// - Tests use FakeUserDialogs, which records every request and gives planned answers.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace plox {

// Modal results and button identifiers of the platform the files and callers were written for.
enum ModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
};

enum class DlgType { Warning, Error, Information, Confirmation, Custom };

// A set of buttons, as bits.
enum DlgButton : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
  mbAll = 1u << 7,
  mbNoToAll = 1u << 8,
  mbYesToAll = 1u << 9,
};
using DlgButtons = unsigned;

// The result a button gives.
int ResultOfButton(DlgButton button);
// The buttons of a set in the order they are shown.
std::vector<DlgButton> ButtonsInOrder(DlgButtons buttons);

struct DialogRequest {
  DlgType type = DlgType::Information;
  std::string caption;  // empty: the caption of the type ("Information", "Confirm", ...)
  std::string text;
  DlgButtons buttons = mbOK;
  int defaultResult = mrOk;  // the result of the default button (Enter, batch mode)
  int escapeResult = mrCancel;  // the result when the box is closed with Esc
};

class IUserDialogs {
 public:
  virtual ~IUserDialogs() = default;
  // Shows the box modally and answers the chosen button's result.
  virtual int Ask(const DialogRequest& request) = 0;
  // The busy message form: shown without waiting, then hidden. One at a time.
  virtual void ShowBusy(const std::string& caption, const std::string& text) = 0;
  virtual void HideBusy() = 0;
  // A new text for the busy message shown (a long pass tells where it is); nothing when none is
  // shown. Cheap enough to be called once per record.
  virtual void SetBusyText(const std::string& /*text*/) {}
};

// The program's dialogs. Until a program installs its own, the batch form is used.
IUserDialogs& UserDialogs();
// Installs `dialogs` (not owned); nullptr goes back to the batch form.
void SetUserDialogs(IUserDialogs* dialogs);

// Installs a seam for the lifetime of the object and restores the previous one.
class ScopedUserDialogs {
 public:
  explicit ScopedUserDialogs(IUserDialogs& dialogs);
  ~ScopedUserDialogs();
  ScopedUserDialogs(const ScopedUserDialogs&) = delete;
  ScopedUserDialogs& operator=(const ScopedUserDialogs&) = delete;

 private:
  IUserDialogs* previous_;
};

// Answers every question with its default and writes each text to a sink (standard error unless
// another is given), one line per box.
class BatchUserDialogs : public IUserDialogs {
 public:
  using Sink = std::function<void(const std::string&)>;
  BatchUserDialogs();
  explicit BatchUserDialogs(Sink sink);
  int Ask(const DialogRequest& request) override;
  void ShowBusy(const std::string& caption, const std::string& text) override;
  void HideBusy() override;

 private:
  Sink sink_;
};

// Records every request; answers from a queue of planned results, and with the request's
// default when the queue is empty.
class FakeUserDialogs : public IUserDialogs {
 public:
  struct BusyEvent {
    bool shown;
    std::string caption;
    std::string text;
  };
  int Ask(const DialogRequest& request) override;
  void ShowBusy(const std::string& caption, const std::string& text) override;
  void HideBusy() override;

  void Plan(int result) { planned.push_back(result); }
  // The texts of every box shown so far, in order.
  std::vector<std::string> Texts() const;

  std::deque<int> planned;
  std::vector<DialogRequest> requests;
  std::vector<BusyEvent> busy;
  bool busyShown = false;
};

}  // namespace plox
