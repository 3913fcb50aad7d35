// The system for the web page: no file system, no signals, no console
// window. Files live in a map from path to bytes, which the host fills
// before a run and reads after it; standard output and error are buffers;
// standard input is the text the host gives.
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

std::map<std::string, std::string> files;
std::string typed;
size_t typed_at = 0;
std::string console_out, console_err;

std::string& console_text(console_stream stream) {
  return stream == console_stream::err ? console_err : console_out;
}

// The host's Module.onProgress(bytes read, size), when it has one: the
// page's worker passes it on, so that a large file shows how far it is.
EM_JS(void, tell_progress, (double done, double size), {
  if (Module["onProgress"])
    Module["onProgress"](done, size);
});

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

// Files open for reading: the bytes in the map and where the next read
// begins.
struct reading {
  const std::string* bytes;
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

// An output being written: the temporary file's path and the blocks written
// so far, joined once at the commit into a string of the exact size (one
// string grown by appending is copied again at each growth).
struct os_output {
  std::string tmp;
  std::string final;
  std::vector<std::string> blocks;
  size_t size = 0;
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

char* mem_put(const std::string& path, size_t n) {
  std::string& f = files[norm(path)];
  f.assign(n, '\0');
  return f.data();
}

void mem_set_input(std::string text) {
  typed = std::move(text);
  typed_at = 0;
}

const std::map<std::string, std::string>& mem_files() { return files; }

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
  size = it->second.size();
  os_file h = next_handle++;
  read_files[h] = reading{&it->second};
  return h;
}

// The files in memory do not change while the program runs.
std::string os_read_stamp(os_file, const std::string&) { return std::string(); }

int64_t os_read(os_file h, char* buf, size_t n, std::string& why) {
  reading* found = find_read(h, why);
  if (!found)
    return -1;
  reading& r = *found;
  size_t size = r.bytes->size();
  size_t k = r.pos >= size ? 0 : std::min(n, static_cast<size_t>(size - r.pos));
  std::memcpy(buf, r.bytes->data() + r.pos, k);
  r.pos += k;
  tell_progress(static_cast<double>(r.pos), static_cast<double>(size));
  return static_cast<int64_t>(k);
}

bool os_seek(os_file h, uint64_t off, std::string& why) {
  reading* r = find_read(h, why);
  if (r)
    r->pos = off;
  return r != nullptr;
}

void os_close_read(os_file h) { read_files.erase(h); }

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
  files[tmp];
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

bool os_write(os_output* o, const char* p, size_t n, std::string&) {
  o->blocks.emplace_back(p, n);
  o->size += n;
  return true;
}

bool os_commit(os_output*& o, std::string& why) {
  auto it = files.find(o->tmp);
  if (it == files.end()) {
    why = std::strerror(ENOENT);
    return false; // os_discard removes the temporary file
  }
  files.erase(it);
  std::string& f = files[o->final];
  f.clear();
  f.reserve(o->size);
  for (const std::string& b : o->blocks)
    f += b;
  writing.erase(o);
  delete o;
  o = nullptr;
  return true;
}

void os_discard(os_output*& o) {
  if (!o)
    return;
  files.erase(o->tmp);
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
    o->blocks.clear();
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
