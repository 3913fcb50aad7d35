// A Molden file read line by line: the read buffer, the line numbers,
// going back to the first line or one line back.
//
// A line is the bytes up to the next LF; one CR right before the LF is not
// part of it, every other byte is. The last line may lack its LF.
#pragma once

#include "os/read.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The read buffer grows by this much at a time.
constexpr size_t molden_chunk = 1 << 20;

struct molden_file {
  std::string path;
  os_file fd = no_file;      // the open file, or no_file when reading mem
  const char* mem = nullptr; // an in-memory file (fuzzing, tests)
  size_t mem_size = 0;
  size_t mem_pos = 0;
  uint64_t size = 0;       // bytes in the file; 0 when not known
  std::vector<char> buf;   // a window of the file holding the current line
  size_t len = 0;          // bytes of buf in use
  size_t cur = 0;          // next unread byte in buf
  size_t last = 0;         // where the line last returned begins
  bool eof = false;        // nothing is left to read into buf
  int64_t line_number = 0; // number of the line last returned
};

// Reads the open file fd (size bytes, 0 when not known), which f closes;
// path is for reports.
void open_molden(molden_file& f, const std::string& path, os_file fd, uint64_t size);
// Reads from size bytes at mem, which must outlive f; path is for reports.
void open_molden_mem(molden_file& f, const std::string& path, const char* mem, size_t size);
void close_molden(molden_file& f);

// The next line, or false at the end of the file. The view stays valid until
// the next read; the byte after its end can be read too.
bool next_line(molden_file& f, std::string_view& line);
// Back to the first line: the next read returns line 1.
void rewind_molden(molden_file& f);
// Makes the next read return the line last returned again.
void step_back(molden_file& f);

// True when the first 200 columns of line hold c / are blank or tabs only.
bool has_char_in_columns(std::string_view line, char c);
bool is_blank(std::string_view line);
