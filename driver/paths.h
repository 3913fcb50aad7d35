#pragma once

#include "driver/options.h"

#include <string>
#include <string_view>
#include <vector>

// The text without the blanks at its end.
std::string trim_blanks(std::string_view s);
// A path typed at the prompt: double quotes become blanks, blanks in front
// and behind are dropped.
std::string clean_typed_path(std::string_view line);
// The output path: the input path up to the last "." of its file name (the
// part after the last "/" or "\"), then "_fake.out"; with no dot there,
// "_fake.out" is appended to the whole path.
std::string output_name(std::string_view path);
// The name in path after its folders: after the last "/" or "\" (and, on
// Windows, after a drive, "C:").
std::string file_name_of(std::string_view path);
// name in the folder dir: dir, the system's separator unless dir ends in
// one (or is a drive, "C:"), and name.
std::string in_folder(std::string_view dir, std::string_view name);
// A file argument: the Molden file, or the report of a pattern that names
// none (on Windows, where the program expands * and ?).
struct file_arg {
  std::string path;     // as given, or a file that the pattern matches
  std::string no_match; // the report when the pattern matches no file
};
// The command line's Molden files, their patterns expanded (os_expand), in
// order. -o with more than one file is a wrong command line.
std::vector<file_arg> expand_files(const cmdline& cl);
// The output path: -o as given, else the name made from the input's name
// as the system stores it (os_stored_name): beside the input, or in the
// folder of --output-dir.
std::string output_path(const cmdline& cl, const std::string& path);
