// Lua binding of the game's objects, in the order of kRegistrations below. Scripts get the
// process-wide objects and the current screens; the classes have no constructors.

#include <luabind/luabind.hpp>

#include "engine/core/Log.h"
#include "engine/ui/UIWidget.h"
#include "game/shell/KivDresses.h"
#include "game/shell/KivFashionPopup.h"
#include "game/shell/KivFashionStudio.h"
#include "game/shell/KivHana.h"
#include "game/shell/KivTrophyData.h"
#include "game/shell/KivTrophyScreen.h"
#include "game/shell/KivUITransition.h"
#include "engine/background/BGEditor.h"
#include "engine/background/BGScene.h"
#include "game/board/KivGameState.h"
#include "game/board/KivHelp.h"
#include "game/board/KivSummary.h"
#include "game/board/KivWell.h"
#include "game/shell/KivVars.h"
#include "game/shell/KivHighscoreState.h"
#include "game/shell/KivMenuScreen.h"
#include "game/shell/MenuScreens.h"
#include "game/shell/Music.h"
#include "game/shell/Shell.h"
#include "platform/luaplus/LuaState.h"

namespace {

// Each .def gives the Lua method the C++ method's name, so renaming either side leaves scripts
// calling a name that is not bound; scripts get the object to call these on from the global
// GetVars.
void RegisterKivVars(lua_State* L) {
  luabind::module(L)[
    luabind::class_<KivVars>("KivVars")
      .def("GetCoins", &KivVars::GetCoins)
      .def("SetCoins", &KivVars::SetCoins)
      .def("AddCoins", &KivVars::AddCoins)
      .def("HasHeadPiece", &KivVars::HasHeadPiece)
      .def("AddHeadPiece", &KivVars::AddHeadPiece)
      .def("GetCurrentHead", &KivVars::GetCurrentHead)
      .def("SetCurrentHead", &KivVars::SetCurrentHead)
      .def("GetHeadPieceC", &KivVars::GetHeadPieceC)
      .def("HasUpperPiece", &KivVars::HasUpperPiece)
      .def("AddUpperPiece", &KivVars::AddUpperPiece)
      .def("GetCurrentUpper", &KivVars::GetCurrentUpper)
      .def("SetCurrentUpper", &KivVars::SetCurrentUpper)
      .def("GetUpperPieceC", &KivVars::GetUpperPieceC)
      .def("HasLowerPiece", &KivVars::HasLowerPiece)
      .def("AddLowerPiece", &KivVars::AddLowerPiece)
      .def("GetCurrentLower", &KivVars::GetCurrentLower)
      .def("SetCurrentLower", &KivVars::SetCurrentLower)
      .def("GetLowerPieceC", &KivVars::GetLowerPieceC)
      .def("GetItemCount", &KivVars::GetItemCount)
      .def("ResetHanaVars", &KivVars::ResetHanaVars)
      .def("ResetTrophies", &KivVars::ResetTrophies)
      .def("GetAllFashion", &KivVars::GetAllFashion)
      .def("GetCheatMode", &KivVars::GetCheatMode)
      .def("SetCheatMode", &KivVars::SetCheatMode)
      .def("GetConstant", &KivVars::GetConstant)
      .def("SetFreeplay", &KivVars::SetFreeplay)
      .def("GetFreeplay", &KivVars::GetFreeplay)
      .def("CheckWinFreeplay", &KivVars::CheckWinFreeplay)
      .def("AddTrophy", &KivVars::AddTrophy)
      .def("HasTrophy", &KivVars::HasTrophy)
      .def("IsTrophyDisplayed", &KivVars::IsTrophyDisplayed)
      .def("SetTrophyDisplayed", &KivVars::SetTrophyDisplayed)
      .def("GetCurrentStory", &KivVars::GetCurrentStory)
      .def("SetCurrentStory", &KivVars::SetCurrentStory)
      .def("SetFlashHelp", &KivVars::SetFlashHelp)
      .def("IsFlashHelpEnabled", &KivVars::IsFlashHelpEnabled)
      .def("SetHintEnabled", &KivVars::SetHintEnabled)
      .def("IsHintEnabled", &KivVars::IsHintEnabled)
      .def("ResetHints", &KivVars::ResetHints)
      .def("GetLevelOpenC", &KivVars::GetLevelOpenC)
      .def("GetLevelCompleteC", &KivVars::GetLevelCompleteC)
      .def("GetLevelZenCompleteC", &KivVars::GetLevelZenCompleteC)
      .def("GetUserID", &KivVars::GetUserID)
      .def("SetUserID", &KivVars::SetUserID)
  ];
  // A block of its own that puts the getter in the global scope beside the class, where scripts
  // call it as GetVars() to reach the one object.
  luabind::module(L)[
    luabind::def("GetVars", &GetVars)
  ];
}

// Binds the music object under the lowercase Lua name "kiv_music", not the C++ class name;
// kRegistrations uses that Lua name as well, so scripts and the callback of RegisterShellScripts
// both see "kiv_music".
void RegisterKivMusic(lua_State* L) {
  luabind::module(L)[
    luabind::class_<KivMusic>("kiv_music")
      .def("SetTheme", &KivMusic::SetTheme)
      .def("SetSting", &KivMusic::SetSting)
      .def("ResumeCurrent", &KivMusic::ResumeCurrent)
  ];
  luabind::module(L)[
    luabind::def("GetMusic", &GetMusic)
  ];
}

// The trophy bookkeeping as scripts see it: the class with its methods, then the global
// GetTrophyData that returns the object to call them on.
void RegisterKivTrophyData(lua_State* L) {
  luabind::module(L)[
    luabind::class_<KivTrophyData>("KivTrophyData")
      .def("ProfileChanged", &KivTrophyData::ProfileChanged)
      .def("OnNewLevel", &KivTrophyData::OnNewLevel)
      .def("OnNewCity", &KivTrophyData::OnNewCity)
      .def("OnNewGame", &KivTrophyData::OnNewGame)
      .def("OnNewFashion", &KivTrophyData::OnNewFashion)
      .def("GetAllTrophyC", &KivTrophyData::GetAllTrophyC)
  ];
  luabind::module(L)[
    luabind::def("GetTrophyData", &GetTrophyData)
  ];
}

// The widget transitions: "KivUITransition" with the global GetUITransition; scripts call these
// methods on the object that the getter returns.
void RegisterKivUITransition(lua_State* L) {
  luabind::module(L)[
    luabind::class_<KivUITransition>("KivUITransition")
      .def("PopupWidget", &KivUITransition::PopupWidget)
      .def("PopdownWidget", &KivUITransition::PopdownWidget)
      .def("ForceComplete", &KivUITransition::ForceComplete)
      .def("ClearTransition", &KivUITransition::ClearTransition)
      .def("RemoveHints", &KivUITransition::RemoveHints)
  ];
  luabind::module(L)[
    luabind::def("GetUITransition", &GetUITransition)
  ];
}

// The trophy screen: "KivTrophyScreen" with the global GetTrophyScreen, bound in two blocks like
// the other objects of this file.
void RegisterKivTrophyScreen(lua_State* L) {
  luabind::module(L)[
    luabind::class_<KivTrophyScreen>("KivTrophyScreen")
      .def("Enable", &KivTrophyScreen::Enable)
      .def("EnablePopup", &KivTrophyScreen::EnablePopup)
      .def("IsEnabled", &KivTrophyScreen::IsEnabled)
      .def("IsPopupEnabled", &KivTrophyScreen::IsPopupEnabled)
      .def("IsVisible", &KivTrophyScreen::IsVisible)
      .def("IsPopupVisible", &KivTrophyScreen::IsPopupVisible)
      .def("RefreshUI", &KivTrophyScreen::RefreshUI)
      .def("SetCloseCmd", &KivTrophyScreen::SetCloseCmd)
      .def("SetIdleCmd", &KivTrophyScreen::SetIdleCmd)
      .def("SetPopupCmd", &KivTrophyScreen::SetPopupCmd)
      .def("SetAllCmds", &KivTrophyScreen::SetAllCmds)
  ];
  luabind::module(L)[
    luabind::def("GetTrophyScreen", &GetTrophyScreen)
  ];
}

// The heroine as scripts see her: "KivHana" with the global GetHana (the catalogue's
// heroine).
void RegisterKivHana(lua_State* L) {
  luabind::module(L)[
    luabind::class_<KivHana>("KivHana")
      .def("SetPiece", &KivHana::SetPiece)
      .def("SetNext", &KivHana::SetNext)
      .def("IsVisible", &KivHana::IsVisible)
      .def("SetVisible", &KivHana::SetVisible)
      .def("GetSize", &KivHana::GetSize)
      .def("SetPos", &KivHana::SetPos)
      .def("SetScale", &KivHana::SetScale)
      .def("GetPos", &KivHana::GetPos)
      .def("Reset", &KivHana::Reset)
      .def("ReloadCurrent", &KivHana::ReloadCurrent)
      .def("IsAvailable", &KivHana::IsAvailable)
  ];
  luabind::module(L)[
    luabind::def("GetHana", &GetHana)
  ];
}

// The icon and the tooltip text the fashion popup shows for a piece's bonus, for the
// studio's script to show them alike.
std::string FashionBonusIcon(const std::string& stat) { return KivFashionPopup::IconOfBonus(stat).image; }
// Like FashionBonusIcon, it looks the stat up again on each call and returns one string field by
// value, so Lua gets a plain string and needs no binding of the record IconOfBonus returns.
std::string FashionBonusTip(const std::string& stat) { return KivFashionPopup::IconOfBonus(stat).tip; }

// The fashion popup, plus the two bonus helpers above; the helpers are free functions, so scripts
// call them as globals with a stat name rather than on the popup.
void RegisterKivFashionPopup(lua_State* L) {
  luabind::module(L)[
    luabind::class_<KivFashionPopup>("KivFashionPopup")
      .def("Enable", &KivFashionPopup::Enable)
      .def("SetItem", &KivFashionPopup::SetItem)
      .def("OnMouseOver", &KivFashionPopup::OnMouseOver)
      .def("OnMouseLeave", &KivFashionPopup::OnMouseLeave)
      .def("OnBuyItem", &KivFashionPopup::OnBuyItem)
      .def("SetTooltip", &KivFashionPopup::SetTooltip)
  ];
  // The parentheses make the commas luabind's operator that joins registrations into one scope;
  // bare commas inside a subscript are deprecated in C++20 and read as separate subscript
  // arguments in C++23.
  luabind::module(L)[(
    luabind::def("GetFashionPopup", &GetFashionPopup),
    luabind::def("FashionBonusIcon", &FashionBonusIcon),
    luabind::def("FashionBonusTip", &FashionBonusTip)
  )];
}

// The fashion studio: "KivFashionStudio" with the global GetStudio, whose Lua name is shorter than
// the class's.
void RegisterKivFashionStudio(lua_State* L) {
  luabind::module(L)[
    luabind::class_<KivFashionStudio>("KivFashionStudio")
      .def("Enable", &KivFashionStudio::Enable)
      .def("GetIsVisible", &KivFashionStudio::GetIsVisible)
      .def("SetIsVisible", &KivFashionStudio::SetIsVisible)
      .def("ChangePart", &KivFashionStudio::ChangePart)
      .def("RefreshParts", &KivFashionStudio::RefreshParts)
      .def("SetTooltip", &KivFashionStudio::SetTooltip)
  ];
  luabind::module(L)[
    luabind::def("GetStudio", &GetStudio)
  ];
}

// The game's board as scripts see it through the level state: no constructor, the level
// state makes and owns it.
void RegisterKivWell(lua_State* L) {
  // Only the class is bound here; scripts reach the board through the global GetWell bound with
  // the level state. RegisterShellScripts binds it on its own before the table, so no callback
  // names it.
  luabind::module(L)[
    luabind::class_<KivWell>("KivWell")
      .def("WinGame", &KivWell::WinGame)
      .def("LooseGame", &KivWell::LooseGame)
      .def("HasWon", &KivWell::HasWon)
      .def("AddGold", &KivWell::AddGold)
      .def("GetGold", &KivWell::GetGold)
      .def("AddZen", &KivWell::AddZen)
      .def("GetSpellCharge", &KivWell::GetSpellCharge)
      .def("SetSpellCost", &KivWell::SetSpellCost)
      .def("GetScore", &KivWell::GetScore)
      .def("AdjustCounter", &KivWell::AdjustCounter)
      .def("StartEnterFade", &KivWell::StartEnterFade)
      .def("StartLeaveFade", &KivWell::StartLeaveFade)
      .def("HidePopups", &KivWell::HidePopups)
  ];
}

// The level state as scripts see it: "GameState" with the globals GetGame, GetWell, GetBG
// and GetBGEditor (nil when nothing fits). The scene classes come first.
void RegisterKivGameState(lua_State* L) {
  // Binds KivGameState under the Lua name "GameState", which is also this function's name in
  // kRegistrations.
  luabind::module(L)[
    luabind::class_<KivGameState>("GameState")
      .def("LoadLevel", &KivGameState::LoadLevel)
      .def("SaveWell", &KivGameState::SaveWell)
      .def("LoadWell", &KivGameState::LoadWell)
      .def("ShutdownLevel", &KivGameState::ShutdownLevel)
      .def("Pause", &KivGameState::Pause)
      .def("ShowHelp", &KivGameState::ShowHelp)
      .def("IsPaused", &KivGameState::IsPaused)
      .def("TriggerSpell", &KivGameState::TriggerSpell)
      .def("AddZen", &KivGameState::AddZen)
      .def("GetZen", &KivGameState::GetZen)
      .def("SetSpellCost", &KivGameState::SetSpellCost)
      .def("AddTrophy", &KivGameState::AddTrophy)
      .def("SetTooltip", &KivGameState::SetTooltip)
      .def("StartLevelOpening", &KivGameState::StartLevelOpening)
      .def("StartLevelClosing", &KivGameState::StartLevelClosing)
      .def("StartLevelReplaying", &KivGameState::StartLevelReplaying)
      .def("StartLevelReturnToMap", &KivGameState::StartLevelReturnToMap)
      .def("FinishLevelOpening", &KivGameState::FinishLevelOpening)
      .def("StartLevelSummary", &KivGameState::StartLevelSummary)
      .def("SetZenBreak", &KivGameState::SetZenBreak)
      .def("Reshuffle", &KivGameState::Reshuffle)
  ];
  // The four getters go in one scope; GetBG and GetBGEditor hand out objects of the classes that
  // background::RegisterBGClasses binds.
  luabind::module(L)[(
    luabind::def("GetGame", &GetGame),
    luabind::def("GetWell", &GetWell),
    luabind::def("GetBG", &GetBG),
    luabind::def("GetBGEditor", &GetBGEditor)
  )];
}

// The tip manager: "KivHelp" with the global GetHelp.
void RegisterKivHelp(lua_State* L) {
  luabind::module(L)[
    luabind::class_<KivHelp>("KivHelp")
      .def("TriggerHelpWidget", &KivHelp::TriggerHelpWidget)
      .def("TriggerHelpWidgetArea", &KivHelp::TriggerHelpWidgetArea)
      .def("ShouldShowHint", &KivHelp::ShouldShowHint)
      .def("MapStringToTip", &KivHelp::MapStringToTip)
      .def("RemoveCurrent", &KivHelp::RemoveCurrent)
      .def("RemoveAll", &KivHelp::RemoveAll)
  ];
  luabind::module(L)[
    luabind::def("GetHelp", &GetHelp)
  ];
}

// The end-of-level summary: "KivSummary" with the global GetSummary.
void RegisterKivSummary(lua_State* L) {
  luabind::module(L)[
    luabind::class_<KivSummary>("KivSummary")
      .def("Enable", &KivSummary::Enable)
      .def("Start", &KivSummary::Start)
      .def("IsComplete", &KivSummary::IsComplete)
      .def("ForceComplete", &KivSummary::ForceComplete)
      .def("Cleanup", &KivSummary::Cleanup)
  ];
  luabind::module(L)[
    luabind::def("GetSummary", &GetSummary)
  ];
}

// The highscore screen as its panel's scripts see it: "KivHighscoreState" with the global
// "GetHighscore" (nil unless the screen is current).
void RegisterKivHighscoreState(lua_State* L) {
  luabind::module(L)[
    luabind::class_<KivHighscoreState>("KivHighscoreState")
      .def("HighscoreTab", &KivHighscoreState::HighscoreTab)
      .def("SetLocalHS", &KivHighscoreState::SetLocalHS)
      .def("SetGlobalHS", &KivHighscoreState::SetGlobalHS)
  ];
  luabind::module(L)[
    luabind::def("GetHighscore", &GetHighscore)
  ];
}

// The menu family's getters, and the story screen's class with its getter.
void RegisterMenuGetters(lua_State* L) {
  // KivMenuScreen is bound without methods as the base that the shop, trophy and story screen
  // classes name; luabind looks a base up when it registers a derived class, so the base comes
  // first in this scope too.
  luabind::module(L)[(
    luabind::class_<KivMenuScreen>("KivMenuScreen"),
    luabind::class_<KivShopState, KivMenuScreen>("KivShopState"),
    luabind::def("GetMenuState", &GetMenuState),
    luabind::def("GetShopScreen", &GetShopScreen)
  )];
}

// The trophy menu screen is bound only as a class derived from KivMenuScreen, with no methods of
// its own, next to its getter.
void RegisterTrophyStateGetter(lua_State* L) {
  luabind::module(L)[(
    luabind::class_<KivTrophyState, KivMenuScreen>("KivTrophyState"),
    luabind::def("GetTrophyState", &GetTrophyState)
  )];
}

// The .def attaches WinGame to the class before the comma joins the getter; this is the only menu
// screen class in the file with a method bound.
void RegisterKivStoryState(lua_State* L) {
  luabind::module(L)[(
    luabind::class_<KivStoryState, KivMenuScreen>("KivStoryState")
      .def("WinGame", &KivStoryState::WinGame),
    luabind::def("GetStoryState", &GetStoryState)
  )];
}

// One row of the table: the name handed to RegisterShellScripts' callback once the function has
// succeeded, and the function that binds into a raw lua_State.
struct Registration {
  const char* name;
  void (*registration)(lua_State*);
};

// The order in which the game's script interface is registered.
const Registration kRegistrations[] = {
    {"GameState", &RegisterKivGameState},
    {"KivHana", &RegisterKivHana},
    {"GetMenuState", &RegisterMenuGetters},
    {"KivVars", &RegisterKivVars},
    {"KivFashionPopup", &RegisterKivFashionPopup},
    {"KivFashionStudio", &RegisterKivFashionStudio},
    {"KivSummary", &RegisterKivSummary},
    {"KivHighscoreState", &RegisterKivHighscoreState},
    {"KivTrophyScreen", &RegisterKivTrophyScreen},
    {"GetTrophyState", &RegisterTrophyStateGetter},
    {"KivTrophyData", &RegisterKivTrophyData},
    {"KivStoryState", &RegisterKivStoryState},
    {"KivUITransition", &RegisterKivUITransition},
    {"KivHelp", &RegisterKivHelp},
    {"kiv_music", &RegisterKivMusic},
};

}  // namespace

