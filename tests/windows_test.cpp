// The Windows program on Windows paths, devices, consoles and other
// programs' open files. Every run either writes the complete file, or
// reports, leaves no temporary file and keeps an earlier output as it was.
#include "runprog.h"
#include "runprog_win.h"

#include "os/os.h"
#include "quorel_version.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const std::string source = QUOREL_SOURCE_DIR;
const std::string co2 = read_file(source + "/examples/co2.molden");
const std::string co2_out = read_file(source + "/tests/outputs/co2_fake.out");
const std::string earlier = "an earlier output file\r\n";

std::string written_line(const std::string& log) {
  return "\r\n Fake Gaussian output file has been written to " + log + " in current folder\r\n";
}

bool ends_with(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// ---------------------------------------------------------------------------

// Names outside any code page, given on the command line and typed at the
// prompt (as UTF-8 bytes from a pipe).
TEST(Unicode, PathsConvertEndToEnd) {
  tempdir d;
  const std::string sub = "donn\xc3\xa9"
                          "es";                     // données
  const std::string name = "\xe6\xb0\xb4 1.molden"; // 水 1.molden
  const std::string log = sub + "\\\xe6\xb0\xb4 1_fake.out";
  make_dir(d.path + "\\" + sub);
  write_file(d.path + "\\" + sub + "\\" + name, co2);
  progopts o;
  o.cwd = d.path;
  // The unit given: no note on standard error.
  progrun r = run_quorel({"--int-unit=au", sub + "\\" + name}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(ends_with(r.out, written_line(log))) << r.out;
  EXPECT_EQ(read_file(d.path + "\\" + log), co2_out);
  EXPECT_EQ(list_dir(d.path + "\\" + sub),
            (std::vector<std::string>{name, "\xe6\xb0\xb4 1_fake.out"}));

  remove_tree(d.path + "\\" + log);
  o.input = "\"" + sub + "\\" + name + "\"\r\n\r\n";
  r = run_quorel({}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(written_line(log)), std::string::npos) << r.out;
  EXPECT_EQ(read_file(d.path + "\\" + log), co2_out);
}

// Either separator, both mixed, and a drive-relative path: the output and
// its temporary file go into the input's folder.
TEST(Separators, OutputBesideTheInput) {
  tempdir d;
  make_dir(d.path + "\\a");
  make_dir(d.path + "\\a\\b");
  const std::string drive = d.path.substr(0, 2); // the temporary folder's drive, "C:"
  ASSERT_EQ(drive[1], ':');
  struct scase {
    std::string arg, log, folder;
  };
  const scase cases[] = {
      {"a\\w.molden", "a\\w_fake.out", "\\a"},
      {"a/w.molden", "a/w_fake.out", "\\a"},
      {"a\\b/w.molden", "a\\b/w_fake.out", "\\a\\b"},
      {"a/b\\w.molden", "a/b\\w_fake.out", "\\a\\b"},
      {"a\\b.d\\w", "a\\b.d\\w_fake.out", "\\a\\b.d"},
      {drive + "w.molden", drive + "w_fake.out", ""},
      {d.path + "/a\\w.molden", d.path + "/a\\w_fake.out", "\\a"},
  };
  make_dir(d.path + "\\a\\b.d");
  for (const scase& c : cases) {
    std::string in = d.path + c.folder + "\\" + (c.arg.back() == 'w' ? "w" : "w.molden");
    write_file(in, co2);
    progopts o;
    o.cwd = d.path;
    progrun r = run_quorel({c.arg}, o);
    EXPECT_EQ(r.status, 0) << c.arg << ": " << r.err;
    EXPECT_TRUE(ends_with(r.out, written_line(c.log))) << c.arg << ": " << r.out;
    EXPECT_EQ(read_file(d.path + c.folder + "\\w_fake.out"), co2_out) << c.arg;
    EXPECT_FALSE(has_tmp(d.path + c.folder)) << c.arg;
    remove_tree(d.path + c.folder + "\\w_fake.out");
    remove_tree(in);
  }
}

// The temporary file is made in the output's folder, whichever separator
// ends it, and in the current folder of the drive for "C:name".
TEST(Separators, TemporaryFileInTheOutputsFolder) {
  tempdir d;
  make_dir(d.path + "\\sub");
  wchar_t old[4096];
  GetCurrentDirectoryW(4096, old);
  ASSERT_TRUE(SetCurrentDirectoryW(wide(d.path).c_str()));
  const std::string drive = d.path.substr(0, 2);
  struct tcase {
    std::string log, folder;
  };
  const tcase cases[] = {
      {d.path + "\\sub\\x_fake.out", d.path + "\\sub"},
      {d.path + "\\sub/x_fake.out", d.path + "\\sub"},
      {"sub/x_fake.out", d.path + "\\sub"},
      {drive + "x_fake.out", d.path},
      {"x_fake.out", d.path},
  };
  for (const tcase& c : cases) {
    std::string why;
    os_output* out = os_create_temp(c.log, why);
    ASSERT_TRUE(out) << c.log << ": " << why;
    EXPECT_TRUE(has_tmp(c.folder)) << c.log;
    EXPECT_FALSE(has_tmp(c.folder == d.path ? d.path + "\\sub" : d.path)) << c.log;
    os_discard(out);
    EXPECT_FALSE(has_tmp(c.folder)) << c.log;
  }
  SetCurrentDirectoryW(old);
}

// Paths of more than 260 characters, absolute, with either separator, and
// with a dot in a folder name and none in the file's.
TEST(LongPaths, AreUsedWhole) {
  tempdir d;
  for (const char* sep : {"\\", "/"}) {
    std::string sub = d.path;
    for (int i = 0; i < 6; ++i) {
      sub += sep + std::string(50, static_cast<char>(*sep == '/' ? 'a' + i : 'A' + i)) + ".d";
      make_dir(sub);
    }
    std::string path = sub + sep + "water";
    ASSERT_GT(path.size(), 300u);
    write_file(path, co2);
    ASSERT_TRUE(exists(path));
    progrun r = run_quorel({path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ends_with(r.out, written_line(path + "_fake.out"))) << r.out;
    EXPECT_EQ(read_file(path + "_fake.out"), co2_out);
    EXPECT_EQ(list_dir(sub), (std::vector<std::string>{"water", "water_fake.out"}));
  }
}

// Reports in the system's words, and in the program's where the system's
// are unclear: a missing file or folder, a folder, devices by their
// reserved names (with an extension too), a named pipe. Paths are shown
// whole, accents included.
TEST(Inputs, ReportsInWindowsWords) {
  tempdir d;
  make_dir(d.path + "\\dir.molden");
  std::wstring pipename = L"\\\\.\\pipe\\quorel-test-" + std::to_wstring(GetCurrentProcessId());
  HANDLE pipe = CreateNamedPipeW(pipename.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 4, 4096,
                                 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const std::string these =
      "C:\\Users\\student\\OneDrive - Universit\xc3\xa9\\Documents\\Th\xc3\xa8se"
      "\\calculs\\benz\xc3\xa8ne_freq.molden";
  auto device = [](const std::string& dev) {
    return dev + " is the name of a device on Windows, in every folder and with any extension, "
                 "not of a file";
  };
  struct icase {
    std::string arg, reason;
  };
  const icase cases[] = {
      {"absent.molden", "The system cannot find the file specified"},
      {these, "The system cannot find the path specified"},
      {"dir.molden", "it is a folder, not a file"},
      {"NUL", device("NUL")},
      {"nul", device("NUL")},
      {"CON", device("CON")},
      {"COM1", device("COM1")},
      {"aux.molden", device("AUX")},
      {"sub\\Nul .molden", device("NUL")},
      {utf8(pipename), "it is a pipe, not a file"},
  };
  for (const icase& c : cases) {
    progopts o;
    o.cwd = d.path;
    progrun r = run_quorel({c.arg}, o);
    EXPECT_EQ(r.status, 1) << c.arg << ": " << r.err;
    EXPECT_EQ(r.err, "cannot open '" + c.arg + "': " + c.reason + "\r\n") << c.arg;
    EXPECT_EQ(list_dir(d.path), std::vector<std::string>{"dir.molden"}) << c.arg;
  }
  CloseHandle(pipe);
}

// A folder that cannot be written: the report says so and, at a prompt
// (no console of its own), names --output-dir.
TEST(Outputs, UnwritableFolderNamesOutputDir) {
  // As root under Wine, /sys refuses new files all the same; on Windows
  // the system folder refuses them to a user who is no administrator.
  std::string folder = "Z:\\sys";
  if (!under_wine()) {
    wchar_t sys[MAX_PATH];
    GetSystemDirectoryW(sys, MAX_PATH);
    folder = utf8(sys);
  }
  std::wstring probe = wide(folder + "\\quorel-probe.tmp");
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    DeleteFileW(probe.c_str());
    GTEST_SKIP() << folder << " can be written here";
  }
  tempdir d;
  write_file(d.path + "\\t.molden", co2);
  progopts o;
  o.cwd = d.path;
  progrun r = run_quorel({"t.molden", "-o", folder + "\\t_fake.out"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "cannot create '" + folder +
                       "\\t_fake.out': the folder cannot be written (Access is denied); "
                       "--output-dir DIR (-d DIR) writes the output to a folder you can write\r\n");
  EXPECT_EQ(list_dir(d.path), std::vector<std::string>{"t.molden"});
  r = run_quorel({"t.molden", "--output-dir", folder}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the folder cannot be written (Access is denied)"), std::string::npos)
      << r.err;
  EXPECT_EQ(list_dir(d.path), std::vector<std::string>{"t.molden"});
}

// Wildcards, which cmd and PowerShell pass as they are: the files that
// match, sorted without regard to case, folders left out, the pattern's
// folder kept in front; a pattern that matches no file is a failed file
// whose report names it, and the others are converted all the same.
TEST(Wildcards, ExpandToTheFilesThatMatch) {
  tempdir d;
  write_file(d.path + "\\b.molden", co2);
  write_file(d.path + "\\A.molden", co2);
  write_file(d.path + "\\c.mol", co2);
  make_dir(d.path + "\\d.molden");
  make_dir(d.path + "\\sub");
  write_file(d.path + "\\sub\\e.molden", co2);
  progopts o;
  o.cwd = d.path;
  progrun r = run_quorel({"*.molden", "sub\\?.molden"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  size_t a = r.out.find(" Converting A.molden\r\n"), b = r.out.find(" Converting b.molden\r\n"),
         e = r.out.find(" Converting sub\\e.molden\r\n");
  EXPECT_TRUE(a < b && b < e && e != std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 3 files: 3 written, none failed\r\n"), std::string::npos) << r.out;
  for (const char* out : {"\\A_fake.out", "\\b_fake.out", "\\sub\\e_fake.out"})
    EXPECT_EQ(read_file(d.path + out), read_file(QUOREL_SOURCE_DIR "/tests/outputs/co2_fake.out"))
        << out;
  EXPECT_FALSE(exists(d.path + "\\c_fake.out"));

  const struct {
    const char* arg;
    const char* report;
  } none[] = {
      {"x*.molden", "no file matches 'x*.molden'"},
      {"d*", "no file matches 'd*': only folders match"},
      {"s?b", "no file matches 's?b': only folders match"},
      {"s*\\e.molden", "no file matches 's*\\e.molden': * and ? match in the name of a file only, "
                       "not in the names of folders"},
      {"none\\*.molden",
       "no file matches 'none\\*.molden': The system cannot find the path specified"},
  };
  for (const auto& c : none) {
    r = run_quorel({c.arg, "--int-unit=au", "c.mol"}, o); // no note of the unit
    EXPECT_EQ(r.status, 1) << c.arg;
    EXPECT_EQ(r.err, std::string(c.report) + "\r\n") << c.arg;
    EXPECT_NE(r.out.find(std::string(" 2 files: 1 written, 1 failed: '") + c.arg + "'\r\n"),
              std::string::npos)
        << r.out;
  }
  // -o takes one file, whatever a pattern gives.
  r = run_quorel({"-o", "x.out", "*.molden"}, o);
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(exists(d.path + "\\x.out"));
}

// "/?" asks for the usage, as "--help" does; after "--" it is a file name
// (a pattern).
TEST(Options, SlashQuestionMarkIsHelp) {
  progrun help = run_quorel({"--help"});
  progrun r = run_quorel({"/?"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, help.out);
  EXPECT_EQ(r.err, "");
  r = run_quorel({"x.molden", "/?"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, help.out);
  r = run_quorel({"--", "/?"}); // a pattern then, which matches nothing
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("no file matches '/?'", 0), 0u) << r.err;
}

// Dots and blanks that end a file name are not stored: the output name is
// made from the name the file has.
TEST(Paths, TrailingDotsAndBlanks) {
  const struct {
    const char* path;
    const char* stored;
  } names[] = {
      {"co2.molden.", "co2.molden"},
      {"co2.molden. . ", "co2.molden"},
      {"d.x\\co2.molden  ", "d.x\\co2.molden"},
      {"d.x/co2...", "d.x/co2"},
      {"C:co2.", "C:co2"},
      {"co2.molden", "co2.molden"},
      {"..", ".."},
      {"d\\.", "d\\."},
      {"d\\..", "d\\.."},
      {"\\\\?\\C:\\co2.molden.", "\\\\?\\C:\\co2.molden."},
  };
  for (const auto& n : names)
    EXPECT_EQ(os_stored_name(n.path), n.stored) << n.path;

  tempdir d;
  write_file(d.path + "\\co2.molden", co2);
  for (const char* arg : {"co2.molden.", "co2.molden . .", "co2.molden  "}) {
    progopts o;
    o.cwd = d.path;
    progrun r = run_quorel({arg}, o);
    EXPECT_EQ(r.status, 0) << arg << ": " << r.err;
    EXPECT_TRUE(ends_with(r.out, written_line("co2_fake.out"))) << arg << ": " << r.out;
    EXPECT_EQ(read_file(d.path + "\\co2_fake.out"), co2_out) << arg;
    EXPECT_EQ(list_dir(d.path), (std::vector<std::string>{"co2.molden", "co2_fake.out"})) << arg;
    remove_tree(d.path + "\\co2_fake.out");
  }
}

// An output name that is a device is written in place: nothing appears in
// the folder, no temporary file either. -o - writes the output on standard
// output.
TEST(Targets, DeviceWrittenInPlaceAndStandardOutput) {
  tempdir d;
  write_file(d.path + "\\t.molden", co2);
  for (const char* dev : {"NUL", "nul"}) {
    progopts o;
    o.cwd = d.path;
    progrun r = run_quorel({"t.molden", "-o", dev}, o);
    EXPECT_EQ(r.status, 0) << dev << ": " << r.err;
    EXPECT_TRUE(ends_with(r.out, written_line(dev))) << r.out;
    EXPECT_EQ(list_dir(d.path), std::vector<std::string>{"t.molden"}) << dev;
  }
  progopts o;
  o.cwd = d.path;
  progrun r = run_quorel({"-o", "-", "--int-unit=au", "t.molden"}, o); // no note after the line
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, co2_out);
  EXPECT_TRUE(ends_with(r.err, written_line("standard output"))) << r.err;
  EXPECT_EQ(list_dir(d.path), std::vector<std::string>{"t.molden"});
}

// An earlier output held open by another program (a viewer or an editor,
// with any of the sharing modes), or read-only: the run is refused with a
// report, the earlier file kept, no temporary file left. Once the viewer
// lets go, the file is replaced.
TEST(Replace, EarlierFileHeldOpenOrReadOnlyIsKept) {
  tempdir d;
  write_file(d.path + "\\t.molden", co2);
  write_file(d.path + "\\t_fake.out", earlier);
  std::wstring log = wide(d.path + "\\t_fake.out");
  progopts o;
  o.cwd = d.path;
  const DWORD R = FILE_SHARE_READ, W = FILE_SHARE_WRITE, D = FILE_SHARE_DELETE;
  for (DWORD share : {DWORD(0), R, W, R | W, D, R | D, W | D, R | W | D}) {
    HANDLE viewer =
        CreateFileW(log.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(viewer, INVALID_HANDLE_VALUE) << share;
    progrun r = run_quorel({"t.molden"}, o);
    CloseHandle(viewer);
    EXPECT_FALSE(has_tmp(d.path)) << share;
    EXPECT_EQ(r.status, 1) << share;
    EXPECT_EQ(r.err, "cannot write 't_fake.out': the file is open in another program\r\n") << share;
    EXPECT_EQ(read_file(d.path + "\\t_fake.out"), earlier) << share;
  }

  ASSERT_TRUE(SetFileAttributesW(log.c_str(), FILE_ATTRIBUTE_READONLY));
  progrun r = run_quorel({"t.molden"}, o);
  SetFileAttributesW(log.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "cannot write 't_fake.out': the file is read-only\r\n");
  EXPECT_FALSE(has_tmp(d.path));
  EXPECT_EQ(read_file(d.path + "\\t_fake.out"), earlier);

  r = run_quorel({"t.molden"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(d.path + "\\t_fake.out"), co2_out);
  EXPECT_EQ(list_dir(d.path), (std::vector<std::string>{"t.molden", "t_fake.out"}));
}

// The same file under other spellings; NUL bytes name nothing.
TEST(Paths, SameFileAndNulBytes) {
  tempdir d;
  write_file(d.path + "\\a.txt", "a");
  write_file(d.path + "\\b.txt", "a");
  const std::string a = d.path + "\\a.txt";
  EXPECT_TRUE(os_same_file(a, a));
  EXPECT_TRUE(os_same_file(a, d.path + "/a.txt"));
  EXPECT_TRUE(os_same_file(a, d.path + "\\.\\a.txt"));
  EXPECT_TRUE(os_same_file(a, d.path + "\\A.TXT"));
  EXPECT_FALSE(os_same_file(a, d.path + "\\b.txt"));
  EXPECT_FALSE(os_same_file(a, d.path + "\\missing.txt"));
  const std::string withnul = a + std::string("\0x", 2);
  EXPECT_FALSE(os_is_file(withnul));
  EXPECT_FALSE(os_is_dir(d.path + std::string("\0", 1)));
  EXPECT_FALSE(os_same_file(a, withnul));
  uint64_t size = 0;
  std::string why;
  EXPECT_EQ(os_open_read(withnul, size, why), no_file);
  EXPECT_TRUE(os_is_file(a));
  EXPECT_TRUE(os_is_dir(d.path));
}

// The version information and the icon of quorel.exe, read back as
// Explorer reads them.
TEST(Resources, VersionIconAndManifest) {
  std::wstring bin = wide(QUOREL_BIN);
  DWORD ignored = 0;
  DWORD n = GetFileVersionInfoSizeW(bin.c_str(), &ignored);
  ASSERT_GT(n, 0u) << GetLastError();
  std::vector<char> info(n);
  ASSERT_TRUE(GetFileVersionInfoW(bin.c_str(), 0, n, info.data()));
  auto text = [&](const char* name) {
    std::wstring key = L"\\StringFileInfo\\040904B0\\" + wide(name);
    void* p = nullptr;
    UINT len = 0;
    if (!VerQueryValueW(info.data(), key.c_str(), &p, &len) || !p || len == 0)
      return std::string("(none)");
    return utf8(static_cast<const wchar_t*>(p));
  };
  EXPECT_EQ(text("ProductVersion"), QUOREL_VERSION);
  EXPECT_EQ(text("FileVersion"), QUOREL_VERSION);
  EXPECT_EQ(text("ProductName"), "Quorel");
  EXPECT_EQ(text("OriginalFilename"), "quorel.exe");
  // Explorer shows FileDescription as the program's name (Task Manager,
  // "Open with"): the name alone, not cut.
  EXPECT_EQ(text("FileDescription"), "Quorel");
  EXPECT_EQ(text("CompanyName"), "Quorel authors");
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
  ASSERT_EQ(fixed->dwSignature, 0xfeef04bdu);
  std::string dotted = std::to_string(HIWORD(fixed->dwProductVersionMS)) + "." +
                       std::to_string(LOWORD(fixed->dwProductVersionMS));
  EXPECT_EQ(std::string(QUOREL_VERSION).rfind(dotted, 0), 0u) << dotted;
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  // The icon, in the sizes Explorer asks for.
  HMODULE exe = LoadLibraryExW(bin.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr) << GetLastError();
  for (int size : {16, 32, 48, 256}) {
    HICON icon = static_cast<HICON>(
        LoadImageW(exe, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    EXPECT_NE(icon, nullptr) << size;
    ICONINFO ii;
    if (icon && GetIconInfo(icon, &ii)) {
      BITMAP bm;
      GetObjectW(ii.hbmColor, sizeof bm, &bm);
      EXPECT_EQ(bm.bmWidth, size);
      DeleteObject(ii.hbmColor);
      DeleteObject(ii.hbmMask);
    }
    if (icon)
      DestroyIcon(icon);
  }

  // The application manifest, where the loader reads it.
  HRSRC found = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "no RT_MANIFEST 1";
  HGLOBAL loaded = LoadResource(exe, found);
  ASSERT_NE(loaded, nullptr);
  std::string manifest(static_cast<const char*>(LockResource(loaded)), SizeofResource(exe, found));
  for (const char* want : {
           "<requestedExecutionLevel level=\"asInvoker\"",
           "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<",
           "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8<",
           "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>", // Windows 7
           "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>", // Windows 8
           "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>", // Windows 8.1
           "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>", // Windows 10, 11
           "version=\"" QUOREL_VERSION ".",
       })
    EXPECT_NE(manifest.find(want), std::string::npos) << want;
  FreeLibrary(exe);
}

// ---------------------------------------------------------------------------
// Interrupts from the console

// A Molden file large enough that a conversion takes a while.
std::string large_molden() {
  std::string s = "[Molden Format]\n[Atoms] AU\n";
  const long atom_count = 200000;
  for (long k = 1; k <= atom_count; ++k)
    s += "C " + std::to_string(k) + " 6 0.5 -1.25 2.0\n";
  s += "[FREQ]\n";
  for (int i = 1; i <= 6; ++i)
    s += std::to_string(100 * i) + ".5\n";
  s += "[FR-NORM-COORD]\n";
  for (int i = 1; i <= 6; ++i) {
    s += "vibration " + std::to_string(i) + "\n";
    for (long v = 0; v < atom_count; ++v)
      s += "-0.125 -0.125 0.25\n";
  }
  return s;
}

// The program started on this process's console, in a process group of
// its own when group, its output thrown away.
PROCESS_INFORMATION start_on_console(const std::vector<std::string>& args, const std::string& cwd,
                                     bool group) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &sa, OPEN_EXISTING, 0, nullptr);
  PROCESS_INFORMATION pi =
      start_with_handles(args, cwd, nul, nul, nul, group ? CREATE_NEW_PROCESS_GROUP : 0);
  CloseHandle(nul);
  return pi;
}

// This process takes Ctrl+C itself and goes on.
BOOL WINAPI ignore_ctrl(DWORD) { return TRUE; }

// Sends event to every process of the console while a large file is
// converted, at a few moments after the temporary file appears: the handler
// removes the temporary file, the program ends as interrupted
// (0xC000013A), the earlier output stays as it was.
void interrupt_during_conversion(DWORD event, const char* what) {
  // A console to send the events on. A program that Wine starts from a
  // Unix shell without a terminal has a console handle that is no console;
  // a new one replaces it (headless under Wine).
  DWORD list[4];
  if (GetConsoleProcessList(list, 4) == 0) {
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << GetLastError();
  }
  SetConsoleCtrlHandler(ignore_ctrl, TRUE);
  tempdir d;
  write_file(d.path + "\\t.molden", large_molden());
  int interrupted = 0;
  for (int delay_ms : {0, 20, 100}) {
    write_file(d.path + "\\t_fake.out", earlier);
    PROCESS_INFORMATION pi = start_on_console({"t.molden"}, d.path, false);
    ASSERT_NE(pi.hProcess, nullptr) << GetLastError();
    bool seen = false;
    for (int i = 0; i < 20000 && !seen; ++i) {
      seen = has_tmp(d.path);
      if (!seen) {
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0)
          break;
        Sleep(1);
      }
    }
    if (seen) {
      Sleep(static_cast<DWORD>(delay_ms));
      EXPECT_TRUE(GenerateConsoleCtrlEvent(event, 0)) << what << ": " << GetLastError();
    }
    WaitForSingleObject(pi.hProcess, 30000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    if (code == STILL_ACTIVE)
      TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    std::string when = std::string(what) + " after " + std::to_string(delay_ms) + " ms";
    EXPECT_FALSE(has_tmp(d.path)) << when;
    if (code == 0 && read_file(d.path + "\\t_fake.out") != earlier)
      continue; // the run was over before the event came
    EXPECT_EQ(code, static_cast<DWORD>(STATUS_CONTROL_C_EXIT)) << when;
    EXPECT_EQ(read_file(d.path + "\\t_fake.out"), earlier) << when;
    ++interrupted;
  }
  EXPECT_GE(interrupted, 1) << what << " never came during the conversion";
  SetConsoleCtrlHandler(ignore_ctrl, FALSE);
}

TEST(Interrupts, CtrlCLeavesNoTemporaryFile) {
  interrupt_during_conversion(CTRL_C_EVENT, "Ctrl+C");
}

TEST(Interrupts, CtrlBreakLeavesNoTemporaryFile) {
  if (under_wine())
    GTEST_SKIP() << "Wine's GenerateConsoleCtrlEvent sends no Ctrl+Break";
  interrupt_during_conversion(CTRL_BREAK_EVENT, "Ctrl+Break");
}

} // namespace
