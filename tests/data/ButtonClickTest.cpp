// Every button of the game's panels takes a click at its centre on each screen that puts its
// panel in front: the panels are loaded in the order the game loads them and shown as each
// screen shows them (the screen's own panel, then each panel its scripts bring to the
// front), and a press and release at the centre of each button that a panel gives a click
// script must run that button's script and no other. A blocking card listed before its buttons, a
// label laid over a button or a panel in front that swallows the click would fail it. While a
// card that holds its screen shows (a question, a prompt, the pause card, a trophy, the help,
// the level's introduction, the summary, the fashion popup and studio, the highscores'
// connecting box), no button under it takes a click, and a prompt goes with the screen it
// was shown over. Panels that can stand
// over each other in a level keep their buttons apart, and whichever of two comes over the
// other holds it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Script.h"
#include "engine/ui/UIWidget.h"
#include "game/board/KivGameState.h"
#include "game/board/KivWell.h"
#include "game/shell/KivCreditsState.h"
#include "game/shell/KivHighscoreState.h"
#include "tests/data/ContentScreenTest.h"

namespace {

using contenttest::Centre;

// The panels each screen shows, in the order they come to the front; the last, in front,
// is the one whose buttons the player uses there.
struct Screen {
  const char* name;
  std::vector<std::string> panels;
};

const Screen kScreens[] = {
    {"menu", {"MainMenu"}},
    {"settings", {"settings"}},
    {"shop", {"shop", "fashion_studio"}},
    {"highscores", {"highscore"}},
    {"trophy room", {"trophy_screen"}},
    {"trophy won in the room", {"trophy_screen", "trophy_popup"}},
    {"story", {"story"}},
    {"the story's end", {"story", "trophy_popup"}},
    {"story map", {"map_asia"}},
    {"free play map", {"map_zen"}},
    {"credits", {"credits"}},
    {"level", {"in_game"}},
    {"level paused", {"in_game", "pause"}},
    {"level's help", {"in_game", "help_flash"}},
    {"level's prompt", {"in_game", "prompt_dlg"}},
    {"prompt over a paused level", {"in_game", "pause", "prompt_dlg"}},
    {"prompt over the settings", {"settings", "prompt_dlg"}},
    {"prompt over the highscores", {"highscore", "prompt_dlg"}},
    {"global highscores being fetched", {"highscore", "connecting"}},
    {"level's introduction", {"in_game", "intro_dlg"}},
    {"trophy won in a level", {"in_game", "trophy_popup"}},
    {"studio in a level", {"in_game", "fashion_studio"}},
    {"summary of a won level", {"kiv_victory", "summary"}},
    {"summary of a lost level", {"kiv_defeat", "summary"}},
    {"clothes after a won level", {"kiv_victory", "buy_popup"}},
    {"studio after a won level", {"kiv_victory", "fashion_studio"}},
    {"question over the menu", {"MainMenu", "question_dlg"}},
    {"question over the settings", {"settings", "question_dlg"}},
    {"question over a paused level", {"in_game", "pause", "question_dlg"}},
    {"question over a trophy won in a level", {"in_game", "trophy_popup", "question_dlg"}},
    {"question over a prompt", {"highscore", "prompt_dlg", "question_dlg"}},
};

// The panels that cover their screen, dim it and take every click until they are answered
// or closed.
const char* const kHoldingPanels[] = {"question_dlg", "prompt_dlg", "pause",     "trophy_popup",   "help_flash",
                                      "intro_dlg",    "summary",    "buy_popup", "fashion_studio", "connecting"};

bool Holds(const std::string& panel) {
  return std::find(std::begin(kHoldingPanels), std::end(kHoldingPanels), panel) != std::end(kHoldingPanels);
}

// The panels the game's states load as they are made, after "OnInitUI()", in that order;
// the level's end popups load theirs when a level ends.
const char* const kStatePanels[] = {"ui/in_game.ui",   "ui/menu.ui",  "ui/shop.ui",     "ui/settings.ui",
                                    "ui/highscore.ui", "ui/story.ui", "ui/credits.ui",  "ui/map_asia.ui",
                                    "ui/map_zen.ui",   "ui/kiv_victory.ui", "ui/kiv_defeat.ui"};

const int kClickEvents[] = {ui::UIWidget::EV_ClickLMB, ui::UIWidget::EV_ReleaseLMB};

bool IsButton(const ui::UIWidget* widget) {
  return std::any_of(std::begin(kClickEvents), std::end(kClickEvents),
                     [&](int event) { return !widget->eventScripts[event].empty(); });
}

void Collect(ui::UIWidget* widget, std::vector<ui::UIWidget*>& into) {
  into.push_back(widget);
  for (ui::UIWidget* child : widget->GetChildren()) Collect(child, into);
}

class ButtonClickTest : public contenttest::ContentScreenTest {
 protected:
  void SetUp() override {
    ContentScreenTest::SetUp();
    Run("OnInitUI()");
    for (const char* file : kStatePanels) ASSERT_NE(Panel(file), nullptr) << file;
    Run("ClickTestHits = {}\n"
        "function ClickTestHit(name) table.insert(ClickTestHits, name) end");
  }

