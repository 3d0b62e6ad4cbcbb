// The hand-over channel between copies: a UNIX socket beside the instance lock,
// mode 0600, on which the running copy listens. A starting copy writes
// fixed-size records to it and never waits for an answer.
#pragma once

#include <cstdint>
#include <string>

namespace os::posix {

// One record on the channel. Only a restore request and a request to come to
// the front are ever acted on.
struct Record {
  std::uint32_t magic;
  std::uint32_t kind;
  std::uint64_t message;
  std::uint64_t wParam;
  std::int64_t lParam;
};
inline constexpr std::uint32_t kMagic = 0x4F535452;  // "OSTR"
inline constexpr std::uint32_t kPost = 1;
inline constexpr std::uint32_t kForeground = 2;

inline std::string ChannelPath(const std::string& folder, const char* className) {
  return folder + "/" + className + ".socket";
}

}  // namespace os::posix
