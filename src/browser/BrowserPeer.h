// What the browser control asks of an engine backend.
#pragma once

#include <memory>
#include <string>

#include "vcl/Backend.h"
#include "win/Com.h"

class TCppWebBrowser;

namespace browser {

class BrowserPeer {
 public:
  virtual ~BrowserPeer() = default;
  virtual void Navigate(const std::u16string& url) = 0;
  virtual void Stop() = 0;
  virtual void GoBack() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual HWND Handle() = 0;
  virtual void Focus() = 0;
  virtual bool Busy() = 0;
  virtual IDispatch* Application() = 0;
  virtual IDispatch* Document() = 0;
};

// The engine's view, placed on `parent` over the controls made before it. Its
// events go to `owner`'s Raise... methods.
std::unique_ptr<BrowserPeer> CreateBrowserPeer(TCppWebBrowser& owner,
                                               vcl::backend::WindowPeer& parent);

}  // namespace browser
