// The system for the web page: no file system, no signals, no console
// window. The files' bytes live with the host (web/convert.js), outside
// the module's memory, which never shrinks: here are only their paths and
// sizes. A read copies from the host's bytes into the program's buffer,
// and each block written goes straight out to the host, so that neither
// the Molden file nor the output is ever whole in the module. Standard
// output and error are buffers; standard input is the text the host gives.
//
// In this file: the host's calls (mem_*), names and reading, the output
// files, the console.
#include "os/browser.h"
#include "os/os.h"
#include "os/shared.h"

#include <emscripten.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <set>

namespace {

std::map<std::string, uint64_t> files; // path -> size
std::string typed;
size_t typed_at = 0;
std::string console_out, console_err;

std::string& console_text(console_stream stream) {
  return stream == console_stream::err ? console_err : console_out;
}

// The host's side of the files, Module.quorelFiles (web/convert.js): read
// n bytes of a file from pos into buf (the count, or -1 when the host
// cannot), say that a file is no longer open, begin an output, add a block to it (false when the
// host has no memory for it), rename one file onto another, remove one.
EM_JS(double, host_read, (const char* path, double pos, char* buf, double n),
      { return Module["quorelFiles"].read(UTF8ToString(path), pos, buf, n); });
EM_JS(void, host_closed, (const char* path), { Module["quorelFiles"].closed(UTF8ToString(path)); });
EM_JS(void, host_create, (const char* path), { Module["quorelFiles"].create(UTF8ToString(path)); });
EM_JS(int, host_write, (const char* path, const char* p, double n),
      { return Module["quorelFiles"].write(UTF8ToString(path), p, n) ? 1 : 0; });
EM_JS(void, host_rename, (const char* from, const char* to),
      { Module["quorelFiles"].rename(UTF8ToString(from), UTF8ToString(to)); });
EM_JS(void, host_remove, (const char* path), { Module["quorelFiles"].remove(UTF8ToString(path)); });

os_file next_handle = 3;

// The one spelling of a path: "./" and repeated "/" dropped.
std::string norm(const std::string& path) {
  std::string out;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos)
      j = path.size();
    std::string part = path.substr(i, j - i);
    if (!part.empty() && part != ".") {
      if (!out.empty())
        out += '/';
      out += part;
    }
    i = j + 1;
  }
  return out;
}

bool valid(const std::string& path) { return path.find('\0') == std::string::npos; }

bool is_dir(const std::string& p) {
  if (p.empty())
    return true; // the current folder
  auto it = files.lower_bound(p + "/");
  return it != files.end() && it->first.compare(0, p.size() + 1, p + "/") == 0;
}

// Files open for reading: the path, the size and where the next read
// begins.
struct reading {
  std::string path;
  uint64_t size = 0;
  uint64_t pos = 0;
};
std::map<os_file, reading> read_files;

// The file open for reading as h; null and why when there is none.
reading* find_read(os_file h, std::string& why) {
  auto it = read_files.find(h);
  if (it != read_files.end())
    return &it->second;
  why = std::strerror(EBADF);
  return nullptr;
}

} // namespace

// An output being written: the temporary file's path, where it goes and
// how much the host holds of it.
struct os_output {
  std::string tmp;
  std::string final;
  uint64_t size = 0;
};

namespace {

// The outputs being written, whose temporary files os_out_of_memory removes.
std::set<os_output*> writing;

} // namespace

void mem_reset() {
  files.clear();
  writing.clear();
  read_files.clear();
  typed.clear();
  typed_at = 0;
  console_out.clear();
  console_err.clear();
}

const std::string& mem_put(const std::string& path, uint64_t n) {
  auto it = files.insert_or_assign(norm(path), n).first;
  return it->first;
}

void mem_set_input(std::string text) {
  typed = std::move(text);
  typed_at = 0;
}

const std::map<std::string, uint64_t>& mem_files() { return files; }

const std::string& mem_console(console_stream stream) { return console_text(stream); }

void os_start() {}

std::vector<std::string> os_args(int argc, char** argv) { return args_as_given(argc, argv); }

std::vector<std::string> os_expand(const std::string& arg, std::string&) { return {arg}; }

std::string os_stored_name(const std::string& path) { return path; }

bool os_is_file(const std::string& path) { return valid(path) && files.count(norm(path)) > 0; }

bool os_is_dir(const std::string& path) { return valid(path) && is_dir(norm(path)); }

bool os_same_file(const std::string& a, const std::string& b) {
  return valid(a) && valid(b) && norm(a) == norm(b) && files.count(norm(a)) > 0;
}

