// What assistive technologies (screen readers, magnifiers) learn about the
// launcher's own widgets: a name, a role and a description on each widget's
// accessible object, which the desktop's accessibility bridge publishes. The
// texts come translated; a null text leaves GTK's own.
#pragma once

#include <gtk/gtk.h>

namespace os::gtk {

inline void SetAccessibleName(GtkWidget* widget, const char* name) {
  if (name != nullptr) atk_object_set_name(gtk_widget_get_accessible(widget), name);
}

inline void SetAccessibleDescription(GtkWidget* widget, const char* description) {
  if (description != nullptr)
    atk_object_set_description(gtk_widget_get_accessible(widget), description);
}

inline void DescribeWidget(GtkWidget* widget, AtkRole role, const char* name,
                           const char* description) {
  atk_object_set_role(gtk_widget_get_accessible(widget), role);
  SetAccessibleName(widget, name);
  SetAccessibleDescription(widget, description);
}

// `label` names `target` for assistive technologies, as a label names its field.
inline void LabelFor(GtkWidget* label, GtkWidget* target) {
  AtkObject* from = gtk_widget_get_accessible(label);
  AtkObject* to = gtk_widget_get_accessible(target);
  atk_object_add_relationship(from, ATK_RELATION_LABEL_FOR, to);
  atk_object_add_relationship(to, ATK_RELATION_LABELLED_BY, from);
}

// Says what the answer `response` of `dialog` does, beside its button's label.
inline void DescribeAnswer(GtkWidget* dialog, gint response, const char* description) {
  if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response))
    SetAccessibleDescription(button, description);
}

}  // namespace os::gtk
