// The program entry: finds the folder of the game's files, runs the one application object
// through the engine's driver, then stops the process-wide services in order before main
// returns: the game shell's objects first, while the audio manager and the log still
// exist, then the engine's.

#include <string>

#include "engine/app/AppMain.h"
#include "engine/app/ProcessExit.h"
#include "engine/core/MemoryManager.h"
#include "game/shell/KivApp.h"
#include "game/shell/Shell.h"

namespace {

// A start that ended before the application was made (another game holds the save
// folder, or there is no display) has no game shell to stop: stopping it would make its
// objects first, loading their tables and logging into a log that is not this game's.
bool g_applicationMade = false;

GameApp* CreateApplication(HINSTANCE instance, const std::string& className, const std::string& settingsPath,
                           const std::string& logPath) {
  MEMORY_OWNER("CreateApplication");
  g_applicationMade = true;
  return new KivApp(instance, className, settingsPath, logPath);
}

}  // namespace

// The caption is also the window class name that the single-instance test looks for.
int main() {
  MemoryManager::KeepFreedMemory();
  // Started from a folder without the game's files, the game works in its own folder.
  EnterGameFolder(KivApp::kArchive);
  const int status = RunApplication(MakeCaption(__DATE__), CreateApplication);
  if (g_applicationMade) ShutdownShellObjects();
  ShutdownProcessObjects();
  return status;
}
