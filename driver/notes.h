// What a run says on standard error about what it decided for a file: the
// unit of [INT] and the kind of the normal modes' vectors (notes), and a
// unit chosen against the file's layout (a warning).
#pragma once

#include "model/model.h"

#include <string>
#include <vector>

// The notes of a file written, each "quorel: note: PATH: ..." without its
// line end. Nothing is noted for a unit given with --int-unit.
std::vector<std::string> run_notes(const std::string& path, const model& m);
// True when a note asks the user to choose (the unit was assumed): a
// console window of its own then waits for ENTER, as after a warning.
bool notes_ask(const model& m);
// The warning, without "quorel: warning: ", for --int-unit=km/mol on a file
// laid out as a program writes it that writes atomic units; empty when
// there is none.
std::string unit_against_layout(const std::string& path, const model& m);
