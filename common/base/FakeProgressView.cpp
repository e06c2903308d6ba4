#include "common/base/FakeProgressView.h"

#include <memory>
#include <utility>

namespace plox {

FakeProgressView::FakeProgressView(FakeProgressRecord& record,
                                   std::function<bool(const FakeProgressRecord&)> pressCancel)
    : record_(record), pressCancel_(std::move(pressCancel)) {
  ++record_.formsCreated;
}

FakeProgressView::~FakeProgressView() { ++record_.formsFreed; }

void FakeProgressView::SetCaption(const std::string& caption) {
  ProgressViewBase::SetCaption(caption);
  record_.captions.push_back(caption);
}

void FakeProgressView::SetText(const std::string& text) {
  if (text == Text()) return;  // a form's own blank text set again at its start is no new text
  ProgressViewBase::SetText(text);
  record_.texts.push_back(text);
  MaybeCancel();
}

void FakeProgressView::SetPosition(int value) {
  ProgressViewBase::SetPosition(value);
  record_.positions.push_back(value);
  MaybeCancel();
}

void FakeProgressView::MaybeCancel() {
  if (pressCancel_ && pressCancel_(record_)) {
    ++record_.cancelsPressed;
    Cancel();
  }
}

FakeProgress::FakeProgress() {
  SetProgressViewFactory([this] {
    return std::make_unique<FakeProgressView>(record_, [this](const FakeProgressRecord& record) {
      if (!when_ || !when_(record)) return false;
      when_ = nullptr;  // once
      return true;
    });
  });
}

FakeProgress::~FakeProgress() { SetProgressViewFactory({}); }

void FakeProgress::CancelAtText(int count) {
  CancelWhen([count](const FakeProgressRecord& record) { return static_cast<int>(record.texts.size()) >= count; });
}

void FakeProgress::CancelWhen(std::function<bool(const FakeProgressRecord&)> when) { when_ = std::move(when); }

}  // namespace plox
