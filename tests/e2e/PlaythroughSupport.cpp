/*
 * Test support for driving the real game loop frame by frame from a scripted test thread, with a
 * fake clock, scripted input and a loopback score server. DrivenApp runs on the main thread and,
 * after every frame, hands control to a Driver on the test thread through a mutex and condition
 * variable, so exactly one side runs at a time. The test thread answers with Frames or input
 * helpers, which synthesise events through the shared ScriptedEventSource and then give the game
 * one or more frames. RunDrivenGame wires these together. ScoreBoard answers the game's score
 * requests from memory, and the folder helpers prepare an isolated run directory beforehand.
 */
#include "tests/e2e/PlaythroughSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "engine/app/AppMain.h"
#include "engine/app/GameApp.h"
#include "engine/core/Random.h"
#include "platform/bass/RecordingBackend.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/Time.h"
#include "engine/app/GameFlowManager.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIWidget.h"
#include "game/board/KivGameState.h"
#include "game/board/KivHelp.h"
#include "game/board/KivWell.h"

namespace playtest {

// Returns null when no "game" state is registered or it is not a KivGameState.
KivGameState* Game() {
  return dynamic_cast<KivGameState*>(gameflow::GameFlowManager::Instance().states.Find("game"));
}

// Driver, clock, event source and sound backend are held by reference, so they must outlive the
// app; RunDrivenGame keeps them on its stack for the whole run.
DrivenApp::DrivenApp(HINSTANCE instance, const std::string& className, const std::string& settingsPath,
                     const std::string& logPath, Driver& driver, win32::FakeClock& clock,
                     plat::ScriptedEventSource& source, bass::RecordingBackend& sound, int64_t maxFrames,
                     uint32_t seed)
    : KivApp(instance, className, settingsPath, logPath),
      driver_(driver),
      clock_(clock),
      source_(source),
      sound_(sound),
      maxFrames_(maxFrames),
      seed_(seed) {}

bool DrivenApp::Step() {
  // Nested calls only sleep for real and count, so the fake clock, the sound log and the driver
  // handshake are touched once per outer frame.
  if (depth_ > 0) {
    // A step inside a step: the score request waiting for its answer. It slept 1 ms
    // before each of these steps.
    ++requestSleeps_;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !quitting;
  }
  requestSleeps_ = 0;
  // Each outer frame moves fake time by FrameMilliseconds in total: frame - 1 here, plus the 1 ms
  // the step sleeps itself.
  clock_.AdvanceMilliseconds(driver_.FrameMilliseconds() - 1);  // the step sleeps the last one
  ++depth_;
  const bool going = KivApp::Step();
  --depth_;
  // Rewinds the ticks for the milliseconds counted in nested steps, so a frame's fake length does
  // not grow with how long a score request waited. For example, 3 nested steps at a frequency of
  // 10,000,000 rewind 30,000 ticks.
  clock_.Advance(-requestSleeps_ * clock_.Frequency() / 1000);
  sound_.ClearCalls();
  if (going) {
    // Blocks this thread until the test thread gives the turn back or finishes.
    driver_.OnFrame();
    // The frame limit stops a script that never finishes; quitting makes the next check end the
    // loop.
    if (driver_.Finished() || driver_.FrameCount() > maxFrames_) quitting = true;
  }
  return going && !quitting;
}

void DrivenApp::InitAudio() {
  // While the splash and loading run inside InitAudio, PumpMessage keeps pressing the skip key.
  splash_ = true;
  KivApp::InitAudio();
  splash_ = false;
}

bool DrivenApp::PumpMessage() {
  if (splash_) {
    ++splashPumps_;
    // One press-and-release cycle every 20 pumps: down on pump 10, up on pump 20, down on 30, and
    // so on.
    if (splashPumps_ % 20 == 10) source_.Key(kSkipKey, true);
    if (splashPumps_ % 20 == 0) source_.Key(kSkipKey, false);
  }
  return KivApp::PumpMessage();
}

void DrivenApp::OnCreateStates() {
  // The start-up's splash pages and loading took the same frames on every run, but the
  // generators are seeded here all the same, right before the game's objects exist.
  num::Random::Instance().Seed(seed_);
  num::CSRand(seed_);
  KivApp::OnCreateStates();
}

namespace {

constexpr float kPlayWidth = 800.0f;
constexpr float kPlayHeight = 600.0f;

// Depth-first search in child order that returns the first match and skips null children. The root
// itself is not compared; Find does that.
ui::UIWidget* FindBelow(ui::UIWidget* root, const std::string& name) {
  for (ui::UIWidget* child : root->GetChildren()) {
    if (!child) continue;
    if (child->GetName() == name) return child;
    if (ui::UIWidget* found = FindBelow(child, name)) return found;
  }
  return nullptr;
}

HWND GameWindow() {
  // Null when the running application is not a GameApp, for example before one exists.
  GameApp* app = dynamic_cast<GameApp*>(GetApplication());
  return app ? app->window : nullptr;
}

}  // namespace

// --- Turns ---

void Driver::OnFrame() {
  // Runs on the game thread after each frame. Frames are counted even after the script finished,
  // so FrameCount keeps reflecting the whole run.
  std::unique_lock<std::mutex> lock(mutex_);
  ++frames_;
  if (finished_) return;
  driverTurn_ = true;
  turn_.notify_all();
  // Waits until the test thread calls Frames, which clears driverTurn_, or until Finish releases
  // the game for good.
  turn_.wait(lock, [this] { return !driverTurn_ || finished_; });
}

// Called once RunApplication has returned. Setting driverTurn_ wakes a test thread blocked in
// Start or Frames, which then sees gameEnded_ and returns false.
void Driver::OnGameEnded() {
  std::lock_guard<std::mutex> lock(mutex_);
  gameEnded_ = true;
  driverTurn_ = true;
  turn_.notify_all();
}

bool Driver::Finished() {
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_;
}

uint32_t Driver::FrameMilliseconds() {
  std::lock_guard<std::mutex> lock(mutex_);
  return frameMilliseconds_;
}

bool Driver::Start() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Blocks until the game has finished its first frame. Returns false when the game ended before
  // the script could act.
  turn_.wait(lock, [this] { return driverTurn_; });
  return !gameEnded_;
}

