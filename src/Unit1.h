// The main window.
#pragma once

#include "browser/CppWebBrowser.h"
#include "vcl/AppEvnts.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "win/InPlace.h"

class TForm1 : public TForm {
 public:
  TCppWebBrowser* CppWebBrowser1;
  TApplicationEvents* ApplicationEvents1;
  TTimer* Timer1;
  TImage* Image1;

  void FormCreate(TObject* Sender);
  void CppWebBrowser1WindowClosing(TObject* Sender, bool IsChildWindow, bool& Cancel);
  void ApplicationEvents1Message(TMsg& Msg, bool& Handled);
  void CppWebBrowser1DocumentComplete(TObject* Sender, IDispatch* pDisp, const OleVariant& URL);
  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Timer1Timer(TObject* Sender);
  void CppWebBrowser1BeforeNavigate2(TObject* Sender, IDispatch* pDisp, const OleVariant& URL,
                                     const OleVariant& Flags, const OleVariant& TargetFrameName,
                                     const OleVariant& PostData, const OleVariant& Headers,
                                     bool& Cancel);
  void FormResize(TObject* Sender);

 private:
  void WMDropFiles(TWMDropFiles& Message);

 public:
  explicit TForm1(TComponent* Owner);
  ~TForm1() override;

  // The message map: WM_DROPFILES goes to WMDropFiles, the rest on to TForm.
  void Dispatch(void* Message) override;
};

extern TForm1* Form1;

// The browser's in-place object, looked up once for the whole process and kept
// until it ends; keyboard routing hands accelerators to it.
extern IOleInPlaceActiveObject* InPlaceActiveObject;
