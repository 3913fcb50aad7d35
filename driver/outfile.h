// The output file is written under a temporary name in its own directory
// and renamed onto its path only when it is complete, so that a run that
// stops early leaves no partial file and an earlier file of that name stays
// as it was.
#pragma once

#include "gaussian_log/fields.h"

#include <string>

// Creates the temporary file exclusively and makes out write to it.
void create_output(channel& out, const std::string& log_path, std::string& tmp);
// Writes what is left, closes the file and renames it onto log_path.
void finish_output(channel& out, const std::string& log_path, const std::string& tmp);
