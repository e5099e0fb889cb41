/*
 * Support code for the graphics tests: a reset of process-wide renderer state, a quad builder, and
 * two gtest fixtures. One fixture runs Dx8Graphics on a recording Direct3D object, the other on
 * OpenGL with a real window. Both reset process state in SetUp and in TearDown, so each test
 * starts from the same state even after an earlier test failed part-way. A test calls StartDevice
 * or Start before drawing; that is where Init and CreateDevice run and where any failure is
 * reported.
 */
#include "tests/graphics/GraphicsTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/RendererServices.h"
#include "tests/support/TestEnv.h"

namespace gfxtest {

void ResetProcessState() { testenv::ReleaseRenderer(); }

void PixelQuad(float left, float top, float right, float bottom, uint32_t color,
               ScreenVertex out[6]) {
  // Every edge is shifted by half a pixel. For example, pixels [0, 2) x [0, 1) give x from -0.5 to
  // 1.5 and y from -0.5 to 0.5. The six vertices form two triangles, (l,b)(l,t)(r,b) and
  // (r,t)(r,b)(l,t). Their last two values run from 0 at the left or top to 1 at the right or
  // bottom.
  const float l = left - 0.5f, t = top - 0.5f, r = right - 0.5f, b = bottom - 0.5f;
  out[0] = {l, b, 0, 1, color, 0, 1};
  out[1] = {l, t, 0, 1, color, 0, 0};
  out[2] = {r, b, 0, 1, color, 1, 1};
  out[3] = {r, t, 0, 1, color, 1, 0};
  out[4] = {r, b, 0, 1, color, 1, 1};
  out[5] = {l, t, 0, 1, color, 0, 0};
}

// ---- Recording device ---------------------------------------------------------------------

void RecordingGraphicsTest::SetUp() {
  ResetProcessState();
  // configure_ is read each time the factory runs, not when SetUp runs. So a test can set it after
  // SetUp and still have it apply to the Direct3D object made later; direct3d_ always points at
  // the latest one.
  d3d8::SetDirect3DFactory([this](uint32_t) -> IDirect3D8* {
    direct3d_ = new d3d8::RecordingDirect3D;
    if (configure_) configure_(direct3d_);
    return direct3d_;
  });
  graphics_ = static_cast<Dx8Graphics*>(Dx8Graphics::Create());
}

void RecordingGraphicsTest::TearDown() {
  ResetProcessState();
  // The factory lambda captures this. Clearing it keeps later tests from calling into a fixture
  // that no longer exists.
  d3d8::SetDirect3DFactory({});
  graphics_ = nullptr;
  direct3d_ = nullptr;
}

bool RecordingGraphicsTest::StartDevice(uint32_t width, uint32_t height, bool fullscreen) {
  if (!graphics_->Init()) {
    ADD_FAILURE() << "Init failed";
    return false;
  }
  if (!graphics_->CreateDevice(width, height, fullscreen, false)) {
    ADD_FAILURE() << "CreateDevice failed";
    return false;
  }
  graphics_->SetFiltering(false);
  return true;
}

d3d8::RecordingDevice* RecordingGraphicsTest::Device() const {
  // This cast holds only once StartDevice has succeeded on the recording Direct3D object; before
  // that there is no recording device to cast.
  return static_cast<d3d8::RecordingDevice*>(graphics_->Device());
}

// ---- OpenGL -------------------------------------------------------------------------------

void GlGraphicsTest::SetUp() {
  ResetProcessState();
  d3d8::SetDirect3DFactory({});
  folder_ = testenv::MakeTempDir("gl");
  graphics_ = static_cast<Dx8Graphics*>(Dx8Graphics::Create());
}

void GlGraphicsTest::TearDown() {
  ResetProcessState();
  if (window_) DestroyTestWindow(window_);
  window_ = nullptr;
  graphics_ = nullptr;
}

bool GlGraphicsTest::Start(bool fullscreen, bool wide) {
  // The window is always 800 x 600, whatever back buffer is chosen below.
  window_ = CreateTestWindow(800, 600);
  if (!window_) {
    ADD_FAILURE() << "no window";
    return false;
  }
  graphics_->window = window_;
  if (!graphics_->Init()) {
    ADD_FAILURE() << "Init failed: " << d3d8::LastErrorDetail();
    return false;
  }
  uint32_t width = 800, height = 600;
  screen::g_wideScreen = wide;
  // Only a full-screen wide start asks for the desktop size. The offset is half the extra width or
  // height: 960 gives (960 - 800) / 2 = 80. The cast comes before the division so that a smaller
  // size gives a negative offset (640 gives -80) instead of a wrapped unsigned one.
  if (fullscreen && wide) graphics_->DetectWidescreen(width, height);
  graphics_->storedOffsetX = static_cast<int32_t>(width - 800) / 2;
  graphics_->storedOffsetY = static_cast<int32_t>(height - 600) / 2;
  if (!graphics_->CreateDevice(width, height, fullscreen, false)) {
    ADD_FAILURE() << "CreateDevice failed: " << d3d8::LastErrorDetail();
    return false;
  }
  graphics_->SetFiltering(false);
  return true;
}

Bitmap GlGraphicsTest::EndFrameWithScreenshot(bool halfSize) {
  // The counter is shared by every test in the process, so each screenshot name is new even when
  // the same folder is used again.
  static int counter = 0;
  const std::string name = folder_ + "/shot" + std::to_string(++counter);
  // The shot is taken before EndFrame and Present. It is read back from name with .bmp appended.
  graphics_->TakeScreenshot(name, halfSize);
  graphics_->EndFrame();
  graphics_->Present();
  Bitmap bitmap;
  // EXPECT rather than ASSERT: a failed read is still reported, and the test goes on with an empty
  // Bitmap.
  EXPECT_TRUE(bitmap.Load(name + ".bmp")) << name;
  return bitmap;
}

}  // namespace gfxtest
