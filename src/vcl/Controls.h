// Controls: what lies on a form.
#pragma once

#include <memory>

#include "vcl/Classes.h"
#include "win/WinTypes.h"

class TForm;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A control is placed on its parent form, in creation order: each one lies over
// those created before it.
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* Owner);

  TForm* ParentForm() const { return parent_; }

  TAlign Align = alNone;
  int TabOrder = 0;

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

 protected:
  virtual void VisibleChanged() {}

 private:
  TForm* parent_;
  bool visible_ = true;
};

// A control with a window of its own.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  virtual HWND Handle() = 0;
  virtual void SetFocus() = 0;
};
