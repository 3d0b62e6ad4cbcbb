// The page's context menu: what a user of this window needs, and nothing that
// opens tools outside it (source view, encodings, properties).
#pragma once

#include <docobj.h>
#include <exdisp.h>

namespace browser::webbrowser {

enum PageMenuItem : UINT {
  kMenuBack = 1,
  kMenuForward,
  kMenuReload,
  kMenuCut,
  kMenuCopy,
  kMenuPaste,
  kMenuSelectAll,
  kMenuPrint,
};

// The menu, with the editing and printing items enabled as the page's command
// target says (all enabled without one). The caller destroys it.
HMENU BuildPageMenu(IOleCommandTarget* page);

// Carries out `item`: the history steps and reload on the control, the rest
// through the page's command target. Unknown items and absent targets do
// nothing.
void RunPageMenuItem(UINT item, IOleCommandTarget* page, IWebBrowser2* browser);

// Shows the menu at `screen` for `owner` and carries out the choice.
void ShowPageMenu(HWND owner, POINT screen, IOleCommandTarget* page, IWebBrowser2* browser);

}  // namespace browser::webbrowser
