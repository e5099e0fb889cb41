// The DirectInput stand-in: devices fed by SDL events and by a scripted source.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/dinput/DInput.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/ScanCodes.h"
#include "platform/win32/ScriptedEventSource.h"
#include "platform/win32/SdlVideo.h"

namespace {

// Each test gets a new DirectInput object and an emptied SDL event queue and message queue, so no
// key state or event from an earlier test reaches it. Every device made through Device is released
// in TearDown.
class DInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::EnsureVideo());
    // Discards events left over from earlier tests, so the record counts below come only from this
    // test's own pushes.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    plat::MessageQueue::Instance().Reset();
    // The object comes back through the void** out-parameter. The ASSERT stops the test before a
    // null input_ could be used.
    ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                 reinterpret_cast<LPVOID*>(&input_), nullptr),
              DI_OK);
  }

  void TearDown() override {
    // Each device is unacquired before it is released, and input_ is released only after all of
    // its devices.
    for (IDirectInputDevice8A* device : devices_) {
      device->Unacquire();
      device->Release();
    }
    input_->Release();
    // Flushing and resetting again keeps this test's leftover events and held keys out of the next
    // test.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    plat::MessageQueue::Instance().Reset();
  }

  // Set up as the engine does: keyboard non-exclusive background, mouse foreground.
  IDirectInputDevice8A* Device(REFGUID which, DWORD bufferSize = 256) {
    // EXPECT is used instead of ASSERT because gtest's ASSERT macros can only be used in functions
    // that return void.
    IDirectInputDevice8A* device = nullptr;
    EXPECT_EQ(input_->CreateDevice(which, &device, nullptr), DI_OK);
    const bool keyboard = which == GUID_SysKeyboard;
    EXPECT_EQ(device->SetDataFormat(keyboard ? &c_dfDIKeyboard : &c_dfDIMouse2), DI_OK);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, keyboard ? 0x0A : 0x04), DI_OK);
    // The header gives the size of the whole struct, then the header's size, then object 0 with
    // DIPH_DEVICE, so the property applies to the whole device. dwData is the number of records
    // the buffer holds.
    DIPROPDWORD size{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, bufferSize};
    // The buffer size has to be set before Acquire, because SetProperty returns DIERR_ACQUIRED
    // once the device is acquired (see SetUpRulesAndErrors).
    EXPECT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
    EXPECT_EQ(device->Acquire(), DI_OK);
    // Recording the device hands its Unacquire and Release over to TearDown.
    devices_.push_back(device);
    return device;
  }

  // Removes up to max buffered records, because flags 0 is not a peek. count goes in as the room
  // available and comes back as the number written. When the call fails, the result is an empty
  // vector, and the HRESULT is passed back through result if the caller asked for it.
  static std::vector<DIDEVICEOBJECTDATA> Read(IDirectInputDevice8A* device, HRESULT* result = nullptr,
                                              DWORD max = 256) {
    std::vector<DIDEVICEOBJECTDATA> records(max);
    DWORD count = max;
    const HRESULT hr = device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records.data(), &count, 0);
    if (result) *result = hr;
    // DI_BUFFEROVERFLOW counts as SUCCEEDED, so a read that overflowed still returns the records
    // it got.
    records.resize(SUCCEEDED(hr) ? count : 0);
    return records;
  }

  // Builds a minimal keyboard event with only the type, state, repeat flag and scancode set, and
  // the rest zeroed. A failed ASSERT here ends only this helper, not the calling test.
  static void PushKey(SDL_Scancode scancode, bool down, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  IDirectInput8A* input_ = nullptr;
  std::vector<IDirectInputDevice8A*> devices_;
};

