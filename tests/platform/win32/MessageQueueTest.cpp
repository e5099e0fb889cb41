// The message queue fed by a scripted source: delivery order, coalescing, filters, the
// system keys that Alt makes, drops, and the input sinks.

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/MessageQueue.h"
#include "platform/win32/ScriptedEventSource.h"
#include "platform/win32/ShellApi.h"
#include "platform/win32/WinUser.h"
#include "tests/platform/win32/Win32TestSupport.h"

namespace {

using wintest::ReceivedMessages;

// WindowTest supplies MakeWindow and PumpAll. SetUp adds one window and clears the list of
// messages that reached window procedures, so each test counts only its own.
class MessageQueueTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window_ = MakeWindow();
    ASSERT_NE(window_, nullptr);
    ReceivedMessages().clear();
  }

  HWND window_ = nullptr;
};

// Queued in the order post, send, post, quit, but taken in the order sent, posted, posted, quit.
TEST_F(MessageQueueTest, SentMessagesFirstThenPostedInOrderThenQuit) {
  plat::ScriptedEventSource script;
  script.Post(window_, WM_USER + 1);
  script.Send(window_, WM_USER + 2);
  script.Post(window_, WM_USER + 3);
  // The exit code 7 comes back in WM_QUIT's wParam.
  PostQuitMessage(7);

  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // The sent one went straight to the procedure during the peek.
  ASSERT_EQ(ReceivedMessages().size(), 1u);
  EXPECT_EQ(ReceivedMessages()[0].message, WM_USER + 2u);
  EXPECT_EQ(msg.message, WM_USER + 1u);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 3u);
  // WM_QUIT waits behind every posted message and comes once.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, OneMessagePerPeekAndPeekWithoutRemoving) {
  plat::ScriptedEventSource script;
  for (UINT i = 0; i < 3; ++i) script.Post(window_, WM_USER + i);
  MSG msg{};
  // PM_NOREMOVE leaves WM_USER at the front, so the removing loop below still starts with it.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER);
  for (UINT i = 0; i < 3; ++i) {
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + i);
  }
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// Three messages for three targets: another window, window_, and the thread itself.
TEST_F(MessageQueueTest, FiltersByWindowAndRange) {
  HWND other = MakeWindow();
  plat::ScriptedEventSource script;
  script.Post(other, WM_USER);
  script.Post(window_, WM_PAINT);
  script.Post(nullptr, WM_USER + 5);  // a thread message
  MSG msg{};
  // A window filter skips the other window's older WM_USER and takes window_'s WM_PAINT.
  ASSERT_TRUE(PeekMessageA(&msg, window_, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);
  // The handle −1 takes only messages with no window.
  ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 5u);
  // The range filter finds nothing, because the one WM_PAINT has already been taken.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, other);
}

// One pending cursor move per window, the latest, behind whatever else waits: a pointer
// that left the window (a leave message) and came back is where it came back to as soon as
// the leave message is taken.
TEST_F(MessageQueueTest, CursorMovesAndPaintsDoNotPileUp) {
  HWND other = MakeWindow();
  plat::ScriptedEventSource script;
  script.CursorAt(window_, 1, 1);
  script.CursorAt(other, 5, 5);
  script.CursorAt(window_, 2, 2);
  script.CursorAt(window_, -3, 400);
  script.Post(window_, WM_PAINT);
  script.Post(window_, WM_NCMOUSELEAVE);
  script.Post(window_, WM_PAINT);
  script.CursorAt(window_, 9, 9);
  const std::vector<MSG> taken = PumpAll();
  ASSERT_EQ(taken.size(), 4u);
  EXPECT_EQ(taken[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(taken[0].hwnd, other);
  EXPECT_EQ(GET_X_LPARAM(taken[0].lParam), 5);
  EXPECT_EQ(taken[1].message, WM_PAINT);
  EXPECT_EQ(taken[2].message, WM_NCMOUSELEAVE);
  EXPECT_EQ(taken[3].message, WM_MOUSEMOVE);
  EXPECT_EQ(taken[3].hwnd, window_);
  EXPECT_EQ(GET_X_LPARAM(taken[3].lParam), 9);
  EXPECT_EQ(GET_Y_LPARAM(taken[3].lParam), 9);
}

// A alone produces no message. Alt, Tab, Tab up, Alt up and right Alt produce five system-key
// messages, all for window_.
TEST_F(MessageQueueTest, AltMakesSystemKeys) {
  plat::ScriptedEventSource script;
  script.Key(0x1E, true);   // A without Alt: no window message
  script.Key(0x1E, false);
  script.Key(0x38, true);   // left Alt
  script.Key(0x0F, true);   // Tab while Alt is held
  script.Key(0x0F, false);
  script.Key(0x38, false);
  script.Key(0xB8, true);   // right Alt: an extended key
  const std::vector<MSG> taken = PumpAll();
  ASSERT_EQ(taken.size(), 5u);

  EXPECT_EQ(taken[0].message, WM_SYSKEYDOWN);
  EXPECT_EQ(taken[0].wParam, VK_MENU);
  EXPECT_TRUE(taken[0].lParam & KF_ALTDOWN_BIT) << "the pump looks for VK_MENU with bit 29";
  // Bits 16–23 of lParam carry the scripted scan code.
  EXPECT_EQ((taken[0].lParam >> 16) & 0xFF, 0x38);
  EXPECT_EQ(taken[1].message, WM_SYSKEYDOWN);
  EXPECT_EQ(taken[1].wParam, VK_TAB);
  EXPECT_TRUE(taken[1].lParam & KF_ALTDOWN_BIT);
  EXPECT_EQ(taken[2].message, WM_SYSKEYUP);
  EXPECT_EQ(taken[2].wParam, VK_TAB);
  EXPECT_EQ(taken[3].message, WM_SYSKEYUP);
  EXPECT_EQ(taken[3].wParam, VK_MENU);
  EXPECT_EQ(taken[4].wParam, VK_MENU);
  EXPECT_TRUE(taken[4].lParam & KF_EXTENDED_BIT);
  for (const MSG& m : taken) EXPECT_EQ(m.hwnd, window_);
}

TEST_F(MessageQueueTest, ScriptedDropAndDragFinish) {
  plat::ScriptedEventSource script;
  script.Drop(window_, {"a.lua", "b.lua", "c.lua"});
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  ASSERT_EQ(msg.message, WM_DROPFILES);
  HDROP drop = reinterpret_cast<HDROP>(msg.wParam);
  // An index of 0xFFFFFFFF asks for the number of files. With a null buffer, the result for an
  // index is the length of that name: "b.lua" has 5.
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 3u);
  EXPECT_EQ(DragQueryFileA(drop, 1, nullptr, 0), 5u);  // the length without a buffer
  DragFinish(drop);
  // After DragFinish the handle reports no files.
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 0u);
  DispatchMessageA(&msg);  // after DragFinish: nothing left to free, no harm
}

