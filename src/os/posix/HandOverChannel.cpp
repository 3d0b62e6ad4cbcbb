/*
 * Flattens requests into byte records for the socket and, on the listening side, cuts the arriving
 * stream back into records, checking magic, token length and token characters before handing one
 * out.
 */
#include "os/posix/HandOverChannel.h"

#include <algorithm>
#include <cstring>

namespace os::posix {
namespace {

std::string Encode(const Record& header, std::string_view payload) {
  // The header travels as its raw 32 bytes in host order, so both ends must share the layout of
  // Record.
  std::string bytes(sizeof header, '\0');
  std::memcpy(bytes.data(), &header, sizeof header);
  bytes.append(payload);
  return bytes;
}

}  // namespace

bool IsActivationToken(std::string_view token) {
  return !token.empty() && token.size() <= kMaxTokenLength &&
         std::all_of(token.begin(), token.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

std::string EncodePost(std::uint64_t message, std::uint64_t wParam, std::int64_t lParam) {
  return Encode(Record{kMagic, kPost, message, wParam, lParam}, {});
}

std::string EncodeForeground(std::string_view token) {
  // Emptied before the header is built, so that wParam becomes 0 and matches the absent payload.
  if (!IsActivationToken(token)) token = {};
  return Encode(Record{kMagic, kForeground, 0, token.size(), 0}, token);
}

std::vector<ReadRecord> RecordReader::Feed(std::string_view bytes) {
  std::vector<ReadRecord> records;
  if (broken_) return records;
  buffer_.append(bytes);
  std::size_t used = 0;
  while (buffer_.size() - used >= sizeof(Record)) {
    ReadRecord record{};
    std::memcpy(&record.header, buffer_.data() + used, sizeof(Record));
    if (record.header.magic != kMagic) {
      broken_ = true;
      break;
    }
    std::size_t tokenLength = 0;
    if (record.header.kind == kForeground) {
      // Checked before waiting for the token, so that no claimed length makes
      // the buffer grow past one record.
      if (record.header.wParam > kMaxTokenLength) {
        broken_ = true;
        break;
      }
      tokenLength = static_cast<std::size_t>(record.header.wParam);
    }
    // The header stays buffered and is parsed again next time: a 5-byte token needs 37 bytes, so
    // 34 consume nothing.
    if (buffer_.size() - used < sizeof(Record) + tokenLength) break;
    record.token.assign(buffer_, used + sizeof(Record), tokenLength);
    // Length 0 is valid here, though IsActivationToken refuses an empty token.
    if (tokenLength != 0 && !IsActivationToken(record.token)) {
      broken_ = true;
      break;
    }
    used += sizeof(Record) + tokenLength;
    records.push_back(std::move(record));
  }
  // Records completed before the bad one are still returned.
  if (broken_)
    buffer_.clear();
  else
    buffer_.erase(0, used);
  return records;
}

}  // namespace os::posix