  // Each button's click scripts become a record of its own name ("panel/widget"), so that a
  // click tells which widget took it; the buttons are shown and active, as their screens
  // show them when they offer them.
  std::map<ui::UIWidget*, std::string> RecordEveryButton() {
    std::map<ui::UIWidget*, std::string> buttons;
    for (ui::UIWidget* panel : std::vector<ui::UIWidget*>(ui_.GetPanels())) {
      std::vector<ui::UIWidget*> widgets;
      Collect(panel, widgets);
      for (ui::UIWidget* widget : widgets) {
        if (!IsButton(widget)) continue;
        const std::string name = panel->GetName() + "/" + widget->GetName();
        buttons[widget] = name;
        for (int event : kClickEvents) {
          if (!widget->eventScripts[event].empty()) widget->SetEventHandler(event, "ClickTestHit('" + name + "')");
        }
        // (Activating a panel itself would bring it to the front: panels are active.)
        for (ui::UIWidget* shown = widget; shown->GetParent(); shown = shown->GetParent()) {
          shown->SetIsVisible(true);
          shown->SetIsActive(true);
        }
      }
    }
    return buttons;
  }

  std::vector<std::string> Hits() {
    std::vector<std::string> hits;
    const LuaObject list = script::GetGlobal(console::GetConsole().GetState(), "ClickTestHits");
    for (int i = 1; list.IsTable() && i <= list.GetTableCount(); ++i) hits.push_back(list[i].ToStdString());
    Run("ClickTestHits = {}");
    return hits;
  }
};

TEST_F(ButtonClickTest, EveryButtonTakesAClickAtItsCentreOnTheScreensThatShowIt) {
  const std::map<ui::UIWidget*, std::string> buttons = RecordEveryButton();
  std::set<std::string> panelsWithButtons;
  for (const auto& [button, name] : buttons) panelsWithButtons.insert(name.substr(0, name.find('/')));
  ASSERT_GT(buttons.size(), 60u);

  std::set<std::string> fronts;
  size_t clicked = 0;
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    for (ui::UIWidget* panel : ui_.GetPanels()) panel->SetIsVisible(false);
    for (const std::string& name : screen.panels) {
      ui::UIWidget* panel = ui_.GetPanel(name);
      ASSERT_NE(panel, nullptr) << name;
      panel->SetIsVisible(true);
      ui_.PushPanelToFront(panel);
    }
    // A click at the centre of each button of the front panel runs its script alone.
    std::vector<ui::UIWidget*> widgets;
    Collect(ui_.GetPanel(screen.panels.back()), widgets);
    for (ui::UIWidget* widget : widgets) {
      if (!buttons.count(widget)) continue;
      Hits();
      Click(Centre(widget));
      EXPECT_EQ(Hits(), std::vector<std::string>{buttons.at(widget)}) << "a click at the centre of " << buttons.at(widget);
      ++clicked;
    }
    fronts.insert(screen.panels.back());
  }
  for (const std::string& panel : panelsWithButtons) {
    EXPECT_TRUE(fronts.count(panel)) << panel << " has buttons but no screen here puts it in front";
  }
  EXPECT_GE(clicked, buttons.size());

