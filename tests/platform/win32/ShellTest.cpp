// The application-data folder, folder creation and error texts.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win32/KernelApi.h"
#include "platform/win32/ShellApi.h"
#include "tests/support/TestEnv.h"

namespace {

// True only when stat succeeds and the mode is a directory; a missing path gives false without
// reading the unset info.
bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

using testenv::ScopedEnv;

TEST(SaveFolder, AppDataIsXdgDataHomeAndTheGameFolderIsMadeBelowIt) {
  // A data folder of this test's own, where no earlier test made the game's folder.
  const std::string data = testenv::MakeTempDir("data");
  // The lookup must return this variable's value unchanged, as the comparison below checks.
  ScopedEnv xdgVar("XDG_DATA_HOME", data.c_str());
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, TRUE));
  EXPECT_EQ(std::string(path), data);

  // What the engine does with it.
  char saveFolder[MAX_PATH + 16];
  // The path ends in a separator, so CreateDirectoryA has to accept a trailing slash.
  std::snprintf(saveFolder, sizeof saveFolder, "%s/Hovrik/", path);
  EXPECT_TRUE(CreateDirectoryA(saveFolder, nullptr));
  EXPECT_TRUE(IsFolder(saveFolder));
  // A second creation of the same folder fails and leaves ERROR_ALREADY_EXISTS as the last error.
  EXPECT_FALSE(CreateDirectoryA(saveFolder, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST(SaveFolder, FallsBackToHomeAndIgnoresARelativeXdgPath) {
  const std::string home = testenv::MakeTempDir("home");
  ScopedEnv homeVar("HOME", home.c_str());
  char path[MAX_PATH];
  // Two cases, the variable unset (nullptr) and a relative value, must both fall back to HOME plus
  // /.local/share; the cast gives the list one element type.
  for (const char* xdg : {static_cast<const char*>(nullptr), "relative/share"}) {
    ScopedEnv xdgVar("XDG_DATA_HOME", xdg);
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, TRUE));
    EXPECT_EQ(std::string(path), home + "/.local/share");
    // With TRUE as the create flag, the lookup makes both .local and share inside the fresh home.
    EXPECT_TRUE(IsFolder(path)) << "made with its parents";
  }
}

TEST(SaveFolder, RefusesWhatDoesNotFitOrIsNotAsked) {
  // The 300 'x' characters alone exceed MAX_PATH, so the result cannot fit in path.
  const std::string longPath = testenv::ProcessDir() + "/" + std::string(300, 'x');
  ScopedEnv xdgVar("XDG_DATA_HOME", longPath.c_str());
  // Seeded with text so the check below shows the failed call emptied the buffer.
  char path[MAX_PATH] = "unchanged";
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, TRUE));
  EXPECT_STREQ(path, "") << "the engine then uses the working folder";
  // This other folder id, asked without creation, also fails.
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, 0x0005, FALSE));
}

TEST(Directories, MissingParentIsAMissingPath) {
  const std::string base = testenv::MakeTempDir("dirs");
  // Only the last component is made: with "no" missing, the call fails with ERROR_PATH_NOT_FOUND
  // instead of making parents.
  EXPECT_FALSE(CreateDirectoryA((base + "/no/such").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(CreateDirectoryA(nullptr, nullptr));
}

TEST(ErrorText, FormatsKnownCodesIntoAllocatedOrGivenBuffers) {
  const std::string base = testenv::MakeTempDir("err");
  // A missing parent yields a real error code for the formatting calls below.
  ASSERT_FALSE(CreateDirectoryA((base + "/a/b").c_str(), nullptr));
  const DWORD error = GetLastError();

  char* allocated = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                     reinterpret_cast<LPSTR>(&allocated), 0, nullptr);
  ASSERT_GT(length, 0u);
  // The returned length excludes the terminator, so it equals strlen of the allocated text.
  EXPECT_EQ(std::strlen(allocated), length);
  EXPECT_EQ(LocalFree(allocated), nullptr);

  char small[4];
  // Four bytes cannot hold the message, so 0 is returned; an unknown code below returns 0 as well.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0, small, sizeof small, nullptr), 0u);
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x1234567u, 0, small, sizeof small, nullptr), 0u);

  // Codes from errno without a Win32 name keep the system's text.
  plat::SetLastErrorFromErrno(EPIPE);
  char text[256];
  ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), 0, text, sizeof text, nullptr), 0u);
  EXPECT_STREQ(text, std::strerror(EPIPE));
}

TEST(GlobalMemory, BlocksAreZeroedLockedAndFreed) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 8u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  // Each byte reads zero even though GMEM_ZEROINIT was not asked.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], 0);
  // GlobalUnlock returns FALSE once the lock count drops to zero.
  EXPECT_FALSE(GlobalUnlock(block)) << "no longer locked";
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalLock(block), nullptr) << "a freed handle is refused, not followed";
  // Freeing an already freed handle fails by returning that handle.
  EXPECT_EQ(GlobalFree(block), block);
}

}  // namespace
