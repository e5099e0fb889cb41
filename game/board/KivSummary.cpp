/*
 * Shows the end-of-level summary through one shared instance that holds a board. Start records won
 * or lost, computes the score rows, keeps the best score and the level's open state in the profile
 * store, and submits the score to the highscore server. Tick then counts the rows up one at a
 * time: an initial delay first, then a pause before each row, with a sound playing while a number
 * rises. Once the last row is done and no server reply is awaited, Finish activates the button.
 * FollowPanel finds the widgets again on a rebuilt panel and redraws it from the stored state.
 */
#include "game/board/KivSummary.h"

#include <algorithm>
#include <cstdio>

#include "engine/app/Audio.h"
#include "engine/app/GameRMS.h"
#include "engine/app/HighscoreServer.h"
#include "engine/app/WebRequest.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/StringUtil.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIWidget.h"
#include "game/board/KivGameHud.h"
#include "game/board/KivScore.h"
#include "game/board/KivWell.h"
#include "game/board/LevelData.h"
#include "game/shell/KivHighscoreServer.h"
#include "game/shell/KivVars.h"

namespace {

// Holds the instance, made on the first Instance call. Existing only looks at it, and Shutdown
// runs Cleanup before destroying it.
std::unique_ptr<KivSummary>& Slot() {
  static std::unique_ptr<KivSummary> instance;
  return instance;
}

// Groups digits by threes with commas, e.g. 1234567 becomes "1,234,567".
std::string Grouped(int64_t value) { return IntToGroupedString(static_cast<long long>(value), ',', 3); }

// A rebuilt panel may lack a widget, so an empty handle is skipped rather than written to.
void SetText(const ui::WidgetHandle& widget, const std::string& text) {
  if (widget) widget->SetText(text);
}

}  // namespace

KivSummary& KivSummary::Instance() {
  std::unique_ptr<KivSummary>& slot = Slot();
  if (!slot) {
    MEMORY_OWNER("KivSummary::Instance");
    slot = std::make_unique<KivSummary>();
  }
  return *slot;
}

KivSummary* KivSummary::Existing() { return Slot().get(); }

void KivSummary::Shutdown() {
  if (KivSummary* summary = Existing()) summary->Cleanup();
  Slot().reset();
}

KivSummary* GetSummary() { return &KivSummary::Instance(); }

KivSummary::KivSummary() {
  countUp_.speed = kCountRate;
  countUp_.factor = kCountFactor;
  pause_.duration = pause_.remaining = kPause;
  initialDelay_.duration = initialDelay_.remaining = kInitialDelay;
}

KivSummary::~KivSummary() { StopSound(); }

GameRMS* KivSummary::Profiles() {
  KivVars& vars = KivVars::Instance();
  // The KivVars store, when set, takes precedence over the global one.
  return vars.store ? vars.store : GetRMS();
}

// Every handle is reset on each call, to null where the panel or the named widget is missing, so
// that the Show methods simply skip it. Labels carry the value's name plus a suffix, and the
// highscore rows are numbered from 1.
void KivSummary::FindWidgets() {
  ui::UIWidget* panel = panel_.Get();
  auto find = [panel](const std::string& name) { return panel ? panel->GetWidgetByName(name) : nullptr; };
  for (int32_t i = 0; i < kValueCount; ++i) {
    valueWidgets_[static_cast<size_t>(i)].Reset(find(kValueWidgets[i]));
    labels_[static_cast<size_t>(i)].Reset(find(std::string(kValueWidgets[i]) + kLabelSuffix));
  }
  result_.Reset(find(kResultWidget));
  title_.Reset(find("summary_txt"));
  player_.Reset(find("summary_player"));
  for (int32_t row = 0; row < kRowCount; ++row) {
    const std::string number = std::to_string(row + 1);
    auto& widgets = rows_[static_cast<size_t>(row)];
    widgets[0].Reset(find("highscore_" + number));
    widgets[1].Reset(find("hometown_" + number));
    widgets[2].Reset(find("highscore_val_" + number));
  }
  button_.Reset(find("summary_btn"));
  onlineNote_.Reset(find(kOnlineNote));
}