bool Driver::Frames(int count) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (int i = 0; i < count; ++i) {
    // A count of 0 runs no frame and just reports whether the game is still running.
    if (gameEnded_ || finished_) return false;
    driverTurn_ = false;
    turn_.notify_all();
    // Hands over exactly one frame: the game thread runs it and sets driverTurn_ again in OnFrame.
    turn_.wait(lock, [this] { return driverTurn_; });
  }
  return !gameEnded_;
}

// Checks the condition before each frame and once more after the last. With limit 2 that is check,
// frame, check, frame, check. Returns false as soon as the game ends.
bool Driver::Until(const std::function<bool()>& condition, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (condition()) return true;
    if (!Frames(1)) return false;
  }
  return condition();
}

// Called when the play function returns. Clearing driverTurn_ and setting finished_ release
// OnFrame, so the game runs on until Step quits.
void Driver::Finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  driverTurn_ = false;
  turn_.notify_all();
}

void Driver::SetFrameMilliseconds(uint32_t milliseconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  frameMilliseconds_ = milliseconds;
}

int64_t Driver::FrameCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_;
}

// --- Input ---

bool Driver::PointerTo(float x, float y) {
  // The window reports where the pointer is; the mouse device reads that position on a
  // frame in which it also saw motion.
  // The play area is drawn 4:3 in the middle of the window's client area, whatever its
  // size: the point is given in the window's pixels as the system would.
  const HWND window = GameWindow();
  // Play coordinates are 800×600 in a 4:3 area centred horizontally and filling the client height.
  // With a 1280×720 client, the area is 960 wide starting at 160, so (400, 300) maps to pixel
  // (640, 360).
  RECT client{0, 0, 0, 0};
  GetClientRect(window, &client);
  const float height = static_cast<float>(client.bottom - client.top);
  const float width = static_cast<float>(client.right - client.left);
  const float areaWidth = height * 4.0f / 3.0f;
  const float left = (width - areaWidth) / 2.0f;
  source_.CursorAt(window, static_cast<int>(std::lround(left + x / kPlayWidth * areaWidth)),
                   static_cast<int>(std::lround(y / kPlayHeight * height)));
  // The motion event makes the mouse device read the new cursor position on this frame.
  source_.Motion(1, 0);
  return Frames(1);
}

bool Driver::Press(bool down) {
  source_.Button(0, down);
  return Frames(1);
}

// Takes three frames: move, press, release. It stops at the first step that fails.
bool Driver::ClickAt(float x, float y) { return PointerTo(x, y) && Press(true) && Press(false); }

// Press and release each get their own frame, so the game sees the key down for one frame.
bool Driver::Key(uint8_t scanCode) {
  source_.Key(scanCode, true);
  if (!Frames(1)) return false;
  source_.Key(scanCode, false);
  return Frames(1);
}

bool Driver::Focus(bool active) {
  source_.Activate(GameWindow(), active);
  return Frames(1);
}

