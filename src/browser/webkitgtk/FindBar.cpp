/*
 * Connects a text entry to the engine's find controller and words the outcome beside it. An edit
 * restarts the counter and asks the engine for both a count and a search; Enter, F3 and Escape
 * step through the matches or close the bar. The engine's answers come back as signals, which feed
 * the counter, mark the entry and rewrite the label. The direction of a step is left in step_
 * before the engine is asked and taken out when a match is found.
 */
#include "browser/webkitgtk/FindBar.h"

#include <utility>

#include "os/gtk/Accessible.h"
#include "text/Translate.h"

namespace browser::webkitgtk {
namespace {

constexpr guint32 kFindOptions =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
constexpr guint kMaxMatchesCounted = 1000;
constexpr int kMargin = 8;
constexpr int kEntryChars = 24;

}  // namespace

FindBar::FindBar(WebKitWebView* view)
    : view_(view),
      finder_(webkit_web_view_get_find_controller(view)),
      bar_(gtk_frame_new(nullptr)),
      entry_(gtk_entry_new()),
      count_(gtk_label_new(nullptr)) {
  // Held until this is gone, also when the window destroyed them before.
  g_object_ref(finder_);
  // A new widget has a floating reference; sinking it makes that reference this object's own, so
  // the containers below add theirs on top.
  g_object_ref_sink(bar_);
  g_object_ref_sink(entry_);
  g_object_ref_sink(count_);
  gtk_widget_set_halign(bar_, GTK_ALIGN_END);
  gtk_widget_set_valign(bar_, GTK_ALIGN_START);
  gtk_widget_set_margin_top(bar_, kMargin);
  gtk_widget_set_margin_end(bar_, kMargin);
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), kEntryChars);
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry_), _("Find in page"));
  gtk_entry_set_icon_from_icon_name(GTK_ENTRY(entry_), GTK_ENTRY_ICON_PRIMARY,
                                    "edit-find-symbolic");
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kMargin);
  gtk_box_pack_start(GTK_BOX(row), entry_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(row), count_, FALSE, FALSE, 0);
  gtk_widget_set_margin_end(count_, kMargin);
  gtk_container_add(GTK_CONTAINER(bar_), row);
  gtk_widget_show_all(row);
  // The row is shown while the bar around it stays hidden, and a gtk_widget_show_all() on the
  // window does not open the bar.
  gtk_widget_set_no_show_all(bar_, TRUE);
  DescribeForAssistiveTechnologies();
  g_signal_connect(entry_, "changed", G_CALLBACK(OnChanged), this);
  g_signal_connect(entry_, "key-press-event", G_CALLBACK(OnKeyPress), this);
  g_signal_connect(finder_, "found-text", G_CALLBACK(OnFound), this);
  g_signal_connect(finder_, "failed-to-find-text", G_CALLBACK(OnNotFound), this);
  g_signal_connect(finder_, "counted-matches", G_CALLBACK(OnCounted), this);
}

FindBar::~FindBar() {
  // The finder and the entry may outlive this object, so their handlers go while the references
  // below still keep both alive.
  g_signal_handlers_disconnect_by_data(finder_, this);
  g_signal_handlers_disconnect_by_data(entry_, this);
  g_object_unref(entry_);
  g_object_unref(count_);
  g_object_unref(bar_);
  g_object_unref(finder_);
}

// A tool bar with a search field, whose count ("3 of 12") describes it; the
// keys are said in the field's description, as the bar has no buttons.
void FindBar::DescribeForAssistiveTechnologies() {
  os::gtk::DescribeWidget(bar_, ATK_ROLE_TOOL_BAR, _("Find in page"), nullptr);
  os::gtk::SetAccessibleName(entry_, _("Find in page"));
  os::gtk::SetAccessibleDescription(
      entry_, _("Enter or F3 finds the next match, Shift+Enter the one before; Escape closes "
                "the bar and goes back to the page"));
  os::gtk::SetAccessibleName(count_, _("Matches"));
  AtkObject* entry = gtk_widget_get_accessible(entry_);
  AtkObject* count = gtk_widget_get_accessible(count_);
  // ATK does not mirror a relation, so each side is told of the other.
  atk_object_add_relationship(entry, ATK_RELATION_DESCRIBED_BY, count);
  atk_object_add_relationship(count, ATK_RELATION_DESCRIPTION_FOR, entry);
}

