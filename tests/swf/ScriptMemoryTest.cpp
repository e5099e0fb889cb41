// What a movie's scripts hold, and the scales and turn they read back, beyond the rows of
// the hostile table (HostileTest.cpp): an account that outlives its movie, two movies
// with a bound each, and the matrix a set keeps.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/swf/action/builtins.h"
#include "engine/swf/base/limits.h"
#include "engine/swf/base/log.h"
#include "engine/swf/base/memory_account.h"
#include "engine/swf/movie/movie_root.h"
#include "tests/swf/PlayerFixture.h"
#include "tests/swf/support/HostileMovies.h"

namespace {

using swf::script_value;
using swftest::Played;

constexpr size_t kBound = swf::limits::kMaxScriptBytesPerMovie;
const char* const kMemoryLine = "error: the movie's scripts would hold more than";
// The bytes a text of the movies' megabyte holds.
const size_t kTextHeld = static_cast<size_t>(swf::string::heap_bytes(1 << 20));

// ---- accounts ------------------------------------------------------------------------------

// A closed account lives on while texts charged to it live, and its number names a new
// account only once they are freed: a late release never reaches the account of another
// movie.
TEST(SwfScriptMemory, AClosedAccountLivesUntilWhatItHoldsIsFreed) {
  const size_t held_before = swf::get_held_script_bytes();
  const swf::memory_account_id first = swf::open_memory_account(kBound);
  auto text = std::make_unique<swf::string>(std::string(100, 't'));
  text->charge_to_account(first);
  text->charge_to_account(first);  // charged once
  EXPECT_EQ(swf::get_memory_account_bytes(first), static_cast<size_t>(swf::string::heap_bytes(100)));
  swf::string moved = std::move(*text);  // the bytes move, and their charge with them
  text.reset();
  swf::close_memory_account(first);
  const swf::memory_account_id second = swf::open_memory_account(kBound);
  EXPECT_NE(second, first);
  EXPECT_EQ(swf::get_memory_account_bytes(first), static_cast<size_t>(swf::string::heap_bytes(100)));
  moved.resize(1000);  // grown: charged with what it reserves now
  EXPECT_EQ(swf::get_memory_account_bytes(first), static_cast<size_t>(swf::string::heap_bytes(1000)));
  moved = swf::string();
  EXPECT_EQ(swf::get_memory_account_bytes(first), 0u);
  EXPECT_EQ(swf::get_memory_account_bytes(second), 0u);
  swf::close_memory_account(second);
  EXPECT_EQ(swf::get_held_script_bytes(), held_before);
  // Both numbers are free again.
  const swf::memory_account_id third = swf::open_memory_account(kBound);
  EXPECT_TRUE(third == first || third == second);
  swf::close_memory_account(third);
}

// ---- two movies at once -------------------------------------------------------------------

// Each movie root has a bound of its own: a movie at its bound stops only its own scripts,
// and the one playing beside it goes on holding more.
TEST(SwfScriptMemory, EachMovieHasABoundOfItsOwn) {
  const size_t held_before = swf::get_held_script_bytes();
  {
    swftest::SwfLogCapture log;
    Played full(swftest::StringObjectsStoredEachFrame());
    Played beside(swftest::TextCopiesEveryFrame());
    full.root->advance(0.0f);
    beside.root->advance(0.0f);
    // The first movie plays up to its bound.
    for (int frame = 0; frame < 100 && !log.Contains(kMemoryLine); ++frame) {
      full.root->advance(1.0f / 12.0f + 1e-4f);
    }
    ASSERT_TRUE(log.Contains(kMemoryLine));
    EXPECT_GT(full.root->get_script_bytes() + 3 * kTextHeld, kBound);
    size_t lines_of_beside = 0;
    constexpr int kFrames = 6;
    for (int frame = 0; frame < kFrames; ++frame) {
      swf::reset_log_rate();
      full.root->advance(1.0f / 12.0f + 1e-4f);
      const size_t before = log.Count(kMemoryLine);
      beside.root->advance(1.0f / 12.0f + 1e-4f);
      lines_of_beside += log.Count(kMemoryLine) - before;
    }
    EXPECT_EQ(lines_of_beside, 0u);
    EXPECT_EQ(std::string(beside.root->get_variable("n")), std::to_string(kFrames));
    EXPECT_GE(beside.root->get_script_bytes(), (kFrames + 1) * kTextHeld);
    EXPECT_EQ(swf::get_held_script_bytes(),
              held_before + full.root->get_script_bytes() + beside.root->get_script_bytes());
  }
  EXPECT_EQ(swf::get_held_script_bytes(), held_before);
}

// ---- what a closing movie frees ------------------------------------------------------------

using A = swfw::Actions;

// The objects every movie shares, which outlive them all (the global object with its
// built-ins, the clips' built-in methods), made before counting.
void MakeSharedObjects() {
  swf::action_init();
  Played first(swftest::LoadedMovie());
  first.root->advance(0.0f);
  script_value ignored;
  first.sprite()->get_member(swf::string("play"), &ignored);
}

// name = new <constructor>()
A& MakeObject(A& a, const std::string& name, const char* constructor = "Object") {
  return a.Push({A::Str(name), A::Int(0), A::Str(constructor)}).Op("NewObject").Op("SetVariable");
}
// object.member = <the value of the variable>
A& SetMemberTo(A& a, const std::string& object, const std::string& member, const std::string& variable) {
  a.Push({A::Str(object)}).Op("GetVariable").Push({A::Str(member), A::Str(variable)}).Op("GetVariable");
  return a.Op("SetMember");
}

// Objects, clips and functions that hold one another are freed when their movie closes;
// while it plays they stay.
TEST(SwfScriptMemory, ClosingAMovieFreesWhatHoldsItself) {
  MakeSharedObjects();
  struct Case {
    const char* name;
    A script;  // run by the root's first frame, beside the clip "s"
  };
  std::vector<Case> cases;
  {
    A a;
    MakeObject(a, "o");
    SetMemberTo(a, "o", "self", "o");
    cases.push_back({"an object that holds itself", a});
  }
  {
    A a;
    a.Push({A::Str("me"), A::Str("_root")}).Op("GetVariable").Op("SetVariable");
    cases.push_back({"a timeline that holds itself", a});
  }
  {
    A a;
    MakeObject(a, "o");
    SetMemberTo(a, "o", "clip", "s");
    SetMemberTo(a, "s", "o", "o");
    cases.push_back({"a clip and an object that hold each other", a});
  }
  {
    A a;
    a.Push({A::Str("f")}).DefineFunction("", {}, A()).Op("SetVariable");
    SetMemberTo(a, "f", "me", "f");
    cases.push_back({"a function whose properties hold it", a});
  }
  {
    A a;
    a.Push({A::Str("list"), A::Int(0)}).Op("InitArray").Op("SetVariable");
    SetMemberTo(a, "list", "0", "list");
    cases.push_back({"an array that holds itself", a});
  }
  {
    A a;
    a.Push({A::Str("s")}).Op("GetVariable").Push({A::Str("onEnterFrame")}).DefineFunction("", {}, A());
    a.Op("SetMember");
    a.Push({A::Str("s")}).Op("GetVariable").Push({A::Str("onEnterFrame")}).Op("GetMember");
    a.Push({A::Str("clip"), A::Str("s")}).Op("GetVariable").Op("SetMember");
    cases.push_back({"a clip's handler that holds the clip", a});
  }
  const int objects_before = swf::get_live_script_object_count();
  const size_t held_before = swf::get_held_script_bytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    swftest::SwfLogCapture log;
    {
      Played p(swftest::MovieOfFrames(
          {{swftest::SpriteOfFrames(10, {{}}), swftest::Place(10, 1, "s"), swfw::DoAction(c.script.Build())}}));
      p.root->advance(0.0f);
      p.root->advance(1.0f / 12.0f + 1e-4f);
      EXPECT_GT(swf::get_live_script_object_count(), objects_before);
    }
    EXPECT_EQ(swf::get_live_script_object_count(), objects_before);
    EXPECT_EQ(swf::get_live_character_count(), 0);
    EXPECT_EQ(swf::get_live_movie_count(), 0);
    EXPECT_EQ(swf::get_held_script_bytes(), held_before);
    for (const swftest::SwfLogCapture::Line& line : log.lines) EXPECT_FALSE(line.error) << line.text;
  }
}

