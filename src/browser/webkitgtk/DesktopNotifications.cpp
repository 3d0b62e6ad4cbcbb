/*
 * Shows web pages' notifications on the desktop over D-Bus and brings clicks back to the page. One
 * instance, made at the first notification, chooses between the notification server and the
 * desktop portal and subscribes to the signals of that route. Each notification travels as a Shown
 * record, which is entered in a map under its id once that is known. Clicks and closings look the
 * record up there, and it leaves the map when the page or the server closes it, when its id is
 * used again, or when too many are remembered.
 */
#include "browser/webkitgtk/DesktopNotifications.h"

#include <gtk/gtk.h>

#include <map>
#include <string>

#include "OstrelConstants.h"
#include "browser/webkitgtk/NotificationRoute.h"
#include "text/Translate.h"

namespace browser::webkitgtk {
namespace {

constexpr const char* kServerName = "org.freedesktop.Notifications";
constexpr const char* kServerPath = "/org/freedesktop/Notifications";
constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kPortalInterface = "org.freedesktop.portal.Notification";
constexpr const char* kSandboxMark = "/.flatpak-info";
// The action a click on the notification itself invokes.
constexpr const char* kClickAction = "default";
// Notifications whose click still reaches their page.
constexpr std::size_t kMaxRemembered = 32;
constexpr gint kBusQueryMs = 2000;

// Asks the bus whether a name has an owner now, then whether it could be started. Each query
// blocks for at most kBusQueryMs, and one that fails counts as a no. The constructor asks about
// two names, so a bus that never answers costs four waits of two seconds.
bool BusOffers(GDBusConnection* bus, const char* name) {
  GVariant* owned = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kBusQueryMs,
      nullptr, nullptr);
  // GVariant writes a "b" as a gboolean, which is wider than a C++ bool.
  gboolean hasOwner = FALSE;
  if (owned != nullptr) {
    g_variant_get(owned, "(b)", &hasOwner);
    g_variant_unref(owned);
  }
  if (hasOwner != FALSE) return true;
  // A name the bus starts on the first call is there as well.
  GVariant* startable = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kBusQueryMs,
      nullptr, nullptr);
  if (startable == nullptr) return false;
  GVariant* names = g_variant_get_child_value(startable, 0);
  bool found = false;
  for (gsize i = 0, count = g_variant_n_children(names); i < count && !found; ++i) {
    const gchar* each = nullptr;
    // The text is borrowed from the variant, so it is compared before `names` is released.
    g_variant_get_child(names, i, "&s", &each);
    found = g_strcmp0(each, name) == 0;
  }
  g_variant_unref(names);
  g_variant_unref(startable);
  return found;
}

class DesktopNotifications {
 public:
  // The constructor, with its blocking bus queries, runs at the first call. The instance then
  // lasts until the program exits, which the signal subscriptions rely on, as they hold its bare
  // address.
  static DesktopNotifications& Instance() {
    static DesktopNotifications instance;
    return instance;
  }

