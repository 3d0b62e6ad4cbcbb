#include "browser/webkitgtk/Permissions.h"

#include <map>
#include <optional>
#include <string>

#include "OstrelConstants.h"
#include "browser/webkitgtk/PermissionList.h"
#include "os/UserFolders.h"
#include "text/Translate.h"

namespace browser::webkitgtk {
namespace {

constexpr const char* kNotificationsName = "org.freedesktop.Notifications";
constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
// Notifications whose click still reaches their page.
constexpr std::size_t kMaxRemembered = 32;

// The answers of this run, read once: every view of the launcher shares them.
struct Answers {
  PermissionStore store{os::UserDataFolder()};
  PermissionList list = store.Load();
};

Answers& KeptAnswers() {
  static Answers answers;
  return answers;
}

std::string OriginOf(const char* uri) {
  if (uri == nullptr) return {};
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
  gchar* text = webkit_security_origin_to_string(origin);
  std::string result = text != nullptr ? text : "";
  g_free(text);
  webkit_security_origin_unref(origin);
  return result;
}

struct Question {
  PermissionKind kind;
  // The question's English, with {origin} for the page's origin: translated
  // when it is asked.
  const char* wants;
};

// What the request asks for, or nothing for one the launcher leaves to the
// engine's default (which refuses).
std::optional<Question> QuestionOf(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
    return Question{PermissionKind::kNotifications, N_("{origin} wants to show notifications")};
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request))
    return Question{PermissionKind::kGeolocation, N_("{origin} wants to know your location")};
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request))
    return Question{PermissionKind::kClipboardRead, N_("{origin} wants to read the clipboard")};
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media) != FALSE) return std::nullopt;
    const bool audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE;
    const bool video = webkit_user_media_permission_is_for_video_device(media) != FALSE;
    if (audio && video)
      return Question{PermissionKind::kCameraAndMicrophone,
                      N_("{origin} wants to use your camera and microphone")};
    if (video) return Question{PermissionKind::kCamera, N_("{origin} wants to use your camera")};
    if (audio)
      return Question{PermissionKind::kMicrophone, N_("{origin} wants to use your microphone")};
  }
  return std::nullopt;
}

void Answer(WebKitPermissionRequest* request, bool allow) {
  if (allow)
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
}

// A question on screen; the engine waits for its answer (and refuses should
// the request go unanswered, the dialog gone with its window).
struct OpenQuestion {
  WebKitPermissionRequest* request;
  std::string origin;
  PermissionKind kind;
};

void OnQuestionResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* open = static_cast<OpenQuestion*>(data);
  // Closing the dialog without choosing decides nothing for later.
  if (response == GTK_RESPONSE_ACCEPT || response == GTK_RESPONSE_REJECT) {
    const bool allow = response == GTK_RESPONSE_ACCEPT;
    Answer(open->request, allow);
    Answers& answers = KeptAnswers();
    if (answers.list.Set(open->origin, open->kind, allow)) answers.store.Save(answers.list);
  } else {
    webkit_permission_request_deny(open->request);
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void OnQuestionDestroy(GtkWidget*, gpointer data) {
  auto* open = static_cast<OpenQuestion*>(data);
  g_object_unref(open->request);
  delete open;
}

void Ask(WebKitWebView* view, WebKitPermissionRequest* request, const std::string& origin,
         const Question& question) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  const std::string asked = text::Format(_(question.wants), {{"origin", origin}});
  GtkWidget* dialog = gtk_message_dialog_new(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
                                             GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_NONE, "%s", asked.c_str());
  // In a window group of its own, as the script dialogs: the window beneath
  // keeps its close.
  GtkWindowGroup* group = gtk_window_group_new();
  gtk_window_group_add_window(group, GTK_WINDOW(dialog));
  g_object_unref(group);
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(ostrel::kApplicationTitle).c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Block"), GTK_RESPONSE_REJECT, _("_Allow"),
                         GTK_RESPONSE_ACCEPT, nullptr);
  auto* open =
      new OpenQuestion{WEBKIT_PERMISSION_REQUEST(g_object_ref(request)), origin, question.kind};
  g_signal_connect(dialog, "response", G_CALLBACK(OnQuestionResponse), open);
  g_signal_connect(dialog, "destroy", G_CALLBACK(OnQuestionDestroy), open);
  gtk_window_present(GTK_WINDOW(dialog));
}

gboolean OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  const std::optional<Question> question = QuestionOf(request);
  if (!question) return FALSE;
  const std::string origin = OriginOf(webkit_web_view_get_uri(view));
  if (!IsKeepableOrigin(origin)) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  if (const auto kept = KeptAnswers().list.Find(origin, question->kind)) {
    Answer(request, *kept);
    return TRUE;
  }
  Ask(view, request, origin, *question);
  return TRUE;
}

// The page's notifications on the desktop: the notification server's own
// interface on the session bus, which desktops and the notification portal's
// hosts provide alike. A click brings the window to the front and tells the
// page.
class DesktopNotifications {
 public:
  static DesktopNotifications& Instance() {
    static DesktopNotifications instance;
    return instance;
  }

