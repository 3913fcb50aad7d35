// The browser's system (browser.cpp): the files' names and sizes (their
// bytes are the host's, Module.quorelFiles) and the console in buffers,
// filled and read by the host page between runs.
#pragma once

#include "common/stream.h"

#include <cstdint>
#include <map>
#include <string>

// Forgets every file, the typed input and the console text.
void mem_reset();
// A file of n bytes at path (relative to the current folder, "/" between
// names), whose bytes the host holds; its folders exist from then on.
// Gives the path as the program spells it in the host's calls.
const std::string& mem_put(const std::string& path, uint64_t n);
// What is typed at the console, read until its end.
void mem_set_input(std::string typed);
// The files' sizes, by path, after a run.
const std::map<std::string, uint64_t>& mem_files();
// What the runs wrote on standard output or standard error.
const std::string& mem_console(console_stream stream);
