// The real program on a real X display: a 1280 x 800 Xvfb screen of the test's own with no
// window manager, so that the full-screen request of a fresh profile is granted by nobody.
// The game then takes the windowed path at 1:1 (an 800 x 600 back buffer in an 800 x 600
// window), keeps the profile's wish and asks again next time. What the screen shows is read
// back from the X server and held against the game's own screenshot of its back buffer,
// placed as the README says (scaled uniformly into the window between black bars); the
// pointer is moved and clicked through XTEST at the drawn centre of a control, whose script
// must then run. The controls' places come from the panels in data/ui.
//
// The two pictures are of one frame: the test packs its own copy of the archive whose
// console script (kTestScript) holds the game still right after the frame that took an F3
// screenshot, for as long as the test's file "e2e_hold" is in the working folder. The menu's
// sparkles, birds and petals move, so a picture read even one frame later would differ.
//
// The run: the menu, full screen refused (the whole menu at 1:1); Settings; the Full
// screen box, still ticked, unticked and ticked again (refused again, windowed at 1:1);
// then a window manager announces full-screen support, the box is unticked and ticked once
// more, and the window covers the screen (the play area scaled to it between bars); Back;
// Escape asks, and its Yes quits.
//
// A second run starts full screen under a manager that announces full-screen support: the
// window is mapped already borderless, covering the screen and marked full screen, and
// shows the play area scaled between bars. The manager then ends, as one that quits or
// fails does: the window, hidden and shown again to play windowed, and then clicked after
// another window took the keyboard, takes the keyboard itself, and clicks reach the game.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Script.h"
#include "tests/support/HangGuard.h"
#include "tests/support/TestEnv.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testenv::ScreenImage;
using testenv::ScreenRect;
using testenv::XTestClient;

const std::string kBin = std::string(PELLAVO_BINARY_DIR) + "/bin";
const std::string kArcTool = kBin + "/arctool";
const std::string kGenerated = std::string(PELLAVO_BINARY_DIR) + "/content";
const std::string kData = std::string(PELLAVO_SOURCE_DIR) + "/data";

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;
// A 1280 x 800 desktop is wide (1.6 > 1.5): full screen draws a 960 x 600 back buffer with
// the 800 x 600 play area between margins of 80 pixels; windowed draws the play area alone.
constexpr int kPlayWidth = 800;
constexpr int kPlayHeight = 600;
constexpr int kWideMargin = 80;

// Hang guards only: how long the program may take to get somewhere, on a busy machine.
constexpr auto kStartGuard = std::chrono::seconds(120 * testenv::kHangGuardScale);
constexpr auto kStepGuard = std::chrono::seconds(60 * testenv::kHangGuardScale);
// At most this long for one frame to show; a screen with nothing moving shows no new
// frame, and the wait then simply ends.
constexpr auto kFrameGuard = std::chrono::seconds(10 * testenv::kHangGuardScale);
// An F3 press that no frame has taken by then is pressed again: one pressed in the first
// 0.3 s of game time after the window got the keyboard is dropped by the game.
constexpr auto kKeyRetry = std::chrono::seconds(3);
// Longer than those 0.3 s (game time is the performance counter's): a click that comes
// this long after the window got the keyboard is the game's.
constexpr auto kPastFocusGuard = std::chrono::milliseconds(500);

// Lines added at the end of the archive's console script. F3 (the game's own screenshot)
// also holds the game after the frame that wrote the screenshot, while "e2e_hold" exists,
// so that the window shows that frame until the test has read it. Each use of the Full
// screen box says what the profile wishes and what the game shows.
const char kTestScript[] = R"lua(

local E2E_Capture = CaptureAutoScreenshot
function CaptureAutoScreenshot()
   E2E_Capture()
   DelayScript("E2E_Hold()", 0)
end

local function E2E_Held()
   local hold = io.open("e2e_hold", "r")
   if hold then
      hold:close()
   end
   return hold ~= nil
end

function E2E_Hold()
   if not E2E_Held() then
      return
   end
   LOG("E2E holding")
   while E2E_Held() do
      os.execute("sleep 0.01")
   end
   LOG("E2E released")
end

