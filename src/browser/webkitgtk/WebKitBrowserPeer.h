// The browser control on WebKitGTK.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "browser/BrowserPeer.h"
#include "browser/CppWebBrowser.h"
#include "browser/webkitgtk/Accelerators.h"
#include "browser/webkitgtk/FindBar.h"
#include "browser/webkitgtk/PopupWindows.h"
#include "browser/webkitgtk/ScriptDialogs.h"
#include "vcl/gtk/GtkWindowPeer.h"

namespace browser::webkitgtk {

class WebKitBrowserPeer final : public BrowserPeer {
 public:
  WebKitBrowserPeer(TCppWebBrowser& owner, vcl::gtk::GtkWindowPeer& parent);
  ~WebKitBrowserPeer() override;

  void Navigate(const std::u16string& url) override;
  void Stop() override;
  void GoBack() override;
  void SetVisible(bool visible) override;
  HWND Handle() override { return vcl::gtk::ToHandle(GTK_WIDGET(view_)); }
  void Focus() override;
  bool Busy() override;
  IDispatch* Application() override;
  IDispatch* Document() override;

 private:
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                 gpointer self);
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static void OnClose(WebKitWebView*, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                               gpointer self);
  static void OnWindowClosingMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                     gpointer self);
  static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                     gpointer self);
  static gboolean OnRestartDue(gpointer self);
  static gboolean OnRecoveryCheck(gpointer self);
  static void OnResponsivenessChanged(WebKitWebView*, GParamSpec*, gpointer self);
  static gboolean OnCloseDeadline(gpointer self);
  bool AnnounceNavigation(const char* uri);
  // The form's close, held until the page has had its say (see HoldClose).
  bool HoldClose(std::function<void()> resume);
  void ResumeHeldClose();
  // A held close whose page can no longer answer: it goes on unless the page
  // has asked its question already.
  void GiveUpHeldClose();
  void ApplyVisibility();

  TCppWebBrowser& owner_;
  vcl::gtk::GtkWindowPeer& windowPeer_;
  TForm& form_;
  WebKitWebView* view_;
  // The windows its pages opened; they close with it.
  std::unique_ptr<PopupWindows> popups_;
  FindBar findBar_;
  // Shared with the automation objects, which may outlive the control.
  std::shared_ptr<Accelerators> accelerators_;
  // Set while BeforeNavigate2 runs, so that Stop there cancels that navigation.
  bool announcing_ = false;
  bool stopRequested_ = false;
  // The page in view is the error page of a failed load of `failedUri_`, shown
  // in place of that address so that error pages never pile up in the history.
  bool onErrorPage_ = false;
  std::string failedUri_;
  // The error page's own load, which the layer has announced already.
  std::string errorPageLoading_;
  // The program has heard of an error page and not yet stepped back from it.
  bool stepBackPending_ = false;
  // Looks now and then, from a failed load until a page has come, whether the
  // recovery cycle still goes on (see OnRecoveryCheck).
  guint recoveryCheck_ = 0;

  // The first address the program opened: what comes back after the web
  // process ended before any page was shown.
  std::string firstAddress_;
  // Whether the program wants the view shown. The view also stays hidden from
  // the end of its web process until a new one has loaded the page again, and
  // from a failed load until a page commits: until then it has nothing to show
  // but the logo, which lies beneath it anyway, and a view shown then draws
  // white until its web process, perhaps slow on a busy machine, has drawn.
  bool wantVisible_ = true;
  // The view shows from its first address on. The engine counts a view shown
  // before its first load as a page out of sight in the web process that load
  // starts, and then has that process answer a responsiveness check 20 s,
  // 60 s, 140 s ... later: wake-ups of both processes while the page idles.
  bool addressGiven_ = false;
  bool engineGone_ = false;
  bool loadFailedSinceCommit_ = false;
  // Nothing has committed in the view yet: it shows nothing but white, and
  // the logo beneath goes on saying that the launcher is starting.
  bool beforeFirstCommit_ = true;
  // The view had the keyboard focus when it was hidden, and gets it back when
  // it shows again, as a hidden control keeps its focus on Windows.
  bool focusWhileHidden_ = false;
  // The page to load again, and the pending restart with its pause, which
  // grows while new web processes keep ending soon after their start.
  std::string restartUri_;
  guint restartSource_ = 0;
  guint restartPauseMs_ = 0;
  // When a new web process last showed the page again.
  gint64 restoredAtUs_ = 0;
  // The form's close that waits for the page's leave-page handler.
  std::function<void()> heldClose_;
  // A held close goes on after this unless the leave-page question showed:
  // a page looping in its scripts never answers.
  guint closeDeadline_ = 0;
  std::unique_ptr<ScriptDialogs> dialogs_;
  // The page put its leave-page question for the held close.
  bool closeQuestionAsked_ = false;
};

}  // namespace browser::webkitgtk