  void Show(WebKitWebView* view, WebKitNotification* notification) {
    // Without a session bus the notification is dropped silently.
    if (bus_ == nullptr) return;
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    // The record holds its own references to the notification and the view, since the answer and
    // the clicks come later. It belongs to whichever step has it next, and Forget ends it.
    auto* shown = new Shown{this,
                            WEBKIT_NOTIFICATION(g_object_ref(notification)),
                            WEBKIT_WEB_VIEW(g_object_ref(view)),
                            {},
                            0};
    if (route_ == NotificationRoute::kPortal) {
      ShowThroughPortal(shown, title != nullptr ? title : "", body != nullptr ? body : "");
      return;
    }
    // Actions go as pairs of strings, the key that a click reports and then the label the user
    // sees.
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", kClickAction);
    // TRANSLATORS: the action of a page's notification on the desktop.
    g_variant_builder_add(&actions, "s", _("Open"));
    // The 0 replaces no earlier notification, the null stands for an empty set of hints, and -1
    // leaves the time on screen to the server. The builder is used up by the call. `shown` passes
    // to OnNotified, because the server's number is known only from the reply.
    g_dbus_connection_call(
        bus_, kServerName, kServerPath, kServerName, "Notify",
        g_variant_new("(susssasa{sv}i)", std::string(ostrel::kApplicationTitle).c_str(), 0U, "",
                      title != nullptr ? title : "", body != nullptr ? body : "", &actions, nullptr,
                      -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, OnNotified, shown);
  }

 private:
  struct Shown {
    // The static callbacks get only the record, and reach the instance through this.
    DesktopNotifications* owner;
    WebKitNotification* notification;
    WebKitWebView* view;
    // The server's number for it, or the name the launcher gave the portal.
    std::string id;
    // When it was shown, among those remembered: the oldest are let go first.
    unsigned long order = 0;
  };

  // The route is settled once, here, and kept for the life of the program. GLib delivers the
  // signals through the main context of the thread that subscribes, which is the one that showed
  // the first notification.
  DesktopNotifications() : bus_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    if (bus_ == nullptr) return;
    const NotificationBus there{g_file_test(kSandboxMark, G_FILE_TEST_EXISTS) != FALSE,
                                BusOffers(bus_, kServerName), BusOffers(bus_, kPortalName)};
    route_ = ChooseNotificationRoute(there);
    if (route_ == NotificationRoute::kPortal) {
      // Only the portal's own word counts as a click.
      g_dbus_connection_signal_subscribe(bus_, kPortalName, kPortalInterface, "ActionInvoked",
                                         kPortalPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                         OnPortalAction, this, nullptr);
      return;
    }
    // Each signal is tied to an entry only by its number, so OnServerAction and OnServerClosed
    // both go through the map.
    g_dbus_connection_signal_subscribe(bus_, nullptr, kServerName, "ActionInvoked", kServerPath,
                                       nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnServerAction, this,
                                       nullptr);
    g_dbus_connection_signal_subscribe(bus_, nullptr, kServerName, "NotificationClosed",
                                       kServerPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                       OnServerClosed, this, nullptr);
  }

