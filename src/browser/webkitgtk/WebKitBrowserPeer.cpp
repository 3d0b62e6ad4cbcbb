#include "browser/webkitgtk/WebKitBrowserPeer.h"

#include <utility>

#include "browser/AddressForm.h"
#include "browser/webkitgtk/AutomationObject.h"
#include "browser/webkitgtk/BodyScrollBars.h"
#include "browser/webkitgtk/DocumentObject.h"
#include "browser/webkitgtk/EngineSetup.h"
#include "browser/webkitgtk/ErrorPage.h"
#include "browser/webkitgtk/FileChooser.h"
#include "browser/webkitgtk/HungPage.h"
#include "browser/webkitgtk/ModuleEntry.h"
#include "browser/webkitgtk/PageScripts.h"
#include "browser/webkitgtk/Permissions.h"
#include "browser/webkitgtk/RestartPause.h"
#include "browser/webkitgtk/ScriptDialogs.h"
#include "browser/webkitgtk/ShownSchemes.h"
#include "browser/webkitgtk/WideText.h"
#include "os/UserFolders.h"
#include "os/gtk/BarFocus.h"

namespace browser::webkitgtk {
namespace {

// How often a stalled recovery cycle is looked for: well beyond a cycle's own
// step (its timer and the pause after it), so that a cycle under way is never
// taken for a stalled one.
constexpr guint kRecoveryCheckMs = 1500;

// Well within the two seconds a close may take, and long enough for a page's
// beforeunload handler to ask.
constexpr guint kCloseDeadlineMs = 1000;

}  // namespace

WebKitBrowserPeer::WebKitBrowserPeer(TCppWebBrowser& owner, vcl::gtk::GtkWindowPeer& parent)
    : owner_(owner),
      windowPeer_(parent),
      form_(parent.Form()),
      view_(CreateWebView()),
      popups_(std::make_unique<PopupWindows>(
          view_, [this](const char* uri) { return AnnounceNavigation(uri); })),
      findBar_(view_),
      accelerators_(std::make_shared<Accelerators>(view_, findBar_, ZoomStore(os::UserDataFolder()),
                                                   [this] { GoBack(); })) {
  g_object_ref_sink(view_);
  GtkWidget* widget = GTK_WIDGET(view_);
  gtk_widget_set_can_focus(widget, TRUE);
  // Files dropped over the page belong to the window, not to the engine, which
  // would otherwise open them as pages.
  gtk_drag_dest_unset(widget);
  // The program hides the body's scroll bars of every page it is shown (it
  // asks when each page is complete); the engine takes the bars' style only
  // as it lays out a new page, so the hiding is in place from the first page on.
  HideBodyScrollBars(view_);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(view_, "close", G_CALLBACK(OnClose), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
  g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(OnResponsivenessChanged),
                   this);
  const std::string closingSignal =
      std::string("script-message-received::") + kWindowClosingHandler;
  // From the windows its pages opened too, whose frames ask the same.
  for (WebKitUserContentManager* content :
       {webkit_web_view_get_user_content_manager(view_), popups_->ContentManager()}) {
    g_signal_connect(content, closingSignal.c_str(), G_CALLBACK(OnWindowClosingMessage), this);
  }
  findBar_.IgnoreKeys([this](const GdkEventKey& key) { return accelerators_->PageHadKey(key); });
  dialogs_ = std::make_unique<ScriptDialogs>(view_);
  dialogs_->OnLeaveQuestion([this](bool shown) {
    if (closeDeadline_ != 0) g_source_remove(std::exchange(closeDeadline_, 0));
    // From here the user's answer decides the held close (see GiveUpHeldClose).
    if (shown && heldClose_) closeQuestionAsked_ = true;
    if (!shown) dialogs_->StopClosing();
  });
  popups_->WatchGestures(view_);
  AskAboutHungPages(view_);
  ChooseFilesOurselves(view_);
  AskForPermissions(view_);
  // Shown once it has an address to load (see addressGiven_).
  parent.AddClientWidget(widget);
  parent.SetClientWidgetEmpty(widget, true);
  // Over the page, in its top right corner.
  parent.AddClientWidget(findBar_.Widget());
  gtk_widget_set_halign(findBar_.Widget(), GTK_ALIGN_END);
  gtk_widget_set_valign(findBar_.Widget(), GTK_ALIGN_START);
  // Escape closes it, which gives the page its focus back.
  os::gtk::ReachByKeyboard(findBar_.Widget(), os::gtk::BarEscape::kBarsOwn);
  form_.SetCloseHold([this](std::function<void()> resume) { return HoldClose(std::move(resume)); });
}

WebKitBrowserPeer::~WebKitBrowserPeer() {
  form_.SetCloseHold(nullptr);
  if (closeDeadline_ != 0) g_source_remove(closeDeadline_);
  dialogs_.reset();
  g_signal_handlers_disconnect_by_data(view_, popups_.get());
  g_signal_handlers_disconnect_by_data(popups_->ContentManager(), this);
  popups_.reset();
  accelerators_.reset();
  if (restartSource_ != 0) g_source_remove(restartSource_);
  if (recoveryCheck_ != 0) g_source_remove(recoveryCheck_);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view_), this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(view_);
}

