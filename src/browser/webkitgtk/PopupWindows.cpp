#include "browser/webkitgtk/PopupWindows.h"

#include <algorithm>
#include <memory>
#include <string>

#include "browser/webkitgtk/Accelerators.h"
#include "browser/webkitgtk/Downloads.h"
#include "browser/webkitgtk/EngineSetup.h"
#include "browser/webkitgtk/FileChooser.h"
#include "browser/webkitgtk/FindBar.h"
#include "browser/webkitgtk/HungPage.h"
#include "browser/webkitgtk/NewWindowTarget.h"
#include "browser/webkitgtk/Permissions.h"
#include "browser/webkitgtk/ScriptDialogs.h"
#include "browser/webkitgtk/ShownSchemes.h"
#include "browser/webkitgtk/Zoom.h"
#include "os/Shell.h"
#include "os/UserFolders.h"
#include "os/gtk/BarFocus.h"
#include "vcl/gtk/EventMessage.h"

namespace browser::webkitgtk {
namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

}  // namespace

// The window's parts in the order they are made; the view's helpers go before
// the view.
struct PopupWindows::Popup {
  PopupWindows* owner;
  GtkWidget* window;
  WebKitWebView* view;
  std::unique_ptr<FindBar> findBar;
  std::unique_ptr<Accelerators> accelerators;
  std::unique_ptr<ScriptDialogs> dialogs;
};

PopupWindows::PopupWindows(WebKitWebView* main, std::function<bool(const char*)> announce)
    : main_(main), announce_(std::move(announce)), content_(NewContentManager()) {}

PopupWindows::~PopupWindows() {
  // Destroying a window removes it from the list (OnDestroy).
  while (!popups_.empty()) gtk_widget_destroy(popups_.back()->window);
  g_object_unref(content_);
}

void PopupWindows::WatchGestures(WebKitWebView* view) {
  // Before the engine's own handlers, which take the events.
  g_signal_connect(view, "button-press-event", G_CALLBACK(OnInput), this);
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnInput), this);
  g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), this);
}

// The menu's "Open Link in New Window" is the user's own choice, which the
// engine does not count as the page's gesture: it may open a window once,
// until the user's next click or key.
gboolean PopupWindows::OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                     WebKitHitTestResult*, gpointer data) {
  auto* self = static_cast<PopupWindows*>(data);
  self->menuGesture_ = self->gestures_;
  return FALSE;
}

gboolean PopupWindows::OnInput(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* self = static_cast<PopupWindows*>(data);
  // The engine hands a key the page left back to the view: the same gesture.
  const guint32 time = gdk_event_get_time(event);
  if (time != GDK_CURRENT_TIME && time == self->lastGestureTime_) return FALSE;
  self->lastGestureTime_ = time;
  ++self->gestures_;
  return FALSE;
}

bool PopupWindows::TakeGesture(WebKitNavigationAction* action) {
  const bool fromMenu = menuGesture_ == gestures_;
  if (webkit_navigation_action_is_user_gesture(action) == FALSE && !fromMenu) return false;
  if (gestureSpent_ == gestures_) return false;
  gestureSpent_ = gestures_;
  return true;
}

bool PopupWindows::Announce(const char* uri) const {
  const std::string address = uri != nullptr ? uri : "";
  return announce_(address.c_str()) && EngineShowsAddress(address);
}

GtkWidget* PopupWindows::Create(WebKitWebView* from, WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* requested = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  const std::string uri = requested != nullptr ? requested : "";
  const NewWindowTarget target = NewWindowTargetOf(uri);
  if (target == NewWindowTarget::kRefused || !TakeGesture(action)) return nullptr;
  if (target == NewWindowTarget::kDesktopBrowser) {
    // Another site: the same policy as any navigation, then the desktop's
    // browser rather than a window of the launcher.
    if (Announce(uri.c_str()))
      os::ShellExecuteA(nullptr, "open", uri.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return nullptr;
  }
  // Related: the same web process, so that the opener and the new window
  // reach each other's documents.
  auto* view = CreateRelatedWebView(from, content_);
  auto* popup =
      new Popup{this, gtk_window_new(GTK_WINDOW_TOPLEVEL), view, nullptr, nullptr, nullptr};
  popups_.push_back(popup);
  // Never the main window's title, which the desktop (and the hand-over's
  // tests) know the launcher by: the page's title, or its address.
  gtk_window_set_title(GTK_WINDOW(popup->window), uri.empty() ? "about:blank" : uri.c_str());
  GtkWidget* opener = gtk_widget_get_toplevel(GTK_WIDGET(from));
  if (GTK_IS_WINDOW(opener))
    gtk_window_set_icon(GTK_WINDOW(popup->window), gtk_window_get_icon(GTK_WINDOW(opener)));
  gtk_window_set_default_size(GTK_WINDOW(popup->window), kDefaultWidth, kDefaultHeight);
  // The find bar lies over the page's top right corner, as in the main window.
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(popup->window), overlay);
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
  popup->findBar = std::make_unique<FindBar>(view);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), popup->findBar->Widget());
  os::gtk::ReachByKeyboard(popup->findBar->Widget(), os::gtk::BarEscape::kBarsOwn);
  popup->accelerators =
      std::make_unique<Accelerators>(view, *popup->findBar, ZoomStore(os::UserDataFolder()),
                                     [view] { webkit_web_view_go_back(view); });
  popup->findBar->IgnoreKeys([accelerators = popup->accelerators.get()](const GdkEventKey& key) {
    return accelerators->PageHadKey(key);
  });
  popup->dialogs = std::make_unique<ScriptDialogs>(view);
  // The main window's own helpers, each kept on the view; the download bar
  // finds the overlay by itself.
  AskAboutHungPages(view);
  ChooseFilesOurselves(view);
  AskForPermissions(view);
  WatchGestures(view);
  gtk_drag_dest_unset(GTK_WIDGET(view));
  g_signal_connect(popup->window, "key-press-event", G_CALLBACK(OnWindowKey), popup);
  g_signal_connect(popup->window, "destroy", G_CALLBACK(OnDestroy), popup);
  g_signal_connect(view, "ready-to-show", G_CALLBACK(OnReadyToShow), popup);
  g_signal_connect(view, "close", G_CALLBACK(OnClose), popup);
  g_signal_connect(view, "notify::title", G_CALLBACK(OnTitle), popup);
  g_signal_connect(view, "notify::uri", G_CALLBACK(OnTitle), popup);
  // A window whose page died with the web process has nothing left to show
  // (a written window cannot be written again): it closes, while the main
  // window brings its own page back.
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnProcessEnded), popup);
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), popup);
  g_signal_connect(view, "create", G_CALLBACK(OnCreate), popup);
  return GTK_WIDGET(view);
}

