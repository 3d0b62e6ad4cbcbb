/*
 * Reduces a dropped list to local paths: GLib splits each address into host and path, and the path
 * is kept if the host is this machine.
 */
#include "os/gtk/DroppedUris.h"

#include <glib.h>

namespace os::gtk {
namespace {

bool IsThisMachine(const gchar* host, std::string_view hostName) {
  if (host == nullptr || *host == '\0') return true;
  const std::string name(hostName);
  return g_ascii_strcasecmp(host, "localhost") == 0 ||
         (!name.empty() && g_ascii_strcasecmp(host, name.c_str()) == 0);
}

}  // namespace

std::vector<std::string> LocalFilesIn(const std::vector<std::string>& uris,
                                      std::string_view hostName) {
  std::vector<std::string> files;
  for (const std::string& uri : uris) {
    gchar* host = nullptr;
    // Null for anything but a well-formed file address; g_free accepts null, so both are freed
    // either way.
    gchar* path = g_filename_from_uri(uri.c_str(), &host, nullptr);
    if (path != nullptr && IsThisMachine(host, hostName)) files.emplace_back(path);
    g_free(path);
    g_free(host);
  }
  return files;
}

}  // namespace os::gtk
