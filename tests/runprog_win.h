// Windows helpers of the tests' process runner (runprog_win.cpp), for the
// tests that start the program themselves.
#pragma once

#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

std::wstring wide(const std::string& s);
std::string utf8(const std::wstring& w);
// The command line that gives exactly these arguments to a program that
// splits its line as CommandLineToArgvW does.
std::wstring command_line(const std::string& bin, const std::vector<std::string>& args);
// Starts QUOREL_BIN with args in cwd (empty: here), with these standard
// handles, which it inherits; flags go to CreateProcessW. The process's
// hProcess is null when it could not be started.
PROCESS_INFORMATION start_with_handles(const std::vector<std::string>& args, const std::string& cwd,
                                       HANDLE in, HANDLE out, HANDLE err, DWORD flags);
