#include <gtk/gtk.h>

#include "vcl/Backend.h"
#include "vcl/ExtCtrls.h"
#include "vcl/gtk/GtkWindowPeer.h"
#include "vcl/gtk/Pixbuf.h"

namespace vcl::gtk {
namespace {

// Draws the picture centred on the form's colour, scaled down only when the
// client area is smaller than the picture.
class GtkImagePeer final : public backend::ImagePeer {
 public:
  explicit GtkImagePeer(GtkWindowPeer& parent) : area_(gtk_drawing_area_new()) {
    g_object_ref_sink(area_);
    g_signal_connect(area_, "draw", G_CALLBACK(OnDraw), this);
    parent.AddClientWidget(area_);
    gtk_widget_show(area_);
  }

  ~GtkImagePeer() override {
    g_signal_handlers_disconnect_by_data(area_, this);
    if (picture_ != nullptr) g_object_unref(picture_);
    g_object_unref(area_);
  }

  void SetPicture(Bitmap picture) override {
    if (picture_ != nullptr) g_object_unref(picture_);
    picture_ = PixbufFromBitmap(picture);
    gtk_widget_queue_draw(area_);
  }

  void SetVisible(bool visible) override { gtk_widget_set_visible(area_, visible); }

 private:
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    auto* self = static_cast<GtkImagePeer*>(data);
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (self->picture_ == nullptr) return TRUE;
    const Rect place = PlacePicture(gdk_pixbuf_get_width(self->picture_),
                                    gdk_pixbuf_get_height(self->picture_), width, height);
    if (place.width <= 0 || place.height <= 0) return TRUE;
    GdkPixbuf* shown = self->picture_;
    const bool scaled = place.width != gdk_pixbuf_get_width(shown);
    if (scaled)
      shown = gdk_pixbuf_scale_simple(shown, place.width, place.height, GDK_INTERP_BILINEAR);
    gdk_cairo_set_source_pixbuf(cr, shown, place.x, place.y);
    cairo_paint(cr);
    if (scaled) g_object_unref(shown);
    return TRUE;
  }

  GtkWidget* area_;
  GdkPixbuf* picture_ = nullptr;
};

}  // namespace
}  // namespace vcl::gtk

std::unique_ptr<vcl::backend::ImagePeer> vcl::backend::CreateImagePeer(TImage&,
                                                                       WindowPeer& parent) {
  return std::make_unique<gtk::GtkImagePeer>(static_cast<gtk::GtkWindowPeer&>(parent));
}
