-- The lines of the credits screen, scrolling upwards without end. A line that starts
-- with "#" is a big heading, one that starts with "*" a medium one; an empty string is a
-- blank line.
--
-- The credits are true: the game is made by the Pellavo project, its art, sounds, music
-- and movies by the project's own programs (tools/contentgen and tools/helpmovies), and
-- it stands on the open libraries and fonts below, each Debian's package, which
-- tools/setup.sh installs; each licence is named as the package's copyright file
-- (/usr/share/doc/<package>/copyright) names it, and the packages carry the full notices.
-- Debian builds FFmpeg's libraries with parts under the GPL, so they are under the GPL
-- (their avcodec_license() says so). The IJG licence of libjpeg-turbo asks for its
-- sentence on the Independent JPEG Group.
CREDITS = {
  "#Pellavo",
  "A match puzzle game with a fashion theme",
  "",
  "*Made by",
  "The Pellavo developers",
  "",
  "*Art, sounds, music and movies",
  "Made by the game's own programs,",
  "written for it by its developers",
  "",
  "*Fonts",
  "DejaVu fonts: Bitstream Vera licence",
  "Liberation fonts: GNU GPL 2",
  "with the Liberation font exceptions",
  "",
  "*Open libraries",
  "SDL2 and SDL2_image: zlib licence",
  "Mesa: MIT licence",
  "FreeType: FreeType Licence (FTL)",
  "Lua 5.2: MIT (Expat) licence",
  "luabind: MIT (Expat) licence",
  "or Boost Software Licence 1.0",
  "zlib: zlib licence",
  "libpng: libpng licence",
  "libjpeg-turbo: IJG licence,",
  "BSD 3-clause licence and zlib licence",
  "This software is based in part on",
  "the work of the Independent JPEG Group.",
  "libcurl: curl licence",
  "FFmpeg: GNU GPL 2 or later",
  "libopenmpt: BSD 3-clause licence",
  "libvorbis and libogg: BSD 3-clause licence",
  "mpg123: GNU LGPL 2.1",
  "Boost: Boost Software Licence 1.0",
  "",
  "#Thank you for playing!",
  "",
}
