// What a screen reader finds in the launcher, read through AT-SPI on a desktop
// with its accessibility bus: the window by its title, the logo saying what
// the window waits for, the page's own content as the engine publishes it,
// and the find bar's field, which takes the focus and gives it back.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "harness/AccessibleTree.h"
#include "harness/LocalAppFixture.h"
#include "support/Http.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

constexpr auto kTreeTimeout = 40s;

class AccessibilityTest : public LocalAppTest {
 protected:
  SessionOptions OptionsForSession() const override {
    SessionOptions options;
    options.accessibility = true;
    return options;
  }

  void SetUp() override {
    if (!AccessibleTree::ToolBuilt()) GTEST_SKIP() << "the AT-SPI reader is not built";
    LocalAppTest::SetUp();
  }

  void TearDown() override {
    launcher_ = Process();
    app_ = Process();
    LocalAppTest::TearDown();
  }

  // Reads the tree until `found` holds for it; the last tree read.
  template <typename Found>
  AccessibleTree TreeWhere(Found found) {
    AccessibleTree tree;
    WaitUntil(
        [&] {
          tree = AccessibleTree::Read(XSession(), "");
          return found(tree);
        },
        kTreeTimeout, 250ms);
    return tree;
  }

  Process launcher_;
  Process app_;
};

// A server at `port` that takes connections and never answers: a page asked
// of it is on its way for as long as it listens. Closing it refuses them.
class SilentServer {
 public:
  explicit SilentServer(int port) : socket_(ListenOnLoopback(port)) {}
  ~SilentServer() { Close(); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  bool Listening() const { return socket_ >= 0; }
  // Whether a connection waits, never to be taken: someone has asked.
  bool Asked() const {
    pollfd wanted{socket_, POLLIN, 0};
    return socket_ >= 0 && ::poll(&wanted, 1, 0) == 1;
  }
  void Close() {
    if (socket_ >= 0) ::close(std::exchange(socket_, -1));
  }

 private:
  int socket_;
};

bool Shows(const AccessibleTree& tree, const std::string& role, const std::string& name) {
  for (const AccessibleObject& object : tree.Objects()) {
    if (object.role == role && object.name == name && object.showing) return true;
  }
  return false;
}

TEST_F(AccessibilityTest, TheWindowTheLogoThePageAndTheFindBarCanBeRead) {
  // No server yet: the logo says that the window waits for it.
  launcher_ = XSession().StartLauncher({{"LANG", "C.UTF-8"}});
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  AccessibleTree tree = TreeWhere([](const AccessibleTree& read) {
    return read.Find("frame", Session::LauncherTitle()) != nullptr &&
           Shows(read, "image", "Waiting for the application");
  });
  EXPECT_NE(tree.Find("frame", Session::LauncherTitle()), nullptr) << tree.Text();
  EXPECT_TRUE(Shows(tree, "image", "Waiting for the application")) << tree.Text();

  // The page: its heading comes from the engine; the logo beneath it is the
  // logo alone.
  app_ = XSession().StartLocalApp();
  tree = TreeWhere([](const AccessibleTree& read) {
    return read.Find("heading", "Start") != nullptr &&
           read.Find("image", Session::LauncherTitle()) != nullptr;
  });
  EXPECT_NE(tree.Find("heading", "Start"), nullptr) << tree.Text();
  EXPECT_EQ(tree.Find("image", "Waiting for the application"), nullptr) << tree.Text();
  EXPECT_NE(tree.Find("image", Session::LauncherTitle()), nullptr) << tree.Text();

  // Control+F: the find bar's field, named, described and focused.
  ASSERT_TRUE(WaitUntil([&] { return X().ActiveWindow() == window; }, 20s));
  UserInput().Key("f", kControl);
  tree = TreeWhere([](const AccessibleTree& read) {
    const AccessibleObject* field = read.Find("text", "Find in page");
    return field != nullptr && field->focused;
  });
  const AccessibleObject* field = tree.Find("text", "Find in page");
  ASSERT_NE(field, nullptr) << tree.Text();
  EXPECT_TRUE(field->focused) << tree.Text();
  EXPECT_TRUE(field->showing) << tree.Text();
  EXPECT_NE(field->description.find("Escape"), std::string::npos) << field->description;
  EXPECT_TRUE(Shows(tree, "tool bar", "Find in page")) << tree.Text();

  // Escape: the bar goes, and the focus with it.
  UserInput().Key("Escape");
  const auto barGone = [](const AccessibleTree& read) {
    const AccessibleObject* found = read.Find("text", "Find in page");
    return !read.Objects().empty() && (found == nullptr || (!found->focused && !found->showing));
  };
  tree = TreeWhere(barGone);
  EXPECT_TRUE(barGone(tree)) << tree.Text();
}

// Before its first page the launcher is starting, also while its page's view
// is up and the first page is on its way (a server that takes the connection
// and does not answer). Then the names as ever: a refused page makes it wait
// for the application, and under the page the logo is the logo alone.
TEST_F(AccessibilityTest, TheLogoSaysTheLauncherIsStartingUntilItsFirstPageComes) {
  SilentServer server(Session::LauncherPort());
  ASSERT_TRUE(server.Listening());
  launcher_ = XSession().StartLauncher({{"LANG", "C.UTF-8"}});
  ASSERT_NE(WaitForLauncherWindow(), 0U);
  ASSERT_TRUE(WaitUntil([&] { return server.Asked(); }, kTreeTimeout))
      << "the launcher did not ask for its first page";
  const std::string starting = Session::LauncherTitle() + " is starting";
  AccessibleTree tree = TreeWhere([](const AccessibleTree& read) {
    return read.Find("frame", Session::LauncherTitle()) != nullptr && read.Find("image") != nullptr;
  });
  EXPECT_NE(tree.Find("image", starting), nullptr) << tree.Text();

  server.Close();
  tree = TreeWhere([](const AccessibleTree& read) {
    return Shows(read, "image", "Waiting for the application");
  });
  EXPECT_TRUE(Shows(tree, "image", "Waiting for the application")) << tree.Text();

  app_ = XSession().StartLocalApp();
  tree = TreeWhere([](const AccessibleTree& read) {
    return read.Find("heading", "Start") != nullptr &&
           read.Find("image", Session::LauncherTitle()) != nullptr;
  });
  EXPECT_NE(tree.Find("image", Session::LauncherTitle()), nullptr) << tree.Text();
  EXPECT_EQ(tree.Find("image", starting), nullptr) << tree.Text();
}

}  // namespace
}  // namespace ostrel::e2e
