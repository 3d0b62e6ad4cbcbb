// Files dropped on the main window: what is copied where, and what the window
// does afterwards, whatever the drop holds.
#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "OstrelConstants.h"
#include "os/FileName.h"
#include "os/InstanceGuard.h"

namespace {

// The browser records addresses as UTF-16. Copying the narrow characters one by one is right only
// while the address is plain ASCII.
const std::u16string kImportAddress(ostrel::kImportAddress.begin(), ostrel::kImportAddress.end());

// The tables write paths with "/"; the program sees the platform's separator.
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '/', os::kPathSeparator);
  return path;
}

// Nothing is put between the two parts, so the constant itself has to end in the separator.
std::string InDropFolder(const std::string& name) {
  return std::string(ostrel::kDropFolder) + name;
}

class DropTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    CreateMainWindow();
    // Creating the window may already navigate the browser. Remembering the count lets the tests
    // look only at what a drop adds.
    navigationsBefore_ = Browser().navigations.size();
  }

  std::vector<std::u16string> NavigationsSinceCreation() {
    const auto& all = Browser().navigations;
    return {all.begin() + static_cast<std::ptrdiff_t>(navigationsBefore_), all.end()};
  }

  // The way the drop layer hands a drop over: posted to the main window, then
  // taken from the queue by the loop.
  static void Drop(HDROP drop) {
    // The handle travels as a number in wParam. Posting only queues the message; the window sees
    // it when DeliverPosted runs, which must deliver exactly this one. A failed ASSERT leaves this
    // helper but not the test that called it.
    ASSERT_EQ(os::PostMessageA(Form1->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0),
              TRUE);
    EXPECT_EQ(vcl::fake::DeliverPosted(), 1);
  }

  std::size_t navigationsBefore_ = 0;
};

struct Copy {
  std::string source;
  std::string destination;
  friend bool operator==(const Copy&, const Copy&) = default;
};

// googletest finds this by argument-dependent lookup and uses it to show copies in failure
// messages.
void PrintTo(const Copy& copy, std::ostream* out) {
  *out << "{" << copy.source << " -> " << copy.destination << "}";
}

// Every copy must leave an existing file alone.
std::vector<Copy> CopiesMade() {
  std::vector<Copy> copies;
  for (const os::fake::CopyCall& call : os::fake::State().copyCalls) {
    copies.push_back({call.existing, call.newFile});
    EXPECT_EQ(call.failIfExists, TRUE) << call.existing;
  }
  return copies;
}

// The expected list holds the copies asked for, not those that succeeded: /b/unreadable.txt is in
// it although its copy fails, and the items after it must still be tried.
struct DropCase {
  const char* name;
  std::vector<std::string> items;
  std::set<std::string> inFolder;    // names there before the drop
  std::set<std::string> uncopyable;  // sources that cannot be read as files
  std::vector<Copy> expected;
};

std::vector<DropCase> DropCases() {
  // The folder part has 1 + 150 + 1 + 150 = 302 bytes; with a separator and the 124 bytes of the
  // name the path reaches 427. Each single name stays below 255 bytes, the usual limit of file
  // systems.
  const std::string longFolder = Native("/" + std::string(150, 'a') + "/" + std::string(150, 'b'));
  const std::string longName = std::string(120, 'n') + ".txt";
  // A path that ends in the separator has an empty last name, so its destination is the drop
  // folder itself. The empty name in that row's inFolder marks the folder as already there.
  return {
      {"one file",
       {Native("/home/user/report.pdf")},
       {},
       {},
       {{Native("/home/user/report.pdf"), InDropFolder("report.pdf")}}},
      {"a name with spaces and non-ASCII bytes",
       {Native("/home/user/Grüße und so.txt")},
       {},
       {},
       {{Native("/home/user/Grüße und so.txt"), InDropFolder("Grüße und so.txt")}}},
      {"two items with the same name",
       {Native("/one/same.txt"), Native("/two/same.txt")},
       {},
       {},
       {{Native("/one/same.txt"), InDropFolder("same.txt")},
        {Native("/two/same.txt"), InDropFolder("same.txt")}}},
      {"a name already in the folder",
       {Native("/home/user/old.txt")},
       {"old.txt"},
       {},
       {{Native("/home/user/old.txt"), InDropFolder("old.txt")}}},
      {"an item from the drop folder itself",
       {InDropFolder("here.txt")},
       {"here.txt"},
       {},
       {{InDropFolder("here.txt"), InDropFolder("here.txt")}}},
      {"a folder",
       {Native("/home/user/photos")},
       {},
       {Native("/home/user/photos")},
       {{Native("/home/user/photos"), InDropFolder("photos")}}},
      {"a path ending in the separator",
       {Native("/home/user/photos/")},
       {""},
       {Native("/home/user/photos/")},
       {{Native("/home/user/photos/"), InDropFolder("")}}},
      {"no items", {}, {}, {}, {}},
      {"a failing copy among good ones",
       {Native("/a/first.txt"), Native("/b/unreadable.txt"), Native("/c/third.txt")},
       {},
       {Native("/b/unreadable.txt")},
       {{Native("/a/first.txt"), InDropFolder("first.txt")},
        {Native("/b/unreadable.txt"), InDropFolder("unreadable.txt")},
        {Native("/c/third.txt"), InDropFolder("third.txt")}}},
      {"a path longer than 260 bytes",
       {longFolder + Native("/") + longName},
       {},
       {},
       {{longFolder + Native("/") + longName, InDropFolder(longName)}}},
  };
}