  // While a card that holds its screen shows, a click at any button of the screen under it
  // reaches no button but its own: the card covers the whole screen, takes every click and
  // dims what is under it.
  size_t held = 0;
  for (const Screen& screen : kScreens) {
    const std::string front = screen.panels.back();
    if (!Holds(front)) continue;
    SCOPED_TRACE(screen.name);
    const ui::UIWidget* card = ui_.GetPanel(front);
    EXPECT_EQ(card->GetPosition(), math::Vec2(0.0f, 0.0f));
    EXPECT_EQ(card->GetSize(), math::Vec2(1.0f, 1.0f));
    EXPECT_TRUE(card->blockAll);
    EXPECT_TRUE(card->HasImage()) << "no backdrop";
    for (ui::UIWidget* panel : ui_.GetPanels()) panel->SetIsVisible(false);
    for (const std::string& name : screen.panels) {
      ui_.GetPanel(name)->SetIsVisible(true);
      ui_.PushPanelToFront(ui_.GetPanel(name));
    }
    for (size_t p = 0; p + 1 < screen.panels.size(); ++p) {
      std::vector<ui::UIWidget*> widgets;
      Collect(ui_.GetPanel(screen.panels[p]), widgets);
      for (ui::UIWidget* widget : widgets) {
        if (!buttons.count(widget)) continue;
        Hits();
        Click(Centre(widget));
        for (const std::string& hit : Hits()) {
          EXPECT_EQ(hit.rfind(front + "/", 0), 0u) << buttons.at(widget) << " took a click under " << front;
        }
        ++held;
      }
    }
  }
  EXPECT_GT(held, 120u);
}

// The prompt as the game shows it (the score server out of reach, no moves left, a profile
// needed) takes the clicks over its screen, and leaving the screen puts it away
// unanswered: whatever screen it was shown over, that screen's exit script hides it, and
// its answer no longer runs.
TEST_F(ButtonClickTest, APromptHoldsItsScreenAndGoesWithIt) {
  // No level is loaded here: the level's no-moves prompt pauses a stand-in.
  Run("Answered = 0 function GetGame() return { Pause = function() end } end");
  const struct {
    const char* screen;
    const char* panel;
    std::string prompt;
  } prompts[] = {
      {"highscores", "highscore", KivHighscoreState::kFailScript},
      {"level", "in_game", KivWell::kNoMovesScript},
      {"settings", "settings", "PendingPlay = 'story' OnEnterSettings()"},
  };
  // The exit script of each screen, as the game makes its screens.
  const struct {
    const char* screen;
    std::string exit;
  } exits[] = {
      {"menu, shop and highscores", "OnExitMainMenu()"},
      {"settings", "OnExitSettings()"},
      {"level", KivGameState::kExitScript},
      {"trophy room", "OnExitTrophy()"},
      {"story", "OnExitStory()"},
      {"maps", "OnExitMap()"},
      {"credits", KivCreditsState::kExitScript},
  };
  ui::UIWidget* dialog = ui_.GetPanel("prompt_dlg");
  ASSERT_NE(dialog, nullptr);
  ui::UIWidget* ok = ui_.GetWidget("prompt_ok");
  ASSERT_NE(ok, nullptr);
  for (const auto& shown : prompts) {
    SCOPED_TRACE(shown.screen);
    for (ui::UIWidget* panel : ui_.GetPanels()) panel->SetIsVisible(false);
    ui::UIWidget* screen = ui_.GetPanel(shown.panel);
    ASSERT_NE(screen, nullptr);
    screen->SetIsVisible(true);
    ui_.PushPanelToFront(screen);
    Run(shown.prompt);
    ASSERT_TRUE(dialog->GetIsVisible());
    // The screen's buttons take no click while the prompt shows, wherever they stand.
    std::vector<ui::UIWidget*> widgets;
    Collect(screen, widgets);
    size_t tried = 0;
    for (ui::UIWidget* widget : widgets) {
      if (!IsButton(widget) || !widget->GetIsVisible()) continue;
      std::map<int, std::string> scripts;
      for (int event : kClickEvents) {
        scripts[event] = widget->eventScripts[event];
        if (!scripts[event].empty()) widget->SetEventHandler(event, "ClickTestHit('" + widget->GetName() + "')");
      }
      Click(Centre(widget));
      for (const auto& [event, script] : scripts) widget->SetEventHandler(event, script);
      ++tried;
    }
    EXPECT_GT(tried, 0u);
    EXPECT_EQ(Hits(), std::vector<std::string>{});
    EXPECT_TRUE(dialog->GetIsVisible());

    // Leaving any screen puts the prompt away, and a later answer runs nothing.
    for (const auto& left : exits) {
      SCOPED_TRACE(left.screen);
      Run("CreatePrompt('CONNECTION_FAIL', 'Answered = Answered + 1')");
      ASSERT_TRUE(dialog->GetIsVisible());
      Run(left.exit);
      EXPECT_FALSE(dialog->GetIsVisible());
      Run("AnswerPrompt()");
      EXPECT_EQ(Global("Answered"), "0");
    }
    // Shown again, its button answers it.
    Run("CreatePrompt('CONNECTION_FAIL', 'Answered = Answered + 1')");
    Click(Centre(ok));
    EXPECT_FALSE(dialog->GetIsVisible());
    EXPECT_EQ(Global("Answered"), "1");
    Run("Answered = 0");
  }
}