local E2E_ToggleFullscreen = ToggleFullscreen
function ToggleFullscreen()
   E2E_ToggleFullscreen()
   LOG("E2E full screen wished " .. tostring(GetRMS():IsUseFullscreenEnabled()) .. ", shown " ..
       tostring(IsFullscreenMode()))
end

local E2E_AskQuestion = AskQuestion
function AskQuestion(key, detail, yesScript, noScript)
   local asked = E2E_AskQuestion(key, detail, yesScript, noScript)
   LOG("E2E question asked " .. tostring(asked))
   return asked
end
)lua";

// ---- The program ---------------------------------------------------------------------------

// The program from the build in a working folder of its own, on the test's copy of the
// archive (packed from data/ with kTestScript) beside the build's settings and folders
// (linked), with a fresh save folder, on the given display.
class GameProcess {
 public:
  explicit GameProcess(const std::string& display) {
    const std::string root = testenv::MakeTempDir("xdisplay");
    work_ = root + "/run";
    dataHome_ = root + "/xdg";
    fs::create_directories(work_);
    fs::create_directories(dataHome_);
    const std::string data = root + "/data";
    fs::copy(kData, data, fs::copy_options::recursive);
    const std::string console = testenv::ReadFile(data + "/scripts/console.lua");
    packed_ = !console.empty() && testenv::WriteFile(data + "/scripts/console.lua", console + kTestScript);
    const std::string pack = kArcTool + " pack '" + data + "' '" + kGenerated + "' '" + work_ + "/kx.arc' > /dev/null";
    packed_ = packed_ && std::system(pack.c_str()) == 0;
    if (!packed_) return;
    for (const char* entry : {"config.ini", "anim", "bganim", "movies", "lang", "help", "cursors"}) {
      if (fs::exists(kBin + "/" + entry)) fs::create_symlink(kBin + "/" + entry, work_ + "/" + entry);
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (name != "DISPLAY" && name != "XDG_DATA_HOME" && name != "SDL_VIDEODRIVER" && name != "ASAN_OPTIONS") {
        env.push_back(entry);
      }
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("XDG_DATA_HOME=" + dataHome_);
    env.push_back("SDL_VIDEODRIVER=x11");
    // Mesa's driver is unloaded at exit and LeakSanitizer would report its blocks; the
    // run must end cleanly, and every other error still fails it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string program = kBin + "/pellavo";
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(work_.c_str()) != 0) _exit(126);
      const int devnull = open("/dev/null", O_WRONLY);
      if (devnull >= 0) dup2(devnull, 1);
      char* argv[] = {const_cast<char*>("./pellavo"), nullptr};
      execve(program.c_str(), argv, envp.data());
      _exit(127);
    }
  }

  ~GameProcess() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The test's archive was packed and the program started.
  bool Started() const { return packed_ && pid_ > 0; }
  const std::string& Work() const { return work_; }

  std::string Log() const { return testenv::ReadFile(dataHome_ + "/Hovrik/kv.log"); }

  size_t CountInLog(const std::string& text) const {
    const std::string log = Log();
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }

  // Waits until the log holds the text `count` times; false when the guard runs out or
  // the program ends first.
  bool WaitForLog(const std::string& text, size_t count, Clock::duration guard) {
    const Clock::time_point until = Clock::now() + guard;
    while (CountInLog(text) < count) {
      if (Clock::now() > until || HasEnded()) return CountInLog(text) >= count;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  bool HasEnded() {
    if (ended_ || pid_ <= 0) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    ended_ = true;
    status_ = status;
    return true;
  }

  // The exit status once the program has ended by itself within the guard; -1 otherwise
  // (or after a signal).
  int WaitForExit(Clock::duration guard) {
    const Clock::time_point until = Clock::now() + guard;
    while (!HasEnded() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended_) return -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

 private:
  std::string work_;
  std::string dataHome_;
  bool packed_ = false;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

// ---- Where things are drawn ----------------------------------------------------------------

// A control's centre as a fraction of the play area, from its panel file: positions in
// the file are relative to the parent, the panel's own absolute.
bool FindControlCentre(const LuaObject& widget, const std::string& name, double parentX, double parentY,
                       double* centreX, double* centreY) {
  const math::Vec2 pos = script::GetVec2(widget, "Pos", math::Vec2(0, 0));
  const double x = parentX + pos.x, y = parentY + pos.y;
  if (script::GetString(widget, "Name", "") == name) {
    const math::Vec2 size = script::GetVec2(widget, "Size", math::Vec2(0, 0));
    *centreX = x + size.x / 2;
    *centreY = y + size.y / 2;
    return true;
  }
  const LuaObject children = script::GetField(widget, "Children");
  if (!children.IsTable()) return false;
  for (int i = 1; i <= children.GetTableCount(); ++i) {
    if (FindControlCentre(children[i], name, x, y, centreX, centreY)) return true;
  }
  return false;
}

struct Fraction {
  double x = 0;
  double y = 0;
};

Fraction ControlCentre(const std::string& panelFile, const std::string& name) {
  Fraction centre;
  LuaState* state = script::CreateLuaState();
  const bool loaded = script::LoadScript(state, kData + "/" + panelFile);
  EXPECT_TRUE(loaded) << panelFile;
  if (loaded) {
    EXPECT_TRUE(FindControlCentre(script::GetGlobal(state, "Panel"), name, 0, 0, &centre.x, &centre.y))
        << name << " in " << panelFile;
  }
  LuaState::Destroy(state);
  return centre;
}

// Where the back buffer lands in a client area of the given size: scaled uniformly to the
// largest size that fits, centred, with black bars on the other sides.
struct Placement {
  int backWidth = 0;
  int backHeight = 0;
  int margin = 0;  // the play area's margin inside the back buffer, left and right
  double scale = 0;
  double x = 0;  // the back buffer's picture in the client area
  double y = 0;
  double width = 0;
  double height = 0;

  Placement(int clientWidth, int clientHeight, bool wideFullScreen)
      : backWidth(wideFullScreen ? kPlayWidth + 2 * kWideMargin : kPlayWidth),
        backHeight(kPlayHeight),
        margin(wideFullScreen ? kWideMargin : 0) {
    scale = std::min(static_cast<double>(clientWidth) / backWidth, static_cast<double>(clientHeight) / backHeight);
    width = backWidth * scale;
    height = backHeight * scale;
    x = (clientWidth - width) / 2;
    y = (clientHeight - height) / 2;
  }

  // A play-area fraction to client coordinates.
  void PlayToClient(const Fraction& f, int* cx, int* cy) const {
    *cx = static_cast<int>(std::lround(x + (margin + f.x * kPlayWidth) * scale));
    *cy = static_cast<int>(std::lround(y + f.y * kPlayHeight * scale));
  }
};

bool IsBlack(uint32_t rgb) {
  return (rgb >> 16 & 0xFF) <= 8 && (rgb >> 8 & 0xFF) <= 8 && (rgb & 0xFF) <= 8;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > tolerance) return false;
  }
  return true;
}

// ---- Driving the display -------------------------------------------------------------------

class XDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<testenv::XvfbServer>(kScreenWidth, kScreenHeight);
    if (!server_->Started()) GTEST_SKIP() << "No X display for this test: " << server_->Problem();
    client_ = std::make_unique<XTestClient>(server_->Display());
    ASSERT_TRUE(client_->Ready()) << "no connection with XTEST to " << server_->Display();
  }

  // The window as the X server has it.
  ScreenRect WindowRect() const {
    ScreenRect rect;
    EXPECT_TRUE(client_->Geometry(window_, &rect));
    return rect;
  }

  // Waits until the window has shown `frames` new pictures (or the guard ends the wait,
  // which a screen where nothing moves does): what the pointer and the buttons did before
  // has then been read by the game's frames.
  void WaitForFrames(int frames) {
    const ScreenRect rect = WindowRect();
    ScreenImage last = client_->Capture(rect);
    const Clock::time_point until = Clock::now() + kFrameGuard;
    for (int seen = 0; seen < frames && Clock::now() < until;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ScreenImage now = client_->Capture(rect);
      if (now.pixels != last.pixels) {
        ++seen;
        last = std::move(now);
      }
    }
  }

  // Gives the window the keyboard. After a switch between full screen and windowed the
  // window is hidden and shown again, and the server refuses the focus until it shows.
  void FocusWindow() {
    bool focused = client_->Focus(window_);
    for (const Clock::time_point until = Clock::now() + kStepGuard; !focused && Clock::now() < until;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      focused = client_->Focus(window_);
    }
    ASSERT_TRUE(focused) << "the window never took the keyboard";
  }

  // A left click at a point of the window, as a person makes one: the pointer comes to
  // rest on the point, the button is held over a few frames and let go.
  void ClickAt(int clientX, int clientY) {
    const ScreenRect rect = WindowRect();
    client_->MovePointer(rect.x + clientX + 3, rect.y + clientY + 3);
    WaitForFrames(2);
    client_->MovePointer(rect.x + clientX, rect.y + clientY);
    WaitForFrames(2);
    client_->Button(1, true);
    WaitForFrames(2);
    client_->Button(1, false);
    WaitForFrames(1);
  }

  void ClickControl(const Placement& placement, const std::string& panelFile, const std::string& name) {
    int x = 0, y = 0;
    placement.PlayToClient(ControlCentre(panelFile, name), &x, &y);
    SCOPED_TRACE(testing::Message() << name << " drawn at " << x << ", " << y);
    ClickAt(x, y);
  }

  // The Full screen box of the settings, clicked where it is drawn; the game then says
  // what the profile wishes and what it shows. Input is read by then: the click comes
  // after a frame held for F3, or after the box's previous click.
  void ClickFullscreenBox(GameProcess& game, const Placement& placement, const std::string& expected) {
    const size_t before = game.CountInLog("E2E full screen wished ");
    ClickControl(placement, "ui/settings.ui", "FullscreenCheck");
    ASSERT_TRUE(game.WaitForLog("E2E full screen wished ", before + 1, kStepGuard)) << "the box took no click";
    const std::string log = game.Log();
    const size_t at = log.rfind("E2E full screen wished ");
    EXPECT_EQ(log.substr(at, log.find("  [", at) - at), "E2E full screen wished " + expected);
  }

  // The window waits until it has the size, as the server has it after a change.
  void WaitForWindowSize(int width, int height) {
    ScreenRect rect = WindowRect();
    for (const Clock::time_point until = Clock::now() + kStepGuard;
         (rect.width != width || rect.height != height) && Clock::now() < until;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      rect = WindowRect();
    }
    EXPECT_EQ(rect.width, width);
    EXPECT_EQ(rect.height, height);
  }

  // The newest screenshot in the game's working folder; empty when there is none.
  static std::string NewestScreenshot(const GameProcess& game) {
    std::string newest;
    struct timespec newestTime {};
    for (const auto& entry : fs::directory_iterator(game.Work())) {
      if (entry.path().extension() != ".bmp") continue;
      struct stat info {};
      if (stat(entry.path().c_str(), &info) != 0) continue;
      const auto& t = info.st_mtim;
      if (newest.empty() || t.tv_sec > newestTime.tv_sec ||
          (t.tv_sec == newestTime.tv_sec && t.tv_nsec >= newestTime.tv_nsec)) {
        newest = entry.path().string();
        newestTime = t;
      }
    }
    return newest;
  }

  // The game's own screenshot of its back buffer (the F3 key) and what the window shows of
  // that very frame: the game holds still after the frame that wrote the screenshot until
  // the window has been read. An F3 that no frame takes (the game drops keys for a moment
  // after the window gets the keyboard) is pressed again.
  void CaptureOneFrame(GameProcess& game, testenv::Bitmap* back, ScreenImage* shown) {
    // Counted first: a late F3 of an earlier capture may hold as soon as the file exists,
    // and that frame serves as well.
    const size_t holds = game.CountInLog("E2E holding");
    const std::string hold = game.Work() + "/e2e_hold";
    ASSERT_TRUE(testenv::WriteFile(hold, "hold\n"));
    ASSERT_NO_FATAL_FAILURE(FocusWindow());
    bool held = false;
    for (const Clock::time_point until = Clock::now() + kStepGuard; !held && Clock::now() < until;) {
      client_->Key("F3", true);
      client_->Key("F3", false);
      held = game.WaitForLog("E2E holding", holds + 1, kKeyRetry);
    }
    if (held) {
      // The frame that holds is the one that wrote the newest screenshot, whole by now.
      const std::string shot = NewestScreenshot(game);
      EXPECT_TRUE(back->Load(shot)) << "F3 wrote no readable screenshot: " << shot;
      *shown = client_->Capture(WindowRect());
    }
    const size_t releases = game.CountInLog("E2E released");
    std::error_code ignored;
    fs::remove(hold, ignored);
    ASSERT_TRUE(held) << "no frame took F3";
    ASSERT_TRUE(game.WaitForLog("E2E released", releases + 1, kStepGuard));
  }

  // The window's picture is the back buffer of the same frame, placed as the placement
  // says, with black bars around it.
  void ExpectWindowShowsTheBackBuffer(GameProcess& game, const Placement& placement) {
    testenv::Bitmap back;
    ScreenImage shown;
    ASSERT_NO_FATAL_FAILURE(CaptureOneFrame(game, &back, &shown));
    const ScreenRect rect = WindowRect();
    ASSERT_EQ(back.width, placement.backWidth) << "the back buffer the picture was drawn for";
    ASSERT_EQ(back.height, placement.backHeight);
    ASSERT_EQ(shown.width, rect.width);
    ASSERT_EQ(shown.height, rect.height);

    // Outside the picture (a pixel in from its edges, where filtering blends) the window is
    // black.
    size_t barPixels = 0, blackBarPixels = 0;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        const bool inPicture = x >= placement.x - 1 && x < placement.x + placement.width + 1 &&
                               y >= placement.y - 1 && y < placement.y + placement.height + 1;
        if (inPicture) continue;
        ++barPixels;
        blackBarPixels += IsBlack(shown.At(x, y));
      }
    }
    EXPECT_EQ(blackBarPixels, barPixels) << "the bars around the picture are black";

    // Inside it, the back buffer scaled: a grid of its pixels against the window's pixels
    // where they land. One frame on both sides; what differs is the scaling's filter at
    // sharp edges (none at 1:1).
    size_t samples = 0, same = 0;
    for (int by = 3; by < back.height - 3; by += 7) {
      for (int bx = 3; bx < back.width - 3; bx += 7) {
        const int wx = static_cast<int>(placement.x + (bx + 0.5) * placement.scale);
        const int wy = static_cast<int>(placement.y + (by + 0.5) * placement.scale);
        ++samples;
        same += Near(shown.At(wx, wy), back.At(bx, by) & 0xFFFFFF, 40);
      }
    }
    const bool oneToOne = placement.scale == 1.0;
    if (oneToOne) {
      EXPECT_EQ(same, samples) << same << " of " << samples << " points show the back buffer";
    } else {
      EXPECT_GT(same, samples * 97 / 100) << same << " of " << samples << " points show the back buffer";
    }
    // Next to each edge of the play area the window shows picture: none of it is cut off.
    for (const Fraction& edge : {Fraction{0.01, 0.5}, Fraction{0.99, 0.5}, Fraction{0.5, 0.01}, Fraction{0.5, 0.99}}) {
      int x = 0, y = 0;
      placement.PlayToClient(edge, &x, &y);
      EXPECT_FALSE(IsBlack(shown.At(x, y))) << "picture at " << x << ", " << y;
    }
  }

  std::unique_ptr<testenv::XvfbServer> server_;
  std::unique_ptr<XTestClient> client_;
  unsigned long window_ = 0;
};

