// The player of the hostile table: opens a movie as the engine's FlashMovie does, plays it
// frame by frame on the recording Direct3D device, times and counts each step, and closes
// it as FlashMovie does.

#include <time.h>

#include <chrono>
#include <string>

#include "engine/swf/base/log.h"
#include "engine/swf/base/memory_account.h"
#include "engine/swf/render/render_handler_d3d.h"
#include "engine/swf/shape/shape.h"
#include "engine/swf/text/text.h"
#include "platform/d3d8/RecordingDirect3D.h"
#include "tests/swf/support/HostileMovies.h"

namespace swftest {

namespace {

// A little over one frame's time at 12 frames a second (about 0.0834 s), so each later advance
// covers at least a whole frame.
constexpr float kFrameSeconds = 1.0f / 12.0f + 1e-4f;

// The processor time this thread has used, in milliseconds: seconds times 1000 plus nanoseconds
// over a million, so 2 s and 500000 ns give 2000.5.
double ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

// The recording Direct3D device and the player's handler on it.
struct HostilePlayer::Device {
  // Builds a windowed 800 x 600 device with a depth-stencil buffer, wraps it in the Direct3D
  // handler and installs that handler, remembering the one it replaces.
  Device() {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.hDeviceWindow = &window;
    pp.Windowed = 1;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice8* made = nullptr;
    direct3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &made);
    // Held as the recording device so that Step can read back the draw calls it recorded and clear
    // them; it stays null if CreateDevice made none.
    device = static_cast<d3d8::RecordingDevice*>(made);
    render = new swf::render_handler_d3d(device);
    previous = swf::get_render_handler();
    swf::set_render_handler(render);
  }
  // Undoes the constructor in reverse: the previous handler goes back before this one is deleted,
  // so the engine is never left holding a deleted handler.
  ~Device() {
    swf::set_render_handler(previous);
    delete render;
    if (device) device->Release();
    direct3d->Release();
  }
  d3d8::RecordingDirect3D* direct3d = new d3d8::RecordingDirect3D();
  // A window object whose address serves as the device's window handle.
  HWND__ window{};
  d3d8::RecordingDevice* device = nullptr;
  swf::render_handler_d3d* render = nullptr;
  swf::render_handler* previous = nullptr;
};

HostilePlayer::HostilePlayer() : device_(new Device) {}

// The movie is closed first, while the library, the log capture, the file server and the device
// still exist; the members are destroyed only after this body.
HostilePlayer::~HostilePlayer() {
  Close();
  swf::clear_library();
  delete device_;
}

// The log lines added since the last take; lines_taken_ marks where the next take begins.
std::vector<SwfLogCapture::Line> HostilePlayer::TakeNewLines() {
  std::vector<SwfLogCapture::Line> lines(log_.lines.begin() + static_cast<long>(lines_taken_), log_.lines.end());
  lines_taken_ = log_.lines.size();
  return lines;
}

// Snapshots the engine's global counters before the work and subtracts them after, so the step
// gets only its own share: a mesh build count of 40 before and 43 after gives meshes_built 3.
void HostilePlayer::Step(const std::function<void(HostileStep&)>& work, const std::function<void()>& after_step) {
  // Each step's lines pass the log's rate limit on their own, however fast it runs.
  swf::reset_log_rate();
  HostileStep s;
  const int builds = swf::shape_mesh::get_build_count();
  const int64_t glyphs_drawn = swf::get_glyphs_drawn_count();
  const int64_t glyphs_left_out = swf::get_glyphs_left_out_count();
  const int64_t glyph_boxes_tested = swf::get_glyph_boxes_tested_count();
  const double cpu_start = ThreadMilliseconds();
  const auto wall_start = std::chrono::steady_clock::now();
  work(s);
  s.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_start).count();
  s.cpu_ms = ThreadMilliseconds() - cpu_start;
  s.meshes_built = swf::shape_mesh::get_build_count() - builds;
  s.glyphs_drawn = swf::get_glyphs_drawn_count() - glyphs_drawn;
  s.glyphs_left_out = swf::get_glyphs_left_out_count() - glyphs_left_out;
  s.glyph_boxes_tested = swf::get_glyph_boxes_tested_count() - glyph_boxes_tested;
  s.live_textures = device_->render->live_texture_count();
  if (device_->device) {
    // Sums the primitives of every call recorded since the last clear, then clears, so the next
    // step counts only its own draws.
    for (const d3d8::RecordedCall& call : device_->device->Calls()) s.primitives_drawn += call.primitiveCount;
    device_->device->ClearCalls();
  }
  if (root_) s.script_bytes = root_->get_script_bytes();
  s.lines = TakeNewLines();
  steps_.push_back(std::move(s));
  if (after_step) after_step();
}

