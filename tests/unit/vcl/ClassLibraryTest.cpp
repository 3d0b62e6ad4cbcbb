// Rules of the class-library stand-in that the program relies on.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "resources/Resources.h"
#include "vcl/Bitmap.h"
#include "vcl/ExtCtrls.h"
#include "vcl/fake/FakeVcl.h"

namespace {

// Checks the wording of error reports, the placing and decoding of pictures, the timer's switching
// and the way a form closes. The timer and close tests call vcl::fake::Reset() first, because the
// fake's state is shared between tests. They then drive a TTimer or TForm and judge the result by
// counting handler calls or by asking the fake.
TEST(ErrorReport, AppendsAFullStopOnlyAfterCharactersThatSortAfterIt) {
  // The full stop is 0x2E: '-' (0x2D) and '!' (0x21) sort before it, '/' (0x2F) after it. The last
  // case ends in byte 0xA9, which sorts after it only when compared as unsigned.
  const struct {
    std::string message;
    std::string shown;
  } cases[] = {
      {"", ""},
      {"Failed", "Failed."},
      {"Failed.", "Failed."},
      {"Failed!", "Failed!"},
      {"Code 7", "Code 7."},
      {"Done-", "Done-"},
      {"x/", "x/."},
      {"caf\xc3\xa9", "caf\xc3\xa9."},
  };
  for (const auto& c : cases) EXPECT_EQ(vcl::ErrorReportText(c.message), c.shown) << c.message;
}

TEST(Picture, StaysNaturalWhenItFitsAndShrinksProportionallyWhenNot) {
  // Halves round down: (433 - 128) / 2 gives 152. At 100 x 300 the picture shrinks to 100 x 100
  // and its top is (300 - 100) / 2 = 100. Without any width the whole rectangle is zero, not
  // centred in the height.
  const struct {
    int clientWidth, clientHeight;
    vcl::Rect place;
  } cases[] = {
      {692, 433, {282, 152, 128, 128}},  // centred at its natural size
      {128, 128, {0, 0, 128, 128}},
      {100, 300, {0, 100, 100, 100}},  // narrower: width decides
      {300, 64, {118, 0, 64, 64}},     // lower: height decides
      {1, 1, {0, 0, 1, 1}},
      {0, 50, {0, 0, 0, 0}},  // nothing to draw on
  };
  for (const auto& c : cases)
    EXPECT_EQ(vcl::PlacePicture(128, 128, c.clientWidth, c.clientHeight), c.place)
        << c.clientWidth << "x" << c.clientHeight;
}

TEST(Picture, TheLogoDecodesAndGarbageIsAnError) {
  const vcl::Bitmap logo = vcl::DecodeJpeg(ostrel::resources::LogoPicture());
  EXPECT_EQ(logo.width, 128);
  EXPECT_EQ(logo.height, 128);
  EXPECT_EQ(logo.rgb.size(), 128U * 128U * 3U);

  // Begins with the JPEG start marker FF D8, so a look at the first two bytes alone would not
  // reject it.
  const unsigned char garbage[] = {0xFF, 0xD8, 0x00, 0x01, 0x02};
  EXPECT_THROW(vcl::DecodeJpeg({garbage, sizeof garbage}), Exception);
  EXPECT_THROW(vcl::DecodeJpeg({}), Exception);
}

TEST(Timer, EnablingAnEnabledTimerDoesNotRestartIt) {
  vcl::fake::Reset();
  TTimer timer(nullptr);
  // Switched off first so that the interval and handler do not start it; the next test shows that
  // a timer runs without being enabled.
  timer.SetEnabled(false);
  timer.SetInterval(50);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) { ++ticks; };
  EXPECT_FALSE(vcl::fake::TimerRunning(timer));

  timer.SetEnabled(true);
  const int starts = vcl::fake::TimerStarts(timer);
  timer.SetEnabled(true);
  EXPECT_EQ(vcl::fake::TimerStarts(timer), starts);
  EXPECT_TRUE(vcl::fake::Tick(timer));
  EXPECT_EQ(ticks, 1);

  timer.SetEnabled(false);
  EXPECT_FALSE(vcl::fake::Tick(timer));
}

TEST(Timer, AnErrorInATickIsReportedAndTheTimerGoesOn) {
  vcl::fake::Reset();
  TTimer timer(nullptr);
  timer.SetInterval(10);
  timer.OnTimer = [](TObject*) { throw Exception("tick failed"); };
  EXPECT_TRUE(vcl::fake::Tick(timer));
  ASSERT_EQ(vcl::fake::State().errorBoxes.size(), 1U);
  // The full stop comes from the error report's rule, as "d" sorts after it.
  EXPECT_EQ(vcl::fake::State().errorBoxes[0].text, "tick failed.");
  EXPECT_TRUE(vcl::fake::TimerRunning(timer));
}

// A control's hold keeps the form open until it resumes the close, and is asked
// once per request, whichever way the request came.
TEST(FormClose, AHoldDecidesWhenTheCloseGoesOn) {
  vcl::fake::Reset();
  TForm form(nullptr);
  int closes = 0;
  form.OnClose = [&](TObject*, TCloseAction&) { ++closes; };
  form.Perform(WM_CLOSE, 0, 0);
  EXPECT_EQ(closes, 1) << "without a hold the close goes on at once";

  int asked = 0;
  bool holding = false;
  std::function<void()> resume;
  // Returning true keeps the form open. The hold reads holding by reference, so its answer changes
  // below without setting it again.
  form.SetCloseHold([&](std::function<void()> resumeClose) {
    ++asked;
    resume = std::move(resumeClose);
    return holding;
  });
  form.Perform(WM_CLOSE, 0, 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(closes, 2) << "a hold that lets the close go";

  holding = true;
  for (const WPARAM command : {WPARAM{0}, WPARAM{SC_CLOSE}}) {
    SCOPED_TRACE(command == 0 ? "WM_CLOSE" : "SC_CLOSE");
    closes = 0;
    asked = 0;
    if (command == 0)
      form.Perform(WM_CLOSE, 0, 0);
    else
      form.Perform(WM_SYSCOMMAND, command, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(closes, 0) << "held";
    resume();
    EXPECT_EQ(closes, 1) << "resumed";
    EXPECT_EQ(asked, 1) << "the resumed close is not asked again";
  }
  // The last pass left closes at 1, so one more close makes it 2.
  form.SetCloseHold(nullptr);
  form.Perform(WM_CLOSE, 0, 0);
  EXPECT_EQ(closes, 2) << "the hold removed";
}

}  // namespace