TEST_F(DropTest, CopiesEachItemWithoutReplacingThenReleasesTheDropAndShowsTheImportPage) {
  for (const DropCase& c : DropCases()) {
    SCOPED_TRACE(c.name);
    // The rows share one window and one set of fakes, so the records of the row before are cleared
    // first.
    os::fake::State().copyCalls.clear();
    os::fake::State().dropsFinished = 0;
    Browser().navigations.resize(navigationsBefore_);
    // A folder that never lets a copy replace what is there.
    std::set<std::string> folder;
    for (const std::string& name : c.inFolder) folder.insert(InDropFolder(name));
    // The function refers to c and folder, which last for one pass of the loop. Each row therefore
    // sets it anew and runs its copies to the end within the same pass.
    os::fake::State().copyResult = [&](const os::fake::CopyCall& call) -> BOOL {
      if (c.uncopyable.count(call.existing) != 0) return FALSE;
      // The insert fails for a name that is already there. With two items called same.txt the
      // first copy succeeds and the second is refused.
      return folder.insert(call.newFile).second ? TRUE : FALSE;
    };

    Drop(os::fake::MakeDrop(c.items));
    // The drop is released at once; the import page waits for the copies.
    EXPECT_EQ(os::fake::State().dropsFinished, 1);
    EXPECT_EQ(os::fake::OpenDrops(), 0);
    EXPECT_TRUE(NavigationsSinceCreation().empty());
    // The fake holds the copies back until this call, which is what makes the state between
    // release and navigation visible above.
    os::fake::FinishCopies();

    EXPECT_EQ(CopiesMade(), c.expected);
    // Still one: finishing the copies must not release the drop a second time.
    EXPECT_EQ(os::fake::State().dropsFinished, 1);
    // The import page is shown once per drop, however many items it had and even if copies failed
    // or there were none.
    EXPECT_EQ(NavigationsSinceCreation(), std::vector<std::u16string>{kImportAddress});
    EXPECT_TRUE(ErrorBoxes().empty());
  }
}

TEST_F(DropTest, AMessageWithoutADropHandleCopiesNothingAndStillShowsTheImportPage) {
  // Perform hands the message straight to the form, without the queue that Drop goes through.
  Form1->Perform(WM_DROPFILES, 0, 0);
  os::fake::FinishCopies();
  EXPECT_TRUE(os::fake::State().copyCalls.empty());
  EXPECT_EQ(NavigationsSinceCreation(), std::vector<std::u16string>{kImportAddress});
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(DropTest, OtherMessagesGoOnToTheFormUnchanged) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    int restores;
    TWindowState state;
  };
  // The system uses the four low bits of wParam in WM_SYSCOMMAND for itself, so SC_RESTORE | 0x2
  // must still count as a restore.
  const Case cases[] = {
      {"restore", WM_SYSCOMMAND, SC_RESTORE, 1, wsNormal},
      {"restore with the low bits set", WM_SYSCOMMAND, SC_RESTORE | 0x2, 1, wsNormal},
      {"minimize", WM_SYSCOMMAND, SC_MINIMIZE, 0, wsMinimized},
      {"a message of the program's own", WM_USER + 5, 0, 0, wsMaximized},
      {"an empty message", WM_NULL, 0, 0, wsMaximized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither restoring nor minimizing leads to the maximized state, so a row that still finds it
    // shows that the message changed nothing.
    Window().state = wsMaximized;
    Window().restores = 0;

    Form1->Perform(c.message, c.wParam, 0);

    EXPECT_EQ(Window().restores, c.restores);
    EXPECT_EQ(Window().state, c.state);
    EXPECT_TRUE(os::fake::State().copyCalls.empty());
    EXPECT_TRUE(NavigationsSinceCreation().empty());
  }
}

TEST_F(DropTest, ADropHandleInAnotherMessageIsNeitherReadNorReleased) {
  const HDROP drop = os::fake::MakeDrop({Native("/home/user/report.pdf")});
  // The value in wParam is a real drop handle, but only the message number says that it may be
  // taken as one. The drop stays open because nobody has finished it.
  Form1->Perform(WM_USER + 5, reinterpret_cast<WPARAM>(drop), 0);
  EXPECT_TRUE(os::fake::State().copyCalls.empty());
  EXPECT_EQ(os::fake::State().dropsFinished, 0);
  EXPECT_EQ(os::fake::OpenDrops(), 1);
  EXPECT_TRUE(NavigationsSinceCreation().empty());
}

}  // namespace
