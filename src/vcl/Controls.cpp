/*
 * Takes the parent from the owner, null unless that is a form, and reports only real visibility
 * changes.
 */
#include "vcl/Controls.h"

#include "vcl/Forms.h"

TControl::TControl(TComponent* Owner) : TComponent(Owner), parent_(dynamic_cast<TForm*>(Owner)) {}

void TControl::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  VisibleChanged();
}
