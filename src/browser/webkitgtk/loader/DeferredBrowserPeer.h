// The browser control as the launcher links it on Linux: it takes note of what
// it is asked (the address to open, the focus, whether it is shown) until the
// window's first frame, with its logo, is on the screen; then it loads the
// engine module, and once the accessibility bus has answered too (or had half
// a second to) it starts the engine and hands it all of that, and from then on
// passes every call through.
//
// The module loads on the main thread, once the frame is out, not on a thread
// of its own while the window is being shown: the dynamic loader holds one lock
// for the whole process during a load, and GTK, which opens modules and looks
// up symbols while it shows a window, waited for the load then, and once, under
// mutter, hung with it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "browser/BrowserPeer.h"
#include "browser/webkitgtk/loader/EngineModule.h"
#include "vcl/gtk/FirstFrame.h"
#include "vcl/gtk/GtkWindowPeer.h"

namespace browser::webkitgtk {

class DeferredBrowserPeer final : public BrowserPeer {
 public:
  // `modulePath`: the engine module's file, empty when it was not found.
  DeferredBrowserPeer(TCppWebBrowser& owner, vcl::gtk::GtkWindowPeer& parent,
                      std::string modulePath);
  ~DeferredBrowserPeer() override;

  void Navigate(const std::u16string& url) override;
  void Stop() override;
  void GoBack() override;
  void SetVisible(bool visible) override;
  // None until the engine has started.
  HWND Handle() override;
  void Focus() override;
  // While an address waits for the engine, the control is loading it.
  bool Busy() override;
  // None until the engine has started.
  IDispatch* Application() override;
  IDispatch* Document() override;

 private:
  void StartEngine();

  TCppWebBrowser& owner_;
  vcl::gtk::GtkWindowPeer& parent_;
  std::string modulePath_;
  // Loaded after the first frame.
  std::optional<EngineModule> module_;
  // Gone with the control, so that a start still to come does not come.
  std::shared_ptr<DeferredBrowserPeer*> self_ = std::make_shared<DeferredBrowserPeer*>(this);
  std::unique_ptr<vcl::gtk::AfterFirstFrame> firstFrame_;
  std::unique_ptr<BrowserPeer> engine_;
  // Until the engine runs: the last address asked for, and the rest.
  std::optional<std::u16string> pendingUrl_;
  bool visible_ = true;
  bool focusWanted_ = false;
};

}  // namespace browser::webkitgtk