// An object that a closing movie made but another movie still holds (through the global
// object) stays, emptied: what it held goes with its movie. It goes with the last movie.
TEST(SwfScriptMemory, AnObjectHeldBeyondItsMovieIsEmptiedWhenTheMovieCloses) {
  MakeSharedObjects();
  const int objects_before = swf::get_live_script_object_count();
  {
    Played beside(swftest::LoadedMovie());
    beside.root->advance(0.0f);
    const int objects_beside = swf::get_live_script_object_count();
    {
      A a;
      MakeObject(a, "o");
      SetMemberTo(a, "o", "self", "o");
      a.Push({A::Str("o")}).Op("GetVariable").Push({A::Str("t"), A::Str("kept text")}).Op("SetMember");
      a.Push({A::Str("_global")}).Op("GetVariable").Push({A::Str("kept"), A::Str("o")}).Op("GetVariable");
      a.Op("SetMember");
      Played closing(swftest::MovieOfFrames({{swfw::DoAction(a.Build())}}));
      closing.root->advance(0.0f);
      script_value kept;
      ASSERT_TRUE(swf::get_global()->get_member(swf::string("kept"), &kept));
      script_value t;
      ASSERT_TRUE(kept.to_object()->get_member(swf::string("t"), &t));
      EXPECT_EQ(std::string(t.to_string().c_str()), "kept text");
    }
    script_value kept;
    ASSERT_TRUE(swf::get_global()->get_member(swf::string("kept"), &kept));
    ASSERT_NE(kept.to_object(), nullptr);
    EXPECT_EQ(kept.to_object()->get_members().size(), 0);
    EXPECT_EQ(swf::get_live_script_object_count(), objects_beside + 1);
  }
  EXPECT_EQ(swf::get_live_script_object_count(), objects_before);
}

