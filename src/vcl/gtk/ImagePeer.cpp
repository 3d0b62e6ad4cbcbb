#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

#include "os/gtk/Accessible.h"
#include "text/Translate.h"
#include "vcl/Backend.h"
#include "vcl/ExtCtrls.h"
#include "vcl/gtk/GtkWindowPeer.h"
#include "vcl/gtk/Pixbuf.h"

namespace vcl::gtk {
namespace {

// Draws the picture centred on the form's colour, scaled down only when the
// client area is smaller than the picture.
//
// The picture is the logo that the window shows while it has no page to show:
// for assistive technologies it is an image named for what is going on, read
// from the widgets over it. Until one of them has covered it the program is
// starting, also while the page's view lies over it with nothing in it yet (its
// first page is on its way); when the one that covered it (the page) goes, or
// the view goes before its first page came, the window waits for the
// application to answer.
class GtkImagePeer final : public backend::ImagePeer {
 public:
  explicit GtkImagePeer(GtkWindowPeer& parent)
      : parent_(parent), title_(parent.Form().Caption), area_(gtk_drawing_area_new()) {
    g_object_ref_sink(area_);
    g_signal_connect(area_, "draw", G_CALLBACK(OnDraw), this);
    // A window moved to a monitor of another scale draws the picture for it.
    g_signal_connect_swapped(area_, "notify::scale-factor", G_CALLBACK(gtk_widget_queue_draw),
                             area_);
    atk_object_set_role(gtk_widget_get_accessible(area_), ATK_ROLE_IMAGE);
    parent.AddClientWidget(area_);
    parent.WatchClientWidgets([this] { NameForWhatIsShown(); });
    NameForWhatIsShown();
    gtk_widget_show(area_);
  }

  ~GtkImagePeer() override {
    parent_.WatchClientWidgets(nullptr);
    g_signal_handlers_disconnect_by_data(area_, this);
    if (picture_ != nullptr) g_object_unref(picture_);
    for (Sharper& sharper : sharper_) {
      if (sharper.decoded != nullptr) g_object_unref(sharper.decoded);
    }
    g_object_unref(area_);
  }

  void SetPicture(Bitmap picture) override {
    if (picture_ != nullptr) g_object_unref(picture_);
    picture_ = PixbufFromBitmap(picture);
    gtk_widget_queue_draw(area_);
  }

  void SetSharperPictures(std::vector<ostrel::resources::ScaledPicture> pictures) override {
    for (Sharper& sharper : sharper_) {
      if (sharper.decoded != nullptr) g_object_unref(sharper.decoded);
    }
    sharper_.clear();
    for (const auto& picture : pictures) sharper_.push_back({picture.scale, picture.png, nullptr});
    gtk_widget_queue_draw(area_);
  }

  void SetVisible(bool visible) override { gtk_widget_set_visible(area_, visible); }

 private:
  // What lies over the picture filling the whole client area: something to
  // see (`covered`), or only a widget with nothing in it yet (`emptyOver`).
  struct Over {
    bool covered = false;
    bool emptyOver = false;
  };
  Over WhatIsOver() const {
    GtkWidget* container = gtk_widget_get_parent(area_);
    if (container == nullptr) return {};
    struct Search {
      GtkWidget* picture;
      Over over;
    } search{area_, {}};
    gtk_container_forall(
        GTK_CONTAINER(container),
        [](GtkWidget* child, gpointer data) {
          auto* s = static_cast<Search*>(data);
          if (child == s->picture || !gtk_widget_get_visible(child) ||
              gtk_widget_get_halign(child) != GTK_ALIGN_FILL ||
              gtk_widget_get_valign(child) != GTK_ALIGN_FILL)
            return;
          if (GtkWindowPeer::ClientWidgetEmpty(child))
            s->over.emptyOver = true;
          else
            s->over.covered = true;
        },
        &search);
    return search.over;
  }

  void NameForWhatIsShown() {
    const Over over = WhatIsOver();
    if (over.covered) everCovered_ = true;
    if (over.emptyOver) everEmptyOver_ = true;
    std::string name;
    if (over.covered)
      name = title_;  // beneath the page: only the logo
    else if (everCovered_ || (everEmptyOver_ && !over.emptyOver))
      name = _("Waiting for the application");
    else
      name = text::Format(_("{name} is starting"), {{"name", title_}});
    if (name == name_) return;
    name_ = name;
    os::gtk::SetAccessibleName(area_, name_.c_str());
  }

  // The larger drawing for a screen at `scale` (the smallest that is at least
  // as large, else the largest), decoded on first use; nullptr at 100 %.
  GdkPixbuf* SharperFor(int scale) {
    if (scale <= 1 || sharper_.empty()) return nullptr;
    Sharper* chosen = &sharper_.back();
    for (Sharper& sharper : sharper_) {
      if (sharper.scale >= scale) {
        chosen = &sharper;
        break;
      }
    }
    if (chosen->decoded == nullptr) chosen->decoded = PixbufFromPng(chosen->png);
    return chosen->decoded;
  }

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
    // Above 100 % the place (in logical pixels) spans more pixels of the
    // screen than the picture has: a larger drawing fills them.
    if (GdkPixbuf* sharper = self->SharperFor(gtk_widget_get_scale_factor(widget))) {
      cairo_save(cr);
      cairo_translate(cr, place.x, place.y);
      cairo_scale(cr, static_cast<double>(place.width) / gdk_pixbuf_get_width(sharper),
                  static_cast<double>(place.height) / gdk_pixbuf_get_height(sharper));
      gdk_cairo_set_source_pixbuf(cr, sharper, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint(cr);
      cairo_restore(cr);
      return TRUE;
    }
    GdkPixbuf* shown = self->picture_;
    const bool scaled = place.width != gdk_pixbuf_get_width(shown);
    if (scaled)
      shown = gdk_pixbuf_scale_simple(shown, place.width, place.height, GDK_INTERP_BILINEAR);
    gdk_cairo_set_source_pixbuf(cr, shown, place.x, place.y);
    cairo_paint(cr);
    if (scaled) g_object_unref(shown);
    return TRUE;
  }

  GtkWindowPeer& parent_;
  const std::string title_;
  GtkWidget* area_;
  GdkPixbuf* picture_ = nullptr;
  struct Sharper {
    int scale;
    TResourceBytes png;
    GdkPixbuf* decoded;
  };
  std::vector<Sharper> sharper_;
  bool everCovered_ = false;
  bool everEmptyOver_ = false;
  std::string name_;
};

}  // namespace
}  // namespace vcl::gtk

std::unique_ptr<vcl::backend::ImagePeer> vcl::backend::CreateImagePeer(TImage&,
                                                                       WindowPeer& parent) {
  return std::make_unique<gtk::GtkImagePeer>(static_cast<gtk::GtkWindowPeer&>(parent));
}
