/*
 * Drives a Tcl/Tk interpreter through the C++ layer, in both directions. C++ sends commands in as
 * lists of words, and Tcl calls back into C++ through commands and variable write traces. Most
 * checks ask Tcl itself for the outcome, by cget, winfo or a photo's get. Interpreters built with
 * true have Tk's windows and need a display; those built with false are used for plain Tcl work.
 * Command and WriteTrace handles belong to the interpreter they were made in, and several tests
 * turn on which of the two goes first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tk/command.h"
#include "tk/interp.h"
#include "tk/photo.h"

namespace fs = std::filesystem;
namespace tk = tarvek::tk;

namespace {

// GoogleTest builds a new fixture object for each test, so widgets, variables and commands left by
// one test never reach the next.
class TkLayer : public ::testing::Test {
 protected:
  tk::Interp interp{true};
};

TEST_F(TkLayer, UserTextIsNeverRunAsScript) {
  const std::string marker = (std::filesystem::temp_directory_path() / "tarvek_pwned").string();
  // A marker left by an earlier run would fail the last check although nothing had been executed.
  std::filesystem::remove(marker);
  // Pasted into a script, these texts would run a command, unbalance the braces, read a variable
  // or end the command early. Passed as one word, each must come back unchanged.
  const std::vector<std::string> hostile = {"[exec touch " + marker + "]", "{", "}", "$env(HOME)",
                                            "\\", "\"", "a;b\nc", "[set x 1]"};
  for (const auto& text : hostile) {
    SCOPED_TRACE(text);
    interp.call({"wm", "title", ".", text});
    EXPECT_EQ(interp.call({"wm", "title", "."}), text);
    interp.call({"label", ".l", "-text", text});
    EXPECT_EQ(interp.call({".l", "cget", "-text"}), text);
    // Frees the path: creating a second .l in the next round would be a Tcl error.
    interp.call({"destroy", ".l"});
  }
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(TkLayer, TclErrorsCarryTclsMessage) {
  try {
    interp.call({"no_such_command", "x"});
    // Reached only if call() returns instead of throwing.
    FAIL() << "expected a TclError";
  } catch (const tk::TclError& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_command"), std::string::npos);
  }
  std::string message;
  // try_call() reports failure by returning false and filling the message, where call() throws.
  EXPECT_FALSE(interp.try_call({"expr", "1/0"}, &message));
  EXPECT_NE(message.find("divide by zero"), std::string::npos);
}

TEST_F(TkLayer, CommandsReceiveWordsAndCheckTheirCount) {
  std::vector<std::string> seen;
  {
    // The limits 1 and 2 count the words after the command's name: two arguments pass, while none
    // and three are refused before the lambda runs.
    tk::Command cmd(interp, "cxx_cmd", [&](const tk::Args& a) { seen = a; }, 1, 2);
    interp.call({"cxx_cmd", "[exec true]", "{"});
    EXPECT_EQ(seen, (std::vector<std::string>{"[exec true]", "{"}));
    std::string message;
    EXPECT_FALSE(interp.try_call({"cxx_cmd"}, &message));
    EXPECT_NE(message.find("wrong # args"), std::string::npos);
    EXPECT_FALSE(interp.try_call({"cxx_cmd", "a", "b", "c"}, &message));
  }
  // The command went with its owner.
  EXPECT_FALSE(interp.try_call({"cxx_cmd", "a"}));
}

TEST_F(TkLayer, ExceptionsBecomeTclErrors) {
  tk::Command cmd(interp, "throws", [](const tk::Args&) { throw std::runtime_error("engine said no"); });
  std::string message;
  EXPECT_FALSE(interp.try_call({"throws"}, &message));
  EXPECT_EQ(message, "engine said no");
}

TEST_F(TkLayer, CommandDeletedByTclIsForgotten) {
  auto cmd = std::make_unique<tk::Command>(interp, "gone", [](const tk::Args&) {});
  // Renaming a command to the empty name is how Tcl deletes it, so the command goes while its C++
  // owner still lives.
  interp.call({"rename", "gone", ""});
  EXPECT_FALSE(cmd->alive());
  cmd.reset();  // must not touch the deleted command
}

TEST_F(TkLayer, WriteTracesFireOnEveryWriteUntilRemoved) {
  int writes = 0;
  interp.set_var("watched", "a");
  {
    // The first value was set before the trace existed, so only "b" and "c" count: one write from
    // C++ and one from a script.
    tk::WriteTrace trace(interp, "watched", [&] { ++writes; });
    interp.set_var("watched", "b");
    interp.call({"set", "watched", "c"});
    EXPECT_EQ(writes, 2);
  }
  interp.set_var("watched", "d");
  EXPECT_EQ(writes, 2);
}

// A watcher that fails must reach the user whoever wrote the variable: Tk's
// scale drops the status of its own writes, so the failure goes out as a
// background error, once, and the write itself stands.
TEST_F(TkLayer, AFailingWatcherIsReportedAsABackgroundError) {
  std::vector<std::string> reported;
  // Tcl calls a background error handler with two words, the message and a dictionary of return
  // options; the first is kept.
  tk::Command record(interp, "record_bgerror", [&](const tk::Args& a) { reported.push_back(a[0]); }, 2, 2);
  // The empty path names this interpreter itself, not a child.
  interp.call({"interp", "bgerror", "", "record_bgerror"});
  // The entry and the scale share one variable, so each can act as its writer below.
  interp.call({"entry", ".e", "-textvariable", "watched"});
  interp.call({"scale", ".s", "-from", "0", "-to", "1000", "-variable", "watched"});
  interp.set_var("watched", "1");
  const auto broke = [] { throw std::runtime_error("watcher broke"); };
  // The writes build on one another: the entry appends 4 to the 3 before it, which makes 34, still
  // inside the scale's range of 0 to 1000. Then the scale writes 5 and C++ writes 6.
  const struct {
    const char* writer;
    std::function<void()> write;
    std::function<void()> watcher;
    const char* report;
  } cases[] = {
      {"script", [&] { EXPECT_EQ(interp.call({"set", "watched", "2"}), "2"); }, broke, "watcher broke"},
      {"C++", [&] { interp.set_var("watched", "3"); }, broke, "watcher broke"},
      {"entry", [&] { interp.call({".e", "insert", "end", "4"}); }, broke, "watcher broke"},
      {"scale", [&] { interp.call({".s", "set", "5"}); }, broke, "watcher broke"},
      {"not a std::exception", [&] { interp.set_var("watched", "6"); }, [] { throw 42; },
       "unknown error in watcher of \"watched\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.writer);
    reported.clear();
    // The trace lives for one round, so a single watcher is attached at each write.
    tk::WriteTrace trace(interp, "watched", c.watcher);
    c.write();
    // Tcl queues background errors for the event loop, so the handler has not run until events are
    // processed.
    interp.process_events();
    EXPECT_EQ(reported, std::vector<std::string>{c.report});
  }
  EXPECT_EQ(interp.get_var("watched"), "6");
}

TEST_F(TkLayer, PhotoTakesBufferSizeAndPixels) {
  // Four bytes a pixel, row after row: pixel (1, 0) is bytes 4 to 7, green, and pixel (1, 1) is
  // bytes 12 to 15.
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255};
  // No image called pic exists yet; the put creates it.
  tk::put_rgba(interp, "pic", rgba.data(), 2, 2);
  EXPECT_EQ(interp.call({"image", "width", "pic"}), "2");
  EXPECT_EQ(interp.call({"image", "height", "pic"}), "2");
  EXPECT_EQ(interp.call({"pic", "get", "1", "0"}), "0 255 0");
  EXPECT_EQ(interp.call({"pic", "get", "1", "1"}), "10 20 30");
}

// Cairo's word order (0xAARRGGBB in native byte order), rows wider than the
// image (stride), and the size of the photo following the latest put.
TEST_F(TkLayer, PhotoTakesNativeArgbWordsWithAStride) {
  // The third word of each row is padding. Row 1 starts at word 3, so ignoring the stride would
  // show the padding word at (0, 1). The word 0xFF0A141E reads as 10 20 30.
  std::vector<std::uint32_t> words = {0xFFFF0000u, 0xFF00FF00u, 0xDEADBEEFu,
                                      0xFF0000FFu, 0xFF0A141Eu, 0xDEADBEEFu};
  tk::put_argb32(interp, "argb", words.data(), 2, 2, 3);
  EXPECT_EQ(interp.call({"image", "width", "argb"}), "2");
  EXPECT_EQ(interp.call({"image", "height", "argb"}), "2");
  EXPECT_EQ(interp.call({"argb", "get", "0", "0"}), "255 0 0");
  EXPECT_EQ(interp.call({"argb", "get", "1", "0"}), "0 255 0");
  EXPECT_EQ(interp.call({"argb", "get", "0", "1"}), "0 0 255");
  EXPECT_EQ(interp.call({"argb", "get", "1", "1"}), "10 20 30");
  // 0x10, 0x20 and 0x30 are 16, 32 and 48.
  std::vector<std::uint32_t> one = {0xFF102030u};
  tk::put_argb32(interp, "argb", one.data(), 1, 1, 1);
  EXPECT_EQ(interp.call({"image", "width", "argb"}), "1");
  EXPECT_EQ(interp.call({"argb", "get", "0", "0"}), "16 32 48");
}

// A window a closed dialog uncovered is drawn again at once; a press made
// meanwhile waits for the event loop.
TEST_F(TkLayer, DrawNowRedrawsUncoveredWindowsButLeavesInputQueued) {
  interp.call({"frame", ".f", "-width", "200", "-height", "200"});
  interp.call({"pack", ".f"});
  interp.set_var("exposed", "0");
  interp.set_var("pressed", "0");
  interp.call({"bind", ".f", "<Expose>", "incr ::exposed"});
  interp.call({"bind", ".f", "<ButtonPress-1>", "incr ::pressed"});
  // Maps the frame and works off its first Expose events before the cover comes up.
  interp.call({"update"});
  interp.call({"toplevel", ".cover", "-width", "100", "-height", "100"});
  // Keeps the window manager from placing or decorating the cover, so it lands right on the
  // frame's corner.
  interp.call({"wm", "overrideredirect", ".cover", "1"});
  interp.call({"wm", "geometry", ".cover",
               "+" + interp.call({"winfo", "rootx", ".f"}) + "+" + interp.call({"winfo", "rooty", ".f"})});
  interp.call({"update"});
  // From here on only the exposure caused by removing the cover is counted.
  interp.set_var("exposed", "0");

  interp.call({"destroy", ".cover"});
  // With "tail" the press joins the end of the event queue instead of being handled inside this
  // call.
  interp.call({"event", "generate", ".f", "<ButtonPress-1>", "-when", "tail"});
  interp.draw_now();
  // Read before the event loop runs, so that a redraw done by process_events() is not credited to
  // draw_now().
  const std::string exposed = interp.get_var("exposed");
  EXPECT_EQ(interp.get_var("pressed"), "0");
  interp.process_events();
  EXPECT_EQ(interp.get_var("pressed"), "1");
  // Still zero after all events means that no Expose arrived at all, so there was nothing for
  // draw_now() to handle.
  if (interp.get_var("exposed") == "0") GTEST_SKIP() << "this display keeps covered windows' contents";
  EXPECT_NE(exposed, "0");
}

TEST(TkName, TheApplicationNameGivesTheMainWindowsClass) {
  // Tk makes the class from the name by raising its first letter, so sample gives Sample. The
  // patterns also accept a numbered name such as "sample #2".
  const struct {
    std::string name;
    const char* app_name;  // Tk numbers a name already taken on the display
    const char* window_class;
  } cases[] = {{"", "^tk( #[0-9]+)?$", "Tk"}, {"sample", "^sample( #[0-9]+)?$", "Sample"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tk::Interp interp(true, c.name);
    EXPECT_THAT(interp.call({"tk", "appname"}), ::testing::MatchesRegex(c.app_name));
    EXPECT_EQ(interp.call({"winfo", "class", "."}), c.window_class);
  }
}

TEST(TkList, QuotesElementsAsOneWordEach) {
  tk::Interp interp{false};
  // Spaces, a lone brace and an empty element each need quoting; unquoted, the empty one would
  // vanish between the separators. Tcl's own list parser then has to give back the same four.
  const std::string text = tk::list({"CSV (Comma delimited) files (.csv)", "*.csv", "{", ""});
  EXPECT_EQ(tk::split_list(interp, text),
            (std::vector<std::string>{"CSV (Comma delimited) files (.csv)", "*.csv", "{", ""}));
}

// Either side may go first: the handle or the interpreter it was made in.
// Run under AddressSanitizer, a handle that touched a deleted interpreter, or
// an interpreter that called into a destroyed handle, fails here.
TEST(TkTeardown, HandlesAndInterpretersGoInEitherOrder) {
  for (const bool interp_first : {false, true}) {
    SCOPED_TRACE(interp_first ? "interpreter first" : "handles first");
    int writes = 0;
    auto interp = std::make_unique<tk::Interp>(false);
    interp->set_var("watched", "a");
    auto trace = std::make_unique<tk::WriteTrace>(*interp, "watched", [&] { ++writes; });
    auto moved = std::make_unique<tk::WriteTrace>(*interp, "watched", [&] { ++writes; });
    tk::WriteTrace target;
    // The registration moves to target and must still fire once. With trace that makes two writes
    // for one set; a count of three would mean the moved-from handle fires as well.
    target = std::move(*moved);
    auto command = std::make_unique<tk::Command>(*interp, "cmd", [](const tk::Args&) {});
    interp->set_var("watched", "b");
    EXPECT_EQ(writes, 2);
    if (interp_first) {
      // Deleting the interpreter has to mark each handle dead, so that releasing them afterwards
      // leaves it alone.
      interp.reset();
      EXPECT_FALSE(trace->alive());
      EXPECT_FALSE(target.alive());
      EXPECT_FALSE(command->alive());
      trace.reset();
      command.reset();
      target = tk::WriteTrace();
    } else {
      trace.reset();
      command.reset();
      // Assigning an empty trace releases the one target held, so the write of "c" reaches no
      // watcher and the count stays at 2.
      target = tk::WriteTrace();
      interp->set_var("watched", "c");
      EXPECT_EQ(writes, 2);
      interp.reset();
    }
  }
}

// Tcl must encode file names in the locale's encoding (UTF-8 here, as on the
// user's desktop), or a name with letters beyond ASCII misses its file.
class TkEncoding : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir.parent_path()); }
  // The process id keeps parallel runs apart. The accented folder lies inside that one, which is
  // why TearDown() removes the parent.
  const fs::path dir = fs::temp_directory_path() / ("tarvek_encoding_" + std::to_string(::getpid())) / "données";
};

TEST_F(TkEncoding, FileNamesBeyondAsciiReachTheFileSystemIntact) {
  // The temporary stream closes at the end of the statement, so the file is complete before Tcl
  // looks for it. Its name mixes Cyrillic with an accented Latin letter, which Latin-1 cannot
  // hold.
  std::ofstream(dir / "точки é.csv") << "0.1,0.2\n";
  tk::Interp interp{false};
  EXPECT_EQ(interp.call({"encoding", "system"}), "utf-8");
  EXPECT_EQ(interp.call({"file", "exists", (dir / "точки é.csv").string()}), "1");
  std::string listed;
  // The check above encodes a name on its way to the file system; glob tests the way back,
  // decoding names read from the folder.
  EXPECT_TRUE(interp.try_call({"glob", "-directory", dir.string(), "-tails", "*"}, &listed)) << listed;
  EXPECT_EQ(tk::split_list(interp, listed), (std::vector<std::string>{"точки é.csv"}));
}

}  // namespace
