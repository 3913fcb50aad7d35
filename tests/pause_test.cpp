// The wait for ENTER at the end of a run: when it comes, and what it takes.
// With a console window of its own the program waits after a failure, a
// warning or several files (a drop whose window would close on them); after
// a typed path it waits in any case; otherwise (a shell's console, a pipe)
// it writes and reads nothing.
#include "driver/run.h"

#include <gtest/gtest.h>

namespace {

TEST(WaitAtEnd, WhenItComes) {
  const struct {
    int file_count, failed_count, warned_count;
    bool typed, own_console, wait;
  } cases[] = {
      {1, 0, 0, false, false, false}, {1, 0, 0, false, true, false}, {1, 1, 0, false, false, false},
      {1, 1, 0, false, true, true},   {1, 0, 0, true, false, true},  {1, 1, 0, true, false, false},
      {1, 1, 0, true, true, true},    {3, 1, 0, false, true, true},  {3, 0, 0, false, true, true},
      {3, 2, 1, false, false, false}, {1, 0, 1, false, true, true},  {1, 0, 1, false, false, false},
      {3, 0, 0, false, false, false}, {2, 0, 1, false, true, true},  {1, 0, 1, true, false, true},
  };
  for (const auto& c : cases) {
    run_tally t;
    t.file_count = c.file_count;
    t.failed_count = c.failed_count;
    t.warned_count = c.warned_count;
    t.typed = c.typed;
    EXPECT_EQ(wait_at_end(t, c.own_console), c.wait)
        << c.file_count << " files, " << c.failed_count << " failed, " << c.warned_count
        << " warned, typed " << c.typed << ", own console " << c.own_console;
  }
}

TEST(WaitEnter, AsksForEnterAndTakesOneLine) {
  sink con; // kept in its channel
  typed_input in;
  in.pending = "\r\nnot taken\n";
  wait_enter(con, in);
  EXPECT_EQ(con.ch.buf, " Press ENTER button to exit\r\n");
  EXPECT_EQ(in.pending, "not taken\n");
}

TEST(WaitEnter, AtTheEndOfInputDoesNotHang) {
  sink con;
  typed_input in;
  in.ended = true; // the end of input came at the prompt
  wait_enter(con, in);
  EXPECT_EQ(con.ch.buf, " Press ENTER button to exit\r\n");
}

} // namespace
