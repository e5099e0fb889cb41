/*
 * Runs ActionScript state for one timeline: listener lists that drop freed objects, a bounded
 * value stack, four global registers and a stack of local registers, local variables in frames
 * separated by empty-named barrier slots, timeline variables charged like an object's members,
 * path resolution into characters, property and event name tables, process-wide hooks, and the
 * loading of other movie files. Reads and writes by name go through parse_path, which splits off a
 * target path for find_target; a name without a path goes to the raw lookups, which search the
 * with-stack, then the locals, then the target and finally the global object. Walks whose length
 * grows with script input call charge_entries_visited, so a runaway script runs into the frame's
 * budget.
 */
#include "engine/swf/action/environment.h"

#include <cstring>

#include "engine/swf/action/action_buffer.h"
#include "engine/swf/base/limits.h"
#include "engine/swf/base/log.h"
#include "engine/swf/movie/character.h"
#include "engine/swf/movie/movie_def_impl.h"
#include "engine/swf/movie/movie_root.h"

namespace swf {

// ---- listeners -------------------------------------------------------------------------

// Each change walks the whole list: the listeners walked count against the frame's budget,
// so a script that adds listeners without end in a loop ends with it.
void listener_list::remove_dead() {
  // Charged before the walk, for every entry, dead or alive.
  charge_entries_visited(m_listeners.size());
  // Walks backwards so that removing entry i does not shift any entry still to be visited.
  for (int i = m_listeners.size() - 1; i >= 0; --i) {
    if (!m_listeners[i].m_weak) m_listeners.remove(i);
  }
}

void listener_list::add(script_object* object) {
  // Dead entries go first, so a new object at the address of a freed one is not taken for a
  // duplicate through the stale raw pointer.
  remove_dead();
  for (const entry& e : m_listeners) {
    // Adding an object already listening changes nothing.
    if (e.m_object == object) return;
  }
  // The raw pointer is kept beside the weak one so that entries can still be compared by address.
  m_listeners.resize(m_listeners.size() + 1);
  m_listeners.back().m_weak = object;
  m_listeners.back().m_object = object;
}

void listener_list::remove(script_object* object) {
  remove_dead();
  for (int i = 0; i < m_listeners.size(); ++i) {
    if (m_listeners[i].m_object == object) {
      // Only the first match goes; add never stores an object twice, so there is no second.
      m_listeners.remove(i);
      return;
    }
  }
}

// Null for an object freed since the last change; i is not checked and must lie in [0, size()).
script_object* listener_list::get(int i) const { return m_listeners[i].m_weak.get_ptr(); }

// ---- stack and registers ---------------------------------------------------------------

void script_environment::push(const script_value& value) {
  // A full stack drops the value; only the first drop after the flag is armed is logged.
  if (m_stack.size() >= limits::kMaxStackValues) {
    if (!m_stack_full_logged) {
      log_error("error: the value stack holds %d values; further values are dropped\n", limits::kMaxStackValues);
      m_stack_full_logged = true;
    }
    return;
  }
  // The flag re-arms only once the stack has drained below half the limit, so a stack hovering at
  // the limit logs once instead of on every push.
  if (m_stack.size() < limits::kMaxStackValues / 2) m_stack_full_logged = false;
  m_stack.push_back(value);
}

character* script_environment::get_target() const { return m_target.get_ptr(); }
void script_environment::set_target(character* target) { m_target = target; }

script_value script_environment::pop() {
  // Popping an empty stack yields undefined rather than failing.
  if (m_stack.empty()) return script_value();
  script_value result = m_stack.back();
  m_stack.pop_back();
  return result;
}

script_value& script_environment::top(int dist) {
  // With 5 values, dist 0 gives index 4 (the top) and dist 5 gives -1, which falls to the
  // undefined slot.
  int index = m_stack.size() - 1 - dist;
  if (dist < 0 || index < 0) {
    // The shared slot is reset on each use because a caller may have written through the reference
    // returned last time.
    m_undefined_slot.set_undefined();
    return m_undefined_slot;
  }
  return m_stack[index];
}

script_value& script_environment::bottom(int index) {
  if (index < 0 || index >= m_stack.size()) {
    m_undefined_slot.set_undefined();
    return m_undefined_slot;
  }
  return m_stack[index];
}

void script_environment::drop(int count) {
  int keep = m_stack.size() - count;
  // Dropping more values than the stack holds empties it.
  m_stack.resize(keep < 0 ? 0 : keep);
}

script_value& script_environment::local_register(int n) {
  int size = m_local_register.size();
  // With 3 registers, n = 1 gives index 2 (the last) and n = 3 gives index 0; a bad n hands back
  // global register 0 as a writable slot.
  if (n < 1 || n > size) {
    log_error("Invalid local register %d, stack only has %d entries\n", n, size);
    return m_global_register[0];
  }
  return m_local_register[size - n];
}

void script_environment::add_local_registers(int count) {
  // Zero or negative counts add nothing.
  if (count > 0) m_local_register.resize(m_local_register.size() + count);
}

void script_environment::drop_local_registers(int count) {
  int keep = m_local_register.size() - count;
  // Dropping more registers than exist empties the array.
  m_local_register.resize(keep < 0 ? 0 : keep);
}

// ---- locals ----------------------------------------------------------------------------

// The search walks the locals from the newest: each one compared counts against the
// frame's budget, so a block that declares locals without end and looks names up ends
// with it.
int script_environment::find_local(const string& name) const {
  int i = m_local_frames.size() - 1;
  for (; i >= 0; --i) {
    const frame_slot& slot = m_local_frames[i];
    // An empty name marks the start of the current function's frame, so a function never sees its
    // caller's locals.
    if (slot.m_name.empty()) break;  // a frame barrier
    if (slot.m_name == name) break;
  }
  // With 10 slots and a match at index 7 this charges 3; when the walk runs off the bottom (i =
  // -1) it charges 11.
  charge_entries_visited(m_local_frames.size() - i);
  // Stopping at a barrier counts as not found.
  return i >= 0 && !m_local_frames[i].m_name.empty() ? i : -1;
}

void script_environment::set_local(const string& name, const script_value& value) {
  // A local visible in the current frame is overwritten; otherwise the name becomes a new local of
  // the innermost frame.
  int index = find_local(name);
  if (index >= 0) {
    m_local_frames[index].m_value = value;
  } else {
    add_local(name, value);
  }
}

void script_environment::add_local(const string& name, const script_value& value) {
  frame_slot slot;
  slot.m_name = name;
  slot.m_value = value;
  m_local_frames.push_back(slot);
}

void script_environment::declare_local(const string& name) {
  // A name already declared keeps its value.
  if (find_local(name) < 0) add_local(name, script_value());
}

// Pushes an empty-named slot that find_local treats as a barrier.
void script_environment::set_local_frame() { m_local_frames.push_back(frame_slot()); }

void script_environment::set_local_frame_top(int top) {
  // Meant to take a size saved from get_local_frame_top, which drops that frame's barrier and
  // locals; a top outside [0, size) is ignored.
  if (top >= 0 && top < m_local_frames.size()) m_local_frames.resize(top);
}

// ---- variables -------------------------------------------------------------------------

bool script_environment::get_member(const string& name, script_value* value) const {
  // Looks only at this timeline's table: no path, scope or global lookup.
  return m_variables.get(name, value);
}

// Variables are held like an object's members: what the movie cannot hold is not stored.
void script_environment::set_member(const string& name, const script_value& value) {
  if (script_value* variable = m_variables.find_value(name)) {
    // An existing variable is already counted by name and slot, so only the text the new value
    // brings must fit; if it does not, the old value stays.
    if (may_hold_script_bytes(copied_text_bytes(value))) *variable = value;
    return;
  }
  // A new variable must fit its name, its slot and its value, or it is not stored.
  if (!may_hold_script_bytes(bytes_to_add(m_variables, name, value))) return;
  m_variables.add(name, value);
  // Name bytes are summed so that table_bytes can recount the charge of the whole table.
  m_name_bytes += static_cast<size_t>(string::heap_bytes(name.length()));
  m_held.set(table_bytes(m_variables, m_name_bytes));
}

void script_environment::release_values() {
  // Taken out first: releasing a value may free a clip that reaches this environment.
  variable_table variables = std::move(m_variables);
  m_variables.clear();
  m_name_bytes = 0;
  m_held.set(0);
  array<script_value> stack = std::move(m_stack);
  m_stack.clear();
  array<script_value> registers = std::move(m_local_register);
  m_local_register.clear();
  array<frame_slot> locals = std::move(m_local_frames);
  m_local_frames.clear();
  // The global registers are a fixed array and are reset in place.
  for (script_value& value : m_global_register) value.set_undefined();
}

bool script_environment::parse_path(const string& var_path, string* path, string* var) {
  const char* text = var_path.c_str();
  // The first colon wins; only without a colon does the last dot split the text.
  const char* colon = std::strchr(text, ':');
  int p;
  if (colon) {
    p = static_cast<int>(colon - text);
  } else {
    const char* dot = std::strrchr(text, '.');
    if (!dot) return false;
    p = static_cast<int>(dot - text);
  }
  *var = string(text + p + 1);
  // "/a/b:x" gives path "/a/b" and var "x"; "/a/:x" drops the slash before the colon and gives
  // path "/a"; "a.b.c" gives "a.b" and "c"; "x" returns false.
  if (p > 0 && text[p - 1] == '/') --p;
  *path = string(text, p);
  return true;
}

character* script_environment::find_target(const string& path) const {
  // An empty path names the current target.
  if (path.empty()) return get_target();
  character* env = get_target();
  const char* p = path.c_str();
  // A leading slash starts the walk at _level0 of the current target.
  if (*p == '/') {
    if (env) env = env->get_relative_target("_level0");
    ++p;
  }
  // "/" alone (or a path ending in its separator) names the character reached. Each
  // element walked counts against the frame's budget (a text of a megabyte can name half
  // a million of them), and the next separators are searched for only once they are
  // passed, so the walk stays linear in the path's length.
  int elements = 0;
  const char* next_slash = std::strchr(p, '/');
  const char* next_dot = p;
  while (env && *p) {
    ++elements;
    // The element runs to the next '/' or to the next '.' that is not part of "..".
    if (next_slash && next_slash < p) next_slash = std::strchr(p, '/');
    if (next_dot && next_dot < p) next_dot = p;
    // A dot followed by another dot is skipped, so ".." stays whole inside an element instead of
    // splitting it.
    while (next_dot) {
      next_dot = std::strchr(next_dot, '.');
      if (next_dot && next_dot[1] == '.') {
        next_dot += 2;
        continue;
      }
      break;
    }
    const char* end = next_slash;
    if (next_dot && (!end || next_dot < end)) end = next_dot;
    // An empty element, as in "a//b", logs and ends the walk, which returns the character reached
    // so far.
    if (end == p) {
      log_error("error: invalid path '%s'\n", path.c_str());
      break;
    }
    string element = end ? string(p, static_cast<int>(end - p)) : string(p);
    env = env->get_relative_target(element);
    // An element with no separator after it is the last one.
    if (!end) break;
    p = end + 1;
  }
  charge_entries_visited(elements);
  return env;
}

character* script_environment::find_target(const script_value& value) const {
  if (value.get_type() == script_value::STRING) return find_target(value.to_string());
  if (value.get_type() == script_value::OBJECT) return value.to_character();
  log_error("error: invalid path; neither string nor object\n");
  return nullptr;
}

script_value script_environment::get_variable(const string& path_and_name, const scope_chain& with_stack) const {
  string path;
  string var;
  // A name without a path is looked up through the scopes.
  if (!parse_path(path_and_name, &path, &var)) return get_variable_raw(path_and_name, with_stack);
  character* target = find_target(path);
  if (!target) {
    log_error("find_target(\"%s\") failed\n", path.c_str());
    return script_value();
  }
  script_value value;
  // A member the target lacks leaves the value undefined.
  target->get_member(var, &value);
  return value;
}

script_value script_environment::get_variable_raw(const string& name, const scope_chain& with_stack) const {
  script_value value;
  // The innermost with-block is searched first.
  for (int i = with_stack.size() - 1; i >= 0; --i) {
    script_object* object = with_stack[i].m_object.get_ptr();
    if (object && object->get_member(name, &value)) return value;
  }
  int local = find_local(name);
  if (local >= 0) return m_local_frames[local].m_value;
  // "this" is checked after the locals, so a local of that name hides it.
  if (name == "this") return script_value(static_cast<script_object*>(get_target()));
  // The target's members come before _root and _level0, so a member of that name on the target
  // wins.
  if (get_target() && get_target()->get_member(name, &value)) return value;
  if (name == "_root" || name == "_level0") {
    return script_value(static_cast<script_object*>(get_target() ? get_target()->get_root_movie() : nullptr));
  }
  script_object* global = get_global();
  if (name == "_global") return script_value(global);
  // Names found nowhere else fall to the global object, then to undefined.
  if (global && global->get_member(name, &value)) return value;
  return script_value();
}

void script_environment::set_variable(const string& path_and_name, const script_value& value,
                                      const scope_chain& with_stack) {
  string path;
  string var;
  if (!parse_path(path_and_name, &path, &var)) {
    set_variable_raw(path_and_name, value, with_stack);
    return;
  }
  if (character* target = find_target(path)) target->set_member(var, value);
}

void script_environment::set_variable_raw(const string& name, const script_value& value,
                                          const scope_chain& with_stack) {
  script_value found;
  for (int i = with_stack.size() - 1; i >= 0; --i) {
    script_object* object = with_stack[i].m_object.get_ptr();
    // A with-object receives the value only if it already holds the member.
    if (object && object->get_member(name, &found)) {
      object->set_member(name, value);
      return;
    }
  }
  int local = find_local(name);
  if (local >= 0) {
    m_local_frames[local].m_value = value;
    return;
  }
  // Names found nowhere else become members of the target; with no target the value is dropped.
  if (get_target()) get_target()->set_member(name, value);
}

// ---- properties and member names -------------------------------------------------------

namespace {

// Indexed by property number; index 19 holds a name the member table lacks, so from there on the
// indices of the two tables differ by one (_xmouse is 20 here, M_XMOUSE is 19).
const char* const kPropertyNames[22] = {
    "_x",         "_y",           "_xscale",   "_yscale", "_currentframe", "_totalframes",
    "_alpha",     "_visible",     "_width",    "_height", "_rotation",     "_target",
    "_framesloaded", "_name",     "_droptarget", "_url",  "_highquality",  "_focusrect",
    "_soundbuftime", "@@ mystery quality member", "_xmouse", "_ymouse"};

// The index of each name becomes its id, so the order must match standard_member_id.
const char* const kStandardMemberNames[MEMBER_COUNT] = {
    "_x",           "_y",          "_xscale",       "_yscale",     "_currentframe", "_totalframes", "_alpha",
    "_visible",     "_width",      "_height",       "_rotation",   "_target",       "_framesloaded", "_name",
    "_droptarget",  "_url",        "_highquality",  "_focusrect",  "_soundbuftime", "_xmouse",      "_ymouse",
    "_parent",      "text",        "textWidth",     "textColor",   "onLoad"};

const char* const kEventNames[clip_event::EVENT_COUNT] = {
    "INVALID",       "onPress",       "onRelease",      "onRelease_Outside", "onRoll_Over",  "onRoll_Out",
    "onDrag_Over",   "onDrag_Out",    "onKeyPress",     "onInitialize",      "onLoad",       "onUnload",
    "onEnterFrame",  "onMouseDown",   "onMouseUp",      "onMouseMove",       "onKeyDown",    "onKeyUp",
    "onData",        "onLoadStart",   "onLoadError",    "onLoadProgress",    "onLoadInit",   "onSockClose",
    "onSockConnect", "onSockXML",     "onXMLLoad",      "onXMLData",         "onTimer"};

}  // namespace

// Ids from EVENT_COUNT up give an empty name.
const char* clip_event::get_function_name() const { return m_id < EVENT_COUNT ? kEventNames[m_id] : ""; }

const char* get_property_name(int prop_number) {
  return prop_number >= 0 && prop_number < 22 ? kPropertyNames[prop_number] : nullptr;
}

standard_member_id get_standard_member(const string& name) {
  // Built on first use and never freed; the initialization of a function-local static runs once
  // even with several threads.
  static const auto* table = [] {
    auto* t = new hash_table<string, int, member_name_hash, member_name_equal>;
    for (int i = 0; i < MEMBER_COUNT; ++i) t->add(string(kStandardMemberNames[i]), i);
    return t;
  }();
  int id = M_INVALID_MEMBER;
  // A name not in the table keeps M_INVALID_MEMBER.
  table->get(name, &id);
  return static_cast<standard_member_id>(id);
}

script_value script_environment::get_property(character* target, int prop_number) const {
  const char* name = get_property_name(prop_number);
  if (!name) {
    log_error("error: invalid property query, property number %d\n", prop_number);
    return script_value();
  }
  script_value value;
  if (target) target->get_member(string(name), &value);
  return value;
}

void script_environment::set_property(character* target, int prop_number, const script_value& value) {
  const char* name = get_property_name(prop_number);
  if (!name) {
    log_error("error: invalid set_property, property number %d\n", prop_number);
    return;
  }
  if (target) target->set_member(string(name), value);
}

// ---- process-wide hooks ----------------------------------------------------------------

namespace {

smart_ptr<script_object>& global_object() {
  // Allocated and never deleted, so it stays usable while static objects are destroyed at exit.
  static auto* global = new smart_ptr<script_object>;
  return *global;
}

fscommand_callback& fscommand_hook() {
  static fscommand_callback hook = nullptr;
  return hook;
}

string& base_directory() {
  static auto* dir = new string;
  return *dir;
}

// Only a name inside the movies' folder may be loaded: no absolute path, drive or "..".
bool is_relative_movie_name(const char* url) {
  // Null, empty, a leading slash or backslash, and any colon (drive letters, schemes) are refused.
  if (!url || !url[0] || url[0] == '/' || url[0] == '\\' || std::strchr(url, ':')) return false;
  const char* p = url;
  while (*p) {
    const char* end = p;
    while (*end && *end != '/' && *end != '\\') ++end;
    // "movies/../x.swf" is refused, while "a..b/x.swf" passes because that element is four
    // characters.
    if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
    p = *end ? end + 1 : end;
  }
  return true;
}

}  // namespace

script_object* get_global() {
  if (!global_object()) {
    // It belongs to no movie, whichever asks for it first.
    memory_account_scope no_movie(0);
    global_object() = new script_object;
  }
  return global_object().get_ptr();
}

void set_global(script_object* global) { global_object() = global; }

void register_fscommand_callback(fscommand_callback handler) { fscommand_hook() = handler; }
fscommand_callback get_fscommand_callback() { return fscommand_hook(); }

// Null clears the directory.
void set_base_directory(const char* dir) { base_directory() = dir ? dir : ""; }
const string& get_base_directory() { return base_directory(); }

void script_environment::load_file(const char* url, const script_value& target_value) const {
  if (!is_relative_movie_name(url)) {
    log_error("error: load_file('%s') -- only a movie inside the movie's folder can be loaded\n", url ? url : "");
    return;
  }
  string filename = get_base_directory();
  // Plain concatenation: the base directory must already end in its separator.
  filename += url;
  smart_ptr<movie_definition_sub> md;
  if (movie_definition_sub* made = create_library_movie(filename.c_str())) {
    md = made;
    // md holds its own reference, so the one returned by the creator is dropped.
    made->drop_ref();
  }
  if (!md) {
    log_error("can't create movie_definition_sub for %s\n", filename.c_str());
    return;
  }
  character* target = target_value.to_character();
  if (!target) return;
  // Loading onto this environment's root movie makes a separate root instead of replacing a
  // character.
  if (get_target() && target == get_target()->get_root_movie()) {
    smart_ptr<movie_interface> extern_movie;
    if (movie_interface* made = create_library_movie_inst(md.get_ptr())) {
      extern_movie = made;
      made->drop_ref();
    }
    if (!extern_movie) {
      log_error("can't create extern root movie_interface for %s\n", filename.c_str());
      return;
    }
    if (movie_root* owner = get_target()->get_root()) owner->keep_loaded_movie(extern_movie.get_ptr(), nullptr);
    // Only this branch sends LOAD; a movie loaded in place of a character gets no event here.
    if (character* root = extern_movie->get_root_movie()) root->on_event(clip_event(clip_event::LOAD));
    return;
  }
  smart_ptr<movie_interface> extern_movie;
  if (movie_interface* made = md->create_instance()) {
    extern_movie = made;
    made->drop_ref();
  }
  character* sprite = extern_movie ? extern_movie->get_root_movie() : nullptr;
  character* parent = target->get_parent();
  if (!sprite || !parent) {
    log_error("can't create extern movie_interface for %s\n", filename.c_str());
    return;
  }
  // Holds the target, since keeping the new movie may release an earlier loaded movie that the
  // target belongs to, and the replacement removes it from its parent.
  smart_ptr<character> keep_target(target);
  // The movie that shows it keeps it; one loaded in place of one that an earlier load
  // put there releases that one, so a movie that loads in a loop does not grow.
  if (movie_root* owner = parent->get_root()) owner->keep_loaded_movie(extern_movie.get_ptr(), target);
  // The new sprite takes over the target's name, depth, ratio and clip depth, so it sits in the
  // same slot.
  string name = target->get_name();
  uint16_t depth = static_cast<uint16_t>(target->get_depth());
  float ratio = target->get_ratio();
  uint16_t clip_depth = target->get_clip_depth();
  sprite->set_parent(parent);
  // The sprite is placed with a default colour transform and matrix, not the target's.
  parent->replace_display_object(sprite, name.c_str(), depth, false, cxform(), false, matrix(), ratio, clip_depth);
}

}  // namespace swf
