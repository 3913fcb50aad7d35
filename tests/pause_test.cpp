// The wait after a failed run, for either answer of the own-console check
// (and when a run that succeeded waits):
// with a console window of its own the program asks for ENTER and takes one
// line; otherwise (a shell's console, a pipe) it writes and reads nothing.
#include "driver/run.h"

#include <gtest/gtest.h>

namespace {

TEST(PauseAfterFailure, OwnConsoleAsksForEnterAndTakesOneLine) {
  sink con; // kept in its channel
  typed_input in;
  in.pend = "\r\nnot taken\n";
  EXPECT_TRUE(pause_after_failure(con, in, true));
  EXPECT_EQ(con.ch.buf, " Press ENTER button to exit\r\n");
  EXPECT_EQ(in.pend, "not taken\n");
}

TEST(PauseAfterFailure, OwnConsoleAtTheEndOfInputDoesNotHang) {
  sink con;
  typed_input in;
  in.ended = true; // the end of input came at the prompt
  EXPECT_TRUE(pause_after_failure(con, in, true));
  EXPECT_EQ(con.ch.buf, " Press ENTER button to exit\r\n");
}

TEST(PauseAfterFailure, SharedConsoleNeitherAsksNorReads) {
  sink con;
  typed_input in;
  in.pend = "\r\nnot taken\n";
  EXPECT_FALSE(pause_after_failure(con, in, false));
  EXPECT_EQ(con.ch.buf, "");
  EXPECT_EQ(in.pend, "\r\nnot taken\n");
}

// After a success: a typed path waits; a drop (a console of its own) waits
// only when there were warnings; a shell's console never.
TEST(WaitAfterSuccess, TypedOrWarnedOnItsOwnConsole) {
  const struct {
    bool typed, own_console, warned, wait;
  } cases[] = {
      {true, false, false, true},   {true, true, false, true},   {true, false, true, true},
      {false, true, true, true},    {false, true, false, false}, {false, false, true, false},
      {false, false, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wait_after_success(c.typed, c.own_console, c.warned), c.wait)
        << c.typed << c.own_console << c.warned;
}

} // namespace
