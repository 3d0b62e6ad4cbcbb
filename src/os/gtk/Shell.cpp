// The desktop's default handlers through GIO. No shell runs, so nothing in the
// text can add a command or an argument. Windows' show mode has no counterpart:
// another program's window is its own affair on these desktops.
#include "os/Shell.h"

#include <cctype>
#include <string_view>

#include <gdk/gdk.h>
#include <gio/gio.h>

namespace os {
namespace {

// "scheme:" as RFC 3986 spells it. A single letter is a drive, not a scheme.
bool HasScheme(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  if (std::isalpha(static_cast<unsigned char>(text[0])) == 0) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (std::isalnum(c) == 0 && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

void OnLaunched(GObject*, GAsyncResult* result, gpointer) {
  // The outcome is not the launcher's concern; only collect it.
  g_app_info_launch_default_for_uri_finish(result, nullptr);
}

}  // namespace

BOOL ShellExecuteA(HWND, const char* verb, const char* file, const char*, const char*, int) {
  if (file == nullptr || file[0] == '\0') return FALSE;
  if (verb != nullptr && std::string_view(verb) != "open") return FALSE;
  gchar* uri = nullptr;
  if (HasScheme(file)) {
    uri = g_strdup(file);
  } else {
    GFile* path = g_file_new_for_path(file);
    uri = g_file_get_uri(path);
    g_object_unref(path);
  }
  GAppLaunchContext* context = nullptr;
  if (GdkDisplay* display = gdk_display_get_default())
    context = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display));
  g_app_info_launch_default_for_uri_async(uri, context, nullptr, OnLaunched, nullptr);
  if (context != nullptr) g_object_unref(context);
  g_free(uri);
  return TRUE;
}

}  // namespace os