uint8_t Driver::ScanCodeOf(char letter) {
  static const char* const kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  // These are set-1 scan codes of the first key in each QWERTY letter row. For example, 'k' is at
  // index 7 of the middle row, giving 0x1E + 7 = 0x25.
  static const uint8_t kFirst[] = {0x10, 0x1E, 0x2C};
  for (int row = 0; row < 3; ++row) {
    // strchr also matches the terminating null, so '\0' would otherwise map past the end of the
    // first row.
    if (letter == '\0') break;
    if (const char* at = std::strchr(kRows[row], letter)) return uint8_t(kFirst[row] + (at - kRows[row]));
  }
  // Uppercase letters, digits, spaces and punctuation give 0.
  return 0;
}

bool Driver::Type(const std::string& letters) {
  for (char c : letters) {
    const uint8_t code = ScanCodeOf(c);
    // Stops at the first unmapped character, after typing the ones before it.
    if (code == 0 || !Key(code)) return false;
  }
  return true;
}

bool Driver::Go(const std::string& panel, const std::string& button, const std::string& state) {
  // Allows up to 1000 frames for the button to appear and up to 3000 frames for the state to
  // settle after the click.
  return Until([&] { return Shown(panel, button); }, 1000) && Click(panel, button) &&
         Until([&] { return Settled(state); }, 3000);
}

bool Driver::MakeProfile(const std::string& name, const std::string& town) {
  if (!Go("MainMenu", "PlayButton", "settings")) return false;
  // The prompt may not appear at all, so after 100 frames without it the profile is created
  // anyway.
  if (Until([] { return Shown("prompt_dlg", "prompt_ok"); }, 100)) {
    if (!Click("prompt_dlg", "prompt_ok") || !Frames(3)) return false;
  }
  // The name and town go through Type, so they may only hold lowercase letters.
  return Type(name) && Click("settings", "ProfileTown") && Type(town) && Click("settings", "CreateProfileButton");
}

bool Driver::Click(const std::string& panel, const std::string& widget) {
  ui::UIWidget* target = Find(panel, widget);
  if (!target || !Shown(target)) {
    // Records a non-fatal gtest failure that names the state the flow is in, then returns false so
    // the script can stop.
    ADD_FAILURE() << "no " << widget << " shown in " << panel << " (state " << CurrentState() << ")";
    return false;
  }
  float x = 0.0f;
  float y = 0.0f;
  CentreOf(target, x, y);
  return ClickAt(x, y);
}

bool Driver::DismissPopups(int limit, const PopupHooks& hooks) {
  // Each iteration clears one popup in priority order: trophy, tip, prompt, intro. Returns true
  // once none is shown, or false if the limit is used up or any step fails.
  for (int i = 0; i < limit; ++i) {
    if (Shown("trophy_popup", "trophy_popup_close")) {
      if (hooks.trophy) hooks.trophy();
      if (!Click("trophy_popup", "trophy_popup_close") || !Frames(20)) return false;
      continue;
    }
    if (KivHelp* help = KivHelp::Existing(); help && help->ShowsHint()) {
      if (hooks.tip) {
        // A hook result of nullopt falls back to the default handling; false aborts; true counts
        // as dealt with.
        if (const std::optional<bool> dealt = hooks.tip(*help)) {
          if (!*dealt) return false;
          continue;
        }
      }
      // The player reads the tip, then clicks it away.
      if (!Frames(30) || !ClickAt(400.0f, 590.0f) || !Frames(10)) return false;
      continue;
    }
    if (Shown("prompt_dlg", "prompt_ok")) {
      if (!Click("prompt_dlg", "prompt_ok")) return false;
      continue;
    }
    if (Shown("intro_dlg", "intro_ok")) {
      if (!Click("intro_dlg", "intro_ok")) return false;
      continue;
    }
    return true;
  }
  return false;
}

// --- Looking ---

ui::UIWidget* Driver::Find(const std::string& panel, const std::string& widget) {
  // Null when no UIManager exists yet or the panel is unknown. The panel's root widget may itself
  // be the one named.
  ui::UIManager* manager = ui::UIManager::Existing();
  ui::UIWidget* root = manager ? manager->GetPanel(panel) : nullptr;
  if (!root) return nullptr;
  if (root->GetName() == widget) return root;
  return FindBelow(root, widget);
}

bool Driver::Shown(const ui::UIWidget* widget) {
  if (!widget) return false;
  // A widget counts as shown only if it and every ancestor are visible.
  for (const ui::UIWidget* at = widget; at; at = at->GetParent()) {
    if (!at->GetIsVisible()) return false;
  }
  return true;
}