TEST_F(MessageQueueTest, DestroyingAWindowDropsItsMessages) {
  HWND doomed = MakeWindow();
  plat::ScriptedEventSource script;
  script.Post(doomed, WM_USER);
  script.Drop(doomed, {"x"});
  script.Post(window_, WM_USER + 1);
  MSG msg{};
  // Takes window_'s message by its exact range, so only doomed's post and drop are left.
  ASSERT_TRUE(PeekMessageA(&msg, window_, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  DestroyWindow(doomed);
  // Destroying the window removed both its posted message and its drop.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// Records what each sink callback receives, in order: input events together with their sequence
// numbers, and focus changes separately.
struct RecordingSink : plat::InputSink {
  std::vector<plat::InputEvent> events;
  std::vector<uint32_t> sequences;
  std::vector<bool> focus;
  void OnInput(const plat::InputEvent& event, uint32_t sequence) override {
    events.push_back(event);
    sequences.push_back(sequence);
  }
  void OnFocusChange(bool focused) override { focus.push_back(focused); }
};

TEST_F(MessageQueueTest, InputReachesSinksWithStatesAndFocus) {
  plat::MessageQueue& queue = plat::MessageQueue::Instance();
  RecordingSink sink;
  queue.AddInputSink(&sink);
  plat::ScriptedEventSource script;
  // A key, a button and a motion become 3 input events. The two Activate calls go to OnFocusChange
  // instead.
  script.Key(0x2A, true, 100);
  script.Button(1, true, 110);
  script.Motion(3, -4, 120);
  script.Activate(window_, false);
  script.Activate(window_, true);
  queue.Drain();
  // Removed before the stack-held sink goes out of scope, since the queue keeps its address.
  queue.RemoveInputSink(&sink);

  ASSERT_EQ(sink.events.size(), 3u);
  EXPECT_EQ(sink.events[0].time, 100u);
  EXPECT_EQ(sink.events[2].dy, -4);
  EXPECT_LT(sink.sequences[0], sink.sequences[1]);
  EXPECT_LT(sink.sequences[1], sink.sequences[2]);
  // Key and button states stay set after Drain, because no up event was scripted.
  EXPECT_TRUE(queue.IsKeyDown(0x2A));
  EXPECT_TRUE(queue.IsMouseButtonDown(1));
  EXPECT_EQ(sink.focus, (std::vector<bool>{false, true}));
  EXPECT_TRUE(queue.HasFocus());
}

// Each ScriptedEventSource becomes the queue's source while it lives and puts back the one before
// it when destroyed, so nested sources unwind like a stack.
TEST_F(MessageQueueTest, ScriptedSourceRestoresThePreviousOne) {
  plat::MessageQueue& queue = plat::MessageQueue::Instance();
  plat::EventSource* original = queue.Source();
  {
    plat::ScriptedEventSource outer;
    {
      plat::ScriptedEventSource inner;
      EXPECT_EQ(queue.Source(), &inner);
    }
    EXPECT_EQ(queue.Source(), &outer);
  }
  EXPECT_EQ(queue.Source(), original);
}

}  // namespace
