// The browser's system (browser.cpp): files in memory and the console in
// buffers, filled and read by the host page between runs.
#pragma once

#include "common/stream.h"

#include <map>
#include <string>

// Forgets every file, the typed input and the console text.
void mem_reset();
// Puts a file of n bytes at path (relative to the current folder, "/"
// between names) and gives where its bytes go; its folders exist from then
// on.
char* mem_put(const std::string& path, size_t n);
// What is typed at the console, read until its end.
void mem_set_input(std::string typed);
// The files, by path, after a run.
const std::map<std::string, std::string>& mem_files();
// What the runs wrote on standard output or standard error.
const std::string& mem_console(console_stream stream);
// While a file is read, the host's Module.onProgress(bytes read, size) is
// called when it has one.
