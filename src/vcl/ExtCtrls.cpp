/*
 * Drives the timer and the picture control through their backend peers. A timer setting that
 * really changes stops the peer and starts it anew if the timer is to run.
 */
#include "vcl/ExtCtrls.h"

#include "resources/Resources.h"
#include "vcl/Backend.h"
#include "vcl/Bitmap.h"

// ---- TTimer ----

TTimer::TTimer(TComponent* Owner) : TComponent(Owner), peer_(vcl::backend::CreateTimerPeer(*this)) {
  // The defaults, enabled and 1000 ms, start the timer here, before OnTimer can be set; Tick does
  // nothing until it is.
  Update();
}

TTimer::~TTimer() { peer_->Stop(); }

void TTimer::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(unsigned milliseconds) {
  if (interval_ == milliseconds) return;
  interval_ = milliseconds;
  Update();
}

void TTimer::Update() {
  peer_->Stop();
  // An interval of 0 keeps even an enabled timer stopped.
  if (enabled_ && interval_ > 0) peer_->Start(interval_, [this] { Tick(); });
}

void TTimer::Tick() {
  vcl::RaiseEvent([this] {
    if (OnTimer) OnTimer(this);
  });
}

// ---- TImage ----

TImage::TImage(TComponent* Owner) : TControl(Owner) {
  if (ParentForm() != nullptr) peer_ = vcl::backend::CreateImagePeer(*this, ParentForm()->Peer());
}

TImage::~TImage() = default;

void TImage::LoadJpeg(TResourceBytes jpeg) {
  // Decoded before the peer is looked at, so bad data throws even without a parent form, and a
  // picture already shown stays.
  vcl::Bitmap picture = vcl::DecodeJpeg(jpeg);
  if (!peer_) return;
  peer_->SetPicture(std::move(picture));
  // Larger drawings of an embedded picture, which screens above 100 % show
  // sharp; decoded only where the scale asks for them.
  peer_->SetSharperPictures(ostrel::resources::SharperPictures(jpeg));
}

void TImage::VisibleChanged() {
  if (peer_) peer_->SetVisible(Visible());
}
