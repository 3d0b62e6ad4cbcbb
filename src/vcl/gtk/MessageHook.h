// The application's message hooks in front of GTK's event delivery: every GDK
// event of the GUI thread becomes a MSG that TApplicationEvents::OnMessage sees
// before the toolkit does anything with the event.
#pragma once

#include <gdk/gdk.h>

#include "win/WinTypes.h"

namespace vcl::gtk {

// Puts the hooks in front of gtk_main_do_event; after gtk_init.
void InstallMessageHook();

// True when `msg` is the message of the event whose hooks are running (the
// hooks' own MSG or a copy of it); false for any other, such as a posted one.
bool IsMessageOfEventInFlight(const MSG& msg);

// The toolkit event `msg` stands for while its hooks run, for a layer that
// needs more than the message says (the modifiers of a key); null for any
// other message.
const GdkEvent* EventOfMessage(const MSG& msg);

// Delivers the event whose hooks are running to its widget through the
// toolkit, at most once: the loop then does not deliver it again.
void DeliverEventInFlight();

}  // namespace vcl::gtk
