// Application-wide events: the message hook.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Messages.h"

using TMessageEvent = std::function<void(TMsg& Msg, bool& Handled)>;

class TApplicationEvents : public TComponent {
 public:
  explicit TApplicationEvents(TComponent* Owner);
  ~TApplicationEvents() override;

  // Sees every queued message of the GUI thread before anything else is done
  // with it; Handled true ends the message's course there.
  TMessageEvent OnMessage;
};
