// The music on the recording audio back end: which sample plays on the music channel
// after each call, and what happens when the test ends a channel as a finished sound
// would.

#include "game/shell/Music.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/app/Audio.h"
#include "engine/core/Script.h"
#include "game/shell/Shell.h"
#include "platform/bass/Bass.h"
#include "platform/bass/RecordingBackend.h"
#include "platform/luaplus/LuaState.h"
#include "tests/support/GameServices.h"
#include "tests/support/TestEnv.h"

namespace {

// Each test works in a fresh temporary folder with its own sound files, on a recording back end
// that the scoped_ member installs for the test's lifetime; scoped_ is declared after backend_, so
// it binds an already built back end and is destroyed before it.
class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testenv::MakeTempDir("music");
    // The music loads its files by relative "sounds/..." paths, so the working folder must be the
    // temporary one before any file is written or loaded.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ASSERT_EQ(mkdir("sounds", 0755), 0);
    // The recording back end takes any bytes as a sample.
    for (int32_t i = 0; i < KivMusic::kThemeCount; ++i) WriteSound(KivMusic::ThemeFile(i));
    for (int32_t i = 0; i < KivMusic::kStingCount; ++i) WriteSound(KivMusic::StingFile(i));
    // Samples an earlier test loaded on another back end would share this one's handles.
    testenv::StopAudio();
    // Starts the audio device on the recording back end only after the earlier samples are gone.
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    // Music plays at 70; the volume test below shows that 5 plays nothing while 6 does.
    audio::GetAudio().SetMusicVolume(70);
  }
  void TearDown() override {
    // The process-wide audio manager forgets this test's samples.
    testenv::StopAudio();
    // Going back to the process folder keeps later tests' relative paths out of this test's
    // folder.
    ASSERT_EQ(chdir(testenv::ProcessDir().c_str()), 0);
  }

  // Each file's bytes are its own name, so a recorded sample load's data tells which file it came
  // from.
  static void WriteSound(const std::string& name) { ASSERT_TRUE(testenv::WriteFile(name, name)); }

  // The file whose sample plays on the music channel now ("" when nothing plays).
  std::string Playing() const {
    const uint32_t channel = music_.Channel();
    const bass::RecordingBackend::ChannelState* state = backend_.Channel(channel);
    // Channel 0 means the music holds no channel; a channel the back end knows but that has
    // stopped also counts as silence.
    if (channel == 0 || !state || state->active != BASS_ACTIVE_PLAYING) return "";
    // The sample handle is matched back to the audio manager's entries by a linear scan; "?" means
    // the sample playing is not one the manager loaded.
    for (const auto& item : audio::GetAudio()) {
      if (item.second->handle == state->sample) return item.second->name;
    }
    return "?";
  }
  // The channel ends as a finished sting would.
  void EndChannel() { backend_.SetActive(music_.Channel(), BASS_ACTIVE_STOPPED); }
  // The count covers every play recorded since the test began, so tests compare it before and
  // after a call.
  size_t Plays() const { return backend_.CountOf("BASS_ChannelPlay"); }

  bass::RecordingBackend backend_;
  bass::ScopedBackend scoped_{backend_};
  KivMusic music_;
  std::string dir_;
};