// Each key is pushed as a down and then an up, so the keyboard must buffer two records per key in
// push order: offset = DIK code, data 0x80 for down and 0 for up. The 35 keys make 70 records,
// which fits in the default 256.
TEST_F(DInputTest, SdlKeysArriveAsDirectInputCodes) {
  IDirectInputDevice8A* keyboard = Device(GUID_SysKeyboard);
  const struct {
    SDL_Scancode sdl;
    DWORD dik;
  } keys[] = {
      {SDL_SCANCODE_ESCAPE, DIK_ESCAPE}, {SDL_SCANCODE_BACKSPACE, DIK_BACK},
      {SDL_SCANCODE_TAB, DIK_TAB},       {SDL_SCANCODE_RETURN, DIK_RETURN},
      {SDL_SCANCODE_GRAVE, DIK_GRAVE},   {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
      {SDL_SCANCODE_RSHIFT, DIK_RSHIFT}, {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
      {SDL_SCANCODE_RCTRL, DIK_RCONTROL}, {SDL_SCANCODE_LALT, DIK_LMENU},
      {SDL_SCANCODE_RALT, DIK_RMENU},    {SDL_SCANCODE_SPACE, DIK_SPACE},
      {SDL_SCANCODE_F1, DIK_F1},         {SDL_SCANCODE_F2, 0x3C},
      {SDL_SCANCODE_F10, DIK_F10},       {SDL_SCANCODE_F11, DIK_F11},
      {SDL_SCANCODE_F12, DIK_F12},       {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK},
      {SDL_SCANCODE_UP, DIK_UP},         {SDL_SCANCODE_DOWN, DIK_DOWN},
      {SDL_SCANCODE_LEFT, DIK_LEFT},     {SDL_SCANCODE_RIGHT, DIK_RIGHT},
      {SDL_SCANCODE_INSERT, DIK_INSERT}, {SDL_SCANCODE_DELETE, DIK_DELETE},
      {SDL_SCANCODE_HOME, DIK_HOME},     {SDL_SCANCODE_END, DIK_END},
      {SDL_SCANCODE_A, DIK_A},           {SDL_SCANCODE_Q, DIK_Q},
      {SDL_SCANCODE_Z, DIK_Z},           {SDL_SCANCODE_M, DIK_M},
      {SDL_SCANCODE_1, DIK_1},           {SDL_SCANCODE_0, DIK_0},
      {SDL_SCANCODE_KP_0, DIK_NUMPAD0},  {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
      {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
  };
  for (const auto& key : keys) {
    // Checks the mapping function directly too, so a wrong entry is reported with the SDL key name
    // and not only as a mismatch in the buffered records.
    EXPECT_EQ(plat::ScanCodeFromSdl(key.sdl), key.dik) << SDL_GetScancodeName(key.sdl);
    PushKey(key.sdl, true);
    PushKey(key.sdl, false);
  }
  const std::vector<DIDEVICEOBJECTDATA> records = Read(keyboard);
  // Asserted so that the indexing below stays inside records.
  ASSERT_EQ(records.size(), 2 * std::size(keys));
  for (size_t i = 0; i < std::size(keys); ++i) {
    EXPECT_EQ(records[2 * i].dwOfs, keys[i].dik);
    EXPECT_EQ(records[2 * i].dwData, 0x80u);
    EXPECT_EQ(records[2 * i + 1].dwOfs, keys[i].dik);
    EXPECT_EQ(records[2 * i + 1].dwData, 0u);
  }
}

TEST_F(DInputTest, SdlKeyRepeatsAreIgnored) {
  IDirectInputDevice8A* keyboard = Device(GUID_SysKeyboard);
  PushKey(SDL_SCANCODE_BACKSPACE, true);
  // Three more downs with the repeat flag set, as a held key produces. None of them may add a
  // record.
  for (int i = 0; i < 3; ++i) PushKey(SDL_SCANCODE_BACKSPACE, true, true);
  const std::vector<DIDEVICEOBJECTDATA> held = Read(keyboard);
  ASSERT_EQ(held.size(), 1u);
  BYTE state[256];
  ASSERT_EQ(keyboard->GetDeviceState(sizeof state, state), DI_OK);
  // The key is still down in the immediate state, even though only one record was buffered for it.
  EXPECT_EQ(state[DIK_BACK], 0x80);
  PushKey(SDL_SCANCODE_BACKSPACE, false);
  ASSERT_EQ(Read(keyboard).size(), 1u);
  ASSERT_EQ(keyboard->GetDeviceState(sizeof state, state), DI_OK);
  EXPECT_EQ(state[DIK_BACK], 0);
}

// Six key downs go into a buffer of four, with timestamps 1000 to 1005 and keys A to A+5.
TEST_F(DInputTest, BufferedRecordsComeInOrderAndAFullBufferSaysSo) {
  plat::ScriptedEventSource script;
  IDirectInputDevice8A* keyboard = Device(GUID_SysKeyboard, 4);
  for (uint32_t i = 0; i < 6; ++i) script.Key(static_cast<uint8_t>(DIK_A + i), true, 1000 + i);

  // Peeking leaves them.
  DWORD count = 2;
  DIDEVICEOBJECTDATA peeked[2];
  // A peek for 2 records already reports the overflow, copies 2 records and leaves them in place.
  // peeked[0] matches records[0] below.
  EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), peeked, &count, DIGDD_PEEK),
            DI_BUFFEROVERFLOW);
  EXPECT_EQ(count, 2u);

  HRESULT result = DI_OK;
  const std::vector<DIDEVICEOBJECTDATA> records = Read(keyboard, &result);
  EXPECT_EQ(result, DI_BUFFEROVERFLOW);
  EXPECT_TRUE(SUCCEEDED(result));
  ASSERT_EQ(records.size(), 4u) << "the newest two did not fit";
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(records[i].dwOfs, DIK_A + i);
    EXPECT_EQ(records[i].dwTimeStamp, 1000 + i);
    if (i > 0) {
      // Sequence numbers strictly increase in the order the events came in.
      EXPECT_GT(records[i].dwSequence, records[i - 1].dwSequence);
    }
  }
  EXPECT_EQ(peeked[0].dwSequence, records[0].dwSequence);

  // The overflow is reported once; later records are kept again. Immediate state saw all.
  script.Key(DIK_SPACE, true, 2000);
  const std::vector<DIDEVICEOBJECTDATA> next = Read(keyboard, &result);
  EXPECT_EQ(result, DI_OK);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].dwOfs, DIK_SPACE);
  BYTE state[256];
  ASSERT_EQ(keyboard->GetDeviceState(sizeof state, state), DI_OK);
  EXPECT_EQ(state[DIK_A + 5], 0x80);

  // A short read leaves the rest; a null buffer with INFINITE empties it.
  for (int i = 0; i < 3; ++i) script.Key(DIK_F1, i % 2 == 0);
  // Taking only 1 leaves 2. A null buffer with count INFINITE then throws those 2 away and reports
  // 2 in count.
  EXPECT_EQ(Read(keyboard, nullptr, 1).size(), 1u);
  count = INFINITE;
  EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0), DI_OK);
  EXPECT_EQ(count, 2u);
  EXPECT_TRUE(Read(keyboard).empty());
}