bool FindBar::IsOpen() const { return gtk_widget_get_visible(bar_) != FALSE; }

void FindBar::Open() {
  gtk_widget_show(bar_);
  gtk_widget_grab_focus(entry_);
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
  // Showing the bar emits no "changed", and Close() has ended the earlier search, so text still in
  // the entry is searched again from here.
  OnChanged(GTK_EDITABLE(entry_), this);
}

// On a closed bar Open() itself starts the search, which selects the first match, so no step is
// added to it.
void FindBar::FindNext() {
  if (!IsOpen()) {
    Open();
    return;
  }
  // Set before the engine is asked, so that OnFound() knows which way the selection moved.
  step_ = 1;
  webkit_find_controller_search_next(finder_);
}

void FindBar::FindPrevious() {
  if (!IsOpen()) {
    Open();
    return;
  }
  step_ = -1;
  webkit_find_controller_search_previous(finder_);
}

void FindBar::Close() {
  webkit_find_controller_search_finish(finder_);
  gtk_widget_hide(bar_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::ShowMatchFound(bool found) {
  GtkStyleContext* style = gtk_widget_get_style_context(entry_);
  if (found)
    gtk_style_context_remove_class(style, GTK_STYLE_CLASS_ERROR);
  else
    gtk_style_context_add_class(style, GTK_STYLE_CLASS_ERROR);
}

void FindBar::OnChanged(GtkEditable*, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  const char* text = gtk_entry_get_text(GTK_ENTRY(self->entry_));
  self->matches_.Restart();
  self->step_ = 0;
  // With no text there is no search to answer, so the error look and the old count are cleared
  // here; after Restart() the label is empty.
  if (text == nullptr || text[0] == '\0') {
    webkit_find_controller_search_finish(self->finder_);
    self->ShowMatchFound(true);
    self->ShowCount();
    return;
  }
  // Two separate requests with the same options and limit. FindCount reaches "1 of 12" whichever
  // answer is handled first.
  webkit_find_controller_count_matches(self->finder_, text, kFindOptions, kMaxMatchesCounted);
  webkit_find_controller_search(self->finder_, text, kFindOptions, kMaxMatchesCounted);
}

gboolean FindBar::OnKeyPress(GtkWidget*, GdkEventKey* key, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  // TRUE ends the key's handling, so neither the switch below nor the entry's own handler acts on
  // it.
  if (self->ignored_ && self->ignored_(*key)) return TRUE;
  const bool shift = (key->state & GDK_SHIFT_MASK) != 0;
  switch (key->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_F3:
      if (shift)
        self->FindPrevious();
      else
        self->FindNext();
      return TRUE;
    case GDK_KEY_Escape:
      self->Close();
      return TRUE;
    default:
      // Other keys go on to the entry, where typing leads to OnChanged().
      return FALSE;
  }
}

void FindBar::OnFound(WebKitFindController*, guint, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  self->ShowMatchFound(true);
  // The step is used up by its answer: on match 3 of 12, a step of 1 shows "4 of 12", and step_ is
  // 0 again.
  self->matches_.Selected(std::exchange(self->step_, 0));
  self->ShowCount();
}

void FindBar::OnNotFound(WebKitFindController*, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  self->ShowMatchFound(false);
  self->matches_.NotFound();
  self->ShowCount();
}

void FindBar::OnCounted(WebKitFindController*, guint count, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  // The limit must be the one given to the count request, as a count above it is worded "more
  // than".
  self->matches_.SetTotal(count, kMaxMatchesCounted);
  self->ShowCount();
}

void FindBar::ShowCount() { gtk_label_set_text(GTK_LABEL(count_), matches_.Text().c_str()); }

}  // namespace browser::webkitgtk
