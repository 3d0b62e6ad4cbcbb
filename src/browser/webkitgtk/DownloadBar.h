// A slim bar along the foot of a window's content, a row per download: its
// name, the bytes so far, a progress bar and Cancel while it runs; once saved,
// Open and Show in folder; once it failed, why. The oldest rows that ended
// give way when several downloads run, so the bar stays a few rows high.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace browser::webkitgtk {

class DownloadBar {
 public:
  using RowId = unsigned;

  // The bar of the window holding `widget`, made on first use; nullptr when
  // the window's content is no overlay to show it over.
  static DownloadBar* Of(GtkWidget* widget);

  // A running download's row; `cancel` is its button's action.
  RowId Add(const std::string& name, std::function<void()> cancel);
  // `total` 0 when the server did not say.
  void Progress(RowId row, std::uint64_t received, std::uint64_t total, double fraction);
  // Saved at `path`: the row offers to open it or show it in its folder.
  void Saved(RowId row, const std::string& path);
  // Ended without a file: the row says `text`, then goes.
  void Ended(RowId row, const std::string& text);
  // A row with `text` alone (a download refused before it ran), for a while.
  void Notice(const std::string& text);

  ~DownloadBar();
  DownloadBar(const DownloadBar&) = delete;
  DownloadBar& operator=(const DownloadBar&) = delete;

 private:
  struct Row;
  explicit DownloadBar(GtkWidget* overlay);
  Row* Find(RowId id);
  Row& NewRow(const std::string& text);
  static void DescribeRow(Row& row);
  void Remove(RowId id);
  void RemoveLater(RowId id, guint seconds);
  void Trim();
  void UpdateVisibility();
  void Raise();

  GtkWidget* box_ = nullptr;  // weak: the overlay owns it
  RowId next_ = 1;
  std::vector<Row*> rows_;
};

}  // namespace browser::webkitgtk