bool Driver::Shown(const std::string& panel, const std::string& widget) { return Shown(Find(panel, widget)); }

std::string Driver::TextOf(const std::string& panel, const std::string& widget) {
  ui::UIWidget* found = Find(panel, widget);
  // A missing widget and an empty text both give an empty string.
  return found ? found->GetText() : std::string();
}

void Driver::CentreOf(const ui::UIWidget* widget, float& x, float& y) {
  // Widget position and size are fractions of the play area. For example, position (0.4, 0.5) and
  // size (0.2, 0.1) give a centre of (0.5, 0.55), which is (400, 330).
  const math::Vec2 centre = widget->GetPosition() + widget->GetSize() * 0.5f;
  x = centre.x * kPlayWidth;
  y = centre.y * kPlayHeight;
}

std::string Driver::CurrentState() { return gameflow::GameFlowManager::Instance().GetCurrentStateName(); }

void Driver::CellCentre(KivWell& board, const std::pair<int, int>& cell, float& x, float& y) {
  const math::Vec2 at = board.CellToScreen(cell.first, cell.second) + board.GetCellSize() * 0.5f;
  x = at.x * kPlayWidth;
  y = at.y * kPlayHeight;
}

bool Driver::Settled(const std::string& state) {
  gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
  // Settled means the state is current, no transition is running and no other state is queued.
  return flow.GetCurrentStateName() == state && !flow.transitions.IsRunning() && flow.pendingState == nullptr;
}

// --- The score server ---

const std::vector<ScoreBoard::Entry>& ScoreBoard::Rivals() {
  // The rivals are listed on every level's list, whatever their level field. Their total score is
  // ten times the value here.
  static const std::vector<Entry> rivals = {
      {"Oriel", "Vasko", 0, 900},
      {"Tamsin", "Lumera", 0, 400},
      {"Ebbe", "Korvala", 0, 150},
  };
  return rivals;
}

std::string ScoreBoard::Param(const std::string& head, const std::string& name) {
  // The head's first line is like "GET /s?Action=add_score&Name=Ann+Lee HTTP/1.0"; target is the
  // text between the first two spaces.
  const size_t start = head.find(' ') + 1;
  const std::string target = head.substr(start, head.find(' ', start) - start);
  const std::string key = name + "=";
  size_t at = target.find('?');
  while (at != std::string::npos) {
    ++at;
    // The key, including '=', must start right after '?' or '&', so a key that merely ends with
    // the name does not match.
    if (target.compare(at, key.size(), key) == 0) {
      const size_t end = target.find('&', at);
      const std::string raw = target.substr(at + key.size(), end == std::string::npos ? std::string::npos
                                                                                      : end - at - key.size());
      std::string value;
      for (size_t i = 0; i < raw.size(); ++i) {
        // Decodes %XX hex escapes and '+' as a space, so Name above gives "Ann Lee".
        if (raw[i] == '%' && i + 2 < raw.size()) {
          value += static_cast<char>(std::strtol(raw.substr(i + 1, 2).c_str(), nullptr, 16));
          i += 2;
        } else {
          value += raw[i] == '+' ? ' ' : raw[i];
        }
      }
      return value;
    }
    at = target.find('&', at);
  }
  // A missing parameter gives an empty string.
  return std::string();
}

LoopbackServer::Reply ScoreBoard::Answer(const std::string& head) {
  const std::string action = Param(head, "Action");
  std::string body;
  // Params are parsed before locking because they read only the local head.
  std::lock_guard<std::mutex> lock(mutex_);
  if (action == "create_user") {
    body = "4711";
  } else if (action == "add_score") {
    Entry entry;
    entry.name = Param(head, "Name");
    entry.location = Param(head, "Location");
    entry.level = std::atoi(Param(head, "LevelID").c_str());
    entry.score = std::atoi(Param(head, "Score").c_str());
    scores_.push_back(entry);
    // The list is the rivals plus every stored score for this level, the new one included. The
    // stable sort keeps rivals ahead of players with equal scores. The body is up to 5
    // name@location@score groups joined by '@'.
    std::vector<Entry> list = Rivals();
    for (const Entry& score : scores_) {
      if (score.level == entry.level) list.push_back(score);
    }
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
    for (size_t i = 0; i < list.size() && i < 5; ++i) {
      body += (i ? "@" : "") + list[i].name + "@" + list[i].location + "@" + std::to_string(list[i].score);
    }
  } else if (action == "get_total_score") {
    std::map<std::string, Entry> totals;
    // Totals are keyed by name, so a player with a rival's name adds onto that rival's total and
    // replaces its location.
    for (const Entry& rival : Rivals()) totals[rival.name] = Entry{rival.name, rival.location, 0, rival.score * 10};
    for (const Entry& score : scores_) {
      Entry& total = totals[score.name];
      total.name = score.name;
      total.location = score.location;
      total.score += score.score;
    }
    std::vector<Entry> list;
    for (const auto& [name, total] : totals) list.push_back(total);
    // The map is iterated in name order, so equal totals come out alphabetically. The body is up
    // to 10 rank@name@location@score groups.
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
    for (size_t i = 0; i < list.size() && i < 10; ++i) {
      body += (i ? "@" : "") + std::to_string(i + 1) + "@" + list[i].name + "@" + list[i].location + "@" +
              std::to_string(list[i].score);
    }
  }
  // Unknown actions still get a 200 reply, with an empty body.
  return LoopbackServer::Reply{"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body};
}

std::vector<ScoreBoard::Entry> ScoreBoard::Scores() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, so the caller can read it while the server thread keeps appending.
  return scores_;
}

