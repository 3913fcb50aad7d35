// Whole-program cases, one folder each under tests/cases:
//   args            the arguments, one a line (none when absent)
//   stdin           what is typed at the console (nothing when absent)
//   why             one line: what the case shows
//   folders         folders made in the fresh folder before the run, one a
//                   line (--output-dir writes there; an input may be in one:
//                   "co2.molden in/a.molden")
//   inputs          inputs shared with other cases, one a line: a file of
//                   tests/inputs or examples, and the name it takes here when
//                   another (co2.molden, or co2.molden a.molden)
//   expected.status, expected.stdout, expected.stderr
//   out/            every file the run must leave besides the inputs, byte
//                   for byte (empty or absent: none, no temporary file either),
//                   those in the folders of the case in out/FOLDER/
//   outputs         further files it must leave, shared with other cases,
//                   one a line as in inputs: a file of tests/outputs, and the
//                   name the run gives it when another (co2_fake.out, or
//                   co2_fake.out result.log)
//   expected.stderr.windows, ...  where the Windows program's differs (the
//                   system's words in a report): the Windows build's
//                   expectation in place of the common one
// Every other file of the folder is an input, copied into a fresh folder in
// which the program runs. A case that succeeds is run a second time with its
// Molden files turned to CR LF line ends, and must give the same bytes.
// QUOREL_UPDATE_GOLDEN=1 rewrites the expectations from the program's output
// (a shared output in tests/outputs, the others in out/).
#include "runprog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace {

const std::string casedir = std::string(QUOREL_SOURCE_DIR) + "/tests/cases";
// The shared inputs: the bundled examples, and the inputs of tests alone.
const std::vector<std::string> shared_input_dirs = {
    std::string(QUOREL_SOURCE_DIR) + "/examples", std::string(QUOREL_SOURCE_DIR) + "/tests/inputs"};
const std::string shared_output_dir = std::string(QUOREL_SOURCE_DIR) + "/tests/outputs";

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const std::string& n : list_dir(casedir))
    if (n.find('.') == std::string::npos)
      names.push_back(n);
  return names;
}

bool is_meta(const std::string& name) {
  return name == "args" || name == "stdin" || name == "why" || name == "out" || name == "inputs" ||
         name == "outputs" || name == "folders" || name.rfind("expected.", 0) == 0;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  size_t beg = 0;
  while (beg < text.size()) {
    size_t end = text.find('\n', beg);
    if (end == std::string::npos)
      end = text.size();
    v.push_back(text.substr(beg, end - beg));
    beg = end + 1;
  }
  return v;
}

std::string to_crlf(const std::string& s) {
  std::string t;
  for (char c : s) {
    if (c == '\n')
      t += '\r';
    t += c;
  }
  return t;
}

struct outcome {
  progrun run;
  std::map<std::string, std::string> made; // files left besides the inputs
};

// The shared files that the list file names ("FILE" or "FILE NAME"), each
// under the name it takes in the case and the path it is read from, the
// first of dirs that holds it.
std::map<std::string, std::string> shared_files(const std::string& list,
                                                const std::vector<std::string>& dirs) {
  std::map<std::string, std::string> files;
  for (const std::string& l : lines_of(read_file(list))) {
    size_t sp = l.find(' ');
    std::string from = l.substr(0, sp);
    std::string name = sp == std::string::npos ? from : l.substr(sp + 1);
    for (const std::string& d : dirs)
      if (exists(d + "/" + from)) {
        files[name] = d + "/" + from;
        break;
      }
    if (!files.count(name))
      ADD_FAILURE() << list << " names " << from << ", which no shared folder holds";
  }
  return files;
}

// The inputs of a case: its own files, and the shared ones it names.
std::map<std::string, std::string> case_inputs(const std::string& dir) {
  std::map<std::string, std::string> in = shared_files(dir + "/inputs", shared_input_dirs);
  for (const std::string& n : list_dir(dir))
    if (!is_meta(n))
      in[n] = dir + "/" + n;
  return in;
}

// The folders a case makes before its run.
std::vector<std::string> case_folders(const std::string& dir) {
  return lines_of(read_file(dir + "/folders"));
}

