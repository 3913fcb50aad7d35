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
