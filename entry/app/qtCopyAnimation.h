// A small looping picture of sheets flying from one folder into another: the busy sign of the
// busy message and the splash window.
#pragma once

#include <QTimer>
#include <QWidget>

namespace plox {

class TCopyAnimation : public QWidget {
  Q_OBJECT
 public:
  explicit TCopyAnimation(QWidget* parent = nullptr);

  void Start();
  // Stops and shows the stop frame.
  void Stop();
  bool Running() const { return timer_.isActive(); }
  int Frame() const { return frame_; }

  static constexpr int kFrames = 34;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer timer_;
  int frame_ = 0;
};

}  // namespace plox