// The files are served before the load, so the movie and any script that loads "loaded.swf" find
// them. open_ is set even if the load is refused, so Close still counts and still opens the next
// movie.
void HostilePlayer::Play(const HostileMovie& row, const std::function<void()>& after_step) {
  files_.Add("movie.swf", row.movie());
  files_.Add("loaded.swf", LoadedMovie());
  next_movie_ = row.next_movie;
  live_movies_before_ = swf::get_live_movie_count();
  open_ = true;
  Step(
      [&](HostileStep&) {
        def_ = Adopt(static_cast<swf::movie_def_impl*>(swf::create_library_movie("movie.swf")));
        if (def_) root_ = Adopt(static_cast<swf::movie_root*>(def_->create_instance()));
        // A refused movie still records the load step, with zero counts, and the frame loop below
        // plays nothing.
        if (!root_) return;
        root_->set_display_viewport(0, 0, 800, 600);
        // Kept so that Close can still read the scripts' bytes after the root is gone.
        account_ = root_->get_memory_account();
      },
      after_step);
  for (int frame = 0; frame < row.frames && root_; ++frame) {
    // Frames past the end of the mouse list leave the mouse where the last entry put it.
    if (frame < static_cast<int>(row.mouse.size())) {
      const MouseState& mouse = row.mouse[static_cast<size_t>(frame)];
      root_->notify_mouse_state(mouse.x, mouse.y, mouse.buttons);
    }
    Step(
        [&](HostileStep& s) {
          const auto start = std::chrono::steady_clock::now();
          // A zero-length first advance plays the first frame.
          root_->advance(frame == 0 ? 0.0f : kFrameSeconds);
          s.advance_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
          // Read straight after the advance, so the counts are this frame's scripts and nothing
          // that display does.
          s.counts = swf::get_action_frame_counts();
          root_->display();
        },
        after_step);
  }
}

// Runs once per Play, because open_ guards it. The next movie's load and first frame are neither
// timed nor counted; their log lines go to closing_lines_. A live count of 3 before the load and 4
// here gives 1 root left alive.
void HostilePlayer::Close() {
  if (!open_) return;
  open_ = false;
  root_ = nullptr;
  def_ = nullptr;
  live_movies_after_close_ = swf::get_live_movie_count() - live_movies_before_;
  script_bytes_after_close_ = swf::get_memory_account_bytes(account_);
  if (next_movie_) {
    files_.Add("next.swf", next_movie_());
    swf::smart_ptr<swf::movie_definition_sub> next = Adopt(swf::create_library_movie("next.swf"));
    swf::smart_ptr<swf::movie_interface> instance = next ? Adopt(next->create_instance()) : nullptr;
    // Plays the next movie's first frame; its instance and definition are released when this block
    // ends.
    if (instance) instance->advance(0.0f);
  }
  closing_lines_ = TakeNewLines();
}

// Starts at the first frame (index 1), skipping the load at 0, and a strict comparison keeps the
// first of equal frames: units 5, 9, 9 give frame 1. With no frames played, the load step is
// returned.
const HostileStep& HostilePlayer::HeaviestFrame() const {
  size_t heaviest = steps_.size() > 1 ? 1 : 0;
  for (size_t i = 1; i < steps_.size(); ++i) {
    if (steps_[i].counts.units > steps_[heaviest].counts.units) heaviest = i;
  }
  return steps_[heaviest];
}

// Step lines in order, then those of closing and of the next movie.
std::vector<SwfLogCapture::Line> HostilePlayer::AllLines() const {
  std::vector<SwfLogCapture::Line> all;
  for (const HostileStep& step : steps_) all.insert(all.end(), step.lines.begin(), step.lines.end());
  all.insert(all.end(), closing_lines_.begin(), closing_lines_.end());
  return all;
}

std::string HostilePlayer::Log() const {
  std::string all;
  for (const SwfLogCapture::Line& line : AllLines()) all += line.text;
  return all;
}

std::vector<std::string> HostilePlayer::LinesOf(bool errors) const {
  std::vector<std::string> texts;
  for (const SwfLogCapture::Line& line : AllLines()) {
    if (line.error != errors) continue;
    std::string text = line.text;
    // Drops only one trailing line end.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    texts.push_back(text);
  }
  return texts;
}

}  // namespace swftest