// ---- scales and turn: the matrix a set keeps ----------------------------------------------

// One set of a scale or the turn on a placed clip draws what it drew before the values
// were kept: the matrix of the placement's own scales and turn with the one value changed.
TEST(SwfScaleAndRotation, OneSetOnAPlacedClipGivesTheMatrixOfThePlacement) {
  // Mirrored, scaled unevenly and turned.
  swfw::Matrix placement = swfw::Matrix::Translate(2000, 1000);
  placement.hasScale = placement.hasRotate = true;
  placement.scaleX = -1.5;
  placement.scaleY = 0.5;
  placement.rotateSkew0 = 0.25;
  placement.rotateSkew1 = -0.25;
  const struct {
    const char* property;
    double value;
  } sets[] = {{"_xscale", 50}, {"_yscale", -100}, {"_rotation", 30}};
  for (const auto& set : sets) {
    Played p(swftest::ClipScaledByScript({}, placement));
    p.root->advance(0.0f);
    swf::character* c = p.child("c");
    ASSERT_NE(c, nullptr);
    const swf::matrix before = c->get_matrix();
    float x = before.get_x_scale(), y = before.get_y_scale(), turn = before.get_rotation();
    const std::string name = set.property;
    if (name == "_xscale") x = static_cast<float>(set.value / 100.0);
    if (name == "_yscale") y = static_cast<float>(set.value / 100.0);
    if (name == "_rotation") turn = static_cast<float>(set.value * 0.017453292);
    c->set_member(swf::string(set.property), script_value(set.value));
    swf::matrix expected = before;
    expected.set_scale_rotation(x, y, turn);
    EXPECT_TRUE(c->get_matrix() == expected) << set.property;
  }
}

// A placement that changes the matrix's scales or turn is read from the matrix again; one
// that moves the clip only keeps what the script set.
TEST(SwfScaleAndRotation, APlacementThatTurnsOrScalesIsReadFromItsMatrix) {
  Played p(swftest::ClipScaledByScript({{"_yscale", -100}}));
  p.root->advance(0.0f);
  swf::character* c = p.child("c");
  ASSERT_NE(c, nullptr);
  auto read = [&](const char* name) {
    script_value v;
    EXPECT_TRUE(c->get_member(swf::string(name), &v)) << name;
    return v.to_number();
  };
  swf::matrix moved = c->get_matrix();
  moved.m_[0][2] += 400.0f;
  c->set_matrix(moved);
  EXPECT_NEAR(read("_yscale"), -100, 1e-3);
  EXPECT_NEAR(read("_rotation"), 0, 1e-3);

  swf::matrix turned;
  turned.set_scale_rotation(2.0f, 2.0f, static_cast<float>(90 * 0.017453292));
  c->set_matrix(turned);
  EXPECT_NEAR(read("_xscale"), 200, 1e-3);
  EXPECT_NEAR(read("_yscale"), 200, 1e-3);
  EXPECT_NEAR(read("_rotation"), 90, 1e-3);
}

}  // namespace
