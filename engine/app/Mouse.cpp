/*
 * Turns DirectInput's mouse state, read once per update, into listener calls: motion or hover,
 * wheel, each button's press, double click, release, hold and repeat, then the start or end of a
 * left-button drag. Update reads the device, compares the freshly read cursor fraction with the
 * stored position, walks the buttons, then settles the drag state, and sends every event through
 * Dispatch. Removed listeners leave a null entry, so indices stay put while an update walks them.
 * Listeners added during an update wait until the outermost update ends. Without a device, Update
 * returns false.
 */
#include "engine/app/Mouse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/app/Input.h"
#include "engine/app/InputListener.h"
#include "engine/graphics/Graphics.h"
#include "platform/win32/WinUser.h"

namespace input {

// When useWindowPosition is set, ReadPosition returns this value as it stands.
math::Vec2 g_cursorPosition{0.0f, 0.0f};

namespace {

// Below 0 (or not a number) gives 0, above 1 gives 1.
float ClampFraction(float value) {
  // The negated test also catches NaN, since every comparison with NaN is false, as when
  // ReadPosition divides by a zero-size window rectangle.
  if (!(value >= 0.0f)) return 0.0f;
  return value > 1.0f ? 1.0f : value;
}

}  // namespace

Mouse::Mouse(IDirectInput8A* directInput, HWND window, bool useWindowPositionFlag)
    : useWindowPosition(useWindowPositionFlag), window_(window) {
  // Each id is the index into DIMOUSESTATE2::rgbButtons that Update reads.
  for (int id = 0; id < kButtonCount; ++id) buttons[id].id = static_cast<uint32_t>(id);
  HRESULT result = directInput ? directInput->CreateDevice(GUID_SysMouse, &device_, nullptr)
                               : DIERR_NOTINITIALIZED;
  if (FAILED(result)) {
    // Reset so that the destructor and Update both treat the mouse as having no device.
    device_ = nullptr;
    LogInputError(result, "Unable to create mouse object");
    return;
  }
  // c_dfDIMouse2 matches the DIMOUSESTATE2 that Update reads.
  result = device_->SetDataFormat(&c_dfDIMouse2);
  if (FAILED(result)) {
    LogInputError(result, "Unable to set Mouse Format");
    return;
  }
  // cursorShown starts false, so this call passes the early return and sets the cooperative level
  // and acquires the device.
  SetCursorVisible(true);
}

Mouse::~Mouse() {
  if (device_) {
    device_->Unacquire();
    device_->Release();
  }
}

void Mouse::SetCursorVisible(bool show) {
  // The platform's cursor visibility is absolute, so asking on every call cannot drift.
  ShowCursor(show ? TRUE : FALSE);
  if (show == cursorShown) return;
  cursorShown = show;
  if (!device_) return;
  Graphics* graphics = GetGraphics();
  HRESULT result = device_->SetCooperativeLevel(graphics ? graphics->window : nullptr, DISCL_FOREGROUND);
  if (FAILED(result)) {
    LogInputError(result, "Unable to set Mouse Cooperation Level");
    return;
  }
  result = device_->Acquire();
  if (FAILED(result)) LogInputError(result, "Unable to set Mouse Cooperation Level");
}

template <typename Call>
void Mouse::Dispatch(size_t count, Call call) {
  // count is the size taken when the update began, so entries appended during it are never
  // reached; a reused null slot below count is caught by addedThisUpdate_.
  for (size_t i = 0; i < count && i < listeners_.size(); ++i) {
    MouseListener* listener = listeners_[i];
    if (!listener || !listener->enabled) continue;
    if (!addedThisUpdate_.empty() &&
        std::find(addedThisUpdate_.begin(), addedThisUpdate_.end(), listener) != addedThisUpdate_.end()) {
      continue;
    }
    call(listener);
  }
}

// Otherwise the screen cursor becomes a fraction of the whole window rectangle: a cursor at x 500
// in a window from 100 to 900 gives 400 / 800 = 0.5.
math::Vec2 Mouse::ReadPosition() const {
  if (useWindowPosition) return g_cursorPosition;
  POINT cursor{0, 0};
  RECT rect{0, 0, 0, 0};
  GetCursorPos(&cursor);
  GetWindowRect(window_, &rect);
  const float width = static_cast<float>(rect.right - rect.left);
  const float height = static_cast<float>(rect.bottom - rect.top);
  return math::Vec2{static_cast<float>(cursor.x - rect.left) / width,
                    static_cast<float>(cursor.y - rect.top) / height};
}

bool Mouse::Update(bool skip, float dt, float time) {
  if (!device_) return false;
  DIMOUSESTATE2 state{};
  // The device is acquired again so that the next update can read it; this update reports failure.
  if (FAILED(device_->GetDeviceState(sizeof state, &state))) {
    device_->Acquire();
    return false;
  }
  if (skip) return true;

  // A depth count rather than a flag, so that an update started from inside a listener does not
  // clear addedThisUpdate_ early.
  ++updateDepth_;
  const size_t count = listeners_.size();

  math::Vec2 newPosition = ReadPosition();
  newPosition.x = ClampFraction(newPosition.x);
  newPosition.y = ClampFraction(newPosition.y);
  // The device's motion is not all there is: motion while the window had no focus, or in
  // the updates skipped after it came back, is gone, and a pointer that left the window
  // and came back may bring none. Where the window's cursor is elsewhere than the mouse
  // holds, that is a move too, so hover and clicks follow the pointer where it is.
  const bool reportedMotion = std::abs(state.lX) + std::abs(state.lY) != 0;
  if (!reportedMotion && newPosition.x == position.x && newPosition.y == position.y) {
    idleTime += dt;
    // Once idle time passes hoverDelay, hover repeats on every still update, not just once.
    if (idleTime > hoverDelay) {
      Dispatch(count, [this](MouseListener* listener) { listener->MouseHover(&position); });
    }
  } else {
    idleTime = 0.0f;
    // A copy, because position changes only after the listeners have run.
    const math::Vec2 oldPosition = position;
    Dispatch(count, [&](MouseListener* listener) { listener->MouseMoved(&oldPosition, &newPosition); });
    if (dragging) {
      Dispatch(count, [&](MouseListener* listener) { listener->MouseDragged(&dragStart, &newPosition); });
    }
    position = newPosition;
  }

  if (state.lZ != 0) {
    const int delta = state.lZ;
    Dispatch(count, [&](MouseListener* listener) { listener->MouseWheel(delta, &position); });
  }

  for (MouseButton& button : buttons) {
    const bool down = (state.rgbButtons[button.id] & 0x80) != 0;
    button.changed = down != button.down;
    button.down = down;
    if (button.changed && down) {
      Dispatch(count, [&](MouseListener* listener) { listener->MouseButtonPressed(&button, &position); });
    } else if (button.changed) {
      // A release within doubleClickTime of the previous one, such as at 5.0 and then 5.25 s,
      // sends DoubleClick before Released.
      if (time - button.lastReleaseTime < doubleClickTime) {
        Dispatch(count, [&](MouseListener* listener) { listener->MouseDoubleClick(&button, &position); });
      }
      Dispatch(count, [&](MouseListener* listener) { listener->MouseButtonReleased(&button, &position); });
      button.lastReleaseTime = time;
      // The next press waits 0.1 s for its first repeat; a button never released starts at 0 and
      // so repeats on its first held update.
      button.repeatCountdown = 0.1f;
    }
    if (button.down) {
      Dispatch(count, [&](MouseListener* listener) { listener->MouseButtonDown(&button, &position); });
      button.repeatCountdown -= dt;
      if (button.repeatCountdown < 0.0f) {
        // With dt 0.016, a repeat comes about every seventh update: 0.1 - 7 × 0.016 < 0.
        button.repeatCountdown = 0.1f;
        Dispatch(count, [&](MouseListener* listener) { listener->MouseButtonRepeat(&button, &position); });
      }
    }
  }

  // There is no movement threshold: a drag starts on the first update with the left button down
  // and ends on the first update without it.
  if (buttons[0].down && !dragging) {
    dragging = true;
    dragStart = position;
  } else if (dragging && !buttons[0].down) {
    Dispatch(count, [this](MouseListener* listener) { listener->MouseDragEnd(&dragStart, &position); });
    dragging = false;
  }

  if (--updateDepth_ == 0) addedThisUpdate_.clear();
  return true;
}

void Mouse::ReleaseAll() {
  for (MouseButton& button : buttons) {
    // changed reports the release to anyone polling the buttons, though no listener hears it.
    button.changed = button.down;
    button.down = false;
  }
}

void Mouse::AddListener(MouseListener* listener) {
  if (!listener) return;
  if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
  // A listener made during an update may take an entry that the update has still to
  // reach; it must not hear this update's events.
  if (updateDepth_ > 0) addedThisUpdate_.push_back(listener);
  // Reusing a null slot stops the vector from growing as listeners come and go.
  auto empty = std::find(listeners_.begin(), listeners_.end(), nullptr);
  if (empty != listeners_.end()) {
    *empty = listener;
  } else {
    listeners_.push_back(listener);
  }
}

void Mouse::RemoveListener(MouseListener* listener) {
  auto entry = std::find(listeners_.begin(), listeners_.end(), listener);
  // Nulled rather than erased, so the indices a running Dispatch walks stay valid.
  if (entry != listeners_.end()) *entry = nullptr;
  auto added = std::find(addedThisUpdate_.begin(), addedThisUpdate_.end(), listener);
  if (added != addedThisUpdate_.end()) addedThisUpdate_.erase(added);
}

size_t Mouse::ListenerCount() const {
  return static_cast<size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                           [](MouseListener* listener) { return listener != nullptr; }));
}

}  // namespace input