// Binds the board's class, then the background classes, then each table entry in order, returning
// false at the first failure; bindings made before it stay in the state. A null state returns
// false before anything is bound. The callback hears the name of each table entry bound, not the
// board's or the background's.
bool RegisterShellScripts(LuaState* state, const std::function<void(const std::string&)>& registered) {
  if (!state) return false;
  // The level state's scripts reach the board and the scene through it.
  try {
    // Wrapped in try because luabind reports registration errors as exceptions; an escaping one
    // would leave the caller with no result at all.
    RegisterKivWell(state->GetCState());
  } catch (const std::exception& e) {
    LOG_LINE(MSG_ERROR) << "Unable to register the game's script classes: " << e.what();
    return false;
  }
  // The background registration reports failure through its result; this function returns false on
  // it without a log line of its own.
  if (!background::RegisterBGClasses(state)) return false;
  // Entries run in kRegistrations order, so "GetMenuState" binds the menu base class before
  // "GetTrophyState" and "KivStoryState" derive from it.
  for (const Registration& entry : kRegistrations) {
    try {
      entry.registration(state->GetCState());
    } catch (const std::exception& e) {
      LOG_LINE(MSG_ERROR) << "Unable to register the game's script classes: " << e.what();
      return false;
    }
    // An empty std::function is skipped, so callers may pass none.
    if (registered) registered(entry.name);
  }
  return true;
}