// The main window offers its keys from the program's message hook; this window
// has no program of its own and offers the keys bound for its page here, before
// the page has them.
gboolean PopupWindows::OnWindowKey(GtkWidget* window, GdkEventKey* key, gpointer data) {
  auto* popup = static_cast<Popup*>(data);
  if (gtk_window_get_focus(GTK_WINDOW(window)) != GTK_WIDGET(popup->view)) return FALSE;
  if (webkit_web_view_is_loading(popup->view) != FALSE) return FALSE;
  if (popup->accelerators->PageHadKey(*key)) return FALSE;
  const MSG msg = vcl::gtk::MessageFromEvent(*reinterpret_cast<const GdkEvent*>(key));
  popup->accelerators->OfferKey(*key, msg.wParam);
  return FALSE;
}

GtkWidget* PopupWindows::OnCreate(WebKitWebView* view, WebKitNavigationAction* action,
                                  gpointer data) {
  return static_cast<Popup*>(data)->owner->Create(view, action);
}

gboolean PopupWindows::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // the engine's default
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_use(decision);  // "create" decides
    return TRUE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  g_object_ref(decision);
  if (static_cast<Popup*>(data)->owner->Announce(uri))
    webkit_policy_decision_use(decision);
  else
    webkit_policy_decision_ignore(decision);
  g_object_unref(decision);
  return TRUE;
}

void PopupWindows::OnReadyToShow(WebKitWebView* view, gpointer data) {
  auto* popup = static_cast<Popup*>(data);
  WebKitWindowProperties* properties = webkit_web_view_get_window_properties(view);
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(properties, &geometry);
  if (geometry.width > 0 && geometry.height > 0)
    gtk_window_resize(GTK_WINDOW(popup->window), geometry.width, geometry.height);
  gtk_widget_show_all(popup->window);
}

void PopupWindows::OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason,
                                  gpointer data) {
  // Not from within the engine's own signal: the view must outlive it.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer window) {
        gtk_widget_destroy(GTK_WIDGET(window));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(static_cast<Popup*>(data)->window), g_object_unref);
}

void PopupWindows::OnClose(WebKitWebView*, gpointer data) {
  gtk_widget_destroy(static_cast<Popup*>(data)->window);
}

void PopupWindows::OnTitle(WebKitWebView* view, GParamSpec*, gpointer data) {
  const char* title = webkit_web_view_get_title(view);
  if (title == nullptr || title[0] == '\0') title = webkit_web_view_get_uri(view);
  if (title == nullptr || title[0] == '\0') return;
  gtk_window_set_title(GTK_WINDOW(static_cast<Popup*>(data)->window), title);
}

void PopupWindows::OnDestroy(GtkWidget*, gpointer data) {
  auto* popup = static_cast<Popup*>(data);
  // A download is the user's, not the window's: closing the window that
  // started it leaves it running, shown in the main window's bar.
  KeepDownloadsShown(popup->view, popup->owner->main_);
  g_signal_handlers_disconnect_by_data(popup->view, popup);
  g_signal_handlers_disconnect_by_data(popup->view, popup->owner);
  popup->dialogs.reset();
  popup->accelerators.reset();
  popup->findBar.reset();
  auto& list = popup->owner->popups_;
  list.erase(std::remove(list.begin(), list.end(), popup), list.end());
  delete popup;
}

}  // namespace browser::webkitgtk
