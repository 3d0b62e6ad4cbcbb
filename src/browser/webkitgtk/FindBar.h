// A small bar over the page's top right corner to find text in the page: Enter
// and F3 find the next match, with Shift the one before, Escape closes the bar
// and gives the page its focus back. Beside the text, which match of how many
// is selected ("3 of 12").
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "browser/webkitgtk/FindCount.h"

namespace browser::webkitgtk {

class FindBar {
 public:
  explicit FindBar(WebKitWebView* view);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // The bar, hidden until opened; its owner places it over the page.
  GtkWidget* Widget() const { return bar_; }

  // Shows the bar with its text selected, so that typing replaces it.
  void Open();
  // Opened first when closed: F3 on the page starts from the bar.
  void FindNext();
  void FindPrevious();
  void Close();

  // Keys for which `ignored` is true pass the bar by (keys the page had).
  void IgnoreKeys(std::function<bool(const GdkEventKey&)> ignored) {
    ignored_ = std::move(ignored);
  }

 private:
  static void OnChanged(GtkEditable*, gpointer self);
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* key, gpointer self);
  static void OnFound(WebKitFindController*, guint, gpointer self);
  static void OnNotFound(WebKitFindController*, gpointer self);
  static void OnCounted(WebKitFindController*, guint count, gpointer self);
  void ShowCount();
  void DescribeForAssistiveTechnologies();
  bool IsOpen() const;
  void ShowMatchFound(bool found);

  WebKitWebView* view_;
  WebKitFindController* finder_;
  GtkWidget* bar_;
  GtkWidget* entry_;
  GtkWidget* count_;
  FindCount matches_;
  // The step of the search under way: 0 for a new text, +1 next, -1 before.
  int step_ = 0;
  std::function<bool(const GdkEventKey&)> ignored_;
};

}  // namespace browser::webkitgtk
