/*
 * Implements a DirectInput keyboard or mouse on top of the process's message queue. Acquire takes
 * a snapshot of the held keys and buttons and registers the device as an input sink; from then on
 * OnInput updates the immediate state and appends records to the bounded buffer. Every read first
 * drains the queue so that pending events, focus changes included, reach the device, and
 * ReadableState then decides whether the read may run. Losing the focus while acquired in
 * foreground mode detaches the device, and the next read reports the loss once.
 */
#include "platform/dinput/InputDevice.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/MessageQueue.h"
#include "platform/win32/Window.h"

namespace dinput {

namespace {

// GetDeviceData accepts either this size or the full DIDEVICEOBJECTDATA.
constexpr size_t kDirectX3RecordSize = 16;  // the record without uAppData

// Formats are matched by address, so only the library's own format objects pass.
bool IsKeyboardFormat(const DIDATAFORMAT* format) { return format == &c_dfDIKeyboard; }
bool IsMouseFormat(const DIDATAFORMAT* format) {
  return format == &c_dfDIMouse || format == &c_dfDIMouse2;
}

}  // namespace

InputDevice::InputDevice(Kind kind) : kind_(kind) {}

InputDevice::~InputDevice() { Detach(); }

// No interface is handed out for any id.
HRESULT InputDevice::QueryInterface(REFIID id, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG InputDevice::AddRef() { return ++references_; }

// Deleting runs the destructor's Detach, which takes the device off the queue's sink list before
// it is freed.
ULONG InputDevice::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT InputDevice::SetDataFormat(const DIDATAFORMAT* format) {
  if (acquired_) return DIERR_ACQUIRED;
  const bool fits = kind_ == Kind::Keyboard ? IsKeyboardFormat(format) : IsMouseFormat(format);
  if (!fits) return DIERR_INVALIDPARAM;
  format_ = format;
  return DI_OK;
}

HRESULT InputDevice::SetCooperativeLevel(HWND window, DWORD flags) {
  const bool exclusive = flags & DISCL_EXCLUSIVE;
  const bool nonExclusive = flags & DISCL_NONEXCLUSIVE;
  const bool foreground = flags & DISCL_FOREGROUND;
  const bool background = flags & DISCL_BACKGROUND;
  if ((exclusive && nonExclusive) || (foreground && background)) return DIERR_INVALIDPARAM;
  // The window is only checked to exist; it is not kept.
  if (window && !plat::Window::FromHandle(window)) return E_HANDLE;
  // Neither exclusive nor non-exclusive reads as non-exclusive, and neither foreground
  // nor background as background: the devices share the input either way.
  cooperation_ = (exclusive ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE) |
                 (foreground ? DISCL_FOREGROUND : DISCL_BACKGROUND);
  // A foreground device cannot stay acquired in an application without the focus.
  if (foreground && acquired_ && !plat::MessageQueue::Instance().HasFocus()) {
    // The device leaves the queue's sinks, and the next read returns DIERR_INPUTLOST once.
    Detach();
    lost_ = true;
  }
  return DI_OK;
}

HRESULT InputDevice::SetProperty(REFGUID property, const DIPROPHEADER* header) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  if (property != DIPROP_BUFFERSIZE) return DIERR_UNSUPPORTED;
  if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE || header->dwObj != 0) {
    return DIERR_INVALIDPARAM;
  }
  if (acquired_) return DIERR_ACQUIRED;
  // The cast is sound because dwSize was checked against DIPROPDWORD. A size of 0 leaves the
  // device unbuffered.
  bufferSize_ = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
  return DI_OK;
}

HRESULT InputDevice::GetProperty(REFGUID property, DIPROPHEADER* header) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  if (property != DIPROP_BUFFERSIZE) return DIERR_UNSUPPORTED;
  if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE) return DIERR_INVALIDPARAM;
  reinterpret_cast<DIPROPDWORD*>(header)->dwData = bufferSize_;
  return DI_OK;
}

