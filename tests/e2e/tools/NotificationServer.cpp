// The desktop's notifications on the session bus of the test's own desktop.
// By default a notification server: it takes the name
// org.freedesktop.Notifications. With --portal, the desktop portal instead: it
// takes org.freedesktop.portal.Desktop and offers only its Notification
// interface. It writes "ready" once it has its name, and for each notification
// shown a line "notify <summary>|<body>" on standard output. With --click, a
// moment after each notification it says the notification was clicked, as
// the desktop does when the user clicks it.
#include <gio/gio.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// GDBus checks incoming calls against this description before OnServerCall runs, so a method not
// listed here, or one with other argument types, never reaches it. The arguments carry no names;
// OnServerCall picks them by position, counted from 0, so their order matters.
constexpr const char* kServerInterface = R"xml(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)xml";

// Here the caller names its notification with a string, so ActionInvoked carries that string back
// rather than a number, and AddNotification returns nothing.
constexpr const char* kPortalInterface = R"xml(
<node>
  <interface name="org.freedesktop.portal.Notification">
    <method name="AddNotification">
      <arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
    </method>
    <method name="RemoveNotification"><arg type="s" direction="in"/></method>
    <signal name="ActionInvoked"><arg type="s"/><arg type="s"/><arg type="av"/></signal>
  </interface>
</node>)xml";

constexpr guint kClickAfterMs = 500;

// One instance lives in main for the whole run and reaches the handlers as their user data. They
// all run from the one main loop, so nothing here needs a lock.
struct Server {
  GDBusConnection* bus = nullptr;
  bool portal = false;
  bool click = false;
  // Raised before use, so the first notification gets 1; the notification specification does not
  // allow 0 as an id.
  guint32 lastId = 0;
};

// A click on a notification, told to the program that showed it.
struct Click {
  Server* server;
  // The sender's bus name, copied because the click is sent after the call that supplied the name
  // has ended.
  std::string destination;
  GVariant* parameters;  // floating until sent
};

// Runs once per Click, from the main loop's timer, and frees it. The signal goes to the
// destination alone, not to every listener on the bus.
gboolean SendClick(gpointer data) {
  auto* click = static_cast<Click*>(data);
  Server& server = *click->server;
  const char* path =
      server.portal ? "/org/freedesktop/portal/desktop" : "/org/freedesktop/Notifications";
  const char* interface =
      server.portal ? "org.freedesktop.portal.Notification" : "org.freedesktop.Notifications";
  // Sending takes over the floating parameters, so they are not released here.
  g_dbus_connection_emit_signal(server.bus, click->destination.c_str(), path, interface,
                                "ActionInvoked", click->parameters, nullptr);
  delete click;
  return G_SOURCE_REMOVE;
}

// Takes over clickParameters on both paths: they are either freed here or handed to the Click.
// Callers must pass a floating value and not touch it afterwards.
void Shown(Server& server, const char* summary, const char* body, const char* sender,
           GVariant* clickParameters) {
  std::printf("notify %s|%s\n", summary, body);
  // Output to a pipe is held back in a buffer; without the flush a waiting test would not see the
  // line.
  std::fflush(stdout);
  if (!server.click) {
    // A floating value has no owner yet: sinking makes the reference ours, and dropping it then
    // frees the value.
    g_variant_unref(g_variant_ref_sink(clickParameters));
    return;
  }
  // The timer can only fire once the handler has returned to the main loop, so the caller is sent
  // its id before the click that refers to it.
  g_timeout_add(kClickAfterMs, SendClick, new Click{&server, sender, clickParameters});
}

void OnServerCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                  const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                  gpointer data) {
  Server& server = *static_cast<Server*>(data);
  if (g_strcmp0(method, "Notify") == 0) {
    const gchar* summary = nullptr;
    const gchar* body = nullptr;
    // Arguments 3 and 4 are the summary and the body. "&s" borrows the text from parameters, so it
    // must not be freed here.
    g_variant_get_child(parameters, 3, "&s", &summary);
    g_variant_get_child(parameters, 4, "&s", &body);
    const guint32 id = ++server.lastId;
    // "default" is the action key that stands for a click on the notification itself. The first
    // notification thus answers (1) and is later clicked with (1, "default").
    Shown(server, summary, body, sender, g_variant_new("(us)", id, "default"));
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else if (g_strcmp0(method, "GetCapabilities") == 0) {
    // "actions" tells programs that clicks are reported; some leave actions out when a server does
    // not list it.
    const gchar* capabilities[] = {"body", "actions", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
  } else if (g_strcmp0(method, "GetServerInformation") == 0) {
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(ssss)", "test", "test", "1", "1.2"));
  } else {
    // Of the methods described above, only CloseNotification comes here. It still gets an empty
    // answer, as its caller may be waiting for one.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

void OnPortalCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                  const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                  gpointer data) {
  Server& server = *static_cast<Server*>(data);
  if (g_strcmp0(method, "AddNotification") == 0) {
    const gchar* id = nullptr;
    GVariant* fields = nullptr;
    // The id is borrowed from parameters, but "@a{sv}" hands out a reference of our own, which is
    // released below.
    g_variant_get(parameters, "(&s@a{sv})", &id, &fields);
    // A lookup leaves its variable alone when the key is missing or holds another type, so these
    // empty defaults are what gets printed then.
    const gchar* title = "";
    const gchar* body = "";
    g_variant_lookup(fields, "title", "&s", &title);
    g_variant_lookup(fields, "body", "&s", &body);
    const gchar* action = "";
    g_variant_lookup(fields, "default-action", "&s", &action);
    // The last member is an empty array; with no elements to tell its type from, the type has to
    // be given.
    Shown(server, title, body, sender,
          g_variant_new("(ss@av)", id, action,
                        g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0)));
    // Only after Shown: title, body and action point into fields.
    g_variant_unref(fields);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

void OnNameAcquired(GDBusConnection*, const gchar*, gpointer) {
  std::printf("ready\n");
  std::fflush(stdout);
}

// Also called when another program already holds the name, so in that case the program ends
// without having written "ready".
void OnNameLost(GDBusConnection*, const gchar*, gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

}  // namespace

int main(int argc, char** argv) {
  Server server;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--portal") == 0) {
      server.portal = true;
    } else if (std::strcmp(argv[i], "--click") == 0) {
      server.click = true;
    } else {
      std::fprintf(stderr, "usage: %s [--portal] [--click]\n", argv[0]);
      return 2;
    }
  }
  GDBusNodeInfo* node =
      g_dbus_node_info_new_for_xml(server.portal ? kPortalInterface : kServerInterface, nullptr);
  server.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (node == nullptr || server.bus == nullptr) return 1;
  static const GDBusInterfaceVTable serverTable = {OnServerCall, nullptr, nullptr, {}};
  static const GDBusInterfaceVTable portalTable = {OnPortalCall, nullptr, nullptr, {}};
  // Registered before the name is asked for, so a program that sees the name or reads "ready"
  // finds the object in place.
  g_dbus_connection_register_object(
      server.bus,
      server.portal ? "/org/freedesktop/portal/desktop" : "/org/freedesktop/Notifications",
      node->interfaces[0], server.portal ? &portalTable : &serverTable, &server, nullptr, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name_on_connection(
      server.bus,
      server.portal ? "org.freedesktop.portal.Desktop" : "org.freedesktop.Notifications",
      G_BUS_NAME_OWNER_FLAGS_NONE, OnNameAcquired, OnNameLost, loop, nullptr);
  g_main_loop_run(loop);
  return 0;
}
