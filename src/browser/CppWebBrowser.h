// The embedded browser control: the operations, properties and events that the
// main window uses. The engine behind it is a backend (webkitgtk/, fake/).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "browser/Variant.h"
#include "vcl/Controls.h"
#include "win/Com.h"

namespace browser {
class BrowserPeer;
}

using WideString = std::u16string;

using TBeforeNavigate2Event =
    std::function<void(TObject* Sender, IDispatch* pDisp, const OleVariant& URL,
                       const OleVariant& Flags, const OleVariant& TargetFrameName,
                       const OleVariant& PostData, const OleVariant& Headers, bool& Cancel)>;
using TDocumentCompleteEvent =
    std::function<void(TObject* Sender, IDispatch* pDisp, const OleVariant& URL)>;
using TWindowClosingEvent = std::function<void(TObject* Sender, bool IsChildWindow, bool& Cancel)>;

class TCppWebBrowser : public TWinControl {
 public:
  explicit TCppWebBrowser(TComponent* Owner);
  ~TCppWebBrowser() override;

  // Starts loading `URL`; its events follow while the message loop runs.
  void Navigate(const WideString& URL);
  // Ends the pending navigation and downloads. Called from BeforeNavigate2, it
  // cancels the navigation being announced.
  void Stop();
  // Opens the previous history entry again.
  void GoBack();

  // The control's outer window; the page's windows lie inside it.
  HWND Handle() override;
  void SetFocus() override;
  // True while a navigation or download runs.
  bool Busy();
  // The control's automation object, one reference for the caller to release.
  // Throws Exception when the property cannot be read.
  IDispatch* Application();
  // The top-level document's object or nullptr, one reference for the caller to
  // release. Throws Exception when the property cannot be read.
  IDispatch* Document();

  TBeforeNavigate2Event OnBeforeNavigate2;
  TDocumentCompleteEvent OnDocumentComplete;
  TWindowClosingEvent OnWindowClosing;

  // Raised by the backend, each through the standard error report's guard.
  // Returns true when the navigation is to go on.
  bool RaiseBeforeNavigate2(const std::u16string& url);
  void RaiseDocumentComplete(const std::u16string& url);
  void RaiseWindowClosing(bool isChildWindow);

 protected:
  void VisibleChanged() override;

 private:
  std::unique_ptr<browser::BrowserPeer> peer_;
};
