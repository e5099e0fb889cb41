/*
 * Provides the script interpreter's value type and its objects: text and number conversions done
 * in the "C" locale, arithmetic and comparison on values, and reference-counted objects with
 * case-insensitive members and a prototype chain. A script_value keeps the text or number a
 * conversion produced in its mutable fields. Every setter first drops the reference or long text
 * the old kind held. Each script_object made while an open memory account is current joins that
 * account's linked list, which release_script_objects_made_under walks when the movie closes so
 * that cycles come apart. Object destruction and prototype reads are bounded so that long chains
 * never deepen the native stack.
 */
#include "engine/swf/action/script_value.h"

#include <locale.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/swf/action/action_buffer.h"
#include "engine/swf/action/environment.h"
#include "engine/swf/base/limits.h"
#include "engine/swf/base/log.h"
#include "engine/swf/movie/character.h"

namespace swf {

namespace script_text {

namespace {

// Made once on first use and never freed. Every parse and format below shares this one "C" locale
// handle.
locale_t c_locale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// Only the bytes 'A' to 'Z' change, so bytes outside ASCII compare exactly.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

double parse_number(const char* text, int* consumed) {
  char* end = nullptr;
  // strtod_l reads with the "C" locale's '.' as the decimal point, whatever the process locale
  // says, and sets end just past the last character it took.
  double result = strtod_l(text, &end, c_locale());
  *consumed = static_cast<int>(end - text);
  // When nothing was taken (end == text), the answer is 0 whatever strtod_l returned. For example,
  // "12abc" gives 12 with *consumed 2, and "abc" gives 0 with *consumed 0.
  return *consumed > 0 ? result : 0.0;
}

bool is_number(const char* text, double* result) {
  int consumed = 0;
  double value = parse_number(text, &consumed);
  // Both an empty parse and trailing characters reject the text. "12" passes, while "12abc" and ""
  // do not.
  if (consumed == 0 || text[consumed] != '\0') return false;
  if (result) *result = value;
  return true;
}

std::string format_number(double value) {
  char buffer[50];
  // uselocale changes only this thread's locale, so snprintf prints '.' here. The previous locale
  // is put back right after, leaving the rest of the thread unchanged.
  locale_t previous = uselocale(c_locale());
  // With 14 significant digits, 0.1 + 0.2 prints as "0.3" rather than 0.30000000000000004, and
  // 1e20 prints as "1e+20".
  std::snprintf(buffer, sizeof(buffer), "%.14g", value);
  uselocale(previous);
  return buffer;
}

int32_t to_int32(double value) {
  if (!std::isfinite(value)) return 0;
  double truncated = std::trunc(value);
  // fmod keeps the sign of its argument, so negative values need the correction on the next line.
  // For example, -1.5 truncates to -1, wraps to 4294967295 and comes back as int32 -1, while
  // 4294967297.7 gives 1.
  double wrapped = std::fmod(truncated, 4294967296.0);
  if (wrapped < 0) wrapped += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

int compare_nocase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = ascii_lower(*a);
    char cb = ascii_lower(*b);
    // The loop stops at the first lowered difference or at a shared terminator. For example, "Abc"
    // against "abD" returns 'c' - 'd' = -1.
    if (ca != cb || ca == '\0') return static_cast<unsigned char>(ca) - static_cast<unsigned char>(cb);
  }
}

bool equal_nocase(const string& a, const char* b) { return compare_nocase(a.c_str(), b) == 0; }
bool equal_exact(const string& a, const char* b) { return a == b; }
bool less_bytes(const string& a, const char* b) { return a.view() < std::string_view(b); }
bool greater_bytes(const string& a, const char* b) { return a.view() > std::string_view(b); }

}  // namespace script_text

// ---- script_value ----------------------------------------------------------------------

script_value::script_value(script_object* object) : m_type(OBJECT) {
  m_object = object;
  if (object) object->add_ref();
}

script_value::script_value(as_function* function) : m_type(AS_FUNCTION) {
  m_as_function = function;
  if (function) function->add_ref();
}

// m_type starts as UNDEFINED from its default initializer, so the assignment below finds no old
// reference to drop.
script_value::script_value(const script_value& other) : m_number(0.0) { *this = other; }

script_value& script_value::operator=(const script_value& other) {
  // Without this check, a value assigned to itself could release its own object before taking it
  // back.
  if (this == &other) return *this;
  // Each kind goes through its setter, so object and function references are counted and old
  // contents are dropped.
  switch (other.m_type) {
    case UNDEFINED: set_undefined(); break;
    case NULLTYPE: set_null(); break;
    case BOOLEAN: set_bool(other.m_bool); break;
    case STRING: set_string(other.m_string); break;
    case NUMBER: set_double(other.m_number); break;
    case OBJECT: set_as_object(other.m_object); break;
    case C_FUNCTION: set_c_function(other.m_c_function); break;
    case AS_FUNCTION: set_as_function(other.m_as_function); break;
  }
  return *this;
}

void script_value::drop_refs() {
  if (m_type == OBJECT && m_object) {
    script_object* old = m_object;
    // The pointer is cleared before drop_ref, so code run by the release finds this value empty
    // instead of pointing at freed memory.
    m_object = nullptr;
    old->drop_ref();
  } else if (m_type == AS_FUNCTION && m_as_function) {
    as_function* old = m_as_function;
    m_as_function = nullptr;
    old->drop_ref();
  }
}

// A value that stops being a text lets a long text go: a variable set from a long text to
// a number would otherwise go on holding the text's bytes.
void script_value::drop_text() {
  if (m_string.is_long()) m_string = string();
}

void script_value::set_undefined() {
  drop_refs();
  drop_text();
  m_type = UNDEFINED;
  m_number = 0.0;
}

void script_value::set_null() {
  drop_refs();
  drop_text();
  m_type = NULLTYPE;
  m_number = 0.0;
}

void script_value::set_bool(bool value) {
  drop_refs();
  drop_text();
  m_type = BOOLEAN;
  m_bool = value;
}

void script_value::set_double(double value) {
  drop_refs();
  drop_text();
  m_type = NUMBER;
  m_number = value;
}

void script_value::set_string(const string& text) {
  drop_refs();
  m_type = STRING;
  // A value can be handed its own cached text (the result of to_string), and copying a string over
  // itself is skipped.
  if (&text != &m_string) m_string = text;
  m_number = 0.0;
  hold_text();
}

void script_value::set_string(const char* text) { set_string(string(text)); }

void script_value::set_as_object(script_object* object) {
  // Setting the object the value already holds changes nothing and leaves the count alone.
  if (m_type == OBJECT && m_object == object) return;
  // The new reference is taken before the old one is dropped. Otherwise, an object kept alive only
  // through the old one could be freed first.
  if (object) object->add_ref();
  drop_refs();
  drop_text();
  m_type = OBJECT;
  m_object = object;
}

void script_value::set_as_function(as_function* function) {
  if (m_type == AS_FUNCTION && m_as_function == function) return;
  if (function) function->add_ref();
  drop_refs();
  drop_text();
  m_type = AS_FUNCTION;
  m_as_function = function;
}

void script_value::set_c_function(c_function function) {
  drop_refs();
  drop_text();
  m_type = C_FUNCTION;
  m_c_function = function;
}

// Every kind except STRING writes its text into the mutable m_string and keeps its type. The
// returned reference stays valid until the value next changes or converts.
const string& script_value::to_string() const {
  char buffer[64];
  switch (m_type) {
    case STRING:
      break;
    case NUMBER:
      // A NUMBER value keeps m_number. Only the cached text changes, and drop_text lets it go on
      // the next set.
      m_string = script_text::format_number(m_number).c_str();
      break;
    case UNDEFINED:
      m_string = "undefined";
      break;
    case NULLTYPE:
      m_string = "null";
      break;
    case BOOLEAN:
      m_string = m_bool ? "true" : "false";
      break;
    case OBJECT: {
      const char* text = m_object ? m_object->text_value() : nullptr;
      m_string = text ? text : "[object Object]";
      // A String object's text is copied at each conversion.
      if (text) charge_text_work(m_string.length());
      break;
    }
    case C_FUNCTION:
      std::snprintf(buffer, sizeof(buffer), "<c_function 0x%" PRIXPTR ">",
                    reinterpret_cast<uintptr_t>(m_c_function));
      m_string = buffer;
      break;
    case AS_FUNCTION:
      std::snprintf(buffer, sizeof(buffer), "<as_function 0x%" PRIXPTR ">",
                    reinterpret_cast<uintptr_t>(m_as_function));
      m_string = buffer;
      break;
    default:
      m_string = "<bad type>";
      break;
  }
  // The text of an object can be long: what the value keeps of it is charged like any
  // text it holds.
  if (m_type != STRING) hold_text();
  return m_string;
}

const string& script_value::to_string_versioned(int version) const {
  if (m_type == UNDEFINED) {
    // Version 7 and later movies see "undefined", while earlier ones see an empty text.
    m_string = version > 6 ? "undefined" : "";
    return m_string;
  }
  return to_string();
}

double script_value::to_number() const {
  switch (m_type) {
    case NUMBER:
      return m_number;
    case STRING: {
      double value = 0.0;
      // The whole text must be a number, so "12abc", "" and " " all give 0.
      if (!script_text::is_number(m_string.c_str(), &value)) value = 0.0;
      // m_number shares the union only with non-text kinds, so caching the parse here does not
      // disturb the string.
      m_number = value;
      return value;
    }
    case BOOLEAN:
      return m_bool ? 1.0 : 0.0;
    case OBJECT: {
      const char* text = m_object ? m_object->text_value() : nullptr;
      if (!text) return 0.0;
      int consumed = 0;
      // Only a leading number is read here, so an object whose text is "12abc" gives 12.
      return script_text::parse_number(text, &consumed);
    }
    default:
      return 0.0;
  }
}

bool script_value::to_bool() const {
  switch (m_type) {
    case STRING:
      // Only the exact words "false" and "true" are special. Any other text goes by its number, so
      // "2" is true and "abc", "0" and "" are false.
      if (m_string == "false") return false;
      if (m_string == "true") return true;
      return to_number() != 0.0;
    case NUMBER:
      return m_number != 0.0;
    case BOOLEAN:
      return m_bool;
    case OBJECT:
      return m_object != nullptr;
    case C_FUNCTION:
      return m_c_function != nullptr;
    case AS_FUNCTION:
      return m_as_function != nullptr;
    default:
      return false;
  }
}

script_object* script_value::to_object() const {
  if (m_type == OBJECT) return m_object;
  // This may create the function's properties object on first request.
  if (m_type == AS_FUNCTION && m_as_function) return m_as_function->get_properties();
  return nullptr;
}

character* script_value::to_character() const {
  return (m_type == OBJECT && m_object) ? m_object->to_movie() : nullptr;
}

// The operands are always added as numbers: "1" + "2" gives 3. Joining texts is string_concat's
// job.
void script_value::add(const script_value& v) { set_double(to_number() + v.to_number()); }
void script_value::subtract(const script_value& v) { set_double(to_number() - v.to_number()); }
void script_value::multiply(const script_value& v) { set_double(to_number() * v.to_number()); }
// IEEE rules apply, so 1 / 0 gives infinity and 0 / 0 gives NaN.
void script_value::divide(const script_value& v) { set_double(to_number() / v.to_number()); }

void script_value::bitwise_and(const script_value& v) {
  set_double(script_text::to_int32(to_number()) & script_text::to_int32(v.to_number()));
}
void script_value::bitwise_or(const script_value& v) {
  set_double(script_text::to_int32(to_number()) | script_text::to_int32(v.to_number()));
}
void script_value::bitwise_xor(const script_value& v) {
  set_double(script_text::to_int32(to_number()) ^ script_text::to_int32(v.to_number()));
}
void script_value::shift_left(const script_value& v) {
  // The shift is done on the unsigned bits, so 1 << 31 comes back as -2147483648 with no signed
  // overflow.
  uint32_t left = static_cast<uint32_t>(script_text::to_int32(to_number()));
  // Only the low five bits count, so a count of 33 shifts by 1 and a count of -1 shifts by 31.
  int count = script_text::to_int32(v.to_number()) & 31;
  set_double(static_cast<int32_t>(left << count));
}
void script_value::shift_right(const script_value& v) {
  int32_t left = script_text::to_int32(to_number());
  int count = script_text::to_int32(v.to_number()) & 31;
  set_double(left >> count);
}
void script_value::shift_right_unsigned(const script_value& v) {
  uint32_t left = static_cast<uint32_t>(script_text::to_int32(to_number()));
  int count = script_text::to_int32(v.to_number()) & 31;
  // The result stays unsigned: -1 >>> 0 gives 4294967295.
  set_double(static_cast<double>(left >> count));
}

void script_value::string_concat(const string& text) {
  // The join is built in a separate copy because to_string's reference points into m_string, which
  // set_string overwrites.
  string joined = to_string();
  joined += text;
  set_string(joined);
}

bool script_value::equals(const script_value& v) const {
  bool this_nothing = m_type == UNDEFINED || m_type == NULLTYPE;
  bool other_nothing = v.m_type == UNDEFINED || v.m_type == NULLTYPE;
  // undefined and null equal each other and themselves, and nothing else.
  if (this_nothing || other_nothing) return this_nothing && other_nothing;
  // The left side's kind picks the comparison. A NUMBER left side converts the other to a number,
  // so 1 equals the text "1.0".
  switch (m_type) {
    case STRING:
      return m_string == v.to_string();
    case NUMBER:
      return m_number == v.to_number();
    case BOOLEAN:
      return m_bool == v.to_bool();
    // Objects and functions are equal only to themselves, never to another of their kind.
    case OBJECT:
      return v.m_type == OBJECT && m_object == v.m_object;
    case C_FUNCTION:
      return v.m_type == C_FUNCTION && m_c_function == v.m_c_function;
    case AS_FUNCTION:
      return v.m_type == AS_FUNCTION && m_as_function == v.m_as_function;
    default:
      return false;
  }
}

// Texts are compared by their numbers too, so "10" < "9" is false.
bool script_value::less_than(const script_value& v) const { return to_number() < v.to_number(); }

// ---- objects ---------------------------------------------------------------------------

uint32_t member_name_hash::operator()(const string& key) const {
  // Each character is lowered before it is mixed in, so names differing only in ASCII case hash
  // alike, matching member_name_equal. The empty name hashes to 5381.
  uint32_t h = 5381;
  for (int i = key.length() - 1; i >= 0; --i) {
    char c = key[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    h = (h * 33) ^ static_cast<uint8_t>(c);
  }
  return h;
}

namespace {

// Objects alive now, counted up by the constructors and down by the destructor and checked by
// may_create_script_object.
int g_live_script_objects = 0;

// Per account number: the first object of its list of the objects made under it, and
// how many there are.
struct made_list {
  script_object* first = nullptr;
  int count = 0;
};
std::vector<made_list>& made_lists() {
  // The vector is never destroyed, so objects freed late at exit still find the lists.
  static auto* lists = new std::vector<made_list>;
  return *lists;
}

}  // namespace

void script_object::register_made_under(memory_account_id account) {
  // An object made under no account, or under a closed one, joins no list and is never released by
  // account.
  if (account == 0 || !is_memory_account_open(account)) return;
  std::vector<made_list>& lists = made_lists();
  // The vector is indexed directly by account number and grows to reach it.
  if (lists.size() <= account) lists.resize(account + 1);
  made_list& list = lists[account];
  m_made_under = account;
  // The object is pushed at the head, so adding and removing each take constant time.
  m_next_made = list.first;
  if (list.first) list.first->m_previous_made = this;
  list.first = this;
  ++list.count;
}

void script_object::unregister() {
  // A second call, or a call for an object in no list, does nothing.
  if (m_made_under == 0) return;
  made_list& list = made_lists()[m_made_under];
  if (m_previous_made) {
    m_previous_made->m_next_made = m_next_made;
  } else {
    list.first = m_next_made;
  }
  if (m_next_made) m_next_made->m_previous_made = m_previous_made;
  --list.count;
  m_made_under = 0;
  m_previous_made = m_next_made = nullptr;
}

void release_script_objects_made_under(memory_account_id account) {
  std::vector<made_list>& lists = made_lists();
  if (account == 0 || account >= lists.size()) return;
  // What the objects keep once emptied is charged to no movie.
  memory_account_scope no_movie(0);
  // Each object is held here while the others let go, so none is freed under the walk;
  // the list is done with first, as releasing may make and free other objects. An object
  // that nothing counts (one never handed to a counted reference) is left alone.
  std::vector<smart_ptr<script_object>> alive;
  alive.reserve(static_cast<size_t>(lists[account].count));
  // Each pass takes the current head, because unregister has just removed the previous one.
  while (script_object* object = lists[account].first) {
    if (object->get_ref_count() > 0) alive.emplace_back(object);
    object->unregister();
  }
  // Releasing happens only after every list entry is gone, so objects made or freed during it
  // never touch the walked list.
  for (const smart_ptr<script_object>& object : alive) object->release_held_values();
}

script_object::script_object() {
  ++g_live_script_objects;
  // Joining happens at construction, so the object belongs to whichever account was current when
  // it was made.
  register_made_under(get_current_memory_account());
  update_held_bytes();
}
script_object::script_object(script_object* prototype) : m_prototype(prototype) {
  ++g_live_script_objects;
  register_made_under(get_current_memory_account());
  update_held_bytes();
}
// Objects that hold one another in long chains (a list a script builds in a loop) are
// released one after another here rather than inside each other's destructors, so the
// length of a chain never reaches the depth of the native stack.
script_object::~script_object() {
  --g_live_script_objects;
  unregister();
  // The pending vector and the draining flag are shared by every destruction on the thread. Only
  // the outermost destructor drains; nested ones only add to it.
  static auto* pending = new std::vector<script_value>;
  static bool draining = false;
  m_members.for_each([](const string&, const script_member& member) {
    script_value::type t = member.m_value.get_type();
    // Copies of object and function members hold references, so clearing the table below frees
    // none of them yet.
    if (t == script_value::OBJECT || t == script_value::AS_FUNCTION) pending->push_back(member.m_value);
  });
  m_members.clear();
  if (m_prototype) {
    pending->push_back(script_value(m_prototype.get_ptr()));
    m_prototype = nullptr;
  }
  // A destructor run from the drain loop below has already queued its values and returns here.
  // Depth stays at one level however long the chain is.
  if (draining) return;
  draining = true;
  while (!pending->empty()) {
    // The copy is destroyed at the end of the body, after pop_back. Any destructor this triggers
    // can therefore push onto pending safely.
    script_value last = pending->back();
    pending->pop_back();
  }
  draining = false;
}

int get_live_script_object_count() { return g_live_script_objects; }

bool may_create_script_object() {
  if (g_live_script_objects < limits::kMaxLiveScriptObjects) return may_hold_script_bytes(sizeof(script_object));
  static int logged_at = -1;
  static unsigned logged_generation = 0;
  // One line each time the count comes back to the bound, not one per refusal.
  if (logged_at != g_live_script_objects || logged_generation != log_generation()) {
    log_error("error: %d script objects are alive; no more are made\n", limits::kMaxLiveScriptObjects);
    logged_at = g_live_script_objects;
    logged_generation = log_generation();
  }
  return false;
}

void script_object::set_member(const string& name, const script_value& value) {
  // "prototype" in any case sets the prototype rather than a member. A value that is not an object
  // or function clears it.
  if (script_text::equal_nocase(name, "prototype")) {
    m_prototype = value.to_object();
    return;
  }
  // What the movie cannot hold is not stored (and the frame's actions end).
  if (script_member* member = m_members.find_value(name)) {
    // A read-only member keeps its old value silently, and so does a value whose text the movie
    // may not hold.
    if (!(member->m_flags & script_member::READ_ONLY) && may_hold_script_bytes(copied_text_bytes(value))) {
      member->m_value = value;
    }
    return;
  }
  if (!may_hold_script_bytes(bytes_to_add(m_members, name, value))) return;
  script_member member;
  member.m_value = value;
  m_members.add(name, member);
  // The name's heap bytes are kept so that update_held_bytes can count them without walking the
  // table.
  m_name_bytes += static_cast<size_t>(string::heap_bytes(name.length()));
  update_held_bytes();
}

void script_object::update_held_bytes() { m_held.set(sizeof(script_object) + table_bytes(m_members, m_name_bytes)); }

bool script_object::get_member(const string& name, script_value* value) {
  // Reads that fall through prototypes nest; a cycle of prototypes (o.prototype = o)
  // ends at the bound instead of overflowing the stack.
  static thread_local int depth = 0;
  // With o.prototype = o, each read re-enters through find_member until depth reaches the bound,
  // then answers not found.
  if (depth >= limits::kMaxPrototypeDepth) {
    log_error("error: prototype chain deeper than %d objects; member '%s' not found\n", limits::kMaxPrototypeDepth,
              name.c_str());
    return false;
  }
  ++depth;
  bool found = find_member(name, value);
  --depth;
  return found;
}

bool script_object::find_member(const string& name, script_value* value) {
  if (script_text::equal_nocase(name, "prototype")) {
    // "prototype" is always found, even when there is none; the value then holds a null object.
    value->set_as_object(m_prototype.get_ptr());
    return true;
  }
  if (const script_member* member = m_members.find_value(name)) {
    *value = member->m_value;
    return true;
  }
  script_object* proto = m_prototype.get_ptr();
  // The chain is walked through the prototype's virtual get_member, so subclasses can answer for
  // themselves and the depth bound applies at each step.
  return proto && proto->get_member(name, value);
}

bool script_object::get_own_member(const string& name, script_member* member) {
  return m_members.get(name, member);
}

bool script_object::set_member_flags(const string& name, uint32_t flags) {
  script_member* member = m_members.find_value(name);
  if (!member) return false;
  // Flags are only ever added here. A protected member reports success while its flags stay as
  // they were.
  if (!member->m_protected) member->m_flags |= flags;
  return true;
}

void script_object::clear_members() {
  // Taken out first: releasing a value may come back to this object.
  member_table members = std::move(m_members);
  m_members.clear();
  m_name_bytes = 0;
  update_held_bytes();
  smart_ptr<script_object> prototype = std::move(m_prototype);
}

void script_object::protect_member(const string& name) {
  if (script_member* member = m_members.find_value(name)) member->m_protected = true;
}

script_object* as_function::get_properties() {
  if (!m_properties) {
    m_properties = new script_object;
    // set_member routes "prototype" to m_prototype, so the empty object becomes the properties
    // object's prototype, read back through get_member("prototype").
    m_properties->set_member("prototype", script_value(new script_object));
  }
  return m_properties.get_ptr();
}

void as_function::update_held_bytes() {
  // The whole capacity of the argument array is counted, plus each name's heap bytes, so it
  // reflects memory reserved as well as used.
  size_t bytes = sizeof(as_function) + static_cast<size_t>(m_args.capacity()) * sizeof(arg_spec);
  for (const arg_spec& arg : m_args) bytes += static_cast<size_t>(string::heap_bytes(arg.m_name.length()));
  m_held.set(bytes);
}

// Arguments count down from the first index: with first_arg_bottom_index 10, arg(0) is bottom(10)
// and arg(2) is bottom(8).
const script_value& native_call::arg(int n) const { return env->bottom(first_arg_bottom_index - n); }

}  // namespace swf