// The buffered records are 2 motions × (X, Y) + 2 wheel turns + 3 button changes = 9. Motion comes
// from Motion(dx, dy, time), the wheel from Wheel(delta, time) and buttons from Button(index,
// down, time).
TEST_F(DInputTest, MouseMotionWheelAndButtonsFromScript) {
  plat::ScriptedEventSource script;
  IDirectInputDevice8A* mouse = Device(GUID_SysMouse);
  script.Motion(3, 4, 10);
  script.Motion(2, -1, 11);
  script.Wheel(120, 12);
  script.Wheel(-240, 13);
  script.Button(0, true, 14);
  script.Button(2, true, 15);
  script.Button(2, false, 16);

  const std::vector<DIDEVICEOBJECTDATA> records = Read(mouse);
  ASSERT_EQ(records.size(), 9u);
  const DWORD offsets[] = {DIMOFS_X, DIMOFS_Y, DIMOFS_X, DIMOFS_Y, DIMOFS_Z,
                           DIMOFS_Z, DIMOFS_BUTTON0, DIMOFS_BUTTON2, DIMOFS_BUTTON2};
  const int data[] = {3, 4, 2, -1, 120, -240, 0x80, 0x80, 0};
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].dwOfs, offsets[i]) << i;
    EXPECT_EQ(static_cast<int>(records[i].dwData), data[i]) << i;
  }
  EXPECT_EQ(records[0].dwSequence, records[1].dwSequence) << "x and y of one motion";
  EXPECT_LT(records[1].dwSequence, records[2].dwSequence);

  // The immediate state sums the motion since the previous read.
  DIMOUSESTATE2 state{};
  ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
  // The sums of the scripted motion: lX = 3 + 2 = 5, lY = 4 + (−1) = 3, lZ = 120 + (−240) = −120.
  EXPECT_EQ(state.lX, 5);
  EXPECT_EQ(state.lY, 3);
  EXPECT_EQ(state.lZ, -120);
  EXPECT_EQ(state.rgbButtons[0], 0x80);
  EXPECT_EQ(state.rgbButtons[2], 0x80) << "pressed and released since the last read: down for this read";
  // Reading the state again straight away: motion has been reset by the previous read, but buttons
  // have not.
  ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.lX, 0);
  EXPECT_EQ(state.lZ, 0);
  EXPECT_EQ(state.rgbButtons[0], 0x80) << "buttons are states, not motion";
  EXPECT_EQ(state.rgbButtons[2], 0) << "and up at the next";
  // The format set in Device is c_dfDIMouse2, so the smaller DIMOUSESTATE size is refused.
  EXPECT_EQ(mouse->GetDeviceState(sizeof(DIMOUSESTATE), &state), DIERR_INVALIDPARAM)
      << "the size follows the data format";
}

