#pragma once

namespace swf {

// The player's log hooks. Without a callback the lines go nowhere. At most
// limits::kMaxLogLinesPerSecond lines pass per second; the rest are counted and reported
// in one line when the next second begins, so no movie can flood the game's log.
using log_callback = void (*)(bool error, const char* text);
void register_log_callback(log_callback callback);
log_callback get_log_callback();

void log_msg(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Starts a fresh one-second window with nothing dropped, and every log_budget afresh
// (tests use it).
void reset_log_rate();

// Bumped by each reset_log_rate: a line logged once "per process" is logged again after it.
unsigned log_generation();

// A line that a movie could repeat at every frame (a glyph missing from its text, an
// empty advance table) is logged a bounded number of times: a budget of that many lines.
class log_budget {
 public:
  explicit log_budget(int lines) : m_lines(lines) {}
  // True while the budget has a line left; each true takes one.
  bool take();

 private:
  int m_lines;
  int m_used = 0;
  unsigned m_generation = 0;
};

}  // namespace swf