// What the server refuses (a window that is gone or was never made, as the program's
// windows come and go under the test) fails that request alone; the test goes on.
TEST_F(XDisplayTest, RequestsTheServerRefusesFailOnTheirOwn) {
  constexpr unsigned long kNoWindow = 0x3FFFFFF;
  ScreenRect rect{1, 2, 3, 4};
  EXPECT_FALSE(client_->Geometry(kNoWindow, &rect));
  EXPECT_EQ(rect.width, 3) << "left as it was";
  EXPECT_FALSE(client_->Focus(kNoWindow));
  EXPECT_FALSE(client_->Place(kNoWindow, ScreenRect{0, 0, 10, 10}));
  EXPECT_EQ(client_->FindWindow("Pellavo"), 0u);
  // The connection still serves.
  EXPECT_EQ(client_->Capture(ScreenRect{0, 0, 4, 4}).pixels.size(), 16u);
}

TEST_F(XDisplayTest, FullScreenShowsTheWholeMenuAndTakesClicksWhereItIsDrawnWhetherGrantedOrNot) {
  GameProcess game(server_->Display());
  ASSERT_TRUE(game.Started()) << "the test's archive was not packed";
  ASSERT_TRUE(game.WaitForLog("Entering game state menu", 1, kStartGuard)) << game.Log();
  for (const Clock::time_point until = Clock::now() + kStepGuard; !window_ && Clock::now() < until;) {
    window_ = client_->FindWindow("Pellavo");
    if (!window_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(window_, 0u) << "no window named Pellavo";

  // A fresh profile asks for full screen; with no window manager nothing grants it, and
  // the game takes the windowed path: 800 x 600 at 1:1.
  EXPECT_EQ(game.CountInLog("**** UNABLE TO START FULLSCREEN ****"), 1u);
  EXPECT_EQ(game.CountInLog("**** Forcing windowed mode ****"), 1u);
  EXPECT_EQ(game.CountInLog("Setting up fullscreen parameters"), 0u);
  ASSERT_NO_FATAL_FAILURE(WaitForWindowSize(kPlayWidth, kPlayHeight));
  const Placement oneToOne(kPlayWidth, kPlayHeight, false);
  {
    SCOPED_TRACE("full screen refused at the start");
    ASSERT_NO_FATAL_FAILURE(ExpectWindowShowsTheBackBuffer(game, oneToOne));
    ClickControl(oneToOne, "ui/menu.ui", "SettingsButton");
    ASSERT_TRUE(game.WaitForLog("Entering game state settings", 1, kStepGuard));
    // The box shows the profile's wish, still full screen: unticked, nothing changes.
    ASSERT_NO_FATAL_FAILURE(ClickFullscreenBox(game, oneToOne, "false, shown false"));
  }
  {
    SCOPED_TRACE("full screen refused when asked again");
    ASSERT_NO_FATAL_FAILURE(ClickFullscreenBox(game, oneToOne, "true, shown false"));
    EXPECT_EQ(game.CountInLog("**** Forcing windowed mode ****"), 2u);
    EXPECT_EQ(game.CountInLog("Setting up fullscreen parameters"), 0u);
    ASSERT_NO_FATAL_FAILURE(WaitForWindowSize(kPlayWidth, kPlayHeight));
    ASSERT_NO_FATAL_FAILURE(ExpectWindowShowsTheBackBuffer(game, oneToOne));
  }
  Placement granted = oneToOne;
  {
    SCOPED_TRACE("full screen granted");
    // A window manager that grants full screen: unticked, then ticked again.
    ASSERT_TRUE(client_->AnnounceFullscreenSupport());
    ASSERT_NO_FATAL_FAILURE(ClickFullscreenBox(game, oneToOne, "false, shown false"));
    ASSERT_NO_FATAL_FAILURE(ClickFullscreenBox(game, oneToOne, "true, shown true"));
    EXPECT_EQ(game.CountInLog("Setting up fullscreen parameters"), 1u);
    // The window covers the screen when it shows again (the manager only announces): the
    // play area is scaled to the screen between bars.
    ASSERT_NO_FATAL_FAILURE(WaitForWindowSize(kScreenWidth, kScreenHeight));
    granted = Placement(kScreenWidth, kScreenHeight, true);
    ASSERT_NO_FATAL_FAILURE(ExpectWindowShowsTheBackBuffer(game, granted));
    ClickControl(granted, "ui/settings.ui", "BackButton");
    ASSERT_TRUE(game.WaitForLog("Entering game state menu", 2, kStepGuard));
  }

  // Escape asks "Quit the game?" from any screen; "Yes" quits.
  ASSERT_NO_FATAL_FAILURE(FocusWindow());
  client_->Key("Escape", true);
  WaitForFrames(2);
  client_->Key("Escape", false);
  ASSERT_TRUE(game.WaitForLog("E2E question asked true", 1, kStepGuard)) << game.Log();
  ClickControl(granted, "ui/question.ui", "question_yes");
  EXPECT_EQ(game.WaitForExit(kStepGuard), 0);
  EXPECT_EQ(game.CountInLog("[MSG_FATAL]"), 0u);
}

TEST_F(XDisplayTest, AFullScreenStartIsFullScreenFromItsFirstFrameAndTheWindowTakesTheKeyboardWithoutAManager) {
  auto manager = std::make_unique<XTestClient>(server_->Display());
  ASSERT_TRUE(manager->AnnounceFullscreenSupport());
  client_->WatchTopLevelWindows();
  GameProcess game(server_->Display());
  ASSERT_TRUE(game.Started()) << "the test's archive was not packed";

  // What the manager finds when the window is first mapped, and so the first frame a
  // player sees: borderless, covering the screen, full screen.
  testenv::MappedWindow mapped;
  ASSERT_TRUE(client_->WaitForMap("Pellavo", static_cast<int>(std::chrono::milliseconds(kStartGuard).count()), &mapped))
      << "no window named Pellavo was mapped\n" << game.Log();
  window_ = mapped.window;
  EXPECT_EQ(mapped.rect.x, 0);
  EXPECT_EQ(mapped.rect.y, 0);
  EXPECT_EQ(mapped.rect.width, kScreenWidth);
  EXPECT_EQ(mapped.rect.height, kScreenHeight);
  EXPECT_FALSE(mapped.decorated) << "the window asked for a frame";
  std::string states;
  for (const std::string& state : mapped.states) states += " " + state;
  EXPECT_NE(states.find(" _NET_WM_STATE_FULLSCREEN"), std::string::npos)
      << "not marked full screen for the manager; its states:" << states;

  ASSERT_TRUE(game.WaitForLog("Entering game state menu", 1, kStartGuard)) << game.Log();
  EXPECT_EQ(game.CountInLog("Setting up fullscreen parameters"), 1u);
  EXPECT_EQ(game.CountInLog("**** UNABLE TO START FULLSCREEN ****"), 0u);
  const Placement wide(kScreenWidth, kScreenHeight, true);
  {
    SCOPED_TRACE("full screen from the start");
    EXPECT_EQ(WindowRect().width, kScreenWidth);
    EXPECT_EQ(WindowRect().height, kScreenHeight);
    // The manager gives the window the keyboard (FocusWindow, on the way to the F3).
    ASSERT_NO_FATAL_FAILURE(ExpectWindowShowsTheBackBuffer(game, wide));
    ClickControl(wide, "ui/menu.ui", "SettingsButton");
    ASSERT_TRUE(game.WaitForLog("Entering game state settings", 1, kStepGuard));
  }

  // The manager ends; nobody else gives the window the keyboard now.
  manager.reset();
  const Placement oneToOne(kPlayWidth, kPlayHeight, false);
  {
    SCOPED_TRACE("hidden and shown again");
    const size_t gained = game.CountInLog("GAINED FOCUS");
    ASSERT_NO_FATAL_FAILURE(ClickFullscreenBox(game, wide, "false, shown false"));
    ASSERT_NO_FATAL_FAILURE(WaitForWindowSize(kPlayWidth, kPlayHeight));
    ASSERT_TRUE(game.WaitForLog("GAINED FOCUS", gained + 1, kStepGuard)) << "the window shown again took no keyboard";
    EXPECT_EQ(client_->FocusedWindow(), window_);
    std::this_thread::sleep_for(kPastFocusGuard);
    // Ticked, the box asks again, and with the manager gone the display refuses.
    ASSERT_NO_FATAL_FAILURE(ClickFullscreenBox(game, oneToOne, "true, shown false"));
  }
  {
    SCOPED_TRACE("clicked while another window has the keyboard");
    const size_t lost = game.CountInLog("LOST FOCUS");
    const size_t gained = game.CountInLog("GAINED FOCUS");
    ASSERT_TRUE(client_->Focus(client_->Root()));
    ASSERT_TRUE(game.WaitForLog("LOST FOCUS", lost + 1, kStepGuard));
    // A click on an empty corner brings the window back (the game drops that click).
    ClickAt(4, 4);
    ASSERT_TRUE(game.WaitForLog("GAINED FOCUS", gained + 1, kStepGuard)) << "the click gave the window no keyboard";
    EXPECT_EQ(client_->FocusedWindow(), window_);
    std::this_thread::sleep_for(kPastFocusGuard);
    ASSERT_NO_FATAL_FAILURE(ClickFullscreenBox(game, oneToOne, "false, shown false"));
  }
  EXPECT_EQ(game.CountInLog("[MSG_FATAL]"), 0u);
}

}  // namespace
