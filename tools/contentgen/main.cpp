// contentgen: makes the game's generated content into a folder that the build packs into
// kx.arc beside data/: pictures, the board's sprites, bitmap fonts, sounds, the menu
// music, and the themes and stings that the game plays as samples.
//
//   contentgen OUTDIR REGULAR.ttf BOLD.ttf
//
// The folder is emptied first, so that nothing stale is packed; the empty file
// OUTDIR/.generated is written last and marks a complete run for the build.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/contentgen/BitmapFontMaker.h"
#include "tools/contentgen/BoardArt.h"
#include "tools/contentgen/CursorArt.h"
#include "tools/contentgen/FashionArt.h"
#include "tools/contentgen/GoalArt.h"
#include "tools/contentgen/HelpArt.h"
#include "tools/contentgen/MovieArt.h"
#include "tools/contentgen/WidgetArt.h"
#include "tools/contentgen/MusicMaker.h"
#include "tools/contentgen/Pictures.h"
#include "tools/contentgen/SceneArt.h"
#include "tools/contentgen/SoundMaker.h"
#include "tools/contentgen/SpellArt.h"
#include "tools/contentgen/TrophyArt.h"
#include "tools/contentgen/ExtraArt.h"

namespace {

namespace fs = std::filesystem;

// Closes the stream before testing it, so a failure while flushing the last bytes to disk also
// returns false.
bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// Always returns false, so `step() || Fail(...)` prints why a step failed and still yields false
// for the caller's chain.
bool Fail(const std::string& message) {
  std::fprintf(stderr, "contentgen: %s\n", message.c_str());
  return false;
}

// Creates the output folder, deletes everything already inside it, then recreates the subfolders
// that later steps write into without creating them.
bool PrepareFolder(const std::string& outDir) {
  std::error_code ec;
  fs::create_directories(outDir, ec);
  for (const auto& entry : fs::directory_iterator(outDir, ec)) fs::remove_all(entry.path(), ec);
  for (const char* folder : {"distro", "ui_img", "fonts", "sounds", "effects", "trophies", "img"}) {
    fs::create_directories(fs::path(outDir) / folder, ec);
  }
  // The same error code is passed to every call above, so this tests the outcome of the last call.
  // On error, Fail prints the message and the function returns false.
  return !ec || Fail("cannot prepare " + outDir + ": " + ec.message());
}

// Each Picture supplies its own make function, called with the fonts and the full output path; the
// first failure stops the loop and names that picture's path.
bool MakePictures(const contentgen::FontFiles& fonts, const std::string& outDir) {
  for (const contentgen::Picture& picture : contentgen::Pictures()) {
    if (!picture.make(fonts, outDir + "/" + picture.path)) return Fail("cannot make " + picture.path);
  }
  return true;
}

// Each style gives a font name, the TrueType file to draw from, a pixel size and a fourth number
// that MakeBitmapFont interprets.
bool MakeFonts(const contentgen::FontFiles& fonts, const std::string& outDir) {
  // Sizes for the 800 x 600 play area: the big font for titles, the medium one for
  // buttons, the game font for the board's display, the small one is the panels' default.
  const contentgen::BitmapFontStyle styles[] = {
      {"BigFont", fonts.bold, 34, 2},
      {"MediumFont", fonts.bold, 22, 1},
      {"GameFont", fonts.bold, 18, 1},
      {"SmallFont", fonts.regular, 15, 0},
      {"TinyFont", fonts.regular, 11, 0},
  };
  for (const contentgen::BitmapFontStyle& style : styles) {
    std::string error;
    // MakeBitmapFont fills `error` with its own message, which Fail prints as it is.
    if (!contentgen::MakeBitmapFont(style, outDir, error)) return Fail(error);
  }
  return true;
}

// Writes the interface effects from their generator functions, then the board's sounds, then the
// menu music. The menu music is written as module bytes, not encoded to Ogg.
bool MakeSounds(const std::string& outDir) {
  const struct {
    const char* path;
    contentgen::Samples (*make)();
  } effects[] = {
      {"sounds/screen_shift.ogg", contentgen::MakeSwish},
      {"sounds/block_select.ogg", contentgen::MakeBlockSelect},
      {"sounds/button_press.ogg", contentgen::MakeButtonPress},
      {"sounds/button_rollover.ogg", contentgen::MakeRollover},
      {"sounds/popup_open.ogg", contentgen::MakePopupOpen},
      {"sounds/popup_close.ogg", contentgen::MakePopupClose},
  };
  for (const auto& effect : effects) {
    const std::string ogg = contentgen::EncodeOgg(effect.make());
    // An empty encoding counts as a failure, so a zero-length .ogg file is never left behind
    // unreported.
    if (ogg.empty() || !WriteBytes(outDir + "/" + effect.path, ogg)) {
      return Fail(std::string("cannot make ") + effect.path);
    }
  }
  for (const contentgen::BoardSound& sound : contentgen::BoardSounds()) {
    const std::string path = "sounds/" + sound.name + ".ogg";
    const std::string ogg = contentgen::EncodeOgg(sound.samples);
    if (ogg.empty() || !WriteBytes(outDir + "/" + path, ogg)) return Fail("cannot make " + path);
  }
  // The module bytes go to disk as MakeMenuModule returns them; only the write itself is checked.
  if (!WriteBytes(outDir + "/sounds/menu.mod", contentgen::MakeMenuModule())) {
    return Fail("cannot make sounds/menu.mod");
  }
  return true;
}

// Renders each piece's module with its loop count into samples before encoding.
bool MakeMusic(const std::string& outDir) {
  for (const contentgen::MusicPiece& piece : contentgen::MusicPieces()) {
    const contentgen::Samples samples = contentgen::RenderModule(piece.module, piece.loops);
    // An empty render skips the encoder and leaves `ogg` empty, so the check below reports that
    // piece as a failure.
    const std::string ogg = samples.empty() ? std::string() : contentgen::EncodeOgg(samples);
    if (ogg.empty() || !WriteBytes(outDir + "/" + piece.path, ogg)) return Fail("cannot make " + piece.path);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means wrong usage, 1 means a failed step, and 0 means every step succeeded.
  if (argc != 4) {
    std::fputs("usage: contentgen OUTDIR REGULAR.ttf BOLD.ttf\n", stderr);
    return 2;
  }
  const std::string outDir = argv[1];
  const contentgen::FontFiles fonts{argv[2], argv[3]};
  // The && chain runs the steps in this order and stops at the first failure. MakeSpellArt appends
  // its sprites to the board's sheet, so it must come after MakeBoardArt. The empty .generated
  // marker is written only when every earlier step has succeeded.
  const bool ok = PrepareFolder(outDir) && MakePictures(fonts, outDir) &&
                  (contentgen::MakeSceneArt(outDir) || Fail("cannot make the scene art")) &&
                  (contentgen::MakeTrophyArt(outDir) || Fail("cannot make the trophy art")) &&
                  (contentgen::MakeBoardArt(fonts, outDir) || Fail("cannot make the board art")) &&
                  (contentgen::MakeGoalArt(fonts, outDir) || Fail("cannot make the goal icons")) &&
                  (contentgen::MakeCursorArt(outDir) || Fail("cannot make the cursors")) &&
                  (contentgen::MakeSpellArt(outDir) || Fail("cannot make the spell art")) &&
                  (contentgen::MakeFashionArt(outDir) || Fail("cannot make the fashion art")) &&
                  (contentgen::MakeHelpArt(outDir) || Fail("cannot make the help art")) &&
                  (contentgen::MakeMovieArt(outDir) || Fail("cannot make the story movie")) &&
                  (contentgen::MakeWidgetArt(outDir) || Fail("cannot make the widget art")) &&
                  MakeFonts(fonts, outDir) && MakeSounds(outDir) && MakeMusic(outDir) &&
                  (contentgen::MakeExtraArt(outDir) || Fail("cannot make the highscore tabs and key tick")) &&
                  WriteBytes(outDir + "/.generated", "");
  return ok ? 0 : 1;
}
