// Conversions of files larger than 32-bit offsets reach: past 4 GiB on
// Linux, past 2 GiB under Windows (QUOREL_LARGE_BYTES). The file is sparse:
// the sections of a small water file, then a hole of NUL-filled lines of
// 1 MiB each, then [INT] at its very end, so that every section search from
// the first line that does not stop early reads all of it. It must convert
// to the same bytes as the file without the hole.
#include "runprog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

const char* head = "[Molden Format]\n"
                   "[Atoms] AU\n"
                   "O 1 8  0.000000  0.000000  0.221664\n"
                   "H 2 1  0.000000  1.430900 -0.886658\n"
                   "H 3 1  0.000000 -1.430900 -0.886658\n"
                   "[FREQ]\n"
                   "1648.4\n"
                   "3856.9\n"
                   "3960.5\n"
                   "[FR-NORM-COORD]\n"
                   "vibration 1\n"
                   " 0.000000  0.000000 -0.070000\n"
                   " 0.000000  0.420000  0.560000\n"
                   " 0.000000 -0.420000  0.560000\n"
                   "vibration 2\n"
                   " 0.000000  0.000000  0.050000\n"
                   " 0.000000  0.580000 -0.400000\n"
                   " 0.000000 -0.580000 -0.400000\n"
                   "vibration 3\n"
                   " 0.000000  0.070000  0.000000\n"
                   " 0.000000 -0.560000  0.430000\n"
                   " 0.000000 -0.560000 -0.430000\n";
const char* tail = "[INT]\n"
                   "1.234567\n"
                   "0.052000\n"
                   "0.910000\n";

// head, then NUL lines up to hole bytes after it (each ending in LF, the
// bytes before the LF never written), then tail.
bool write_sparse(const std::string& path, uint64_t hole) {
  std::ofstream out(path, std::ios::binary);
  std::string h = head;
  out.write(h.data(), static_cast<std::streamsize>(h.size()));
  const uint64_t line = uint64_t{1} << 20;
  for (uint64_t end = line; end <= hole; end += line) {
    out.seekp(static_cast<std::streamoff>(h.size() + end - 1));
    out.put('\n');
  }
  out.seekp(static_cast<std::streamoff>(h.size() + hole));
  std::string t = tail;
  out.write(t.data(), static_cast<std::streamsize>(t.size()));
  out.close();
  return static_cast<bool>(out);
}

TEST(LargeFile, IntensitiesAtTheEndOfASparseFile) {
  const uint64_t hole = QUOREL_LARGE_BYTES;
  tempdir small, large;
  write_file(small.path + "/w.molden", std::string(head) + tail);
  ASSERT_TRUE(write_sparse(large.path + "/w.molden", hole));
  progopts os, ol;
  os.cwd = small.path;
  ol.cwd = large.path;
  progrun want = run_quorel({"w.molden"}, os);
  ASSERT_EQ(want.status, 0) << want.err;
  // The intensities are read: the row is there, and none is left at zero.
  std::string expected = read_file(small.path + "/w_fake.out");
  size_t row = expected.find(" IR Inten    --");
  ASSERT_NE(row, std::string::npos) << expected;
  std::string ints = expected.substr(row, expected.find('\n', row) - row);
  EXPECT_EQ(ints.find(" 0.0000"), std::string::npos) << ints;

  progrun got = run_quorel({"w.molden"}, ol);
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.out, want.out);
  EXPECT_EQ(got.err, want.err);
  EXPECT_TRUE(read_file(large.path + "/w_fake.out") == expected) << "the outputs differ";
}

} // namespace
