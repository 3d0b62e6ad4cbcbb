/*
 * Enters an events component in the application's hook list at construction and removes it at
 * destruction.
 */
#include "vcl/AppEvnts.h"

#include "vcl/Forms.h"

TApplicationEvents::TApplicationEvents(TComponent* Owner) : TComponent(Owner) {
  if (Application != nullptr) Application->AddMessageHook(this);
}

TApplicationEvents::~TApplicationEvents() {
  if (Application != nullptr) Application->RemoveMessageHook(this);
}
