// The host's say over the page, called as the engine calls it: the site's
// answers to script errors and other requests, the flags it gives the page,
// the drop target it hands out, the page's context menu, and the document
// mode written before the control is made.
#include "browser/webbrowser/Site.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/webbrowser/BrowserEmulation.h"
#include "browser/webbrowser/ComRef.h"
#include "browser/webbrowser/PageMenu.h"
#include "support/ComReferences.h"

namespace browser::webbrowser {
namespace {

// Counts the calling thread's top-level windows. A test compares the count before and after to see
// that no box was left open.
int ThreadWindows() {
  int count = 0;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND, LPARAM counter) -> WINBOOL {
        // The LPARAM carries the address of `count`, since a callback without captures has no
        // other way to reach it. Returning TRUE keeps the enumeration going.
        ++*reinterpret_cast<int*>(counter);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

class SiteTest : public ::testing::Test {
 protected:
  // One window, never shown, serves as both of the site's window arguments. If it can't be made,
  // the assertion ends the setup before a site is built on a null handle.
  void SetUp() override {
    window_ =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    site_ = ComRef<Site>::Adopt(new Site(window_, window_));
  }
  void TearDown() override {
    // The fixture's reference goes first, so that the site is let go while the window it was given
    // still exists.
    site_.Reset();
    DestroyWindow(window_);
  }
  // Asks the site for another of its interfaces, as the engine would. The cast settles which
  // interface the question goes through; by COM's rules the answer is the same from any of them.
  template <typename T>
  ComRef<T> Interface(REFIID iid) {
    return Query<T>(static_cast<IOleClientSite*>(site_.Get()), iid);
  }

  HWND window_ = nullptr;
  ComRef<Site> site_;
};

TEST_F(SiteTest, ScriptErrorsGoOnWithoutABoxAndOtherRequestsTakeTheEnginesCourse) {
  auto commands = Interface<IOleCommandTarget>(IID_IOleCommandTarget);
  ASSERT_TRUE(commands);
  // A made-up group. Its row below uses the script error's command number, so a site that looked
  // at the number alone would wrongly answer S_OK.
  const GUID otherGroup = {0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  const struct {
    const char* what;
    const GUID* group;
    DWORD command;
    HRESULT expected;
  } cases[] = {
      {"a script error", &kDocHostCommandGroup, OLECMDID_SHOWSCRIPTERROR, S_OK},
      {"a page's alert", &kDocHostCommandGroup, OLECMDID_SHOWMESSAGE, OLECMDERR_E_NOTSUPPORTED},
      {"find", &kDocHostCommandGroup, OLECMDID_SHOWFIND, OLECMDERR_E_NOTSUPPORTED},
      {"a standard command", nullptr, OLECMDID_COPY, OLECMDERR_E_NOTSUPPORTED},
      {"another group", &otherGroup, OLECMDID_SHOWSCRIPTERROR, OLECMDERR_E_UNKNOWNGROUP},
  };
  const int windowsBefore = ThreadWindows();
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    // Starts as VT_EMPTY, which is how the rows that are turned down show that the site left the
    // answer untouched.
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(commands->Exec(row.group, row.command, OLECMDEXECOPT_DODEFAULT, nullptr, &out),
              row.expected);
    if (row.expected == S_OK) {
      EXPECT_EQ(out.vt, VT_BOOL);
      // VARIANT_TRUE tells the engine to go on running the page's scripts after the error.
      EXPECT_EQ(out.boolVal, VARIANT_TRUE);
    } else {
      EXPECT_EQ(out.vt, VT_EMPTY);
    }
  }
  // Without a place for the answer the error is still taken.
  EXPECT_EQ(commands->Exec(&kDocHostCommandGroup, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(ThreadWindows(), windowsBefore);

  // Both flags start at zero. A command the site does not take is reported by leaving its flags at
  // zero, while the call as a whole still succeeds.
  OLECMD status[] = {{OLECMDID_SHOWSCRIPTERROR, 0}, {OLECMDID_SHOWMESSAGE, 0}};
  EXPECT_EQ(commands->QueryStatus(&kDocHostCommandGroup, 2, status, nullptr), S_OK);
  EXPECT_EQ(status[0].cmdf, static_cast<DWORD>(OLECMDF_SUPPORTED | OLECMDF_ENABLED));
  EXPECT_EQ(status[1].cmdf, 0U);
  EXPECT_EQ(commands->QueryStatus(&otherGroup, 2, status, nullptr), OLECMDERR_E_UNKNOWNGROUP);
}

TEST_F(SiteTest, ThePageGetsAFlatThemedScaledLookAndOurDropTarget) {
  auto host = Interface<IDocHostUIHandler>(IID_IDocHostUIHandler);
  ASSERT_TRUE(host);
  DOCHOSTUIINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_EQ(host->GetHostInfo(&info), S_OK);
  // The flags are tested bit by bit, so the site may set others that neither list names without
  // breaking the test.
  for (DWORD wanted : {DOCHOSTUIFLAG_NO3DBORDER, DOCHOSTUIFLAG_NO3DOUTERBORDER, DOCHOSTUIFLAG_THEME,
                       DOCHOSTUIFLAG_DPI_AWARE, DOCHOSTUIFLAG_DISABLE_HELP_MENU}) {
    EXPECT_NE(info.dwFlags & wanted, 0U) << std::hex << wanted;
  }
  for (DWORD unwanted : {DOCHOSTUIFLAG_NOTHEME, DOCHOSTUIFLAG_ENABLE_FORMS_AUTOCOMPLETE,
                         DOCHOSTUIFLAG_SCROLL_NO, DOCHOSTUIFLAG_DIALOG}) {
    EXPECT_EQ(info.dwFlags & unwanted, 0U) << std::hex << unwanted;
  }
  EXPECT_EQ(host->GetHostInfo(nullptr), E_POINTER);

  // Stands for the engine's own drop target. It lives on the stack and counts its references, so a
  // site that held on to it would show up as a count above one.
  struct EnginesTarget : ostrel::test_support::CountedReferences<IDropTarget> {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD*) override {
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
  } engines;
  ComRef<IDropTarget> ours;
  ASSERT_EQ(host->GetDropTarget(&engines, ours.Put()), S_OK);
  ASSERT_TRUE(ours);
  EXPECT_NE(ours.Get(), static_cast<IDropTarget*>(&engines));
  EXPECT_EQ(engines.references, 1U);  // not kept
}

// A page's command target that answers for the editing commands as a page
// with a selection and an empty clipboard does, and records what it runs.
struct PageCommands : ostrel::test_support::CountedReferences<IOleCommandTarget> {
  std::vector<std::pair<DWORD, DWORD>> runs;  // command, option
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE QueryStatus(const GUID* group, ULONG count, OLECMD commands[],
                                        OLECMDTEXT*) override {
    // Standard commands come with a null group. Paste alone is supported but not enabled, as with
    // an empty clipboard, and that is what the menu has to show as grayed.
    if (group != nullptr) return OLECMDERR_E_UNKNOWNGROUP;
    for (ULONG at = 0; at < count; ++at)
      commands[at].cmdf =
          OLECMDF_SUPPORTED | (commands[at].cmdID == OLECMDID_PASTE ? 0 : OLECMDF_ENABLED);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Exec(const GUID* group, DWORD command, DWORD option, VARIANT*,
                                 VARIANT*) override {
    // A command sent under a group is refused before it is recorded, so the list of runs also
    // proves that the menu used the standard group.
    if (group != nullptr) return OLECMDERR_E_UNKNOWNGROUP;
    runs.emplace_back(command, option);
    return S_OK;
  }
};

// MF_BYPOSITION makes the number an index; without it the menu would look for a command id. The
// buffer holds 63 characters and the closing zero, and a longer text would be cut.
std::wstring ItemText(HMENU menu, int position) {
  wchar_t text[64] = {};
  GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
  return text;
}

TEST(PageMenuTest, OffersWhatTheWindowNeedsEnabledAsThePageSaysAndNoOutsideTools) {
  PageCommands page;
  HMENU menu = BuildPageMenu(&page);
  ASSERT_NE(menu, nullptr);
  std::vector<std::wstring> items;
  std::vector<std::wstring> grayed;
  for (int at = 0; at < GetMenuItemCount(menu); ++at) {
    // Separators take up positions but have no text, so they are left out of both lists.
    if ((GetMenuState(menu, at, MF_BYPOSITION) & MF_SEPARATOR) != 0) continue;
    items.push_back(ItemText(menu, at));
    if ((GetMenuState(menu, at, MF_BYPOSITION) & MF_GRAYED) != 0) grayed.push_back(items.back());
  }
  DestroyMenu(menu);
  EXPECT_EQ(items, (std::vector<std::wstring>{L"Back", L"Forward", L"Reload", L"Cut", L"Copy",
                                              L"Paste", L"Select all", L"Print\u2026"}));
  EXPECT_EQ(grayed, std::vector<std::wstring>{L"Paste"});
  // Building the menu asks the page for its states but must not keep a reference to it.
  EXPECT_EQ(page.references, 1U);
}

// Six calls, three runs: the dismissed menu, Back without a control and Cut without a page must
// pass without reaching the page or failing. Printing asks for OLECMDEXECOPT_PROMPTUSER, so that
// the user sees the print dialog first, while copying and selecting take the default.
TEST(PageMenuTest, EditingAndPrintingRunThroughThePage) {
  PageCommands page;
  RunPageMenuItem(kMenuCopy, &page, nullptr);
  RunPageMenuItem(kMenuSelectAll, &page, nullptr);
  RunPageMenuItem(kMenuPrint, &page, nullptr);
  RunPageMenuItem(0, &page, nullptr);          // the menu dismissed
  RunPageMenuItem(kMenuBack, &page, nullptr);  // no control: nothing
  RunPageMenuItem(kMenuCut, nullptr, nullptr);
  const std::vector<std::pair<DWORD, DWORD>> expected = {
      {OLECMDID_COPY, OLECMDEXECOPT_DODEFAULT},
      {OLECMDID_SELECTALL, OLECMDEXECOPT_DODEFAULT},
      {OLECMDID_PRINT, OLECMDEXECOPT_PROMPTUSER}};
  EXPECT_EQ(page.runs, expected);
}

// The document mode is keyed by the program's file name; the tests use names
// of their own and remove them again.
class BrowserEmulationTest : public ::testing::Test {
 protected:
  static constexpr wchar_t kKey[] =
      L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
  static constexpr wchar_t kProgram[] = L"ostrel-emulation-test.exe";

  // Cleans up before the test as well, in case a run that broke off left a value behind.
  void SetUp() override { Remove(); }
  void TearDown() override { Remove(); }
  // The results are ignored because the value is often not there. Both roots are cleared, since a
  // value in either one counts as a choice already made.
  static void Remove() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kProgram);
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kKey, kProgram);
  }
  // Writing under HKEY_LOCAL_MACHINE needs the rights for it; without them the assertion here
  // reports the failure.
  static void Put(HKEY root, DWORD mode) {
    ASSERT_EQ(RegSetKeyValueW(root, kKey, kProgram, REG_DWORD, &mode, sizeof(mode)), ERROR_SUCCESS);
  }
  // The current user's value, or -1 when there is none.
  static long long Read() {
    // RRF_RT_REG_DWORD turns down a value of another type, which then reads as -1 too. The wider
    // return type keeps -1 apart from every DWORD.
    DWORD mode = 0;
    DWORD size = sizeof(mode);
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, kProgram, RRF_RT_REG_DWORD, nullptr, &mode, &size) !=
        ERROR_SUCCESS)
      return -1;
    return mode;
  }
};

TEST_F(BrowserEmulationTest, TheCurrentModeIsWrittenOnceAndAChoiceMadeBeforeHolds) {
  EXPECT_EQ(EnsureBrowserEmulation(kProgram), EmulationResult::kWritten);
  EXPECT_EQ(Read(), 11001);
  EXPECT_EQ(EnsureBrowserEmulation(kProgram), EmulationResult::kAlreadySet);

  Remove();
  // Differs from the 11001 written above, so reading 10000 back proves that the call left the
  // user's choice alone.
  Put(HKEY_CURRENT_USER, 10000);
  EXPECT_EQ(EnsureBrowserEmulation(kProgram), EmulationResult::kAlreadySet);
  EXPECT_EQ(Read(), 10000);

  // Setup's value for the machine is not overruled for the user.
  Remove();
  Put(HKEY_LOCAL_MACHINE, 11001);
  EXPECT_EQ(EnsureBrowserEmulation(kProgram), EmulationResult::kAlreadySet);
  // Read looks at the current user's root alone, so -1 means that nothing was written beside the
  // machine's value.
  EXPECT_EQ(Read(), -1);

  // An empty name gives no program to key the value by, and the call reports failure instead of
  // writing.
  EXPECT_EQ(EnsureBrowserEmulation(L""), EmulationResult::kFailed);
}

}  // namespace
}  // namespace browser::webbrowser