HRESULT InputDevice::Acquire() {
  if (!format_) return DIERR_INVALIDPARAM;
  // A second Acquire leaves the buffer and state as they are.
  if (acquired_) return S_FALSE;
  plat::MessageQueue& queue = plat::MessageQueue::Instance();
  if ((cooperation_ & DISCL_FOREGROUND) && !queue.HasFocus()) return DIERR_OTHERAPPHASPRIORITY;
  buffer_.clear();
  overflowed_ = false;
  lost_ = false;
  // The immediate state starts from what is held now.
  for (int code = 0; code < 256; ++code) {
    // A key held before Acquire reads as 0x80 on the first read.
    keys_[code] = queue.IsKeyDown(static_cast<uint8_t>(code)) ? 0x80 : 0;
  }
  for (int button = 0; button < 8; ++button) {
    buttons_[button] = queue.IsMouseButtonDown(button) ? 0x80 : 0;
    // Starting reported_ equal to the buttons means no click is made up on the first read.
    reported_[button] = buttons_[button];
    flipped_[button] = false;
  }
  std::fill(std::begin(axes_), std::end(axes_), 0);
  acquired_ = true;
  // Registered last, once the state it updates is ready.
  queue.AddInputSink(this);
  return DI_OK;
}

HRESULT InputDevice::Unacquire() {
  // Cleared even when not acquired, so a pending loss is not reported after the caller gave the
  // device up.
  lost_ = false;
  if (!acquired_) return DI_NOEFFECT;
  Detach();
  return DI_OK;
}

void InputDevice::Detach() {
  if (acquired_) plat::MessageQueue::Instance().RemoveInputSink(this);
  acquired_ = false;
  buffer_.clear();
  overflowed_ = false;
}

// After a loss the first read gets DIERR_INPUTLOST and later ones DIERR_NOTACQUIRED.
HRESULT InputDevice::ReadableState() {
  if (acquired_) return DI_OK;
  if (lost_) {
    lost_ = false;
    return DIERR_INPUTLOST;
  }
  return DIERR_NOTACQUIRED;
}

HRESULT InputDevice::Poll() {
  plat::MessageQueue::Instance().Drain();
  const HRESULT state = ReadableState();
  return state == DI_OK ? DI_NOEFFECT : state;
}

HRESULT InputDevice::GetDeviceState(DWORD size, LPVOID data) {
  // The keyboard copy fills all 256 bytes of keys_; the mouse copy takes size bytes, the size of
  // whichever mouse format was set.
  if (!data || !format_ || size != format_->dwDataSize) return DIERR_INVALIDPARAM;
  plat::MessageQueue::Instance().Drain();
  const HRESULT state = ReadableState();
  if (state != DI_OK) return state;
  if (kind_ == Kind::Keyboard) {
    std::memcpy(data, keys_, sizeof keys_);
    return DI_OK;
  }
  // The axes are relative: what moved since the previous read. DIMOUSESTATE is the
  // first part of DIMOUSESTATE2, so one layout serves both sizes.
  DIMOUSESTATE2 mouse{axes_[0], axes_[1], axes_[2], {}};
  for (int button = 0; button < 8; ++button) {
    BYTE state = buttons_[button];
    // Back where the previous read left it, but it went the other way in between (a quick
    // click): this read shows the state in between, the next one the state now.
    if (state == reported_[button] && flipped_[button]) state = reported_[button] ^ 0x80;
    mouse.rgbButtons[button] = state;
    reported_[button] = state;
    flipped_[button] = false;
  }
  std::memcpy(data, &mouse, size);
  // Cleared after each read, so the next read sees only motion since this one.
  std::fill(std::begin(axes_), std::end(axes_), 0);
  return DI_OK;
}

