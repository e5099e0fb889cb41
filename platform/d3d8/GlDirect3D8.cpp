/*
 * Builds the OpenGL back end's Direct3D 8 object. Direct3DCreate8 checks the SDK version, then
 * either defers to an installed factory or prepares the driver environment, starts SDL video and
 * probes OpenGL once through a hidden window. A GlDirect3D8 is built from the probe result. It
 * answers for adapter 0 only, taking its identity from the probed GlInfo and its modes from SDL's
 * first display, and refuses the software device type. It holds one SDL video initialisation,
 * which it gives back when its last reference is released.
 */
#include "platform/d3d8/GlDirect3D8.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/d3d8/DeviceBase.h"
#include "platform/d3d8/GlContext.h"
#include "platform/d3d8/GlDevice.h"
#include "platform/d3d8/GlHeaders.h"
#include "platform/d3d8/PixelFormat.h"

namespace d3d8 {

namespace {

// A function-local static, so it exists before first use whatever the order of static
// initialisation. While it is set, Direct3DCreate8 returns what it makes without touching SDL or
// GL.
std::function<IDirect3D8*(uint32_t)>& Factory() {
  static std::function<IDirect3D8*(uint32_t)> factory;
  return factory;
}

GlInfo Probe() {
  GlInfo info;
  // The hidden 16x16 window exists only to carry a context. If it cannot be made, the default
  // GlInfo is returned, with available false.
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) {
    SetLastErrorDetail(std::string("SDL_CreateWindow: ") + SDL_GetError());
    return info;
  }
  {
    // The context's only local reference ends with this block, so the context goes before its
    // window is destroyed below.
    std::shared_ptr<GlContext> context = GlContext::Create(window);
    if (context) {
      auto text = [](GLenum name) {
        const GLubyte* value = glGetString(name);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
      };
      info.vendor = text(GL_VENDOR);
      info.renderer = text(GL_RENDERER);
      info.version = text(GL_VERSION);
      GLint major = 0, minor = 0, maxSize = 0;
      glGetIntegerv(GL_MAJOR_VERSION, &major);
      glGetIntegerv(GL_MINOR_VERSION, &minor);
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
      info.major = major;
      info.minor = minor;
      // Negative answers become 0 and large ones are capped, so a reported 32768 is stored as
      // 16384.
      info.maxTextureSize = static_cast<uint32_t>(std::clamp(maxSize, 0, 16384));
      // Version 4.1 passes through major > 3, while 3.2 fails. A maximum texture size below 1024
      // also makes the adapter unavailable.
      info.available = (major > 3 || (major == 3 && minor >= 3)) && maxSize >= 1024;
      if (!info.available) SetLastErrorDetail("OpenGL " + info.version + " is older than 3.3");
    }
  }
  SDL_DestroyWindow(window);
  return info;
}

// The last "x.y" or "x.y.z" of a version text, as x << 16 | y << 8 | z.
uint32_t DriverVersionNumber(const std::string& text) {
  uint32_t result = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Parsing starts only at the first digit of a number, one not after a digit or '.'. Each
    // number is therefore read once, and the last match wins. For "4.6 Mesa 23.1.4", "4.6" gives
    // 0x040600, then "23.1.4" gives 0x170104. A bare "3" (n == 1) changes nothing.
    if (!std::isdigit(static_cast<unsigned char>(text[i])) ||
        (i > 0 && (std::isdigit(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '.'))) {
      continue;
    }
    unsigned x = 0, y = 0, z = 0;
    const int n = std::sscanf(text.c_str() + i, "%u.%u.%u", &x, &y, &z);
    if (n >= 2) result = ((x & 0xFFFF) << 16) | ((y & 0xFF) << 8) | (z & 0xFF);
  }
  return result;
}

// SDL's description of a display mode as Direct3D's; an unknown refresh rate is 60 Hz.
D3DDISPLAYMODE ModeOf(const SDL_DisplayMode& mode) {
  // Only 16 bits per pixel maps to R5G6B5; any other depth, 15 or 24 included, is reported as
  // X8R8G8B8.
  const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
  return D3DDISPLAYMODE{static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                        static_cast<uint32_t>(mode.refresh_rate > 0 ? mode.refresh_rate : 60),
                        bits == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8};
}

bool IsDisplayFormat(D3DFORMAT format) {
  return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5;
}

}  // namespace

void SetDirect3DFactory(std::function<IDirect3D8*(uint32_t sdkVersion)> factory) {
  Factory() = std::move(factory);
}

void PrepareGlDriver() {
  // Set once: setenv is not safe while other threads read the environment.
  static const bool prepared = setenv("LP_NUM_THREADS", "0", 0) == 0;
  (void)prepared;
}

const GlInfo& QueryGlInfo() {
  // The probe runs once per process, and its result, failed or not, is reused by every later
  // Direct3DCreate8.
  static const GlInfo info = Probe();
  return info;
}

GlDirect3D8::GlDirect3D8(const GlInfo& info) : info_(info) {}

// Balances the SDL_InitSubSystem that Direct3DCreate8 made before constructing this object.
GlDirect3D8::~GlDirect3D8() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

