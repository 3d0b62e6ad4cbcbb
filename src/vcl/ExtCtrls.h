// The timer and the picture control.
#pragma once

#include <memory>

#include "vcl/Controls.h"
#include "vcl/Forms.h"

namespace vcl::backend {
class TimerPeer;
class ImagePeer;
}  // namespace vcl::backend

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* Owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  // Enabling an enabled timer changes nothing; in particular its count goes on.
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned milliseconds);

  TNotifyEvent OnTimer;

 private:
  void Update();
  void Tick();

  std::unique_ptr<vcl::backend::TimerPeer> peer_;
  bool enabled_ = true;
  unsigned interval_ = 1000;
};

// A windowless control that draws a picture on its form's surface.
class TImage : public TControl {
 public:
  explicit TImage(TComponent* Owner);
  ~TImage() override;

  bool Center = false;
  bool Proportional = false;
  bool AutoSize = false;

  // A baseline JPEG; decoded at once. Throws Exception when it cannot be decoded.
  void LoadJpeg(TResourceBytes jpeg);

 protected:
  void VisibleChanged() override;

 private:
  std::unique_ptr<vcl::backend::ImagePeer> peer_;
};