HRESULT InputDevice::GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count,
                                   DWORD flags) {
  if (!count || (recordSize != sizeof(DIDEVICEOBJECTDATA) && recordSize != kDirectX3RecordSize)) {
    return DIERR_INVALIDPARAM;
  }
  plat::MessageQueue::Instance().Drain();
  const HRESULT state = ReadableState();
  if (state != DI_OK) {
    *count = 0;
    return state;
  }
  if (bufferSize_ == 0) {
    *count = 0;
    return DIERR_NOTBUFFERED;
  }
  const bool peek = flags & DIGDD_PEEK;
  // With *count 10 and 3 records buffered, 3 are returned. With records null the same number are
  // only counted, or dropped without DIGDD_PEEK.
  const size_t wanted = std::min<size_t>(*count, buffer_.size());
  if (records) {
    // Copied record by record: a caller with the shorter record gets no uAppData.
    unsigned char* out = reinterpret_cast<unsigned char*>(records);
    for (size_t i = 0; i < wanted; ++i) std::memcpy(out + i * recordSize, &buffer_[i], recordSize);
  }
  // A peek leaves both the records and the overflow flag for the next read.
  if (!peek) buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(wanted));
  *count = static_cast<DWORD>(wanted);
  const bool overflowed = overflowed_;
  if (!peek) overflowed_ = false;
  // The overflow is reported alongside whatever records are returned.
  return overflowed ? DI_BUFFEROVERFLOW : DI_OK;
}

// Button events beyond this count are ignored by OnInput.
int InputDevice::ButtonCount() const { return format_ == &c_dfDIMouse2 ? 8 : 4; }

void InputDevice::Record(DWORD offset, DWORD data, const plat::InputEvent& event, uint32_t sequence) {
  if (bufferSize_ == 0) return;
  if (buffer_.size() >= bufferSize_) {
    // Full: the newest records are lost, and the next read says so.
    overflowed_ = true;
    return;
  }
  // The record carries the offset, the data, the event time and the queue's sequence number;
  // uAppData is 0.
  buffer_.push_back(DIDEVICEOBJECTDATA{offset, data, event.time, sequence, 0});
}

void InputDevice::OnInput(const plat::InputEvent& event, uint32_t sequence) {
  if (kind_ == Kind::Keyboard) {
    if (event.kind != plat::InputKind::Key) return;
    keys_[event.code] = event.down ? 0x80 : 0;
    Record(event.code, event.down ? 0x80 : 0, event, sequence);
    return;
  }
  switch (event.kind) {
    case plat::InputKind::MouseMotion:
      axes_[0] += event.dx;
      axes_[1] += event.dy;
      // Zero deltas make no record; a negative delta is stored as its DWORD bit pattern, so it
      // reads back as a negative LONG.
      if (event.dx) Record(DIMOFS_X, static_cast<DWORD>(event.dx), event, sequence);
      if (event.dy) Record(DIMOFS_Y, static_cast<DWORD>(event.dy), event, sequence);
      break;
    case plat::InputKind::MouseWheel:
      axes_[2] += event.dy;
      if (event.dy) Record(DIMOFS_Z, static_cast<DWORD>(event.dy), event, sequence);
      break;
    case plat::InputKind::MouseButton:
      if (event.code >= ButtonCount()) break;
      // Only a real change of state marks the button; the same state repeated does not.
      if ((buttons_[event.code] != 0) != event.down) flipped_[event.code] = true;
      buttons_[event.code] = event.down ? 0x80 : 0;
      // Each button gets its own offset starting at DIMOFS_BUTTON0.
      Record(DIMOFS_BUTTON0 + event.code, event.down ? 0x80 : 0, event, sequence);
      break;
    // A mouse device ignores key events.
    case plat::InputKind::Key:
      break;
  }
}

void InputDevice::OnFocusChange(bool focused) {
  // Only an acquired foreground device reacts, and only to losing the focus.
  if (focused || !(cooperation_ & DISCL_FOREGROUND) || !acquired_) return;
  Detach();
  lost_ = true;
}

}  // namespace dinput
