// What the class library stand-in asks of a platform backend. One backend runs
// the real toolkit (gtk/), another records everything for headless tests (fake/);
// each provides the factory functions at the end of this header.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "resources/Resources.h"
#include "vcl/Bitmap.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

namespace vcl::backend {

// The native window of one form.
class WindowPeer {
 public:
  virtual ~WindowPeer() = default;
  virtual HWND Handle() = 0;
  virtual void Show() = 0;
  virtual TWindowState WindowState() const = 0;
  virtual void SetWindowState(TWindowState state) = 0;
  // SC_RESTORE: a minimized window comes back, a maximized one becomes normal.
  virtual void Restore() = 0;
  // Raises and activates the window; a non-empty token is the desktop's
  // activation token (or X11 startup id) of the user action that asked.
  virtual void BringToFront(const std::string& activationToken) = 0;
  virtual void FocusControl(TWinControl& control) = 0;
};

class TimerPeer {
 public:
  virtual ~TimerPeer() = default;
  // Ticks every `milliseconds` until Stop, with a priority below input and
  // redrawing, as timer messages have.
  virtual void Start(unsigned milliseconds, std::function<void()> tick) = 0;
  virtual void Stop() = 0;
};

// The picture control's drawing on the form's surface.
class ImagePeer {
 public:
  virtual ~ImagePeer() = default;
  virtual void SetPicture(Bitmap picture) = 0;
  // The same picture drawn larger (PNG), for screens scaled above 100 %; a
  // backend that cannot tell the scale draws the picture alone.
  virtual void SetSharperPictures(std::vector<ostrel::resources::ScaledPicture>) {}
  virtual void SetVisible(bool visible) = 0;
};

void Initialize();
// Runs the message loop until Quit; returns at once if Quit came before.
void RunLoop();
void QuitLoop();
// Queues a message for the loop; it reaches Application->ProcessQueuedMessage.
void PostMessage(const MSG& msg);
void ShowErrorBox(const std::string& title, const std::string& text);
void SetApplicationIcon(TResourceBytes png);

std::unique_ptr<WindowPeer> CreateWindowPeer(TForm& form);
std::unique_ptr<TimerPeer> CreateTimerPeer(TTimer& timer);
std::unique_ptr<ImagePeer> CreateImagePeer(TImage& image, WindowPeer& parent);

}  // namespace vcl::backend