void WebKitBrowserPeer::Navigate(const std::u16string& url) {
  const std::string uri = ToUtf8(url);
  if (firstAddress_.empty()) firstAddress_ = uri;
  webkit_web_view_load_uri(view_, uri.c_str());
  if (!std::exchange(addressGiven_, true)) ApplyVisibility();
}

void WebKitBrowserPeer::Stop() {
  if (announcing_) stopRequested_ = true;
  webkit_web_view_stop_loading(view_);
}

void WebKitBrowserPeer::GoBack() {
  // From an error page with nothing before it, the step back is another try of
  // the failed address: a launcher started while its server is down keeps
  // trying until it answers.
  // A step back that comes before the error page is in view (a busy machine)
  // has no error page to leave yet: it tries the failed address again too, so
  // the cycle goes on rather than stopping on the logo.
  // With no page in view since a failure and nothing to go back to, the same:
  // a step back that would do nothing would end the cycle on the logo.
  const bool errorPagePending = !errorPageLoading_.empty();
  errorPageLoading_.clear();
  stepBackPending_ = false;
  if (errorPagePending ||
      ((onErrorPage_ || loadFailedSinceCommit_) && webkit_web_view_can_go_back(view_) == FALSE)) {
    const std::string retry = failedUri_;
    webkit_web_view_load_uri(view_, retry.c_str());
    return;
  }
  webkit_web_view_go_back(view_);
}

void WebKitBrowserPeer::SetVisible(bool visible) {
  wantVisible_ = visible;
  ApplyVisibility();
}

void WebKitBrowserPeer::ApplyVisibility() {
  GtkWidget* view = GTK_WIDGET(view_);
  const bool visible = wantVisible_ && addressGiven_ && !engineGone_ && !loadFailedSinceCommit_;
  if (visible == (gtk_widget_get_visible(view) != FALSE)) return;
  // The view's place as its window's focus counts, whether or not the window is
  // active (a dialog of the launcher's may be).
  if (!visible) focusWhileHidden_ = gtk_widget_is_focus(view) != FALSE;
  gtk_widget_set_visible(view, visible);
  if (!visible || !std::exchange(focusWhileHidden_, false)) return;
  // Unless the user has put the focus elsewhere in the meantime.
  GtkWidget* window = gtk_widget_get_toplevel(view);
  if (GTK_IS_WINDOW(window) && gtk_window_get_focus(GTK_WINDOW(window)) == nullptr)
    gtk_widget_grab_focus(view);
}

void WebKitBrowserPeer::Focus() { gtk_widget_grab_focus(GTK_WIDGET(view_)); }

bool WebKitBrowserPeer::Busy() { return webkit_web_view_is_loading(view_) != FALSE; }

IDispatch* WebKitBrowserPeer::Application() { return NewAutomationObject(accelerators_); }

IDispatch* WebKitBrowserPeer::Document() { return NewDocumentObject(view_); }

bool WebKitBrowserPeer::AnnounceNavigation(const char* uri) {
  announcing_ = true;
  stopRequested_ = false;
  const bool goOn = owner_.RaiseBeforeNavigate2(AddressFromEngine(uri != nullptr ? uri : ""));
  announcing_ = false;
  return goOn && !stopRequested_;
}

gboolean WebKitBrowserPeer::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<WebKitBrowserPeer*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // the engine's default
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // The "create" signal decides where the new window's address opens.
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  const char* uri = webkit_uri_request_get_uri(request);
  if (!self->errorPageLoading_.empty() && uri != nullptr && self->errorPageLoading_ == uri) {
    webkit_policy_decision_use(decision);  // announced when the load failed
    return TRUE;
  }
  g_object_ref(decision);
  // An address the engine cannot show has gone to the desktop, if anywhere;
  // loading it would only put the engine's error page in place of this one.
  if (self->AnnounceNavigation(uri) && EngineShowsAddress(uri != nullptr ? uri : ""))
    webkit_policy_decision_use(decision);
  else
    webkit_policy_decision_ignore(decision);
  g_object_unref(decision);
  return TRUE;
}