// The panels that can stand over each other in a level: one may come over another while
// the player aims at a button of the one below (the pause card when the window loses focus,
// a trophy as it is won, a question on Escape, the help from the pause card), so that a click
// meant for the one lands on the other. No two of them that can show at once have buttons
// in the same place.
const char* const kLevelOverlays[] = {"pause",  "trophy_popup", "question_dlg", "prompt_dlg",
                                      "help_flash", "intro_dlg", "summary", "buy_popup"};

// The pairs that never show at once, and why.
const struct {
  const char* one;
  const char* other;
  const char* why;
} kNeverTogether[] = {
    {"summary", "buy_popup", "the fashion popup opens once the summary is closed"},
    {"intro_dlg", "summary", "the board waits while the introduction shows: no level ends under it"},
    {"intro_dlg", "buy_popup", "the board waits while the introduction shows: no level ends under it"},
    {"prompt_dlg", "intro_dlg", "no moves are looked for while the board waits for the introduction"},
    {"prompt_dlg", "summary", "no moves are looked for once the level has ended"},
    {"prompt_dlg", "buy_popup", "no moves are looked for once the level has ended"},
    {"prompt_dlg", "help_flash", "no moves are looked for while the help pauses the level"},
};

bool NeverTogether(const std::string& one, const std::string& other) {
  return std::any_of(std::begin(kNeverTogether), std::end(kNeverTogether), [&](const auto& pair) {
    return (one == pair.one && other == pair.other) || (one == pair.other && other == pair.one);
  });
}

bool Overlap(const ui::UIWidget* a, const ui::UIWidget* b) {
  const math::Vec2 a0 = a->GetPosition();
  const math::Vec2 a1 = a0 + a->GetSize();
  const math::Vec2 b0 = b->GetPosition();
  const math::Vec2 b1 = b0 + b->GetSize();
  constexpr float kTouch = 0.001f;  // buttons that only touch at an edge stand apart
  return a0.x < b1.x - kTouch && b0.x < a1.x - kTouch && a0.y < b1.y - kTouch && b0.y < a1.y - kTouch;
}