TEST_F(MusicTest, InitLoadsThemesLoopingAndStingsOnceAndStartsTheMainTheme) {
  music_.Init();
  EXPECT_EQ(music_.CurrentTheme(), 0);
  EXPECT_EQ(Playing(), "sounds/main_theme.ogg");
  const char* themes[] = {"main", "chinese", "japanese", "southeast", "celebration"};
  const char* stings[] = {"popup", "victory", "loss", "trophy"};
  for (int32_t i = 0; i < 5; ++i) {
    const audio::SampleEntry* entry = audio::GetAudio().FindKey(music_.ThemeSample(i));
    ASSERT_NE(entry, nullptr) << i;
    EXPECT_EQ(entry->name, std::string("sounds/") + themes[i] + "_theme.ogg");
  }
  for (int32_t i = 0; i < 4; ++i) {
    const audio::SampleEntry* entry = audio::GetAudio().FindKey(music_.StingSample(i));
    ASSERT_NE(entry, nullptr) << i;
    EXPECT_EQ(entry->name, std::string("sounds/") + stings[i] + "_sting.ogg");
  }
  // Loop flags as loaded: themes loop, stings play once.
  size_t looping = 0;
  for (const bass::RecordingBackend::Call& call : backend_.Calls()) {
    if (call.function != "BASS_SampleLoad") continue;
    // A load loops when its recorded fifth argument carries the loop flag; because the data is the
    // file name, "_theme.ogg" marks the five themes and every other file is a sting.
    const bool loops = (call.args[4] & BASS_SAMPLE_LOOP) != 0;
    EXPECT_EQ(loops, call.data.find("_theme.ogg") != std::string::npos) << call.data;
    looping += loops;
  }
  EXPECT_EQ(looping, 5u);
}

TEST_F(MusicTest, TheCurrentThemeIsNotRestartedWhateverTheCaseOfItsName) {
  music_.Init();
  music_.SetTheme("chinese", true);
  EXPECT_EQ(Playing(), "sounds/chinese_theme.ogg");
  const uint32_t channel = music_.Channel();
  const size_t plays = Plays();
  // Only the case of the name differs, so the same channel stays and no play call is made, not
  // even on the next frame.
  music_.SetTheme("Chinese", true);
  EXPECT_EQ(music_.Channel(), channel);
  EXPECT_EQ(Plays(), plays);
  music_.Update();
  EXPECT_EQ(Plays(), plays);
}

TEST_F(MusicTest, AThemeChosenForLaterStartsWhenAStingHasEnded) {
  music_.Init();
  // Passing false changes the current theme to index 2 at once but leaves the main theme playing.
  music_.SetTheme("japanese", false);
  EXPECT_EQ(music_.CurrentTheme(), 2);
  EXPECT_EQ(Playing(), "sounds/main_theme.ogg");
  music_.Update();
  EXPECT_EQ(Playing(), "sounds/main_theme.ogg");

  // The sting takes the music channel while the chosen theme waits; it starts only once the
  // channel has stopped.
  music_.SetSting("victory");
  EXPECT_EQ(Playing(), "sounds/victory_sting.ogg");
  EXPECT_EQ(music_.CurrentTheme(), 2);
  music_.Update();
  EXPECT_EQ(Playing(), "sounds/victory_sting.ogg");
  EndChannel();
  music_.Update();
  EXPECT_EQ(Playing(), "sounds/japanese_theme.ogg");
  // The last play call names the new channel and passes 1 as its restart argument.
  EXPECT_EQ(backend_.LastOf("BASS_ChannelPlay")->args, (std::vector<int64_t>{music_.Channel(), 1}));

  // Resuming starts the current theme again from its beginning, even while it plays.
  const size_t plays = Plays();
  music_.ResumeCurrent();
  EXPECT_EQ(Playing(), "sounds/japanese_theme.ogg");
  EXPECT_EQ(Plays(), plays + 1);
}

TEST_F(MusicTest, UnknownNamesPlayThePopupStingAndTheMainTheme) {
  music_.Init();
  music_.SetSting("fanfare");
  EXPECT_EQ(Playing(), "sounds/popup_sting.ogg");
  music_.SetTheme("chinese", true);
  music_.SetTheme("polka", true);
  EXPECT_EQ(music_.CurrentTheme(), 0);
  EXPECT_EQ(Playing(), "sounds/main_theme.ogg");
  // Out-of-range indexes fall back to the first name in each list, and name lookup ignores case.
  EXPECT_EQ(KivMusic::ThemeName(9), "main");
  EXPECT_EQ(KivMusic::StingName(-1), "popup");
  EXPECT_EQ(KivMusic::StingFromName("TROPHY"), 3);
}