GtkWidget* WebKitBrowserPeer::OnCreate(WebKitWebView* view, WebKitNavigationAction* action,
                                       gpointer data) {
  return static_cast<WebKitBrowserPeer*>(data)->popups_->Create(view, action);
}

void WebKitBrowserPeer::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WebKitBrowserPeer*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) {
    if (std::exchange(self->beforeFirstCommit_, false))
      self->windowPeer_.SetClientWidgetEmpty(GTK_WIDGET(view), false);
    const char* committed = webkit_web_view_get_uri(view);
    // The error page is known by its address and by having no answer of a
    // server behind it: its load may commit after a step back that was meant
    // to replace it (the engine took it up before it heard of the step back),
    // and it is the error page all the same.
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
    WebKitURIResponse* response =
        resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
    const bool answered = response != nullptr && webkit_uri_response_get_status_code(response) != 0;
    self->onErrorPage_ =
        !answered && committed != nullptr &&
        ((!self->errorPageLoading_.empty() && self->errorPageLoading_ == committed) ||
         (!self->failedUri_.empty() && self->failedUri_ == committed));
    self->errorPageLoading_.clear();
    if (!self->onErrorPage_ && self->recoveryCheck_ != 0) {
      g_source_remove(self->recoveryCheck_);
      self->recoveryCheck_ = 0;
    }
    if (!self->onErrorPage_ && self->loadFailedSinceCommit_) {
      self->loadFailedSinceCommit_ = false;
      self->ApplyVisibility();
    }
    return;
  }
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (self->engineGone_) {
    self->engineGone_ = false;
    self->restoredAtUs_ = g_get_monotonic_time();
    self->ApplyVisibility();
  }
  const char* uri = webkit_web_view_get_uri(view);
  static_cast<WebKitBrowserPeer*>(data)->owner_.RaiseDocumentComplete(
      AddressFromEngine(uri != nullptr ? uri : ""));
}

void WebKitBrowserPeer::OnWebProcessTerminated(WebKitWebView* view,
                                               WebKitWebProcessTerminationReason, gpointer data) {
  // Whatever ended the web process (a fault, the memory limit, a kill), the
  // view holds nothing but its last picture: the logo shows instead while the
  // page loads again in a new process.
  auto* self = static_cast<WebKitBrowserPeer*>(data);
  const bool failedRestart = self->engineGone_ || (self->restoredAtUs_ != 0 &&
                                                   g_get_monotonic_time() - self->restoredAtUs_ <
                                                       kRestartStableAfterMs * 1000);
  self->engineGone_ = true;
  self->ApplyVisibility();
  // A close that waited for the page has no page left to wait for.
  self->GiveUpHeldClose();
  const char* shown = webkit_web_view_get_uri(view);
  self->restartUri_ = shown != nullptr && shown[0] != '\0' ? shown : self->firstAddress_;
  if (self->restartSource_ != 0) return;
  self->restartPauseMs_ = NextRestartPauseMs(self->restartPauseMs_, failedRestart);
  self->restartSource_ = g_timeout_add(self->restartPauseMs_, OnRestartDue, self);
}

gboolean WebKitBrowserPeer::OnRestartDue(gpointer data) {
  auto* self = static_cast<WebKitBrowserPeer*>(data);
  self->restartSource_ = 0;
  self->errorPageLoading_.clear();
  self->onErrorPage_ = false;
  if (self->restartUri_.empty()) return G_SOURCE_REMOVE;
  webkit_web_view_load_uri(self->view_, self->restartUri_.c_str());
  return G_SOURCE_REMOVE;
}

// The recovery cycle is the program's: an error page, its step back, another
// try. It stops for good should the engine drop the try the step back began (a
// late commit of the error page it replaced, a load superseded): then no page
// is in view since the failure, nothing loads and no step back is due. The
// error page is announced again then, and the cycle goes on.
gboolean WebKitBrowserPeer::OnRecoveryCheck(gpointer data) {
  auto* self = static_cast<WebKitBrowserPeer*>(data);
  const bool noPage = self->onErrorPage_ || self->loadFailedSinceCommit_;
  if (!noPage) {
    self->recoveryCheck_ = 0;
    return G_SOURCE_REMOVE;
  }
  if (self->stepBackPending_ || self->engineGone_ || self->restartSource_ != 0 ||
      webkit_web_view_is_loading(self->view_) != FALSE || self->failedUri_.empty())
    return G_SOURCE_CONTINUE;
  const std::string errorAddress = ErrorPageAddress(self->failedUri_);
  if (self->AnnounceNavigation(errorAddress.c_str())) {
    self->stepBackPending_ = true;
    self->loadFailedSinceCommit_ = true;
    self->ApplyVisibility();
  }
  return G_SOURCE_CONTINUE;
}

