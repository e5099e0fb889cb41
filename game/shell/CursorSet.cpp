/*
 * Keeps one process-wide cursor set in a function-local slot. Instance creates it on first use and
 * reads the files, Existing only looks, and Shutdown destroys it. Select and SelectDefault change
 * the current slot and call Apply, which shows that slot's cursor or else the system arrow.
 */
#include "game/shell/CursorSet.h"

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<CursorSet>& Slot() {
  static std::unique_ptr<CursorSet> set;
  return set;
}

HCURSOR LoadCursorFile(const std::string& name) {
  return static_cast<HCURSOR>(
      LoadImageA(nullptr, name.c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
}

}  // namespace

CursorSet& CursorSet::Instance() {
  std::unique_ptr<CursorSet>& set = Slot();
  if (!set) set = std::make_unique<CursorSet>();
  return *set;
}

CursorSet* CursorSet::Existing() { return Slot().get(); }

void CursorSet::Shutdown() { Slot().reset(); }

CursorSet::CursorSet() {
  cursors[0] = LoadCursorFile(kDefaultFile);
  for (int32_t i = 1; i < kSlotCount; ++i) {
    // Slot 5 stays null, so Select never picks it. Each other slot reads the file with its own
    // index, for example slot 3 reads cursor_power3.ani.
    if (i == kEmptySlot) continue;
    char name[64];
    std::snprintf(name, sizeof name, kPowerFilePattern, static_cast<int>(i));
    // A file that fails to load leaves its slot null, and Select then refuses that slot.
    cursors[i] = LoadCursorFile(name);
  }
  current = 0;
  Apply();
}

CursorSet::~CursorSet() {
  // The system must not keep showing a cursor that is about to be freed.
  for (HCURSOR cursor : cursors) {
    if (cursor) {
      // The arrow is set once, and only when at least one cursor was loaded.
      SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      break;
    }
  }
  for (HCURSOR& cursor : cursors) {
    if (cursor) DestroyCursor(cursor);
    cursor = nullptr;
  }
}

void CursorSet::Select(int32_t index) {
  if (index < 0 || index >= kSlotCount || index == current || !cursors[index]) return;
  current = index;
  Apply();
}

void CursorSet::SelectDefault() {
  // Slot 0 is chosen even when its file failed to load; Apply then shows the arrow.
  if (current == 0) return;
  current = 0;
  Apply();
}

void CursorSet::Apply() const {
  const HCURSOR cursor = current >= 0 && current < kSlotCount ? cursors[current] : nullptr;
  SetCursor(cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW));
}