void ScoreBoard::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  scores_.clear();
}

int RunDrivenGame(const std::string& caption, bass::RecordingBackend& sound, uint32_t seed, uint32_t frameMs,
                  int64_t maxFrames, const std::function<void(Driver&)>& play, int64_t* frames) {
  plat::MessageQueue::Instance().Reset();
  win32::FakeClock clock;
  // The sleeper is built over the fake clock and stays alive for the whole run.
  win32::FakeSleeper sleeper(&clock);
  plat::ScriptedEventSource source;
  num::Random::Instance().Seed(seed);
  num::CSRand(seed);
  Driver driver(source);
  driver.SetFrameMilliseconds(frameMs);
  // The script runs on its own thread. Finish afterwards lets the game loop stop waiting for it.
  std::thread playing([&] {
    play(driver);
    driver.Finish();
  });
  const int status = RunApplication(caption, [&](HINSTANCE instance, const std::string& className,
                                                 const std::string& settingsPath, const std::string& logPath) {
    return new DrivenApp(instance, className, settingsPath, logPath, driver, clock, source, sound, maxFrames, seed);
  });
  // Wakes a script still blocked in a driver call so the join cannot hang.
  driver.OnGameEnded();
  playing.join();
  if (frames) *frames = driver.FrameCount();
  return status;
}

std::string CopyBuildFiles(const std::filesystem::path& bin, const std::filesystem::path& work) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Returns an empty string on success, or a message naming what failed.
  if (!fs::is_regular_file(bin / KivApp::kArchive, error)) {
    return std::string("no ") + KivApp::kArchive + " beside the program in " + bin.string();
  }
  for (const auto& entry : fs::directory_iterator(bin, error)) {
    const std::string name = entry.path().filename().string();
    // Directories are copied recursively; among plain files, only the archive, config.ini and .avi
    // files are copied.
    if (entry.is_directory()) {
      // The SWF writer's sample movies are the tools', not the game's.
      if (name == "swfcache" || name == "swfsamples") continue;
      fs::copy(entry.path(), work / name, fs::copy_options::recursive, error);
    } else if (name == KivApp::kArchive || name == "config.ini" || entry.path().extension() == ".avi") {
      fs::copy_file(entry.path(), work / name, error);
    }
    if (error) return name + ": " + error.message();
  }
  // Catches a failure of the directory iterator itself, which leaves the loop empty.
  return error ? bin.string() + ": " + error.message() : std::string();
}

std::string MakeRunFolders(const std::string& prefix, const std::filesystem::path& bin, RunFolders* folders) {
  namespace fs = std::filesystem;
  // mkdtemp replaces the XXXXXX in place, which the writable data() of a C++17 string allows.
  std::string base = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(base.data())) return "no temporary folder: " + std::string(std::strerror(errno));
  // Layout: root/run receives the build files and root/xdg/Hovrik is created for settings.
  folders->root = base;
  folders->work = folders->root / "run";
  folders->dataHome = folders->root / "xdg";
  std::error_code error;
  fs::create_directories(folders->work, error);
  if (!error) fs::create_directories(folders->dataHome / "Hovrik", error);
  if (error) return folders->root.string() + ": " + error.message();
  return CopyBuildFiles(bin, folders->work);
}

bool NameScoreServer(const std::filesystem::path& dataHome, uint16_t port) {
  std::ofstream settings(dataHome / "Hovrik" / "kv.lua");
  // Points the game's score requests at the loopback server on the given port.
  settings << "Config = { ScoreServer = \"http://127.0.0.1:" << port << "\" }\n";
  // False if the file could not be opened or the write failed.
  return static_cast<bool>(settings);
}

}  // namespace playtest
