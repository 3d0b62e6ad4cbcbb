/*
 * Sorts load errors into network faults and the rest, and supplies the address and the HTML of the
 * page that stands in for a failed load.
 */
#include "browser/webkitgtk/ErrorPage.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include "resources/Resources.h"

namespace browser::webkitgtk {

bool IsNetworkFailure(const GError* error) {
  if (error == nullptr) return false;
  // Cancellation shares this domain with real faults such as a refused connection or a timeout, so
  // it alone is taken out.
  if (error->domain == G_IO_ERROR) return error->code != G_IO_ERROR_CANCELLED;
  if (error->domain == G_RESOLVER_ERROR) return true;
  if (error->domain == WEBKIT_NETWORK_ERROR)
    return error->code == WEBKIT_NETWORK_ERROR_FAILED ||
           error->code == WEBKIT_NETWORK_ERROR_TRANSPORT;
  // libsoup's own errors (a connection that breaks off mid-response) come in
  // domains of their own; the engine's policy, download and plug-in errors do not.
  const char* domain = g_quark_to_string(error->domain);
  return domain != nullptr && g_str_has_prefix(domain, "soup");
}

std::string ErrorPageAddress(const std::string& failedUri) {
  return "res://ostrel/neterror.html#" + failedUri;
}

std::string ErrorPageHtml() {
  // Built on the first call and kept; each call returns a copy.
  static const std::string html = [] {
    const ostrel::resources::Bytes logo = ostrel::resources::LogoPicture();
    gchar* base64 = g_base64_encode(logo.data, logo.size);
    // The logo is embedded as a data URI, so showing the page needs no further load.
    std::string page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Ostrel</title>"
        "<style>html,body{margin:0;height:100%;background:#fff;overflow:hidden}"
        "body{display:flex;align-items:center;justify-content:center}"
        "img{max-width:100%;max-height:100%}</style></head><body>"
        "<img alt=\"\" src=\"data:image/jpeg;base64,";
    page += base64;
    page += "\"></body></html>";
    g_free(base64);
    return page;
  }();
  return html;
}

}  // namespace browser::webkitgtk
