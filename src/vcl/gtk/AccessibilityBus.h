// The accessibility bridge, started once the accessibility bus has answered.
//
// GTK 3 starts its bridge within gtk_init, and the bridge waits for the
// session bus to say where the accessibility bus is: on a desktop whose
// accessibility bus never answers, every GTK program waits out D-Bus's 25 s
// timeout before its first window. Here the question is put without waiting,
// and the bridge starts when the answer comes; where no bus answers, there is
// no bridge, as GTK itself would have none.
#pragma once

#include <functional>

namespace vcl::gtk {

// Before gtk_init: keeps GTK from starting the bridge itself. Nothing is held
// where the user has switched the bridge off (NO_AT_BRIDGE) or named the bus
// (AT_SPI_BUS_ADDRESS): then nothing waits.
void HoldAccessibilityBridge();

// After gtk_init: the environment as the user gave it. The question is put
// later, by PutAccessibilityBusQuestion.
void AskForAccessibilityBus();

// Puts the question, once, when there is one to put: after the first window's
// first frame, so that neither setting up the connection nor starting the
// bridge when the answer comes holds that frame back. Called again, it does
// nothing.
void PutAccessibilityBusQuestion();

enum class AccessibilityBusAnswer {
  kPending,  // asked, no answer yet
  kAddress,  // a bus answered (or the user named one)
  kNone,     // no session bus, no accessibility bus, or not asked
};
AccessibilityBusAnswer AccessibilityBusState();

// Runs `ready` once the question is settled, or `latestMs` after it was put,
// whichever comes first; at once when that is so already. Puts the question
// if that has not happened yet.
void WhenAccessibilityBusSettled(unsigned latestMs, std::function<void()> ready);

}  // namespace vcl::gtk
