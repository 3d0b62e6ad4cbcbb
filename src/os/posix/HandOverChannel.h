// The hand-over channel between copies: a UNIX socket beside the instance lock,
// mode 0600, on which the running copy listens. A starting copy writes records
// to it and never waits for an answer.
//
// A record is a fixed header; a request to come to the front is followed by the
// activation token the starting copy was launched with (wParam bytes, none when
// it had no token). The peer is another local process that may send anything, so
// the reading side bounds and checks every field before acting on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace os::posix {

// One record's header on the channel. Only a restore request and a request to
// come to the front are ever acted on.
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

// Startup ids and activation tokens in use are well under this.
inline constexpr std::size_t kMaxTokenLength = 512;

inline std::string ChannelPath(const std::string& folder, const char* className) {
  return folder + "/" + className + ".socket";
}

// A token the running copy may hand to the toolkit: 1 to kMaxTokenLength
// printable ASCII characters.
bool IsActivationToken(std::string_view token);

std::string EncodePost(std::uint64_t message, std::uint64_t wParam, std::int64_t lParam);
// `token` is sent only when it is an activation token; otherwise the request
// goes without one.
std::string EncodeForeground(std::string_view token);

// One record as read: the header, and the token of a request to come to the
// front (empty when it came without one).
struct ReadRecord {
  Record header;
  std::string token;
};

// Splits the bytes of one connection into records as they arrive. A record
// that cannot be one (wrong magic, a token too long or not printable) breaks
// the connection: nothing after it is read.
class RecordReader {
 public:
  // The complete records the new bytes finish, in order.
  std::vector<ReadRecord> Feed(std::string_view bytes);
  bool Broken() const { return broken_; }
  // Bytes of a record not yet complete; dropped if the connection ends here.
  bool Pending() const { return !buffer_.empty(); }

 private:
  std::string buffer_;
  bool broken_ = false;
};

}  // namespace os::posix