void KivSummary::Start(bool victory) {
  // The starting flag stops a second Start while this one runs, since frames keep running inside
  // SubmitScore.
  if (!enabled_ || !board_ || starting_) return;
  starting_ = true;
  KivWell& board = *board_;
  const LevelData* level = board.GetLevel();
  // Level slots are Index - 1; a level without a valid Index has no record in the
  // profile and no place on the server.
  const int32_t slot = (level ? level->index : 0) - 1;
  const bool slotValid = slot >= 0 && slot < GameRMS::kLevelCount;
  GameRMS* profiles = Profiles();
  const bool profile = profiles && profiles->ProfileValid();

  victory_ = victory;
  clock_ = board.HasClock();
  forced_ = waiting_ = complete_ = false;
  step_ = kStepDelay;
  countUp_.factor = kCountFactor;
  initialDelay_.remaining = kInitialDelay;
  pause_.remaining = kPause;
  values_.fill(0);

  const KivGameHud* hud = board.GetHud();
  values_[kRawScore] = hud ? hud->score : board.GetScore();
  values_[kTimeLeft] = board.RemainingTimePercent();
  // The product is taken in 64 bits and clamped, e.g. 40 percent at 250 per percent gives 10000,
  // while an oversized product saturates at INT32_MAX instead of wrapping.
  const int64_t bonus = int64_t{values_[kTimeLeft]} * KivScore::Instance().GetValue(KivScore::kTimeBonusPerPercent);
  values_[kTimeBonus] = static_cast<int32_t>(std::clamp<int64_t>(bonus, INT32_MIN, INT32_MAX));
  // The counter is adjusted before the final score is read on the next line.
  if (values_[kTimeBonus] > 0) board.AdjustCounter(values_[kTimeBonus]);
  values_[kFinalScore] = hud ? hud->score : board.GetScore();
  values_[kTokens] = board.GetClearedBlocks();
  values_[kCoins] = board.GetGold();
  values_[kBestScore] = values_[kFinalScore];
  // Without a profile or a valid slot, the best score is just this run's. Otherwise it is the
  // higher of the stored score and this run's, and it is written back.
  if (profile && slotValid) {
    values_[kBestScore] = std::max(profiles->GetScore(slot), values_[kFinalScore]);
    profiles->SetScore(slot, values_[kBestScore]);
  }

  // All rows are drawn from the fresh values, and the entries are cleared so the online table
  // stays blank until a reply comes.
  ResetCountUp(0);
  panel_.Renew();
  FindWidgets();
  ShowRows();
  ShowValues();
  entries_.fill(HighscoreEntry{});
  offline_ = false;
  ShowOnline();
  ShowHeading();
  ShowButton();

  if (profile) {
    // A win sets the slot's open state, with a different value in freeplay.
    if (victory && slotValid) profiles->SetOpen(slot, KivVars::Instance().GetFreeplay() ? 3 : 2);
    KivVars::Instance().UpdateTotalScore();
    // The store's own save: a temporary file renamed over the old one, so that a failed
    // write leaves the old profiles whole.
    if (!profiles->Save()) LOG_LINE(MSG_ERROR) << "Unable to save the profile after the level summary";
    if (slotValid) SubmitScore(victory, slot);
  }
  starting_ = false;
}