// The files a case must leave: those of out/ (and of out/FOLDER/ for its
// folders), and the shared ones it names.
std::map<std::string, std::string> case_outputs(const std::string& dir) {
  std::map<std::string, std::string> out = shared_files(dir + "/outputs", {shared_output_dir});
  std::set<std::string> folders;
  for (const std::string& f : case_folders(dir)) {
    folders.insert(f);
    for (const std::string& n : list_dir(dir + "/out/" + f))
      out[f + "/" + n] = dir + "/out/" + f + "/" + n;
  }
  for (const std::string& n : list_dir(dir + "/out"))
    if (!folders.count(n))
      out[n] = dir + "/out/" + n;
  return out;
}

outcome run_case(const std::string& dir, bool crlf) {
  std::string tmp = make_temp_dir();
  std::vector<std::string> folders = case_folders(dir);
  for (const std::string& f : folders)
    make_dir(tmp + "/" + f);
  std::set<std::string> inputs(folders.begin(), folders.end());
  for (const auto& [n, from] : case_inputs(dir)) {
    std::string bytes = read_file(from);
    bool molden = n.size() > 7 && n.compare(n.size() - 7, 7, ".molden") == 0;
    write_file(tmp + "/" + n, crlf && molden ? to_crlf(bytes) : bytes);
    inputs.insert(n);
  }
  progopts o;
  o.cwd = tmp;
  o.input = read_file(dir + "/stdin");
  outcome res;
  res.run = run_quorel(lines_of(read_file(dir + "/args")), o);
  for (const std::string& n : list_dir(tmp))
    if (!inputs.count(n))
      res.made[n] = read_file(tmp + "/" + n);
  for (const std::string& f : folders)
    for (const std::string& n : list_dir(tmp + "/" + f))
      if (!inputs.count(f + "/" + n))
        res.made[f + "/" + n] = read_file(tmp + "/" + f + "/" + n);
  remove_tree(tmp);
  return res;
}

// The expectation file of this build's system: NAME.windows when the build
// is for Windows and the case has one, else NAME.
std::string expectation(const std::string& dir, const std::string& name) {
  std::string own = dir + "/" + name + "." + QUOREL_CASE_SYSTEM;
  return exists(own) ? own : dir + "/" + name;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, Case) {
  std::string dir = casedir + "/" + GetParam();
  outcome res = run_case(dir, false);
  ASSERT_EQ(res.run.signal, 0) << "ended by a signal";

  if (std::getenv("QUOREL_UPDATE_GOLDEN")) {
    write_file(expectation(dir, "expected.status"), std::to_string(res.run.status) + "\n");
    write_file(expectation(dir, "expected.stdout"), res.run.out);
    write_file(expectation(dir, "expected.stderr"), res.run.err);
    std::map<std::string, std::string> shared = shared_files(dir + "/outputs", {shared_output_dir});
    std::string outdir = dir + "/out";
    remove_tree(outdir);
    for (const auto& [name, bytes] : res.made) {
      if (shared.count(name)) {
        write_file(shared[name], bytes);
        continue;
      }
      make_dir(outdir);
      size_t slash = name.find('/');
      if (slash != std::string::npos)
        make_dir(outdir + "/" + name.substr(0, slash));
      write_file(outdir + "/" + name, bytes);
    }
    GTEST_SKIP() << "expectations rewritten";
  }

  EXPECT_EQ(std::to_string(res.run.status) + "\n", read_file(expectation(dir, "expected.status")));
  EXPECT_EQ(res.run.out, read_file(expectation(dir, "expected.stdout")));
  EXPECT_EQ(res.run.err, read_file(expectation(dir, "expected.stderr")));
  std::map<std::string, std::string> want;
  for (const auto& [name, from] : case_outputs(dir))
    want[name] = read_file(from);
  EXPECT_EQ(res.made.size(), want.size()) << "files left behind differ";
  for (const auto& [name, bytes] : want) {
    auto it = res.made.find(name);
    ASSERT_NE(it, res.made.end()) << "missing " << name;
    EXPECT_EQ(it->second, bytes) << name;
  }

  if (res.run.status == 0) {
    outcome crlf = run_case(dir, true);
    EXPECT_EQ(crlf.run.status, 0) << "with CR LF line ends";
    EXPECT_EQ(crlf.run.out, res.run.out) << "with CR LF line ends";
    EXPECT_EQ(crlf.made, res.made) << "with CR LF line ends";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

} // namespace
