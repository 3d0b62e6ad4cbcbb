// The system's ANSI code page, as the single-byte ("A") calls read their text.
#include "os/AnsiText.h"

#include <climits>

#include "win/WinTypes.h"

namespace os {
namespace {

// Appends the ANSI form of `wide`, whose length fits the system call's int.
void AppendAnsi(std::string& out, std::u16string_view wide) {
  const auto* units = reinterpret_cast<const wchar_t*>(wide.data());
  const int length = static_cast<int>(wide.size());
  // No default character given: the code page's own (usually "?") stands in for
  // what it lacks.
  const int needed = ::WideCharToMultiByte(CP_ACP, 0, units, length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return;
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(needed));
  const int written =
      ::WideCharToMultiByte(CP_ACP, 0, units, length, out.data() + start, needed, nullptr, nullptr);
  out.resize(start + static_cast<std::size_t>(written > 0 ? written : 0));
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

std::string WideToAnsi(std::u16string_view wide) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  std::string out;
  // The system call counts in int, on both sides; a piece of a quarter of that
  // fits even where a unit takes more than one byte. Pieces never split a
  // surrogate pair.
  constexpr std::size_t kMaxPiece = INT_MAX / 4;
  while (wide.size() > kMaxPiece) {
    std::size_t piece = kMaxPiece;
    if (IsHighSurrogate(wide[piece - 1])) --piece;
    AppendAnsi(out, wide.substr(0, piece));
    wide.remove_prefix(piece);
  }
  if (!wide.empty()) AppendAnsi(out, wide);
  return out;
}

bool IsDBCSLeadByte(unsigned char byte) { return ::IsDBCSLeadByte(byte) != FALSE; }

}  // namespace os