void KivSummary::SubmitScore(bool victory, int32_t slot) {
  waiting_ = true;
  // A loss or cheat mode submits 0, which still fetches the table rows.
  const int32_t score = victory && !KivVars::Instance().GetCheatMode() ? values_[kBestScore] : 0;
  web::ScoreRow rows[kRowCount];
  web::HighscoreServer& server = server_ ? *server_ : KivHighscoreServer::Instance();
  // Frames keep running until this returns: the level may be left meanwhile, and a
  // Cleanup then clears waiting, so that the late reply fills nothing.
  const bool answered = server.AddScore(slot, score, rows, kRowCount);
  // The frames run meanwhile may have rebuilt the panel.
  FollowPanel();
  // When no answer came, the offline note shows only if the reply was still awaited and the
  // summary is enabled.
  if (!answered) {
    // The online half would stay blank: it says why. A reply given up by Cleanup says
    // nothing.
    if (waiting_ && enabled_) {
      offline_ = true;
      ShowOnline();
    }
    waiting_ = false;
    return;
  }
  // Cleanup cleared the waiting flag while the call ran, so the reply is dropped.
  if (!waiting_) return;
  waiting_ = false;
  if (!enabled_) return;
  // Only entries with a positive score show text, as ShowOnline decides.
  for (int32_t i = 0; i < kRowCount; ++i) {
    HighscoreEntry& entry = entries_[static_cast<size_t>(i)];
    entry.name = rows[i].name;
    entry.hometown = rows[i].location;
    entry.score = rows[i].score;
  }
  ShowOnline();
}

void KivSummary::FollowPanel() {
  // Nothing is redrawn unless Renew reports a new panel.
  if (!panel_.Renew()) return;
  FindWidgets();
  ShowRows();
  ShowValues();
  ShowHeading();
  ShowOnline();
  ShowButton();
}

// Rows before the current step show their final value, the current row its count-up value, and
// later rows zero. For example, at step 2, rows 0 and 1 are full, row 2 is counting and the rest
// read 0.
void KivSummary::ShowValues() {
  for (int32_t i = 0; i < kValueCount; ++i) {
    int32_t shown = 0;
    if (i < step_) {
      shown = values_[static_cast<size_t>(i)];
    } else if (i == step_) {
      shown = static_cast<int32_t>(countUp_.current);
    }
    ShowValue(i, shown);
  }
}

// The time-left and time-bonus rows show only on levels with a clock.
bool KivSummary::RowShown(int32_t index) const { return clock_ || (index != kTimeLeft && index != kTimeBonus); }

void KivSummary::ShowRows() {
  for (int32_t i = 0; i < kValueCount; ++i) {
    for (const ui::WidgetHandle* widget : {&valueWidgets_[static_cast<size_t>(i)], &labels_[static_cast<size_t>(i)]}) {
      if (*widget) (*widget)->SetIsVisible(RowShown(i));
    }
  }
  // The rows stand one under the other at the spacing of the first two, which no time row
  // moves: each shown row takes the next place.
  const ui::WidgetHandle& first = valueWidgets_[0];
  const ui::WidgetHandle& second = valueWidgets_[1];
  if (!first || !second) return;
  const float top = first->GetPosition().y;
  const float spacing = second->GetPosition().y - top;
  int32_t place = 0;
  // Hidden rows take no place. For example, with the first two rows at y 100 and 130, the third
  // shown row goes to 160 whatever its index.
  for (int32_t i = 0; i < kValueCount; ++i) {
    if (!RowShown(i)) continue;
    const float y = top + spacing * static_cast<float>(place++);
    for (const ui::WidgetHandle* widget : {&valueWidgets_[static_cast<size_t>(i)], &labels_[static_cast<size_t>(i)]}) {
      if (*widget) (*widget)->SetPositionRelativeToParent(math::Vec2((*widget)->GetPosition().x, y));
    }
  }
}

void KivSummary::ShowHeading() {
  SetText(result_, victory_ ? kWonText : kLostText);
  const LevelData* level = board_ ? board_->GetLevel() : nullptr;
  if (title_ && level) {
    title_->SetWideText(JoinLocalizedStrings(level->country, "CITY_" + level->city, true));
  }
  GameRMS* profiles = Profiles();
  SetText(player_, profiles && profiles->ProfileValid() ? profiles->GetName() : "");
}

