// The keyboard focus of a window on an X server of the test's own without a window manager:
// shown, hidden and shown again, then clicked while another window has the keyboard. Nothing
// but the window layer gives the window the focus there. Run twice: on a display that never
// had a manager, and on one whose manager was there when video started and has ended since
// (SDL decides once, at its start, whether a manager will give its windows the focus).

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/EventSource.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/SdlVideo.h"
#include "platform/win32/WinUser.h"
#include "tests/platform/win32/Win32TestSupport.h"
#include "tests/support/HangGuard.h"
#include "tests/support/TestEnv.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A hang guard only: how long the server and SDL may take to pass a change on.
constexpr auto kGuard = std::chrono::seconds(10 * testenv::kHangGuardScale);

// The mouse buttons that reach the input devices.
class ButtonRecorder : public plat::InputSink {
 public:
  void OnInput(const plat::InputEvent& event, uint32_t) override {
    if (event.kind == plat::InputKind::MouseButton) buttons.push_back(event);
  }
  std::vector<plat::InputEvent> buttons;
};

struct FocusCase {
  const char* name;
  bool managerAtStart;
};

void PrintTo(const FocusCase& focusCase, std::ostream* out) { *out << focusCase.name; }

class WindowFocusOnX : public wintest::WindowTest, public ::testing::WithParamInterface<FocusCase> {
 protected:
  void SetUp() override {
    server_ = std::make_unique<testenv::XvfbServer>(1024, 768);
    if (!server_->Started()) GTEST_SKIP() << "No X display for this test: " << server_->Problem();
    client_ = std::make_unique<testenv::XTestClient>(server_->Display());
    ASSERT_TRUE(client_->Ready()) << "no connection with XTEST to " << server_->Display();
    display_.emplace("DISPLAY", server_->Display().c_str());
    driver_.emplace("SDL_VIDEODRIVER", "x11");
    while (plat::VideoReady()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::unique_ptr<testenv::XTestClient> manager;
    if (GetParam().managerAtStart) {
      manager = std::make_unique<testenv::XTestClient>(server_->Display());
      ASSERT_TRUE(manager->AnnounceFullscreenSupport());
    }
    videoStarted_ = true;
    wintest::WindowTest::SetUp();
    // The manager ends with its connection, before any window shows.
    manager.reset();
    plat::MessageQueue::Instance().AddInputSink(&recorder_);
  }

  void TearDown() override {
    plat::MessageQueue::Instance().RemoveInputSink(&recorder_);
    if (videoStarted_) {
      wintest::WindowTest::TearDown();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    driver_.reset();
    display_.reset();
  }

  // The state of the window's last activation message (WA_ACTIVE or WA_INACTIVE); -1 for
  // none yet.
  int LastActivation(HWND window) const {
    int state = -1;
    for (const wintest::Received& r : wintest::ReceivedMessages()) {
      if (r.hwnd == window && r.message == WM_ACTIVATE) state = LOWORD(r.wParam);
    }
    return state;
  }

  // Pumps until the window's last activation is the state asked for; false when the
  // guard ran out.
  bool PumpUntilActivation(HWND window, int state) {
    for (const Clock::time_point until = Clock::now() + kGuard; Clock::now() < until;) {
      PumpAll();
      if (LastActivation(window) == state) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Another window takes the keyboard (the desktop, as when the player clicks elsewhere).
  void TakeFocusAway(HWND window) {
    ASSERT_TRUE(client_->Focus(client_->Root()));
    ASSERT_TRUE(PumpUntilActivation(window, WA_INACTIVE)) << "the window kept the keyboard";
    // SDL takes a click that comes within 10 ms of a change of focus for the click that
    // made the change, and drops it; a person's click comes later than that.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PumpAll();
  }

  // The X window of a layer window, found by its name.
  unsigned long XWindow(const std::string& name) const { return client_->FindWindow(name); }

  std::unique_ptr<testenv::XvfbServer> server_;
  std::unique_ptr<testenv::XTestClient> client_;
  std::optional<testenv::ScopedEnv> display_;
  std::optional<testenv::ScopedEnv> driver_;
  ButtonRecorder recorder_;
  bool videoStarted_ = false;
};

TEST_P(WindowFocusOnX, AWindowTakesTheKeyboardWhenShownAgainAndWhenClicked) {
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  ASSERT_TRUE(PumpUntilActivation(window, WA_ACTIVE)) << "the window shown took no keyboard";
  const unsigned long xwindow = XWindow("Test");
  ASSERT_NE(xwindow, 0u);
  EXPECT_EQ(client_->FocusedWindow(), xwindow);

  {
    SCOPED_TRACE("hidden and shown again");
    ShowWindow(window, SW_HIDE);
    ASSERT_TRUE(PumpUntilActivation(window, WA_INACTIVE)) << "a hidden window keeps no keyboard";
    ShowWindow(window, SW_SHOW);
    ASSERT_TRUE(PumpUntilActivation(window, WA_ACTIVE)) << "the window shown again took no keyboard";
    EXPECT_EQ(client_->FocusedWindow(), xwindow);
  }
  {
    SCOPED_TRACE("clicked while another window has the keyboard");
    TakeFocusAway(window);
    recorder_.buttons.clear();
    RECT rect;
    ASSERT_TRUE(GetWindowRect(window, &rect));
    client_->MovePointer((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    client_->Button(1, true);
    client_->Button(1, false);
    ASSERT_TRUE(PumpUntilActivation(window, WA_ACTIVE)) << "the click gave the window no keyboard";
    EXPECT_EQ(client_->FocusedWindow(), xwindow);
    for (const Clock::time_point until = Clock::now() + kGuard;
         recorder_.buttons.size() < 2 && Clock::now() < until;) {
      PumpAll();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(recorder_.buttons.size(), 2u) << "the click reached the input devices";
    EXPECT_TRUE(recorder_.buttons[0].down);
    EXPECT_EQ(recorder_.buttons[0].window, window);
    EXPECT_FALSE(recorder_.buttons[1].down);
  }
}

INSTANTIATE_TEST_SUITE_P(WithoutAWindowManager, WindowFocusOnX,
                         ::testing::Values(FocusCase{"NeverManaged", false}, FocusCase{"ManagerEnded", true}),
                         [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

}  // namespace
