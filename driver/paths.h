#pragma once

#include "driver/options.h"

#include <string>
#include <string_view>

// The text without the blanks at its end.
std::string trim_blanks(std::string_view s);
// A path typed at the prompt: double quotes become blanks, blanks in front
// and behind are dropped.
std::string clean_typed_path(std::string_view line);
// The output path: the input path up to the last "." of its file name (the
// part after the last "/" or "\"), then "_fake.out"; with no dot there,
// "_fake.out" is appended to the whole path.
std::string output_name(std::string_view path);
// The output path: -o as given, else the name beside the input, made from
// the input's name as the system stores it (os_stored_name).
std::string output_path(const cmdline& cl, const std::string& path);