  // The portal takes the launcher's own name for each notification and tells
  // nothing back but clicks.
  void ShowThroughPortal(Shown* shown, const char* title, const char* body) {
    // The names run "ostrel-1", "ostrel-2" and so on.
    const std::string id = "ostrel-" + std::to_string(++portalCount_);
    GVariantBuilder fields;
    g_variant_builder_init(&fields, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&fields, "{sv}", "title", g_variant_new_string(title));
    g_variant_builder_add(&fields, "{sv}", "body", g_variant_new_string(body));
    // OnPortalAction compares with this same name, so the two must stay alike.
    g_variant_builder_add(&fields, "{sv}", "default-action", g_variant_new_string(kClickAction));
    g_dbus_connection_call(bus_, kPortalName, kPortalPath, kPortalInterface, "AddNotification",
                           g_variant_new("(sa{sv})", id.c_str(), &fields), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    // The name is the launcher's own, so the record can be remembered at once, without waiting for
    // a reply.
    Remember(shown, id);
  }

  // The page took it back (its close(), or a page that went).
  static void OnPageClosed(WebKitNotification*, gpointer data) {
    auto* shown = static_cast<Shown*>(data);
    DesktopNotifications* self = shown->owner;
    if (self->route_ == NotificationRoute::kPortal) {
      g_dbus_connection_call(self->bus_, kPortalName, kPortalPath, kPortalInterface,
                             "RemoveNotification", g_variant_new("(s)", shown->id.c_str()), nullptr,
                             G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    } else {
      // The id was made from the server's number in OnNotified, so it reads back as that number.
      g_dbus_connection_call(self->bus_, kServerName, kServerPath, kServerName, "CloseNotification",
                             g_variant_new("(u)", static_cast<guint32>(std::stoul(shown->id))),
                             nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }
    // The entry goes first, as the key is read from the record that Forget deletes.
    self->shown_.erase(shown->id);
    Forget(shown);
  }

  // Releases the record but leaves the map alone: a caller whose record is in the map must also
  // erase or replace its entry. The handler is disconnected first, because the notification may
  // outlive this reference and would then call OnPageClosed with a deleted record. A record not
  // yet remembered has no handler, and that does no harm.
  static void Forget(Shown* shown) {
    g_signal_handlers_disconnect_by_data(shown->notification, shown);
    g_object_unref(shown->notification);
    g_object_unref(shown->view);
    delete shown;
  }

  void Remember(Shown* shown, const std::string& id) {
    // When an id comes again, the older record is released before its place is taken, or its
    // references would be lost.
    if (auto old = shown_.find(id); old != shown_.end()) Forget(old->second);
    shown_[id] = shown;
    shown->id = id;
    shown->order = ++remembered_;
    g_signal_connect(shown->notification, "closed", G_CALLBACK(OnPageClosed), shown);
    // A desktop that never says a notification closed must not keep the
    // pages (and their views) for ever: the oldest are let go.
    while (shown_.size() > kMaxRemembered) {
      // The map sorts ids as text, with "10" before "9", so its first entry need not be the
      // oldest, and `order` decides. With 32 remembered, a 33rd drops the one with the lowest
      // order.
      auto oldest = shown_.begin();
      for (auto each = shown_.begin(); each != shown_.end(); ++each)
        if (each->second->order < oldest->second->order) oldest = each;
      Forget(oldest->second);
      shown_.erase(oldest);
    }
  }

  static void OnNotified(GObject* source, GAsyncResult* result, gpointer data) {
    auto* shown = static_cast<Shown*>(data);
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    // A failed call leaves nothing on the desktop to follow, and the record was not in the map
    // yet.
    if (reply == nullptr) {
      Forget(shown);
      return;
    }
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    shown->owner->Remember(shown, std::to_string(id));
  }

  // Does nothing for an id that is not in the map, such as one already let go. Otherwise the
  // window comes to the front before the page hears of the click.
  void Clicked(const std::string& id) {
    const auto found = shown_.find(id);
    if (found == shown_.end()) return;
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(found->second->view));
    // For a view that is in no window, GTK returns the topmost widget it finds, which need not be
    // a window.
    if (GTK_IS_WINDOW(top)) gtk_window_present(GTK_WINDOW(top));
    webkit_notification_clicked(found->second->notification);
  }

  static void OnServerAction(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar*, GVariant* parameters, gpointer data) {
    guint32 id = 0;
    const gchar* action = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &action);
    // The number becomes text just as in OnNotified, so that it matches the map's key.
    static_cast<DesktopNotifications*>(data)->Clicked(std::to_string(id));
  }

  static void OnPortalAction(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar*, GVariant* parameters, gpointer data) {
    // g_variant_get needs a value of the very shape its format names, so another shape is turned
    // away first.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssav)"))) return;
    const gchar* id = nullptr;
    const gchar* action = nullptr;
    // Both strings are borrowed from `parameters`, and the null skips the third value.
    g_variant_get(parameters, "(&s&s@av)", &id, &action, nullptr);
    if (g_strcmp0(action, kClickAction) == 0) static_cast<DesktopNotifications*>(data)->Clicked(id);
  }

  static void OnServerClosed(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar*, GVariant* parameters, gpointer data) {
    auto* self = static_cast<DesktopNotifications*>(data);
    guint32 id = 0;
    guint32 reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    const auto found = self->shown_.find(std::to_string(id));
    // Also the way out after OnPageClosed, which has erased the entry by the time the server
    // reports the closing.
    if (found == self->shown_.end()) return;
    Forget(found->second);
    self->shown_.erase(found);
  }

  GDBusConnection* bus_;
  NotificationRoute route_ = NotificationRoute::kServer;
  unsigned portalCount_ = 0;
  unsigned long remembered_ = 0;
  // Owns its records through bare pointers: erasing an entry frees nothing, so Forget goes with
  // each removal.
  std::map<std::string, Shown*> shown_;
};

}  // namespace

void ShowOnDesktop(WebKitWebView* view, WebKitNotification* notification) {
  DesktopNotifications::Instance().Show(view, notification);
}

}  // namespace browser::webkitgtk