  void Show(WebKitWebView* view, WebKitNotification* notification) {
    if (bus_ == nullptr) return;
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", "default");
    // TRANSLATORS: the action of a page's notification on the desktop.
    g_variant_builder_add(&actions, "s", _("Open"));
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    auto* shown = new Shown{this, WEBKIT_NOTIFICATION(g_object_ref(notification)),
                            WEBKIT_WEB_VIEW(g_object_ref(view))};
    g_dbus_connection_call(
        bus_, kNotificationsName, kNotificationsPath, kNotificationsName, "Notify",
        g_variant_new("(susssasa{sv}i)", std::string(ostrel::kApplicationTitle).c_str(), 0U, "",
                      title != nullptr ? title : "", body != nullptr ? body : "", &actions, nullptr,
                      -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, OnNotified, shown);
  }

 private:
  struct Shown {
    DesktopNotifications* owner;
    WebKitNotification* notification;
    WebKitWebView* view;
    guint32 id = 0;
  };

  static void OnPageClosed(WebKitNotification*, gpointer data) {
    auto* shown = static_cast<Shown*>(data);
    DesktopNotifications* self = shown->owner;
    g_dbus_connection_call(self->bus_, kNotificationsName, kNotificationsPath, kNotificationsName,
                           "CloseNotification", g_variant_new("(u)", shown->id), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    self->shown_.erase(shown->id);
    Forget(shown);
  }

  DesktopNotifications() : bus_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    if (bus_ == nullptr) return;
    g_dbus_connection_signal_subscribe(bus_, nullptr, kNotificationsName, "ActionInvoked",
                                       kNotificationsPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                       OnActionInvoked, this, nullptr);
    g_dbus_connection_signal_subscribe(bus_, nullptr, kNotificationsName, "NotificationClosed",
                                       kNotificationsPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                       OnClosed, this, nullptr);
  }

  static void Forget(Shown* shown) {
    g_signal_handlers_disconnect_by_data(shown->notification, shown);
    g_object_unref(shown->notification);
    g_object_unref(shown->view);
    delete shown;
  }

  static void OnNotified(GObject* source, GAsyncResult* result, gpointer data) {
    auto* shown = static_cast<Shown*>(data);
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (reply == nullptr) {
      Forget(shown);
      return;
    }
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    auto& byId = shown->owner->shown_;
    if (auto old = byId.find(id); old != byId.end()) Forget(old->second);
    byId[id] = shown;
    shown->id = id;
    // The page took it back (its close(), or a page that went).
    g_signal_connect(shown->notification, "closed", G_CALLBACK(OnPageClosed), shown);
    // A server that never says a notification closed must not keep the
    // pages (and their views) for ever: the oldest are let go.
    while (byId.size() > kMaxRemembered) {
      Forget(byId.begin()->second);
      byId.erase(byId.begin());
    }
  }

  static void OnActionInvoked(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                              const gchar*, GVariant* parameters, gpointer data) {
    auto* self = static_cast<DesktopNotifications*>(data);
    guint32 id = 0;
    const gchar* action = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &action);
    const auto found = self->shown_.find(id);
    if (found == self->shown_.end()) return;
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(found->second->view));
    if (GTK_IS_WINDOW(top)) gtk_window_present(GTK_WINDOW(top));
    webkit_notification_clicked(found->second->notification);
  }

  static void OnClosed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer data) {
    auto* self = static_cast<DesktopNotifications*>(data);
    guint32 id = 0;
    guint32 reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    const auto found = self->shown_.find(id);
    if (found == self->shown_.end()) return;
    Forget(found->second);
    self->shown_.erase(found);
  }

  GDBusConnection* bus_;
  std::map<guint32, Shown*> shown_;
};

gboolean OnShowNotification(WebKitWebView* view, WebKitNotification* notification, gpointer) {
  DesktopNotifications::Instance().Show(view, notification);
  return TRUE;
}

void OnInitializeNotificationPermissions(WebKitWebContext* context, gpointer) {
  GList* allowed = nullptr;
  GList* blocked = nullptr;
  for (const PermissionAnswer& answer : KeptAnswers().list.Answers()) {
    if (answer.kind != PermissionKind::kNotifications) continue;
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(answer.origin.c_str());
    if (answer.allow)
      allowed = g_list_prepend(allowed, origin);
    else
      blocked = g_list_prepend(blocked, origin);
  }
  webkit_web_context_initialize_notification_permissions(context, allowed, blocked);
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
  g_list_free_full(blocked, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

}  // namespace

void AskForPermissions(WebKitWebView* view) {
  g_signal_connect(view, "permission-request", G_CALLBACK(OnPermissionRequest), nullptr);
  g_signal_connect(view, "show-notification", G_CALLBACK(OnShowNotification), nullptr);
}

void KnowNotificationPermissions(WebKitWebContext* context) {
  g_signal_connect(context, "initialize-notification-permissions",
                   G_CALLBACK(OnInitializeNotificationPermissions), nullptr);
}

}  // namespace browser::webkitgtk
