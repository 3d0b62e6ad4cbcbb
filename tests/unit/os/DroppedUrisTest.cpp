// Which addresses of a dropped list name files of this machine.
#include "os/gtk/DroppedUris.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using os::gtk::LocalFilesIn;
using Paths = std::vector<std::string>;

// The rows below spell this name out in lower and mixed case, so a change here has to be made in
// them too.
constexpr const char* kHost = "desk-07.example.org";

struct Case {
  const char* what;
  Paths uris;
  Paths files;
};

TEST(DroppedUrisTest, OnlyFilesOfThisMachineAreTaken) {
  // The row with the file system's own bytes expects %C3%BC to come back as the two bytes C3 BC,
  // and %FF as a lone byte FF although that is not valid UTF-8. Its expected literal is split
  // before the e because e is a hex digit and would otherwise be read as part of the \x9F escape.
  const Case cases[] = {
      {"an empty list", {}, {}},
      {"a file without a host", {"file:///home/u/a.txt"}, {"/home/u/a.txt"}},
      {"a file of localhost", {"file://localhost/home/u/a.txt"}, {"/home/u/a.txt"}},
      {"localhost in capitals", {"file://LOCALHOST/a"}, {"/a"}},
      {"a file of this machine by its name", {"file://desk-07.example.org/a"}, {"/a"}},
      {"this machine's name in other case", {"file://Desk-07.Example.ORG/a"}, {"/a"}},
      {"a file of another host", {"file://otherhost/etc/passwd"}, {}},
      {"a host that only starts like this one's name", {"file://desk-07.example.org.evil/a"}, {}},
      {"a host that only starts like localhost", {"file://localhost.evil/etc/passwd"}, {}},
      {"a web page", {"https://example.org/a.txt"}, {}},
      {"an encoded NUL", {"file:///home/u/a%00.txt"}, {}},
      {"an encoded slash", {"file:///home/u/..%2F..%2Fetc"}, {}},
      {"a name in the file system's own bytes",
       {"file:///tmp/Gr%C3%BC%C3%9Fe%20%FF.txt"},
       {"/tmp/Gr\xC3\xBC\xC3\x9F"
        "e \xFF.txt"}},
      {"the short file: form", {"file:/tmp/a.txt"}, {"/tmp/a.txt"}},
      {"a mixed list keeps its order and only the local files",
       {"file:///b", "http://localhost/x", "file://otherhost/c", "file://localhost/a", "file:///b"},
       {"/b", "/a", "/b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Comparing vectors checks order and repeats as well: the mixed list must give /b, /a, /b,
    // neither sorted nor with the second /b merged into the first.
    EXPECT_EQ(LocalFilesIn(c.uris, kHost), c.files);
  }
}

TEST(DroppedUrisTest, WithoutAMachineNameOnlyTheLocalFormsCount) {
  EXPECT_EQ(LocalFilesIn({"file:///a", "file://localhost/b", "file://x/c", "file:///d"}, ""),
            (Paths{"/a", "/b", "/d"}));
}

}  // namespace
