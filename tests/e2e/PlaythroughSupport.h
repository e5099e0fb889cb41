#pragma once

// What the playthrough of the whole game needs around the game itself: a driver that
// takes turns with the game's frames and acts as a player would (pointer moves, clicks
// at widgets' centres, key strokes), and a small score server for the loopback server.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/shell/KivApp.h"
#include "platform/win32/ScriptedEventSource.h"
#include "platform/win32/WinUser.h"
#include "tests/support/LoopbackServer.h"

namespace bass {
class RecordingBackend;
}
namespace win32 {
class FakeClock;
}

namespace ui {
class UIWidget;
}
class KivGameState;
class KivHelp;
class KivWell;

namespace playtest {

// What the driven programs (the playthrough, the screenshots, the long session) share: the
// seed of both random generators, the clock's step before each frame while the player
// acts, and the player's profile.
inline constexpr uint32_t kSeed = 20261211;
inline constexpr uint32_t kFrameMs = 40;
inline constexpr const char* kPlayerName = "mira";
inline constexpr const char* kPlayerTown = "lumera";

// The game's level screen, once the game has made its states; null before.
KivGameState* Game();

// The player. The game runs on the test's main thread; the driver's script runs on a
// thread of its own, and the two take strict turns: after each frame the game waits
// while the driver looks at the game's objects and pushes input, until the driver asks
// for more frames. So the driver may read the game's objects freely, but it must not
// draw or run scripts itself (the renderer belongs to the game's thread): what it does,
// it does through input, like a person.
class Driver {
 public:
  explicit Driver(plat::ScriptedEventSource& source) : source_(source) {}

  // --- The game's thread ---
  // At the end of each frame: the driver's turn, until it asks for more frames.
  void OnFrame();
  // The game's loop has ended: the driver's waits return false from now on.
  void OnGameEnded();
  // The driver has given up or is through: the game should end.
  bool Finished();
  // Milliseconds the clock moves before each frame, as the driver last set them.
  uint32_t FrameMilliseconds();

  // --- The driver's thread ---
  // Waits for the first turn; false when the game ended before it.
  bool Start();
  // Lets the game run `count` frames; false when it ended meanwhile.
  bool Frames(int count);
  // Runs frames until the condition holds (checked before each frame), at most `limit`.
  bool Until(const std::function<bool()>& condition, int limit);
  // Ends the driver's part; the game is not waited for any more.
  void Finish();
  void SetFrameMilliseconds(uint32_t milliseconds);
  int64_t FrameCount();

  // Input, as a person gives it: the pointer moved to a point of the 800 x 600 play
  // area, the left button pressed and released there, a key struck.
  bool PointerTo(float x, float y);
  bool Press(bool down);
  bool ClickAt(float x, float y);
  bool Key(uint8_t scanCode);
  // The game's window loses or gets the keyboard, as when the player switches to another
  // window and back.
  bool Focus(bool active);
  // The key of a lower-case letter (a DirectInput scan code); 0 for any other character.
  static uint8_t ScanCodeOf(char letter);
  // Types the letters one key at a time; false at a character without a key or when the
  // game ended.
  bool Type(const std::string& letters);
  // Clicks a button once it shows and waits until the state it leads to is settled; false
  // when the button does not show, the click fails or the state does not come.
  bool Go(const std::string& panel, const std::string& button, const std::string& state);
  // From the menu without a profile: "Play" leads to the settings (their prompt, saying to
  // make one first, is answered), where the name and the home town are typed and Create
  // makes the profile. False when a step does not come.
  bool MakeProfile(const std::string& name, const std::string& town);
  // Clicks a widget at its centre; false (with a failure) when it is missing or hidden.
  bool Click(const std::string& panel, const std::string& widget);
  // Clicks away what covers the board, as a player does: trophy popups, tips (read for a
  // moment first), prompts and the intro. True once nothing does; false when the game
  // ended, a click failed or they still stood after `limit` rounds. `trophy` runs before
  // each trophy popup is closed; `tip`, given an open tip, may deal with it itself: it
  // answers nothing to leave it to the driver, else whether that went well.
  struct PopupHooks {
    std::function<void()> trophy;
    std::function<std::optional<bool>(KivHelp&)> tip;
  };
  bool DismissPopups(int limit, const PopupHooks& hooks = {});

