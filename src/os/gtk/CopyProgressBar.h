// A slim bar along the foot of a window's content: what the copies are doing,
// with a button to stop them; afterwards, which items were not copied and why.
#pragma once

#include <functional>
#include <string>

#include <gtk/gtk.h>

namespace os::gtk {

class CopyProgressBar {
 public:
  explicit CopyProgressBar(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~CopyProgressBar();
  CopyProgressBar(const CopyProgressBar&) = delete;
  CopyProgressBar& operator=(const CopyProgressBar&) = delete;

  // The window over whose content the bar shows; held weakly.
  void SetHost(GtkWidget* widget);
  // `fraction` of the bytes, or below 0 when their total is not known.
  void ShowProgress(const std::string& text, double fraction);
  // After Cancel, until the copy being made takes note: a copy blocked on a
  // source that stopped answering may take long, and the bar says so at once.
  void ShowStopping();
  // Stays until dismissed or for a few seconds.
  void ShowReport(const std::string& text);
  void Hide();
  [[nodiscard]] bool Visible() const;
  [[nodiscard]] bool Reporting() const { return reporting_; }
  // Whether `window` is the host's or inside it (a dialog over it is not).
  [[nodiscard]] bool InHost(GdkWindow* window) const;

 private:
  bool Build();
  void DescribeForAssistiveTechnologies();
  void DescribeState(const std::string& text, const char* buttonDoes);
  static void OnButton(GtkButton*, gpointer data);
  static gboolean OnReportTimeout(gpointer data);

  std::function<void()> cancel_;
  GtkWidget* host_ = nullptr;  // weak
  GtkWidget* bar_ = nullptr;   // weak: the host's overlay owns it
  GtkWidget* label_ = nullptr;
  GtkWidget* progress_ = nullptr;
  GtkWidget* button_ = nullptr;
  bool reporting_ = false;
  guint reportTimeout_ = 0;
};

}  // namespace os::gtk
