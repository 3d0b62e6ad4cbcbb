/*
 * Drives the accessibility bridge through a small state machine kept in file-level variables. Two
 * chained asynchronous D-Bus calls, one for the session bus and one for the address, end in
 * Settle, which records the answer, starts a held bridge and runs the waiting callbacks. A
 * main-loop timeout can run those callbacks sooner without settling anything. No lock guards the
 * shared variables, so calls and callbacks must stay on one thread.
 */
#include "vcl/gtk/AccessibilityBus.h"

#include <atk-bridge.h>
#include <gio/gio.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace vcl::gtk {
namespace {

constexpr const char* kNoBridge = "NO_AT_BRIDGE";

AccessibilityBusAnswer state = AccessibilityBusAnswer::kNone;
// GTK was kept from starting the bridge, which is then this code's to start.
bool bridgeHeld = false;
bool asked = false;
gint64 askedAtUs = 0;
std::vector<std::function<void()>> waiting;
guint latestSource = 0;

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// The list is emptied before the first call, so a callback that registers another wait fills a new
// list instead of changing the one being walked.
void RunWaiting() {
  if (latestSource != 0) g_source_remove(std::exchange(latestSource, 0));
  for (auto& ready : std::exchange(waiting, {})) ready();
}

// The state is set before the callbacks run, so they read the final answer.
void Settle(AccessibilityBusAnswer answer) {
  state = answer;
  // The bridge finds the bus by itself, at once now that it answers.
  if (answer == AccessibilityBusAnswer::kAddress && bridgeHeld)
    atk_bridge_adaptor_init(nullptr, nullptr);
  RunWaiting();
}

void OnAddress(GObject* connection, GAsyncResult* result, gpointer) {
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, nullptr);
  const char* address = nullptr;
  // "&s" borrows the string from the reply, which is why the reply is released only after Settle
  // has used the address.
  if (reply != nullptr) g_variant_get(reply, "(&s)", &address);
  Settle(address != nullptr && address[0] != '\0' ? AccessibilityBusAnswer::kAddress
                                                  : AccessibilityBusAnswer::kNone);
  if (reply != nullptr) g_variant_unref(reply);
}

void OnSessionBus(GObject*, GAsyncResult* result, gpointer) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (bus == nullptr) {
    Settle(AccessibilityBusAnswer::kNone);
    return;
  }
  // The accessibility bus's own service, which starts the bus when asked.
  g_dbus_connection_call(bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                         nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                         OnAddress, nullptr);
  // The call under way holds its own reference to the connection.
  g_object_unref(bus);
}

gboolean OnLatest(gpointer) {
  // Cleared first, or RunWaiting would remove the source that is running now. The state stays
  // pending: a later answer still settles it.
  latestSource = 0;
  RunWaiting();
  return G_SOURCE_REMOVE;
}

}  // namespace

void HoldAccessibilityBridge() {
  if (std::getenv(kNoBridge) != nullptr || IsSet("AT_SPI_BUS_ADDRESS")) return;
  // Before gtk_init, while this is the process's only thread.
  setenv(kNoBridge, "1", 1);
  bridgeHeld = true;
}

void AskForAccessibilityBus() {
  // Programs started from here inherit the user's environment, not the hold.
  if (bridgeHeld) unsetenv(kNoBridge);
  if (IsSet("AT_SPI_BUS_ADDRESS")) {
    state = AccessibilityBusAnswer::kAddress;
    return;
  }
  state = AccessibilityBusAnswer::kPending;
}

void PutAccessibilityBusQuestion() {
  if (state != AccessibilityBusAnswer::kPending || asked) return;
  asked = true;
  askedAtUs = g_get_monotonic_time();
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, OnSessionBus, nullptr);
}

AccessibilityBusAnswer AccessibilityBusState() { return state; }

void WhenAccessibilityBusSettled(unsigned latestMs, std::function<void()> ready) {
  PutAccessibilityBusQuestion();
  const gint64 dueUs = askedAtUs + static_cast<gint64>(latestMs) * 1000;
  const gint64 nowUs = g_get_monotonic_time();
  if (state != AccessibilityBusAnswer::kPending || nowUs >= dueUs) {
    ready();
    return;
  }
  waiting.push_back(std::move(ready));
  if (latestSource == 0) {
    // Rounded up, so the timer never fires before the due time: 1 µs left gives 1 ms, not 0.
    latestSource =
        g_timeout_add(static_cast<guint>((dueUs - nowUs + 999) / 1000), OnLatest, nullptr);
  }
}

}  // namespace vcl::gtk
