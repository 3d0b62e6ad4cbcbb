/*
 * Builds the page's context menu, shows it and carries out the chosen item. The item numbers tie
 * the steps together: the menu returns one, and RunPageMenuItem maps it to a call on the browser
 * or to a command for the page. The page's command target is asked for item states each time a
 * menu is built, so nothing is kept between two showings.
 */
#include "browser/webbrowser/PageMenu.h"

#include <array>

#include "text/Translate.h"
#include "vcl/win32/WideText.h"

namespace browser::webbrowser {
namespace {

struct PageCommand {
  PageMenuItem item;
  OLECMDID command;
};

// The items that the page's command target carries out and answers for.
constexpr std::array<PageCommand, 5> kPageCommands{{
    {kMenuCut, OLECMDID_CUT},
    {kMenuCopy, OLECMDID_COPY},
    {kMenuPaste, OLECMDID_PASTE},
    {kMenuSelectAll, OLECMDID_SELECTALL},
    {kMenuPrint, OLECMDID_PRINT},
}};

bool Enabled(IOleCommandTarget* page, OLECMDID command) {
  if (page == nullptr) return true;
  // The flags start at 0, so a target that succeeds without filling them in leaves the item
  // grayed, as a failed query does.
  OLECMD state{static_cast<ULONG>(command), 0};
  if (FAILED(page->QueryStatus(nullptr, 1, &state, nullptr))) return false;
  return (state.cmdf & OLECMDF_ENABLED) != 0;
}

// `label` in the user's language already (from _()).
void Append(HMENU menu, UINT item, const char* label, bool enabled = true) {
  AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), item,
              vcl::win32::Wide(label).c_str());
}

void Separate(HMENU menu) { AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); }

}  // namespace

HMENU BuildPageMenu(IOleCommandTarget* page) {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return nullptr;
  // The history steps stay enabled: a step with nowhere to go does nothing.
  Append(menu, kMenuBack, _("Back"));
  Append(menu, kMenuForward, _("Forward"));
  Append(menu, kMenuReload, _("Reload"));
  Separate(menu);
  Append(menu, kMenuCut, _("Cut"), Enabled(page, OLECMDID_CUT));
  Append(menu, kMenuCopy, _("Copy"), Enabled(page, OLECMDID_COPY));
  Append(menu, kMenuPaste, _("Paste"), Enabled(page, OLECMDID_PASTE));
  Separate(menu);
  Append(menu, kMenuSelectAll, _("Select all"), Enabled(page, OLECMDID_SELECTALL));
  Separate(menu);
  Append(menu, kMenuPrint, _("Print\u2026"), Enabled(page, OLECMDID_PRINT));
  return menu;
}

void RunPageMenuItem(UINT item, IOleCommandTarget* page, IWebBrowser2* browser) {
  // Without a browser the history items fall through to the table below, match nothing there and
  // end without effect.
  if (browser != nullptr) {
    switch (item) {
      case kMenuBack:
        browser->GoBack();
        return;
      case kMenuForward:
        browser->GoForward();
        return;
      case kMenuReload:
        browser->Refresh();
        return;
      default:
        break;
    }
  }
  if (page == nullptr) return;
  // Item 0, a menu dismissed without a choice, also ends here unmatched, since the item numbers
  // start at 1.
  for (const PageCommand& command : kPageCommands) {
    if (command.item != item) continue;
    // Printing asks the user first, as the engine's own menu does.
    const auto option =
        command.command == OLECMDID_PRINT ? OLECMDEXECOPT_PROMPTUSER : OLECMDEXECOPT_DODEFAULT;
    page->Exec(nullptr, command.command, option, nullptr, nullptr);
    return;
  }
}

void ShowPageMenu(HWND owner, POINT screen, IOleCommandTarget* page, IWebBrowser2* browser) {
  HMENU menu = BuildPageMenu(page);
  if (menu == nullptr) return;
  // TPM_RETURNCMD makes the call wait and return the item number instead of posting WM_COMMAND to
  // the owner; TPM_NONOTIFY keeps the menu's other notifications from it too.
  const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(
      menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, owner, nullptr));
  // Only the number is needed from here on, so the menu goes before the command runs, which for
  // printing may wait on a dialog.
  DestroyMenu(menu);
  RunPageMenuItem(chosen, page, browser);
}

}  // namespace browser::webbrowser
