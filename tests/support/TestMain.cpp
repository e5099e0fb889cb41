// The one main of every test program: sets up the headless environment before any test
// runs, gives the process a temporary folder of its own and removes it at the end.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/HangGuard.h"

namespace testenv {
void SetProcessDir(const std::string& dir);
}

#if defined(PELLAVO_TEST_SANITIZED)
// SDL and EGL unload Mesa's driver at exit, which LeakSanitizer then reports as leaks in
// an unknown module; keeping the modules loaded makes the reports point at real code.
// (Loading them costs a few tenths of a second, so only sanitizer builds do it.)
__attribute__((constructor)) static void PinGraphicsDrivers() {
  for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0",
                          "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
    dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  }
}

// SDL's X11 video (the tests that open a window on Xvfb) connects to the session bus
// through libdbus, which keeps its buffers for the life of the process: SDL lets the
// connection go only at SDL_Quit and only when told to. Those blocks are the library's,
// not ours; every other leak still fails a test.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

// GCC's sanitizer runtime (up to GCC 13) intercepts __tls_get_addr and, when a dynamic TLS
// block (Mesa's, loaded at run time) happens to sit at one particular offset, takes it for
// an old glibc's block header; LeakSanitizer's tracer then dies at exit ("Tracer caught
// signal 11") after a test that passed. Not intercepting it is the known cure. The options
// of the environment still come after these and win.
constexpr const char* kSanitizerDefaults = "intercept_tls_get_addr=0";
extern "C" const char* __asan_default_options() { return kSanitizerDefaults; }

// The programs a test starts (the game in the end-to-end tests) read only the environment:
// the option is added to the environment's, unless that names its own.
static void PassSanitizerDefaultsOn() {
  const char* given = getenv("ASAN_OPTIONS");
  std::string options = given ? given : "";
  if (options.find("intercept_tls_get_addr") != std::string::npos) return;
  options += (options.empty() ? "" : ":") + std::string(kSanitizerDefaults);
  setenv("ASAN_OPTIONS", options.c_str(), 1);
}
#endif

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  // Mesa's software rasteriser on the drawing thread, as the platform layer asks for it
  // before it starts video (d3d8::PrepareGlDriver); here also for the tests that make
  // their GL windows themselves.
  setenv("LP_NUM_THREADS", "0", 0);
  setenv("TZ", "UTC", 0);
  tzset();
#if defined(PELLAVO_TEST_SANITIZED)
  PassSanitizerDefaultsOn();
#endif

  std::string base = std::filesystem::temp_directory_path().string() + "/pellavo-test-XXXXXX";
  std::string dir = mkdtemp(base.data()) ? base : std::string(".");
  std::filesystem::create_directories(dir + "/xdg");
  setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
  if (chdir(dir.c_str()) != 0) return 2;
  testenv::SetProcessDir(dir);

  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();

  if (!getenv("PELLAVO_KEEP_TEST_DIR")) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  return result;
}