// The immediate state is read once a frame; a button that changed and changed back between
// two reads shows the state in between for one read, so that a quick click (a tap) is seen.
TEST_F(DInputTest, AButtonThatChangedAndChangedBackBetweenReadsShowsTheChangeForOneRead) {
  // One scenario for a single button. Each case starts from a known state that the previous read
  // saw, then applies the changes, then checks the reads that follow.
  struct Case {
    const char* what;
    bool heldBefore;            // the state the previous read saw
    std::vector<bool> between;  // the button's changes before the next read
    std::vector<int> reads;     // what the next reads show (0x80 down)
  };
  // The expected values follow one rule. If the final state equals the last read's state but the
  // button changed in between, the next read shows the opposite state once. Otherwise the read
  // shows the final state. For example, "two quick clicks" end up where they began, so the reads
  // show 0x80, then 0.
  const Case cases[] = {
      {"a quick click", false, {true, false}, {0x80, 0, 0}},
      {"a quick release of a held button", true, {false, true}, {0, 0x80, 0x80}},
      {"a press", false, {true}, {0x80, 0x80}},
      {"a release", true, {false}, {0, 0}},
      {"no change", false, {}, {0, 0}},
      {"press, release, press", false, {true, false, true}, {0x80, 0x80}},
      {"two quick clicks are one", false, {true, false, true, false}, {0x80, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resetting the queue inside the loop keeps a held button from the previous case out of this
    // one. A new device is made for each case, and TearDown releases them all.
    plat::MessageQueue::Instance().Reset();
    plat::ScriptedEventSource script;
    // The press comes before the device exists, so a 0x80 at the baseline read comes from the
    // state the device picks up when it is acquired.
    if (c.heldBefore) script.Button(0, true, 1);
    IDirectInputDevice8A* mouse = Device(GUID_SysMouse);
    DIMOUSESTATE2 state{};
    // The baseline read: it becomes the "previous read" that the changes below are measured
    // against.
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    ASSERT_EQ(state.rgbButtons[0], c.heldBefore ? 0x80 : 0);
    // All the changes share time 2, so only their order matters.
    for (bool down : c.between) script.Button(0, down, 2);
    for (size_t read = 0; read < c.reads.size(); ++read) {
      ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
      EXPECT_EQ(state.rgbButtons[0], c.reads[read]) << "read " << read;
    }
  }
}

TEST_F(DInputTest, SdlMouseEventsAsDirectInputSees) {
  IDirectInputDevice8A* mouse = Device(GUID_SysMouse);
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = 2;
  // The push results are not checked in this test.
  SDL_PushEvent(&event);
  event = SDL_Event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = 1;
  event.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  SDL_PushEvent(&event);
  event = SDL_Event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.button = SDL_BUTTON_RIGHT;
  event.button.state = SDL_PRESSED;
  SDL_PushEvent(&event);
  // Reuses the down event with only the button changed, so this is a second press.
  event.button.button = SDL_BUTTON_MIDDLE;
  SDL_PushEvent(&event);
  event = SDL_Event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.xrel = -7;
  event.motion.yrel = 9;
  SDL_PushEvent(&event);

  DIMOUSESTATE2 state{};
  ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
  // Each wheel step is worth 120 here: y = 2 gives +240, and a flipped y = 1 gives −120.
  EXPECT_EQ(state.lZ, 240 - 120);
  EXPECT_EQ(state.rgbButtons[1], 0x80) << "SDL's right button is button 1";
  EXPECT_EQ(state.rgbButtons[2], 0x80) << "SDL's middle button is button 2";
  EXPECT_EQ(state.lX, -7);
  EXPECT_EQ(state.lY, 9);
}

// The keyboard was set up for the background and the mouse for the foreground (see Device), so
// losing focus should stop only the mouse.
TEST_F(DInputTest, AFocusLossTakesTheForegroundMouseAway) {
  plat::ScriptedEventSource script;
  IDirectInputDevice8A* keyboard = Device(GUID_SysKeyboard);
  IDirectInputDevice8A* mouse = Device(GUID_SysMouse);
  // A deactivation with no window, followed by a key press while the app is inactive.
  script.Activate(nullptr, false);
  script.Key(DIK_A, true);

  HRESULT result = DI_OK;
  // The lost mouse reports DIERR_INPUTLOST on its first read only, and is then unacquired. Acquire
  // is refused while the app is inactive.
  EXPECT_TRUE(Read(mouse, &result).empty());
  EXPECT_EQ(result, DIERR_INPUTLOST) << "once";
  DIMOUSESTATE2 state{};
  EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
  EXPECT_EQ(mouse->Acquire(), DIERR_OTHERAPPHASPRIORITY);
  // The background keyboard keeps reading.
  EXPECT_EQ(Read(keyboard).size(), 1u);

  script.Activate(nullptr, true);
  script.Motion(1, 1);
  // Poll on a device that is not acquired fails, even though focus is back.
  EXPECT_EQ(mouse->Poll(), DIERR_NOTACQUIRED);
  EXPECT_EQ(mouse->Acquire(), DI_OK);
  // A second Acquire on an acquired device returns S_FALSE.
  EXPECT_EQ(mouse->Acquire(), S_FALSE);
  // The motion was scripted before the device was acquired again, so nothing is in the buffer.
  EXPECT_TRUE(Read(mouse).empty()) << "motion while unacquired is not buffered";
  EXPECT_EQ(mouse->Poll(), DI_NOEFFECT);
}

TEST_F(DInputTest, AcquireStartsFromTheKeysHeld) {
  plat::ScriptedEventSource script;
  script.Key(DIK_LMENU, true);
  // Drain processes the scripted press before the keyboard exists.
  plat::MessageQueue::Instance().Drain();
  IDirectInputDevice8A* keyboard = Device(GUID_SysKeyboard);
  BYTE state[256];
  ASSERT_EQ(keyboard->GetDeviceState(sizeof state, state), DI_OK);
  EXPECT_EQ(state[DIK_LMENU], 0x80);
  // The press happened before acquisition, so it appears only in the state and not as a buffered
  // record.
  EXPECT_TRUE(Read(keyboard).empty());
}

TEST_F(DInputTest, SetUpRulesAndErrors) {
  IDirectInputDevice8A* device = nullptr;
  // An interface GUID is not a device, so it is refused.
  EXPECT_EQ(input_->CreateDevice(IID_IDirectInput8A, &device, nullptr), DIERR_DEVICENOTREG);
  ASSERT_EQ(input_->CreateDevice(GUID_SysKeyboard, &device, nullptr), DI_OK);
  devices_.push_back(device);

  DWORD count = 1;
  DIDEVICEOBJECTDATA record;
  // Before Acquire, reads fail.
  EXPECT_EQ(device->GetDeviceData(sizeof record, &record, &count, 0), DIERR_NOTACQUIRED);
  // Acquire also fails while no data format is set.
  EXPECT_EQ(device->Acquire(), DIERR_INVALIDPARAM) << "no data format yet";
  // A keyboard device refuses the mouse format.
  EXPECT_EQ(device->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
  EXPECT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DI_OK);
  // Exclusive and non-exclusive together are refused.
  EXPECT_EQ(device->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
  // A made-up window handle is refused with E_HANDLE.
  EXPECT_EQ(device->SetCooperativeLevel(reinterpret_cast<HWND>(0x1234), 0x0A), E_HANDLE);
  EXPECT_EQ(device->Acquire(), DI_OK);
  // The device is acquired, but no buffer size was ever set, so buffered reads are refused.
  EXPECT_EQ(device->GetDeviceData(sizeof record, &record, &count, 0), DIERR_NOTBUFFERED);
  DIPROPDWORD size{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 16};
  // While the device is acquired, neither the buffer size nor the format can be changed.
  EXPECT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DIERR_ACQUIRED);
  EXPECT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
  // A record size other than sizeof(DIDEVICEOBJECTDATA) is refused.
  EXPECT_EQ(device->GetDeviceData(12, &record, &count, 0), DIERR_INVALIDPARAM);
  EXPECT_EQ(device->Unacquire(), DI_OK);
  // Unacquiring a second time has no effect.
  EXPECT_EQ(device->Unacquire(), DI_NOEFFECT);
  // Once unacquired, the buffer size is accepted, and it reads back as 16.
  EXPECT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
  DIPROPDWORD read{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 0};
  EXPECT_EQ(device->GetProperty(DIPROP_BUFFERSIZE, &read.diph), DI_OK);
  EXPECT_EQ(read.dwData, 16u);

  LPVOID other = nullptr;
  // An older version number is refused.
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &other, nullptr),
            DIERR_OLDDIRECTINPUTVERSION);
  // Asking for a device GUID as the interface fails and leaves the out-pointer null.
  EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, GUID_SysMouse, &other, nullptr),
            E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  // DInputErrorName turns known codes into their names and returns null for a code it does not
  // know.
  EXPECT_STREQ(DInputErrorName(DIERR_INPUTLOST), "DIERR_INPUTLOST");
  EXPECT_STREQ(DInputErrorName(DIERR_NOTACQUIRED), "DIERR_NOTACQUIRED");
  EXPECT_EQ(DInputErrorName(0x12345), nullptr);
}

}  // namespace