void KivSummary::ShowOnline() {
  for (int32_t i = 0; i < kRowCount; ++i) {
    const HighscoreEntry& entry = entries_[static_cast<size_t>(i)];
    auto& widgets = rows_[static_cast<size_t>(i)];
    const bool shown = entry.score > 0;
    SetText(widgets[0], shown ? entry.name : "");
    SetText(widgets[1], shown ? entry.hometown : "");
    SetText(widgets[2], shown ? Grouped(entry.score) : "");
  }
  SetText(onlineNote_, offline_ ? kOfflineText : "");
}

void KivSummary::ShowButton() {
  if (!button_) return;
  // The button stays greyed and inactive until the count-up is complete.
  if (complete_) {
    button_->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
  } else {
    button_->color = kGreyedColour;
  }
  button_->SetIsActive(complete_);
}

void KivSummary::Cleanup() {
  // Only acts while a server reply is awaited.
  if (!waiting_) return;
  waiting_ = false;
  // The request's worker is told to stop (its connection is closed); no thread is killed.
  web::WebRequest::Instance().KillThread();
}

// The next row counts from zero up to its stored value at the base rate.
void KivSummary::ResetCountUp(int32_t index) {
  countUp_.current = 0.0f;
  countUp_.speed = kCountRate;
  countUp_.target = static_cast<float>(values_[static_cast<size_t>(index)]);
}

void KivSummary::ShowValue(int32_t index, int32_t value) {
  const ui::WidgetHandle& widget = valueWidgets_[static_cast<size_t>(index)];
  if (!widget) return;
  // Time left is a percentage such as "75%", and every other row is grouped with commas.
  if (index == kTimeLeft) {
    char text[32];
    std::snprintf(text, sizeof text, "%d%%", value);
    widget->SetText(text);
  } else {
    widget->SetText(Grouped(value));
  }
}

void KivSummary::StopSound() {
  if (soundChannel_ != 0) audio::GetAudio().StopSound(soundChannel_);
  soundChannel_ = 0;
}

void KivSummary::Tick(float dt) {
  if (!enabled_) return;
  FollowPanel();
  // The delay step waits for the initial delay unless the summary is forced, then starts at row 0.
  if (step_ == kStepDelay) {
    if (!forced_ && !initialDelay_.IsDone()) {
      initialDelay_.Tick(dt);
      return;
    }
    step_ = 0;
  }
  // Past the last row, Finish waits for any pending server reply.
  if (step_ >= kStepDone) {
    if (!complete_ && !waiting_) Finish();
    return;
  }
  // The pause before each row is skipped when forced.
  if (!forced_ && !pause_.IsDone()) {
    pause_.Tick(dt);
    return;
  }
  if (forced_) {
    // Forcing jumps straight to the target, so each row completes in one tick.
    countUp_.current = countUp_.target;
  } else {
    countUp_.Update(dt);
  }
  ShowValue(step_, static_cast<int32_t>(countUp_.current));
  if (countUp_.current != countUp_.target) {
    // The sound is restarted whenever its channel has ended while the number still rises.
    if (soundChannel_ == 0 || !audio::IsChannelActive(soundChannel_)) {
      const int channel = audio::GetAudio().PlaySound(kSound);
      // A non-positive channel is stored as 0, meaning no sound.
      soundChannel_ = channel > 0 ? static_cast<uint32_t>(channel) : 0;
    }
    return;
  }
  ++step_;
  // Rows that do not show are not waited for.
  while (step_ < kStepDone && !RowShown(step_)) ++step_;
  StopSound();
  // Each later row resets the pause and its count-up, and the last row finishes at once.
  if (step_ < kStepDone) {
    pause_.remaining = kPause;
    ResetCountUp(step_);
  } else {
    Finish();
  }
}

void KivSummary::Finish() {
  complete_ = true;
  ShowButton();
}
