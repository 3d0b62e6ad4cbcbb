#include "vcl/gtk/MessageHook.h"

#include <gtk/gtk.h>

#include "os/gtk/BarFocus.h"
#include "os/gtk/CopyQueueGtk.h"
#include "vcl/Forms.h"
#include "vcl/gtk/EventMessage.h"
#include "vcl/gtk/GtkWindowPeer.h"

namespace vcl::gtk {
namespace {

// The event whose hooks are running. A hook can open a nested loop (an error
// box), so events nest: each keeps the one it interrupted.
struct EventInFlight {
  GdkEvent* event;
  MSG message;   // what the hooks got, and may have changed
  MSG original;  // what the event stands for
  bool delivered = false;
  EventInFlight* interrupted = nullptr;
};

EventInFlight* current = nullptr;

bool SameMessage(const MSG& a, const MSG& b) {
  return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam &&
         a.lParam == b.lParam && a.time == b.time && a.pt.x == b.pt.x && a.pt.y == b.pt.y;
}

void Deliver(EventInFlight& frame) {
  if (frame.delivered) return;
  frame.delivered = true;
  gtk_main_do_event(frame.event);
}

void OnEvent(GdkEvent* event, gpointer) {
  // F6 to the bars over the page and back, and the keys within a bar, before
  // the page can keep them.
  if (os::gtk::TakeBarKey(*event)) return;
  // Escape stops copies in progress before any page or control sees it.
  if (os::gtk::TakeCopyKey(*event)) return;
  const MSG message = MessageFromEvent(*event);
  EventInFlight frame{event, message, message, false, current};
  // The hooks may destroy the target window; the message's handle stays valid
  // until the event is done with.
  GObject* target = message.hwnd != nullptr ? G_OBJECT(ToWidget(message.hwnd)) : nullptr;
  if (target != nullptr) g_object_ref(target);
  current = &frame;
  const bool handled = Application != nullptr && Application->RunMessageHooks(frame.message);
  if (!handled) Deliver(frame);
  current = frame.interrupted;
  if (target != nullptr) g_object_unref(target);
}

}  // namespace

void InstallMessageHook() { gdk_event_handler_set(OnEvent, nullptr, nullptr); }

bool IsMessageOfEventInFlight(const MSG& msg) {
  return current != nullptr && (&msg == &current->message || SameMessage(msg, current->original));
}

const GdkEvent* EventOfMessage(const MSG& msg) {
  return IsMessageOfEventInFlight(msg) ? current->event : nullptr;
}

void DeliverEventInFlight() {
  if (current != nullptr) Deliver(*current);
}

}  // namespace vcl::gtk
