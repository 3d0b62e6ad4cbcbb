// An automation object whose Invoke answers as a test tells it to, counting its
// references so that tests can see who holds one.
#pragma once

#include <oaidl.h>
#include <oleauto.h>

#include <functional>

#include "support/ComReferences.h"

namespace browser::webbrowser::testing {

class StubDispatch final : public ostrel::test_support::CountedReferences<IDispatch> {
 public:
  // What Invoke does: fill `result` and `excepInfo`, return the result code.
  std::function<HRESULT(DISPID, WORD flags, VARIANT* result, EXCEPINFO* excepInfo)> answer;
  DISPID lastId = DISPID_UNKNOWN;
  WORD lastFlags = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*,
                                   VARIANT* result, EXCEPINFO* excepInfo, UINT*) override {
    lastId = id;
    lastFlags = flags;
    return answer ? answer(id, flags, result, excepInfo) : E_NOTIMPL;
  }
};

}  // namespace browser::webbrowser::testing