os_file os_open_read(const std::string& path, uint64_t& size, std::string& why) {
  std::string p = norm(path);
  auto it = valid(path) ? files.find(p) : files.end();
  if (it == files.end()) {
    why = std::strerror(valid(path) && is_dir(p) ? EISDIR : ENOENT);
    return no_file;
  }
  size = it->second;
  os_file h = next_handle++;
  read_files[h] = reading{p, size};
  return h;
}

// The files in memory do not change while the program runs.
std::string os_read_stamp(os_file, const std::string&) { return std::string(); }

int64_t os_read(os_file h, char* buf, size_t n, std::string& why) {
  reading* found = find_read(h, why);
  if (!found)
    return -1;
  reading& r = *found;
  size_t k = r.pos >= r.size ? 0 : std::min(n, static_cast<size_t>(r.size - r.pos));
  if (k > 0 && host_read(r.path.c_str(), static_cast<double>(r.pos), buf, static_cast<double>(k)) !=
                   static_cast<double>(k)) {
    why = std::strerror(EIO);
    return -1;
  }
  r.pos += k;
  return static_cast<int64_t>(k);
}

bool os_seek(os_file h, uint64_t off, std::string& why) {
  reading* r = find_read(h, why);
  if (r)
    r->pos = off;
  return r != nullptr;
}

void os_close_read(os_file h) {
  auto it = read_files.find(h);
  if (it == read_files.end())
    return;
  std::string path = it->second.path;
  read_files.erase(it);
  for (const auto& [other, r] : read_files)
    if (r.path == path)
      return;
  host_closed(path.c_str());
}

os_kind os_output_kind(const std::string& path, std::string& final) {
  final = path;
  if (!valid(path))
    return os_kind::none;
  std::string p = norm(path);
  if (files.count(p))
    return os_kind::file;
  return is_dir(p) ? os_kind::folder : os_kind::none;
}

os_output* os_create_temp(const std::string& final, std::string& why) {
  std::string p = norm(final);
  size_t sep = p.rfind('/');
  std::string dir = sep == std::string::npos ? "" : p.substr(0, sep + 1);
  if (!valid(final) || !is_dir(norm(dir))) {
    why = std::strerror(ENOENT);
    return nullptr;
  }
  std::string tmp;
  for (uint64_t n = 1;; ++n) {
    tmp = dir + temp_name(n);
    if (!files.count(tmp))
      break;
  }
  files[tmp] = 0;
  host_create(tmp.c_str());
  os_output* o = new os_output;
  o->tmp = tmp;
  o->final = p;
  writing.insert(o);
  return o;
}

os_output* os_open_in_place(const std::string&, std::string& why) {
  why = "not a regular file"; // the page has neither FIFOs nor devices
  return nullptr;
}

bool os_write(os_output* o, const char* p, size_t n, std::string& why) {
  if (!host_write(o->tmp.c_str(), p, n)) {
    why = std::strerror(ENOMEM);
    return false;
  }
  o->size += n;
  files[o->tmp] = o->size;
  return true;
}

bool os_commit(os_output*& o, std::string& why) {
  auto it = files.find(o->tmp);
  if (it == files.end()) {
    why = std::strerror(ENOENT);
    return false; // os_discard removes the temporary file
  }
  files.erase(it);
  files[o->final] = o->size;
  host_rename(o->tmp.c_str(), o->final.c_str());
  writing.erase(o);
  delete o;
  o = nullptr;
  return true;
}

void os_discard(os_output*& o) {
  if (!o)
    return;
  files.erase(o->tmp);
  host_remove(o->tmp.c_str());
  writing.erase(o);
  delete o;
  o = nullptr;
}

std::string os_place_id(const std::string& path) { return norm(path); }

// The console is never a file.
bool os_console_is(console_stream, const std::string&) { return false; }

void os_out_of_memory() {
  // The temporary files go, and the memory they hold with them.
  for (os_output* o : writing) {
    files.erase(o->tmp);
    host_remove(o->tmp.c_str());
  }
  try {
    console_err += "out of memory\r\n";
  } catch (const std::bad_alloc&) {
  }
}

long os_read_console(char* buf, size_t n, std::string&) {
  size_t k = std::min(n, typed.size() - typed_at);
  std::memcpy(buf, typed.data() + typed_at, k);
  typed_at += k;
  return static_cast<long>(k);
}

bool os_write_console(console_stream stream, std::string_view text, std::string&) {
  console_text(stream).append(text);
  return true;
}

bool os_own_console() { return false; }