// refs_ starts at 1 for the creator's reference.
uint32_t GlDirect3D8::Release() {
  const uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT GlDirect3D8::GetAdapterIdentifier(uint32_t adapter, uint32_t,
                                          D3DADAPTER_IDENTIFIER8* identifier) {
  if (adapter != 0 || !identifier) return D3DERR_INVALIDCALL;
  std::memset(identifier, 0, sizeof *identifier);
  const std::string driver = info_.vendor + " OpenGL " + info_.version;
  // snprintf cuts the text to the fixed field and keeps it terminated.
  std::snprintf(identifier->Driver, sizeof identifier->Driver, "%s", driver.c_str());
  std::snprintf(identifier->Description, sizeof identifier->Description, "%s",
                info_.renderer.c_str());
  // GL 4.6 with version "4.6 Mesa 23.1.4" gives 0x00040006 here, and DriverVersion
  // 0x0004000600170104.
  const uint64_t high = (static_cast<uint64_t>(info_.major) << 16) | static_cast<uint32_t>(info_.minor);
  identifier->DriverVersion = (high << 32) | DriverVersionNumber(info_.version);
  return D3D_OK;
}

uint32_t GlDirect3D8::GetAdapterModeCount(uint32_t adapter) {
  if (adapter != 0) return 0;
  // SDL's negative error result becomes zero modes.
  return static_cast<uint32_t>(std::max(SDL_GetNumDisplayModes(0), 0));
}

HRESULT GlDirect3D8::EnumAdapterModes(uint32_t adapter, uint32_t mode, D3DDISPLAYMODE* out) {
  SDL_DisplayMode sdlMode;
  // An index past SDL's list makes SDL_GetDisplayMode fail, which is reported as an invalid call.
  if (adapter != 0 || !out || SDL_GetDisplayMode(0, static_cast<int>(mode), &sdlMode) != 0) {
    return D3DERR_INVALIDCALL;
  }
  *out = ModeOf(sdlMode);
  return D3D_OK;
}

HRESULT GlDirect3D8::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) {
  SDL_DisplayMode sdlMode;
  if (adapter != 0 || !mode || SDL_GetDesktopDisplayMode(0, &sdlMode) != 0) {
    return D3DERR_INVALIDCALL;
  }
  *mode = ModeOf(sdlMode);
  return D3D_OK;
}

HRESULT GlDirect3D8::CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                     D3DFORMAT backBufferFormat, int32_t) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  if (type == D3DDEVTYPE_SW || !IsDisplayFormat(displayFormat)) return D3DERR_NOTAVAILABLE;
  // Besides the display formats, the back buffer may be D3DFMT_UNKNOWN or one of the two alpha
  // variants.
  if (backBufferFormat != D3DFMT_UNKNOWN && !IsDisplayFormat(backBufferFormat) &&
      backBufferFormat != D3DFMT_A8R8G8B8 && backBufferFormat != D3DFMT_A1R5G5B5) {
    return D3DERR_NOTAVAILABLE;
  }
  return D3D_OK;
}

HRESULT GlDirect3D8::CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT,
                                       uint32_t usage, D3DRESOURCETYPE,
                                       D3DFORMAT checkFormat) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  if (type == D3DDEVTYPE_SW) return D3DERR_NOTAVAILABLE;
  if (usage & D3DUSAGE_DEPTHSTENCIL) {
    // For depth-stencil use, only D24S8 is accepted, whatever the resource type.
    return checkFormat == D3DFMT_D24S8 ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  if (!IsStorableFormat(checkFormat)) return D3DERR_NOTAVAILABLE;
  // Compressed textures are made and read (DDS files keep their DXT levels), but they are
  // not offered: callers that choose a format from these answers keep lossless ones.
  if (IsCompressedFormat(checkFormat)) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

HRESULT GlDirect3D8::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
  if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
  if (type == D3DDEVTYPE_SW) return D3DERR_NOTAVAILABLE;
  *caps = DeviceBase::StandardCaps(info_.maxTextureSize);
  caps->DeviceType = type;
  caps->AdapterOrdinal = adapter;
  return D3D_OK;
}

HRESULT GlDirect3D8::CreateDevice(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow,
                                  uint32_t, D3DPRESENT_PARAMETERS* parameters,
                                  IDirect3DDevice8** device) {
  // Cleared first, so every failure leaves the caller's pointer null.
  if (device) *device = nullptr;
  if (adapter != 0 || !parameters || !device) return D3DERR_INVALIDCALL;
  if (type == D3DDEVTYPE_SW) return D3DERR_NOTAVAILABLE;
  D3DCAPS8 caps;
  // Its result is not checked. adapter and type have already passed the same tests GetDeviceCaps
  // makes, and caps is a local.
  GetDeviceCaps(adapter, type, &caps);
  return GlDevice::Create(this, adapter, type, caps, focusWindow, parameters, device);
}

}  // namespace d3d8

IDirect3D8* Direct3DCreate8(uint32_t sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) {
    d3d8::SetLastErrorDetail("wrong SDK version");
    return nullptr;
  }
  // An installed factory skips the driver preparation, SDL's initialisation and the probe.
  if (d3d8::Factory()) return d3d8::Factory()(sdkVersion);
  d3d8::PrepareGlDriver();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    d3d8::SetLastErrorDetail(std::string("SDL_InitSubSystem: ") + SDL_GetError());
    return nullptr;
  }
  const d3d8::GlInfo& info = d3d8::QueryGlInfo();
  if (!info.available) {
    // Undoes this call's initialisation, since no object will own it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // The new object takes over the video initialisation made above.
  return new d3d8::GlDirect3D8(info);
}
