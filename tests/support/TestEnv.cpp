/*
 * Gives tests a per-process scratch folder with numbered subfolders, environment variables
 * restored when a scope ends, whole-file reads and writes, and a copy of a folder that sits beside
 * the test program. Bitmap::Load decodes 24- or 32-bit uncompressed BMP files into top-down
 * 0xAARRGGBB pixels, and ColorNear compares two such pixels channel by channel, which is how
 * screenshots are checked. SetProcessDir must run before MakeTempDir.
 */
#include "tests/support/TestEnv.h"

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testenv {

namespace {
std::string g_processDir;
std::atomic<int> g_counter{0};
}  // namespace

void SetProcessDir(const std::string& dir) { g_processDir = dir; }

const std::string& ProcessDir() { return g_processDir; }

std::string MakeTempDir(const std::string& hint) {
  // The atomic counter makes each name unique within the process: the hint "rms" gives "rms0",
  // then "rms1".
  std::string dir = g_processDir + "/" + hint + std::to_string(g_counter++);
  std::filesystem::create_directories(dir);
  return dir;
}

// The previous value is saved before the change so the destructor can put it back; a null value
// unsets the variable.
ScopedEnv::ScopedEnv(const std::string& name, const char* value) : name_(name) {
  const char* old = getenv(name.c_str());
  hadOld_ = old != nullptr;
  if (old) old_ = old;
  if (value) {
    setenv(name.c_str(), value, 1);
  } else {
    unsetenv(name.c_str());
  }
}

// A variable that did not exist before is removed, not set to an empty value.
ScopedEnv::~ScopedEnv() {
  if (hadOld_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

// Parent folders are created first; the file is truncated, and the result is the stream's state
// after the write.
bool WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A file that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

// The folder is looked up beside the running executable via /proc/self/exe and copied recursively,
// overwriting, to the same relative name under the current directory.
bool CopyFromProgramFolder(const std::string& folder) {
  const std::filesystem::path beside =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / folder;
  std::error_code error;
  if (!std::filesystem::is_directory(beside, error)) return false;
  std::filesystem::copy(beside, folder,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing,
                        error);
  return !error;
}

namespace {

// Little-endian: the bytes 0x36 0x00 0x00 0x00 read as 54.
uint32_t ReadLe(const std::string& bytes, size_t offset, int size) {
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
  }
  return value;
}

}  // namespace

bool Bitmap::Load(const std::string& path) {
  const std::string bytes = testenv::ReadFile(path);
  // 54 bytes are the 14-byte file header plus the 40-byte info header that the offsets below read.
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const uint32_t dataOffset = ReadLe(bytes, 10, 4);
  const int32_t w = static_cast<int32_t>(ReadLe(bytes, 18, 4));
  const int32_t h = static_cast<int32_t>(ReadLe(bytes, 22, 4));
  bitsPerPixel = static_cast<int>(ReadLe(bytes, 28, 2));
  // A positive height means rows are stored bottom-up, a negative one top-down; only uncompressed
  // 24- and 32-bit pixels are decoded.
  if (w <= 0 || h == 0 || (bitsPerPixel != 24 && bitsPerPixel != 32)) return false;
  width = w;
  height = h < 0 ? -h : h;
  const size_t bytesPerPixel = static_cast<size_t>(bitsPerPixel / 8);
  // Rows are padded to a multiple of 4 bytes: 801 pixels at 24 bits take 2403 bytes, padded to
  // 2404.
  const size_t pitch = (static_cast<size_t>(width) * bytesPerPixel + 3) & ~size_t{3};
  if (bytes.size() < dataOffset + pitch * height) return false;
  pixels.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    // In a bottom-up file, output row 0 comes from the last stored row.
    const int fileRow = h > 0 ? height - 1 - y : y;
    const size_t row = dataOffset + pitch * fileRow;
    for (int x = 0; x < width; ++x) {
      const size_t p = row + bytesPerPixel * x;
      const uint32_t b = static_cast<uint8_t>(bytes[p]);
      const uint32_t g = static_cast<uint8_t>(bytes[p + 1]);
      const uint32_t r = static_cast<uint8_t>(bytes[p + 2]);
      // Pixels are stored blue, green, red (then alpha); 24-bit pixels get an opaque alpha of
      // 0xFF.
      const uint32_t a = bitsPerPixel == 32 ? static_cast<uint8_t>(bytes[p + 3]) : 0xFF;
      pixels[static_cast<size_t>(y) * width + x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return true;
}

::testing::AssertionResult ColorNear(uint32_t actual, uint32_t expected, int tolerance) {
  // All four 8-bit channels, alpha included, must lie within the tolerance: with 3, 0xFF20C020
  // matches 0xFF23C020 but not 0xFF24C020.
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((actual >> shift) & 0xFF);
    const int e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "0x%08X, expected 0x%08X", actual, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testenv
