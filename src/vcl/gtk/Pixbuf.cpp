/*
 * Turns PNG bytes and packed RGB bitmaps into new GdkPixbufs, dropping each temporary GLib wrapper
 * before returning.
 */
#include "vcl/gtk/Pixbuf.h"

#include <gio/gio.h>

namespace vcl::gtk {

GdkPixbuf* PixbufFromPng(TResourceBytes png) {
  GInputStream* stream =
      g_memory_input_stream_new_from_data(png.data, static_cast<gssize>(png.size), nullptr);
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
  g_object_unref(stream);
  return pixbuf;
}

GdkPixbuf* PixbufFromBitmap(const Bitmap& bitmap) {
  GBytes* bytes = g_bytes_new(bitmap.rgb.data(), bitmap.rgb.size());
  // Rows are packed without padding: a picture 5 pixels wide has a stride of 15 bytes, not 16.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, FALSE, 8, bitmap.width,
                                                bitmap.height, bitmap.width * 3);
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace vcl::gtk
