#include "engine/app/AppMain.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/app/GameApp.h"
#include "engine/core/Log.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/SdlVideo.h"
#include "platform/win32/SingleInstance.h"
#include "platform/win32/WinUser.h"

namespace {
constexpr uint32_t kWindowWidth = 800;
constexpr uint32_t kWindowHeight = 600;
// The lock file beside the log that one running game holds, whatever its build.
constexpr const char* kFolderLockName = "kv.lock";

// The game's name as the caption begins ("Pellavo : v1.07 ..." gives "Pellavo").
std::string TitleOf(const std::string& caption) {
  const size_t end = caption.find(" : ");
  return end == std::string::npos ? caption : caption.substr(0, end);
}

// A start that ends before the game is up tells the person who started it, on the
// terminal, in one line.
void TellTerminal(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// Another start holds the save folder: it comes to the front (restored when minimised).
// Nothing of this start has touched the log or the settings, which are the running game's.
bool AnotherStartIsRunning(const std::string& caption, const std::string& saveFolder) {
  HWND running = FindWindowA(caption.c_str(), nullptr);
  if (!running) return false;
  LOG_LINE(MSG_FATAL) << "Already one instance of game running!";
  SetForegroundWindow(running);
  if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
  TellTerminal(TitleOf(caption) + " is already running with the save folder " + saveFolder +
               "; that game was asked to come to the front, and this start ends.");
  return true;
}

}  // namespace

int RunApplication(const std::string& caption, const ApplicationFactory& create) {
  const std::string saveFolder = GetSaveFolder();
  // The single-instance lock lives beside the log. It is taken before the log is opened or
  // the settings read: a second start must leave both to the running game (opening the log
  // would truncate it under the running game, and the settings are written back at exit).
  plat::SetInstanceFolder(saveFolder);
  if (AnotherStartIsRunning(caption, saveFolder)) return kExitFailedStart;
  // The check above finds a game of this very build (its window class is the caption, which
  // holds the build date). The save folder's own lock keeps out a game of another build as
  // well, which would otherwise truncate the log and write the settings and profiles of the
  // running one. It is held until this start ends.
  plat::SingleInstance folderLock(saveFolder + kFolderLockName);
  if (!folderLock.Acquire() && folderLock.HeldElsewhere()) {
    LOG_LINE(MSG_FATAL) << "Already one instance of game running!";
    TellTerminal(TitleOf(caption) + " (another build of it) is already running with the save folder " + saveFolder +
                 "; this start ends.");
    return kExitFailedStart;
  }

  // Started where no display can be opened (over ssh, outside a desktop session): say so
  // and end, rather than run unseen. The log is opened for the one line; the settings are
  // left alone.
  if (!plat::EnsureVideo()) {
    const std::string line = TitleOf(caption) + " cannot start: no display could be opened (" + plat::VideoProblem() +
                             "). Start it from a desktop session, or with DISPLAY or WAYLAND_DISPLAY naming "
                             "a display that answers.";
    Log& log = Log::Instance();
    log.Open((saveFolder + "kv.log").c_str());
    LOG_LINE(MSG_FATAL) << line;
    TellTerminal(line);
    return kExitFailedStart;
  }

  const std::string logPath = saveFolder + "kv.log";
  const std::string settingsPath = saveFolder + "kv.lua";
  GameApp* app = create ? create(GetModuleHandleA(nullptr), caption, settingsPath, logPath) : nullptr;
  if (!app) return kExitFailedStart;
  SetApplication(app);

  if (!app->CreateAppWindow(caption, kWindowWidth, kWindowHeight)) {
    SetApplication(nullptr);
    delete app;
    return kExitFailedStart;
  }

  // A failed start has already shown its message box; the services that did start are
  // still stopped in order below.
  const bool started = app->Init();
  if (started) {
    while (app->Step()) {
    }
  }

  app->SaveProfile();
  app->Shutdown();
  SetApplication(nullptr);
  delete app;
  return started ? kExitNormal : kExitFailedStart;
}

std::string EnterGameFolder(const std::string& marker, const std::string& programFolder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path working = fs::current_path(error);
  if (fs::is_regular_file(marker, error) || programFolder.empty()) return working.string();
  if (!fs::is_regular_file(fs::path(programFolder) / marker, error)) return working.string();
  fs::current_path(programFolder, error);
  return fs::current_path(error).string();
}

std::string EnterGameFolder(const std::string& marker) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return EnterGameFolder(marker, error ? std::string() : program.parent_path().string());
}
