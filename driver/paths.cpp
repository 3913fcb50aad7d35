/*
 * Turns what the user typed or passed as arguments into input files and the output path for each.
 * The functions work on text alone, except expand_files and output_path, which ask the system for
 * matching files and the stored name.
 */
#include "driver/paths.h"

#include "common/fail.h"
#include "os/os.h"

std::string trim_blanks(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ')
    --n;
  return std::string(s.substr(0, n));
}

std::string clean_typed_path(std::string_view line) {
  std::string s(line);
  // Blanks inside the path survive: "my file.molden" in quotes gives my file.molden.
  for (char& c : s)
    if (c == '"')
      c = ' ';
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : trim_blanks(std::string_view(s).substr(b));
}

std::string output_name(std::string_view path) {
  size_t sep = path.find_last_of("/\\");
  size_t namestart = sep == std::string_view::npos ? 0 : sep + 1;
  size_t dot = path.rfind('.');
  // A dot in a folder name does not count: dir.v2/water has its dot at 3 and its name at 7, so it
  // becomes dir.v2/water_fake.out.
  if (dot == std::string_view::npos || dot < namestart)
    return std::string(path) + "_fake.out";
  return std::string(path.substr(0, dot)) + "_fake.out";
}

std::string file_name_of(std::string_view path) {
  size_t sep = path.find_last_of("/\\");
  size_t start = sep == std::string_view::npos ? 0 : sep + 1;
  if (os_drive_letters && start == 0 && path.size() >= 2 && path[1] == ':')
    start = 2;
  return std::string(path.substr(start));
}

std::string in_folder(std::string_view dir, std::string_view name) {
  // An empty dir counts as ending in a separator, so name stays relative instead of landing in the
  // root folder.
  char last = dir.empty() ? os_folder_separator : dir.back();
  bool ends = last == '/' || last == os_folder_separator || (os_drive_letters && last == ':');
  return cat(dir, ends ? "" : std::string(1, os_folder_separator), name);
}

std::vector<file_arg> expand_files(const cmdline& cl) {
  std::vector<file_arg> files;
  for (const std::string& arg : cl.paths) {
    std::string why;
    std::vector<std::string> found = os_expand(arg, why);
    // A pattern without a match keeps its place in the list, so its failure is reported in turn
    // and the other files are still converted.
    if (found.empty())
      files.push_back({arg, cat("no file matches ", quoted(arg), why.empty() ? "" : ": ", why)});
    for (std::string& f : found)
      files.push_back({std::move(f), std::string()});
  }
  if (!cl.output.empty() && files.size() > 1)
    fail_command_line("option '-o' takes one Molden file, not ", files.size(), " (",
                      quoted(cl.paths[0]), " matches ", files.size(), ")");
  return files;
}

std::string output_path(const cmdline& cl, const std::string& path) {
  if (!cl.output.empty())
    return cl.output;
  std::string name = output_name(os_stored_name(path));
  // The input's folders are dropped here: in/a.molden with the folder out gives a_fake.out inside
  // out.
  return cl.output_dir.empty() ? name : in_folder(cl.output_dir, file_name_of(name));
}