TEST_F(MusicTest, NothingPlaysAtMusicVolumeFiveAndTheNextFrameStartsTheThemeOnceRaised) {
  // At volume 5 neither Init nor a sting nor a frame opens a channel or makes a play call.
  audio::GetAudio().SetMusicVolume(5);
  music_.Init();
  EXPECT_EQ(music_.Channel(), 0u);
  music_.SetSting("victory");
  music_.Update();
  EXPECT_EQ(music_.Channel(), 0u);
  EXPECT_EQ(Plays(), 0u);

  // Once raised, the next frame starts the current theme, not the sting that was refused.
  audio::GetAudio().SetMusicVolume(6);
  music_.Update();
  EXPECT_EQ(Playing(), "sounds/main_theme.ogg");
}

TEST_F(MusicTest, UpdateBeforeInitStartsNothing) {
  music_.Update();
  music_.ResumeCurrent();
  EXPECT_EQ(music_.CurrentTheme(), -1);
  EXPECT_EQ(Plays(), 0u);
}

TEST_F(MusicTest, MissingFilesPlayNothingAndAreTriedAgainEachFrame) {
  ASSERT_EQ(unlink("sounds/main_theme.ogg"), 0);
  music_.Init();
  // A sample of 0 marks the theme whose file could not be loaded.
  EXPECT_EQ(music_.ThemeSample(0), 0u);
  EXPECT_EQ(music_.Channel(), 0u);
  music_.Update();
  EXPECT_EQ(Plays(), 0u);
  // The southeast file exists, so the next frame plays it even though the main theme never loaded.
  music_.SetTheme("southeast", false);
  music_.Update();
  EXPECT_EQ(Playing(), "sounds/southeast_theme.ogg");
}

// What the menu screens and the trophy popup do to the music.
TEST_F(MusicTest, AMenuScreenBringsBackTheMainThemeAndTheTrophyPopupItsSting) {
  // Before Init the current theme is -1, which differs from "main", so the current theme becomes
  // 0.
  music_.EnterMenuScreen();  // before Init: -1 counts as another theme
  EXPECT_EQ(music_.CurrentTheme(), 0);
  music_.Init();
  music_.SetSting("loss");
  const size_t plays = Plays();
  music_.EnterMenuScreen();  // "main" is current: the sting goes on
  EXPECT_EQ(Plays(), plays);
  EXPECT_EQ(Playing(), "sounds/loss_sting.ogg");
  music_.SetTheme("celebration", true);
  music_.EnterMenuScreen();
  EXPECT_EQ(Playing(), "sounds/main_theme.ogg");
  music_.PlayTrophySting();
  EXPECT_EQ(Playing(), "sounds/trophy_sting.ogg");
  EXPECT_EQ(music_.CurrentTheme(), 0);
}

TEST_F(MusicTest, ScriptsDriveTheMusicAndAfterShutdownNothingStarts) {
  // The scripts' GetMusic reaches the process-wide instance, so this test drives that instance
  // rather than the fixture's member.
  KivMusic& music = KivMusic::Instance();
  music.Init();
  LuaState* state = script::CreateLuaState();
  ASSERT_TRUE(RegisterShellScripts(state));
  ASSERT_EQ(state->DoString("GetMusic():SetTheme('southeast', false)\n"
                            "GetMusic():SetSting('victory')\n"),
            0);
  LuaState::Destroy(state);
  EXPECT_EQ(music.CurrentTheme(), 3);
  // Ending the sting lets the next frame start the southeast theme chosen by the script.
  backend_.SetActive(music.Channel(), BASS_ACTIVE_STOPPED);
  music.Update();
  const bass::RecordingBackend::ChannelState* playing = backend_.Channel(music.Channel());
  ASSERT_NE(playing, nullptr);
  EXPECT_EQ(playing->active, BASS_ACTIVE_PLAYING);

  ShutdownShellObjects();
  const size_t plays = Plays();
  // After shutdown neither a frame nor a resume plays anything, and the music holds no channel.
  music.Update();
  music.ResumeCurrent();
  EXPECT_EQ(Plays(), plays);
  EXPECT_EQ(music.Channel(), 0u);
}

}  // namespace
