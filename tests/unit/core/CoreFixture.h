// A fresh application with every backend faked, for tests of the main window.
#pragma once

#include <gtest/gtest.h>

#include "Unit1.h"
#include "browser/fake/FakeBrowser.h"
#include "os/fake/FakeOs.h"
#include "vcl/fake/FakeVcl.h"

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::FinalizeApplication();
    vcl::fake::Reset();
    os::fake::Reset();
    browser::fake::OnCreate() = nullptr;
    Form1 = nullptr;
    InPlaceActiveObject = nullptr;
    Application = new TApplication();
  }

  void TearDown() override {
    vcl::FinalizeApplication();
    browser::fake::OnCreate() = nullptr;
    Form1 = nullptr;
    InPlaceActiveObject = nullptr;
    os::fake::Reset();
    vcl::fake::Reset();
  }

  // The start-up steps up to a created main window, as the entry runs them.
  void CreateMainWindow() {
    Application->Initialize();
    Application->Title = "Ostrel";
    Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
  }

  browser::fake::BrowserRecord& Browser() {
    return browser::fake::RecordOf(*Form1->CppWebBrowser1);
  }
  vcl::fake::WindowRecord& Window() { return *vcl::fake::WindowOf(*Form1); }
  static std::vector<vcl::fake::ErrorBox>& ErrorBoxes() { return vcl::fake::State().errorBoxes; }
};