// Closing the window gives the page the say a browser gives it when a tab is
// closed: the engine runs its beforeunload handlers, and a page that asks gets
// the engine's leave-page question. The engine answers with "close" when the
// page may go and stays silent when the user chose to stay. A page that cannot
// answer (its web process ended or stopped responding) is not asked.
//
// Whatever the page does, the close goes on: its script dialogs are cancelled
// and no new ones show (the leave-page question excepted), and a page that
// neither asks nor answers within kCloseDeadlineMs is not waited for.
bool WebKitBrowserPeer::HoldClose(std::function<void()> resume) {
  dialogs_->StartClosing();
  if (engineGone_ || webkit_web_view_get_is_web_process_responsive(view_) == FALSE) return false;
  heldClose_ = std::move(resume);
  if (closeDeadline_ != 0) g_source_remove(closeDeadline_);
  closeDeadline_ = g_timeout_add(kCloseDeadlineMs, OnCloseDeadline, this);
  closeQuestionAsked_ = false;
  webkit_web_view_try_close(view_);
  return true;
}

gboolean WebKitBrowserPeer::OnCloseDeadline(gpointer data) {
  auto* self = static_cast<WebKitBrowserPeer*>(data);
  self->closeDeadline_ = 0;
  self->ResumeHeldClose();
  return G_SOURCE_REMOVE;
}

void WebKitBrowserPeer::ResumeHeldClose() {
  if (closeDeadline_ != 0) g_source_remove(std::exchange(closeDeadline_, 0));
  if (!heldClose_) return;
  std::function<void()> resume = std::exchange(heldClose_, nullptr);
  resume();
}

// Once the page has put its leave-page question, the user's answer decides:
// "Leave" comes as the engine's close signal, "Stay" as nothing at all. A web
// process that ends or stops answering after that (a print dialog started by a
// click blocks it) must not close the window the user chose to keep.
void WebKitBrowserPeer::GiveUpHeldClose() {
  if (closeQuestionAsked_)
    heldClose_ = nullptr;
  else
    ResumeHeldClose();
}

void WebKitBrowserPeer::OnResponsivenessChanged(WebKitWebView* view, GParamSpec*, gpointer data) {
  if (webkit_web_view_get_is_web_process_responsive(view) == FALSE)
    static_cast<WebKitBrowserPeer*>(data)->GiveUpHeldClose();
}

void WebKitBrowserPeer::OnClose(WebKitWebView*, gpointer data) {
  auto* self = static_cast<WebKitBrowserPeer*>(data);
  // The page agreed to a close of the window; otherwise the page closes itself.
  if (self->heldClose_) {
    self->ResumeHeldClose();
    return;
  }
  self->owner_.RaiseWindowClosing(false);
}

void WebKitBrowserPeer::OnWindowClosingMessage(WebKitUserContentManager*,
                                               WebKitJavascriptResult* result, gpointer data) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  const bool isChild = jsc_value_is_boolean(value) != FALSE && jsc_value_to_boolean(value) != FALSE;
  static_cast<WebKitBrowserPeer*>(data)->owner_.RaiseWindowClosing(isChild);
}

gboolean WebKitBrowserPeer::OnLoadFailed(WebKitWebView* view, WebKitLoadEvent, gchar* uri,
                                         GError* error, gpointer data) {
  auto* self = static_cast<WebKitBrowserPeer*>(data);
  if (!IsNetworkFailure(error) || uri == nullptr) return FALSE;
  // The control turns to its error page by a navigation like any other, which
  // the program hears of first. The page takes the failed address's place in
  // the history (the engine keeps the list right when this happens here).
  const std::string errorAddress = ErrorPageAddress(uri);
  if (!self->AnnounceNavigation(errorAddress.c_str())) return TRUE;
  self->stepBackPending_ = true;
  if (self->recoveryCheck_ == 0)
    self->recoveryCheck_ = g_timeout_add(kRecoveryCheckMs, OnRecoveryCheck, self);
  self->failedUri_ = uri;
  self->errorPageLoading_ = uri;
  self->loadFailedSinceCommit_ = true;
  self->ApplyVisibility();
  webkit_web_view_load_alternate_html(view, ErrorPageHtml().c_str(), uri, nullptr);
  return TRUE;
}

}  // namespace browser::webkitgtk

browser::BrowserPeer* OstrelNewWebKitBrowserPeer(TCppWebBrowser& owner,
                                                 vcl::backend::WindowPeer& parent) {
  return new browser::webkitgtk::WebKitBrowserPeer(owner,
                                                   static_cast<vcl::gtk::GtkWindowPeer&>(parent));
}
