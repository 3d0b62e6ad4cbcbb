// The hand-over's records as the running copy reads them from a peer that may
// send anything: whole, split anywhere, too long, not text, cut short.
#include "os/posix/HandOverChannel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win/WinTypes.h"

namespace {

using os::posix::EncodeForeground;
using os::posix::EncodePost;
using os::posix::kForeground;
using os::posix::kMaxTokenLength;
using os::posix::kPost;
using os::posix::Record;
using os::posix::RecordReader;

// A request to come to the front that claims `length` bytes of token and
// carries `token`, whatever either is.
std::string RawForeground(std::uint64_t length, const std::string& token) {
  // The header goes out as the raw bytes of a Record in this machine's layout. The claimed length
  // is never compared with the token's size, so a case can claim 10 bytes and carry 5, or claim ~0
  // and carry 3.
  const Record header{os::posix::kMagic, kForeground, 0, length, 0};
  std::string bytes(sizeof header, '\0');
  std::memcpy(bytes.data(), &header, sizeof header);
  return bytes + token;
}

struct Expected {
  std::uint32_t kind;
  std::string token;
};

// What a reader must report once all of bytes has been fed: the records completed before any
// failure, then its two states. No case sets both states, since a cut-short input is still waiting
// for more while a broken one is finished.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<Expected> records;
  bool broken;
  bool pending;
};

std::vector<Case> Cases() {
  const std::string restore = EncodePost(WM_SYSCOMMAND, SC_RESTORE, 0);
  // This token sits exactly on the limit and must be accepted. The "token too long" case adds one
  // more 'a' and must break the reader, so the two together pin the boundary.
  const std::string longest(kMaxTokenLength, 'a');
  return {
      {"restore", restore, {{kPost, ""}}, false, false},
      {"front without token", EncodeForeground(""), {{kForeground, ""}}, false, false},
      {"front with startup id",
       EncodeForeground("launcher-1234-host_TIME5678"),
       {{kForeground, "launcher-1234-host_TIME5678"}},
       false,
       false},
      {"restore then front",
       restore + EncodeForeground("token"),
       {{kPost, ""}, {kForeground, "token"}},
       false,
       false},
      {"longest token", EncodeForeground(longest), {{kForeground, longest}}, false, false},
      {"token too long", RawForeground(kMaxTokenLength + 1, longest + "a"), {}, true, false},
      {"huge claimed length", RawForeground(~0ULL, "abc"), {}, true, false},
      {"control character", RawForeground(5, "ab\ncd"), {}, true, false},
      {"byte above ASCII", RawForeground(4, "ab\xC3\xA9"), {}, true, false},
      {"NUL in token", RawForeground(3, std::string("a\0b", 3)), {}, true, false},
      {"wrong magic", std::string(sizeof(Record), 'x'), {}, true, false},
      {"valid record, then garbage",
       restore + std::string(sizeof(Record), '\xFF'),
       {{kPost, ""}},
       true,
       false},
      {"header cut short", restore.substr(0, sizeof(Record) - 1), {}, false, true},
      {"token cut short", RawForeground(10, "abcde"), {}, false, true},
  };
}

void ExpectRecords(const std::vector<os::posix::ReadRecord>& got, const Case& c, const char* how) {
  // The fatal check leaves only this helper, not the calling test, and it keeps the loop below
  // from indexing past the end of c.records.
  ASSERT_EQ(got.size(), c.records.size()) << c.name << " " << how;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].header.kind, c.records[i].kind) << c.name << " " << how;
    EXPECT_EQ(got[i].token, c.records[i].token) << c.name << " " << how;
  }
}

TEST(HandOverChannelTest, ReaderTakesWellFormedRecordsAndStopsAtAnythingElse) {
  for (const Case& c : Cases()) {
    // A reader carries its state from one Feed to the next, so each way of delivering the bytes
    // starts with a fresh one.
    RecordReader whole;
    ExpectRecords(whole.Feed(c.bytes), c, "in one piece");
    EXPECT_EQ(whole.Broken(), c.broken) << c.name;
    EXPECT_EQ(whole.Pending(), c.pending) << c.name;

    // The socket may deliver the bytes in any pieces.
    RecordReader byByte;
    // A record can only come back from the call whose byte completes it, so the results of all
    // calls are gathered before they are compared.
    std::vector<os::posix::ReadRecord> got;
    for (char byte : c.bytes) {
      for (auto& record : byByte.Feed(std::string(1, byte))) got.push_back(std::move(record));
    }
    ExpectRecords(got, c, "byte by byte");
    EXPECT_EQ(byByte.Broken(), c.broken) << c.name;
  }
}

TEST(HandOverChannelTest, ABrokenConnectionTakesNothingMore) {
  RecordReader reader;
  // The claimed length matches the two bytes carried, which leaves the control character as the
  // only reason for the reader to break.
  EXPECT_TRUE(reader.Feed(RawForeground(2, "a\x01")).empty());
  ASSERT_TRUE(reader.Broken());
  // A fresh reader would return one record for these bytes. Getting none shows that the broken
  // state outlasts the call that caused it.
  EXPECT_TRUE(reader.Feed(EncodeForeground("token")).empty());
}

TEST(HandOverChannelTest, AnUnusableTokenIsNotSentButTheRequestIs) {
  // One byte over the limit, a control character inside otherwise plain text, and no token at all:
  // three different inputs that must all encode to the same thing, a front request with an empty
  // token.
  for (const std::string& token :
       {std::string(kMaxTokenLength + 1, 'a'), std::string("id\twith tab"), std::string()}) {
    RecordReader reader;
    const auto records = reader.Feed(EncodeForeground(token));
    // Exactly one record also proves that the encoder did not write the unusable token's bytes
    // after the header, where the reader would take them for the start of another record.
    ASSERT_EQ(records.size(), 1U) << token;
    EXPECT_EQ(records[0].header.kind, kForeground);
    EXPECT_EQ(records[0].token, "");
  }
}

}  // namespace
