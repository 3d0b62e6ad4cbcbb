#include "LocalFileLink.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "OstrelConstants.h"

namespace ostrel::localapp {
namespace {

// The parts of an address, each with its own set of bytes the engine escapes.
enum class Part { kPath, kQuery, kFragment };

// What the engine (a URL parser of the WHATWG standard) does not keep as it is in each part of
// an http address: control bytes are dropped or escaped everywhere, '\' becomes '/' in the
// path, and the rest is escaped.
bool EngineChanges(std::uint8_t byte, Part part) {
  if (byte < 0x20 || byte == 0x7F) {
    return true;
  }
  switch (byte) {
    case '"':
    case '<':
    case '>':
      return true;
    case '`':
      return part != Part::kQuery;
    case '{':
    case '}':
    case '\\':
      return part == Part::kPath;
    case '\'':
      return part == Part::kQuery;
    default:
      return false;
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte an escape "%XY" at `at` stands for, if there is one.
std::optional<std::uint8_t> EscapedByte(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size() || text[at] != '%') {
    return std::nullopt;
  }
  const int high = HexValue(text[at + 1]);
  const int low = HexValue(text[at + 2]);
  if (high < 0 || low < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(high * 16 + low);
}

// Length of the well-formed UTF-8 character `next(0), next(1), ...` (no overlongs, no
// surrogates, nothing above U+10FFFF), 0 if there is none.
template <typename Next>
int Utf8Length(Next next) {
  const std::optional<std::uint8_t> lead = next(0);
  if (!lead) return 0;
  int length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (*lead >= 0xC2 && *lead <= 0xDF) {
    length = 2;
  } else if (*lead >= 0xE0 && *lead <= 0xEF) {
    length = 3;
    low = *lead == 0xE0 ? 0xA0 : 0x80;
    high = *lead == 0xED ? 0x9F : 0xBF;
  } else if (*lead >= 0xF0 && *lead <= 0xF4) {
    length = 4;
    low = *lead == 0xF0 ? 0x90 : 0x80;
    high = *lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    const std::optional<std::uint8_t> byte = next(i);
    if (!byte || *byte < (i == 1 ? low : 0x80) || *byte > (i == 1 ? high : 0xBF)) {
      return 0;
    }
  }
  return length;
}

// Whether the launcher would decode the text at `at` (a '%' of the path itself).
bool LauncherDecodes(std::string_view path, std::size_t at) {
  const std::optional<std::uint8_t> byte = EscapedByte(path, at);
  if (!byte) {
    return false;
  }
  return *byte == ' ' || Utf8Length([&](int i) {
                           return EscapedByte(path, at + 3 * static_cast<std::size_t>(i));
                         }) > 0;
}

// "." and ".." segments, however spelled, are resolved away by the engine.
bool IsDotSegment(std::string_view segment) {
  std::string dots;
  for (std::size_t i = 0; i < segment.size();) {
    if (segment[i] == '.') {
      dots += '.';
      ++i;
    } else if (EscapedByte(segment, i) == std::uint8_t{'.'}) {
      dots += '.';
      i += 3;
    } else {
      return false;
    }
  }
  return dots == "." || dots == "..";
}

std::string Describe(std::uint8_t byte) {
  if (byte < 0x20 || byte == 0x7F) {
    return "a control character";
  }
  return std::string("\"") + static_cast<char>(byte) + "\"";
}

}  // namespace

LocalFileLink MakeLocalFileLink(std::string_view absolutePath) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  const auto refuse = [](std::string problem) { return LocalFileLink{{}, std::move(problem)}; };
  for (const std::string_view marker : {kCallPrefix, kErrorPageMarker}) {
    if (absolutePath.find(marker) != std::string_view::npos) {
      return refuse("it contains \"" + std::string(marker) +
                    "\", which the launcher takes for another kind of address");
    }
  }
  std::string link(kLocalFilePrefix);
  Part part = Part::kPath;
  std::size_t pathEnd = absolutePath.size();
  for (std::size_t i = 0; i < absolutePath.size();) {
    const auto byte = static_cast<std::uint8_t>(absolutePath[i]);
    if (byte >= 0x80) {
      const int length = Utf8Length([&](int k) -> std::optional<std::uint8_t> {
        const std::size_t at = i + static_cast<std::size_t>(k);
        if (at >= absolutePath.size()) return std::nullopt;
        return static_cast<std::uint8_t>(absolutePath[at]);
      });
      if (length == 0) {
        return refuse("it is not valid UTF-8");
      }
      for (int k = 0; k < length; ++k) {
        const auto each = static_cast<std::uint8_t>(absolutePath[i + static_cast<std::size_t>(k)]);
        link += '%';
        link += kHex[each >> 4];
        link += kHex[each & 0x0F];
      }
      i += static_cast<std::size_t>(length);
      continue;
    }
    if (byte == ' ') {
      link += "%20";
    } else if (byte == '%' && LauncherDecodes(absolutePath, i)) {
      return refuse("its text \"" + std::string(absolutePath.substr(i, 3)) +
                    "\" would be read as an escape");
    } else if (EngineChanges(byte, part)) {
      return refuse("it contains " + Describe(byte));
    } else {
      if (byte == '?' && part == Part::kPath) {
        part = Part::kQuery;
      } else if (byte == '#' && part != Part::kFragment) {
        part = Part::kFragment;
      }
      if (part != Part::kPath && pathEnd == absolutePath.size()) {
        pathEnd = i;
      }
      link += static_cast<char>(byte);
    }
    ++i;
  }
  const std::string_view path = absolutePath.substr(0, pathEnd);
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (IsDotSegment(path.substr(start, slash - start))) {
      return refuse("it has a \".\" or \"..\" folder, which the browser would resolve");
    }
    start = slash + 1;
  }
  return {std::move(link), {}};
}

}  // namespace ostrel::localapp
