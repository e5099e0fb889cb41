// The pointer through the whole event path: SDL's events pushed into its queue, the
// window layer's messages and DirectInput stand-in, the application's steps, the mouse,
// the UI manager and two buttons of a panel whose scripts say what they heard. The cases
// are those where the device reports no motion although the pointer is elsewhere (it
// moved while the window had no focus, or left the window and came back), and a click
// quicker than a frame.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/app/GameFlowManager.h"
#include "engine/app/Input.h"
#include "engine/app/Mouse.h"
#include "engine/core/Console.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIWidget.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/Window.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/GameFlowTestSupport.h"
#include "tests/app/ScreenTestSupport.h"
#include "tests/graphics/FakeRenderer.h"
#include "tests/support/TestEnv.h"

namespace apptest {
namespace {

// Two buttons side by side in the 800 x 600 play area, "story" on the left and "back" on
// the right, clear of the corner where the pointer starts. Each adds what it heard to the
// global Heard.
const char kPanel[] = R"(
Panel = { Name = 'pointer', Size = { 1, 1 }, Children = {
  { Name = 'story', Pos = { 0.1, 0.1 }, Size = { 0.3, 0.8 },
    mouse_over = [[Heard = Heard .. 'over story;']], lmb_release = [[Heard = Heard .. 'click story;']] },
  { Name = 'back', Pos = { 0.6, 0.1 }, Size = { 0.3, 0.8 },
    mouse_over = [[Heard = Heard .. 'over back;']], lmb_release = [[Heard = Heard .. 'click back;']] },
} }
)";

constexpr int kOverStory = 200;  // client pixels: a quarter and three quarters across
constexpr int kOverBack = 600;
constexpr int kMiddle = 300;

class PointerTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    MakeApp();
    // SDL's own event queue from here on, as in the game.
    source_.reset();
    plat::MessageQueue::Instance().SetSource(nullptr);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    windowId_ = SDL_GetWindowID(app_->window->sdl);
    input::g_cursorPosition = math::Vec2{0.0f, 0.0f};

    flowtest::StartConsole();
    flowtest::RunScript("Heard = ''");
    ui::UIManager& manager = ui::GetUIMan();
    input::GetDevices().mouse->AddListener(&manager);
    manager.cursorShown = false;
    testenv::WriteFile("ui/pointer.ui", kPanel);
    ASSERT_NE(manager.AddPanel("ui/pointer.ui"), nullptr);
    EnterStateAndSettle();
  }

  void TearDown() override {
    screentest::ClearScreens();
    console::GetConsole().Shutdown();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    AppFixture::TearDown();
  }

  // The pointer at client pixel (x, y), having moved by (dx, dy) as SDL reports it.
  void PushMotion(int x, int y, int dx, int dy) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId_;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  void PushButton(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = windowId_;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  void PushWindowEvent(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId_;
    event.window.event = what;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  // Steps until the game flow reads input again after the focus came back.
  void StepUntilInputIsRead() {
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    for (int i = 0; i < 200 && !flow.IsActive(); ++i) Steps(1);
    ASSERT_TRUE(flow.IsActive());
  }

  // What the buttons heard since the last look.
  std::string Heard() {
    const std::string heard = flowtest::StringGlobal("Heard");
    flowtest::RunScript("Heard = ''");
    return heard;
  }

  // The pointer comes to rest over the story button; it hovers there.
  void RestOverStory() {
    PushMotion(kOverStory, kMiddle, 4, 0);
    Steps(3);
    ASSERT_EQ(Heard(), "over story;");
  }

  FakeRenderer renderer_;
  uint32_t windowId_ = 0;
};

TEST_F(PointerTest, AClickAfterTheFocusCameBackLandsWhereThePointerIsNow) {
  ASSERT_NO_FATAL_FAILURE(RestOverStory());
  // Without the focus the mouse device hears nothing: the pointer goes over to the back
  // button unseen by it.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Steps(2);
  PushMotion(kOverBack, kMiddle, 400, 0);
  Steps(3);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_NO_FATAL_FAILURE(StepUntilInputIsRead());
  Steps(1);
  EXPECT_EQ(Heard(), "over back;") << "hover follows the pointer as soon as input is read";

  PushButton(true);
  Steps(2);
  PushButton(false);
  Steps(2);
  EXPECT_EQ(Heard(), "click back;");
}

TEST_F(PointerTest, APointerThatLeftTheWindowAndCameBackIsWhereItCameBack) {
  ASSERT_NO_FATAL_FAILURE(RestOverStory());
  // Out of the window and straight back in over the back button: SDL's first motion
  // after the pointer re-enters carries no relative motion.
  PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
  PushMotion(kOverBack, kMiddle, 0, 0);
  Steps(3);
  EXPECT_EQ(Heard(), "over back;");

  PushButton(true);
  Steps(2);
  PushButton(false);
  Steps(2);
  EXPECT_EQ(Heard(), "click back;");
}

TEST_F(PointerTest, AClickQuickerThanAFrameIsHeard) {
  ASSERT_NO_FATAL_FAILURE(RestOverStory());
  // Press and release between two frames (a touchpad tap), twice, a while apart.
  for (int click = 0; click < 2; ++click) {
    SCOPED_TRACE(click);
    PushButton(true);
    PushButton(false);
    // The first frame reads the button down, the next one up.
    Steps(2);
    EXPECT_EQ(Heard(), "click story;");
    Steps(40);
    EXPECT_EQ(Heard(), "") << "one click, heard once";
  }
}

}  // namespace
}  // namespace apptest
