#pragma once

#include <functional>
#include <string>

#include "platform/win32/UserTypes.h"

class GameApp;

// Makes the one application object: (module instance, window class name, settings-script
// path, log path).
using ApplicationFactory = std::function<GameApp*(HINSTANCE instance, const std::string& className,
                                                  const std::string& settingsPath,
                                                  const std::string& logPath)>;

inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailedStart = 1;

// What the program entry runs:
//   1. the save folder (GetSaveFolder): the log "kv.log" and the settings "kv.lua" live
//      there, and so does the single-instance lock;
//   2. the single-instance test, before the log is opened or the settings read: when
//      another start holds the save folder, it is asked to come to the front, one line on
//      standard error says so, and this start ends having written neither file;
//   3. the display: where none can be opened (and no driver was asked for), one line on
//      standard error and in kv.log says so, and the start ends;
//   4. the application object from the factory, with the caption as its class name,
//      stored in the process-wide application pointer;
//   5. CreateAppWindow(caption, 800, 600); on failure the object is deleted and the start
//      has failed;
//   6. Init, then Step until it returns false; a failed Init skips the loop;
//   7. SaveProfile, Shutdown, delete the object, clear the pointer.
// Returns kExitNormal after a normal quit and kExitFailedStart when the start failed.
int RunApplication(const std::string& caption, const ApplicationFactory& create);

// The folder the game reads its files from by relative name (the data archive, config.ini,
// the language files, the help and story movies, the animations, the cursors): the
// working folder when it holds `marker` (the data archive), else the program's own folder
// when that holds it, which then becomes the working folder. A start from anywhere (the
// repository's top, the home folder, a desktop launcher) so finds what a start from the
// program's folder finds; the save folder is apart and stays where it is. When neither
// folder holds the marker, the working folder stays and each missing file is logged by
// its reader. Returns the working folder in use.
std::string EnterGameFolder(const std::string& marker);
// The same with the program's folder given (the folder of /proc/self/exe by default).
std::string EnterGameFolder(const std::string& marker, const std::string& programFolder);
