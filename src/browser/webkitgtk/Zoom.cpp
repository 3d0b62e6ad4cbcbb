#include "browser/webkitgtk/Zoom.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace browser::webkitgtk {
namespace {

// The steps a browser offers: fine near 100 %, coarser further away.
constexpr std::array<int, 13> kSteps = {30, 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};

constexpr const char* kFileName = "/zoom";

}  // namespace

int ZoomInPercent(int percent) {
  const auto* next = std::upper_bound(kSteps.begin(), kSteps.end(), percent);
  return next == kSteps.end() ? kZoomMaxPercent : *next;
}

int ZoomOutPercent(int percent) {
  const auto* below = std::lower_bound(kSteps.begin(), kSteps.end(), percent);
  return below == kSteps.begin() ? kZoomMinPercent : *(below - 1);
}

std::optional<int> ParseZoomPercent(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  if (text.empty() || text.size() > 9) return std::nullopt;
  int percent = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), percent);
  if (error != std::errc() || end != text.data() + text.size() || percent <= 0) return std::nullopt;
  return std::clamp(percent, kZoomMinPercent, kZoomMaxPercent);
}

int ZoomStore::Load() const {
  if (folder_.empty()) return kZoomDefaultPercent;
  std::ifstream in(folder_ + kFileName, std::ios::binary);
  if (!in) return kZoomDefaultPercent;
  std::ostringstream text;
  text << in.rdbuf();
  return ParseZoomPercent(text.str()).value_or(kZoomDefaultPercent);
}

bool ZoomStore::Save(int percent) const {
  if (folder_.empty()) return false;
  const std::string path = folder_ + kFileName;
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << std::clamp(percent, kZoomMinPercent, kZoomMaxPercent) << '\n';
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace browser::webkitgtk