// The buttons of a level's overlay that a player aims at. The summary's own click script
// takes a click anywhere on it (it hurries the count), so it is no place to aim at.
std::vector<ui::UIWidget*> AimedButtons(ui::UIWidget* panel) {
  std::vector<ui::UIWidget*> widgets;
  Collect(panel, widgets);
  std::vector<ui::UIWidget*> buttons;
  for (ui::UIWidget* widget : widgets) {
    if (IsButton(widget) && widget != panel) buttons.push_back(widget);
  }
  return buttons;
}

TEST_F(ButtonClickTest, PanelsThatCanStandOverEachOtherInALevelKeepTheirButtonsApart) {
  std::map<std::string, std::vector<ui::UIWidget*>> buttons;
  for (const char* name : kLevelOverlays) {
    ui::UIWidget* panel = ui_.GetPanel(name);
    ASSERT_NE(panel, nullptr) << name;
    buttons[name] = AimedButtons(panel);
    EXPECT_FALSE(buttons[name].empty()) << name << " has no buttons";
  }
  int pairs = 0;
  for (size_t i = 0; i < std::size(kLevelOverlays); ++i) {
    for (size_t j = i + 1; j < std::size(kLevelOverlays); ++j) {
      const std::string one = kLevelOverlays[i];
      const std::string other = kLevelOverlays[j];
      if (NeverTogether(one, other)) continue;
      ++pairs;
      for (const ui::UIWidget* a : buttons[one]) {
        for (const ui::UIWidget* b : buttons[other]) {
          EXPECT_FALSE(Overlap(a, b)) << one << "/" << a->GetName() << " and " << other << "/" << b->GetName()
                                      << " stand in one place";
        }
      }
    }
  }
  EXPECT_EQ(pairs, 21);
}

// Whichever of two panels that can stand together in a level comes over the other, it holds
// the screen: a click at any button of the one under it, or of the level's display, runs no
// script but the upper panel's own. Each of them covers the whole screen, takes every click
// and dims what is under it.
TEST_F(ButtonClickTest, APanelThatComesOverAnotherInALevelHoldsIt) {
  std::map<ui::UIWidget*, std::string> names = RecordEveryButton();
  for (const char* name : kLevelOverlays) {
    SCOPED_TRACE(name);
    const ui::UIWidget* panel = ui_.GetPanel(name);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Holds(name));
    EXPECT_EQ(panel->GetPosition(), math::Vec2(0.0f, 0.0f));
    EXPECT_EQ(panel->GetSize(), math::Vec2(1.0f, 1.0f));
    EXPECT_TRUE(panel->blockAll);
    EXPECT_TRUE(panel->HasImage()) << "no backdrop";
  }

  ui::UIWidget* display = ui_.GetPanel("in_game");
  ASSERT_NE(display, nullptr);
  int stacks = 0;
  size_t held = 0;
  for (const char* lower : kLevelOverlays) {
    for (const char* upper : kLevelOverlays) {
      if (std::string(lower) == upper || NeverTogether(lower, upper)) continue;
      SCOPED_TRACE(std::string(upper) + " over " + lower);
      ++stacks;
      for (ui::UIWidget* panel : ui_.GetPanels()) panel->SetIsVisible(false);
      for (const char* name : {"in_game", lower, upper}) {
        ui_.GetPanel(name)->SetIsVisible(true);
        ui_.PushPanelToFront(ui_.GetPanel(name));
      }
      for (ui::UIWidget* under : {display, ui_.GetPanel(lower)}) {
        for (ui::UIWidget* button : AimedButtons(under)) {
          Hits();
          Click(Centre(button));
          for (const std::string& hit : Hits()) {
            EXPECT_EQ(hit.rfind(std::string(upper) + "/", 0), 0u) << names[button] << " took a click under " << upper;
          }
          ++held;
        }
      }
    }
  }
  EXPECT_EQ(stacks, 42);
  EXPECT_GT(held, 400u);
}

}  // namespace
