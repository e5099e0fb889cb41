#include "tests/support/ProcessServices.h"

#include "engine/app/Audio.h"
#include "engine/app/ProcessExit.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIText.h"
#include "platform/bass/Bass.h"
#include "tests/support/RendererServices.h"

namespace testenv {

namespace {

// The user interface's manager lives as long as the process; its panels went with the
// shutdown, its switches, pointer and cursor go back to what a new manager has.
void ResetUserInterface() {
  ui::UIManager* manager = ui::UIManager::Existing();
  if (!manager) return;
  manager->ClearEditWidget();
  manager->SetFocus(nullptr);
  manager->SetDragTarget(nullptr);
  manager->SetOpenDropDown(nullptr);
  manager->uiShown = true;
  manager->cursorShown = true;
  manager->cursor.LoadImage("");  // the next renderer loads it again
  manager->cursorTried = false;
  manager->mousePosition = math::Vec2(0.0f, 0.0f);
  manager->cursorSize = math::Vec2(0.02f, 0.02f);
  manager->cursorOffset = math::Vec2(0.0f, 0.0f);
  manager->dragStart = math::Vec2(0.0f, 0.0f);
  manager->defaultFont = "SmallFont";
  manager->language = ui::UIManager::kDefaultLanguage;
  manager->camera = nullptr;
  manager->particlesShown = false;
  manager->forceLeftAlign = false;
  ui::UIText::ReplacementTable().clear();
}

}  // namespace

void ResetEngineServices() {
  ShutdownProcessObjects();
  ResetUserInterface();
  ReleaseRenderer();
}

void ResetEngineServicesKeepingRenderer() {
  Graphics* const renderer = GetGraphics();
  if (!renderer) {
    ResetEngineServices();
    return;
  }
  // The services let go of their fonts and pictures while the fixture's renderer is still
  // the renderer; the renderer's reset then finds none to delete and stops nothing twice.
  ShutdownProcessObjects();
  ResetUserInterface();
  SetGraphics(nullptr);
  ReleaseRenderer();
  SetGraphics(renderer);
}

void StopAudio() {
  audio::Audio& audio = audio::GetAudio();
  audio.StopAll();
  audio.Clear();
  BASS_Free();
  audio.SetSFXVolume(audio::Audio::kDefaultVolume);
  audio.SetMusicVolume(audio::Audio::kDefaultVolume);
}

}  // namespace testenv