  // --- Looking at the screens (either thread, on the driver's turn) ---
  // A widget found by name in a panel of the UI manager (the panel itself by its own
  // name); null when either is missing.
  static ui::UIWidget* Find(const std::string& panel, const std::string& widget);
  // The widget and every parent are visible.
  static bool Shown(const ui::UIWidget* widget);
  static bool Shown(const std::string& panel, const std::string& widget);
  static std::string TextOf(const std::string& panel, const std::string& widget);
  // The widget's centre in play-area pixels.
  static void CentreOf(const ui::UIWidget* widget, float& x, float& y);
  // The centre of a board's cell (column, row) in play-area pixels.
  static void CellCentre(KivWell& board, const std::pair<int, int>& cell, float& x, float& y);
  static std::string CurrentState();
  // The state is current and no screen transition runs.
  static bool Settled(const std::string& state);

 private:
  plat::ScriptedEventSource& source_;
  std::mutex mutex_;
  std::condition_variable turn_;
  bool driverTurn_ = false;
  bool gameEnded_ = false;
  bool finished_ = false;
  int64_t frames_ = 0;
  uint32_t frameMilliseconds_ = 20;
};

// The game's application with the driver's turn after each frame and the clock moved
// before it, by the same time every frame; after maxFrames frames it ends. Both random
// generators are seeded with seed right before the game's objects exist.
//
// The summary's score request waits for its answer in steps of its own, as many as the
// loopback server's answer takes in real time, and sleeps between them. Here those
// steps run nothing, and the outermost frame ends at its fixed time however often the
// request slept: the game sees the same frames on every run, and the request still
// gets its answer.
class DrivenApp : public KivApp {
 public:
  DrivenApp(HINSTANCE instance, const std::string& className, const std::string& settingsPath,
            const std::string& logPath, Driver& driver, win32::FakeClock& clock, plat::ScriptedEventSource& source,
            bass::RecordingBackend& sound, int64_t maxFrames, uint32_t seed);

  bool Step() override;
  // The headless window stays at the play area's size.
  bool AllowFullscreen() override { return false; }
  // The two splash pages would hold the start for ten seconds of frames: the player
  // strikes a key now and then while they show, which ends a page.
  void InitAudio() override;
  bool PumpMessage() override;
  void OnCreateStates() override;

 private:
  static constexpr uint8_t kSkipKey = 0x2A;  // left shift: bound to nothing
  Driver& driver_;
  win32::FakeClock& clock_;
  plat::ScriptedEventSource& source_;
  bass::RecordingBackend& sound_;
  const int64_t maxFrames_;
  const uint32_t seed_;
  int depth_ = 0;
  int64_t requestSleeps_ = 0;
  bool splash_ = false;
  int splashPumps_ = 0;
};

// Runs the game under a driver, on this thread: the message queue emptied, the clock a
// fake one moved by frameMs before each frame (sleeps move it too rather than wait), both
// random generators seeded, and `play` given the driver on a thread of its own; after
// maxFrames frames the game ends. The game's exit status; `frames` tells how many it ran.
int RunDrivenGame(const std::string& caption, bass::RecordingBackend& sound, uint32_t seed, uint32_t frameMs,
                  int64_t maxFrames, const std::function<void(Driver&)>& play, int64_t* frames = nullptr);

// Copies what the build places beside the program in `bin` (the packed archive, the
// start-up settings, the folders the game reads from the disk: language files, help
// movies, animations, cursors, the story's movie) into the working folder `work`. What
// went wrong, or "" when all of it is there.
std::string CopyBuildFiles(const std::filesystem::path& bin, const std::filesystem::path& work);

// A run's own folders, below the system's temporary folder ("<prefix>-XXXXXX"): the
// working folder `work` with the build's files in it (CopyBuildFiles), and the data folder
// `dataHome` with the game's save folder made in it. What went wrong, or "".
struct RunFolders {
  std::filesystem::path root;
  std::filesystem::path work;
  std::filesystem::path dataHome;
};
std::string MakeRunFolders(const std::string& prefix, const std::filesystem::path& bin, RunFolders* folders);

// Names the score server on 127.0.0.1 at `port` in the save folder's kv.lua (under
// `dataHome`), as the game's settings; false when the file could not be written.
bool NameScoreServer(const std::filesystem::path& dataHome, uint16_t port);

// The score server behind the loopback server: it keeps every score sent and answers as
// the game's score script does. add_score is answered with the level's best five (ours
// among some rivals'), get_total_score with the best totals; create_user with an id.
class ScoreBoard {
 public:
  struct Entry {
    std::string name;
    std::string location;
    int32_t level = 0;
    int32_t score = 0;
  };
  // The rivals every list starts with: names of our own, and their scores.
  static const std::vector<Entry>& Rivals();

  LoopbackServer::Reply Answer(const std::string& head);
  std::vector<Entry> Scores();
  void Clear();

  // A request's parameter from its head's target ("" when it has none).
  static std::string Param(const std::string& head, const std::string& name);

 private:
  std::mutex mutex_;
  std::vector<Entry> scores_;
};

}  // namespace playtest
