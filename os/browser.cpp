// The system for the web page: no file system, no signals, no console
// window. Files live in a map from path to bytes, which the host fills
// before a run and reads after it; standard output and error are buffers;
// standard input is the text the host gives.
#include "os/browser.h"
#include "os/os.h"

#include <emscripten.h>

#include <cerrno>
#include <cstring>

namespace {

std::map<std::string, std::string> files;
std::string typed;
size_t typed_at = 0;
std::string console[3];

// The host's Module.onProgress(bytes read, size), when it has one: the
// page's worker passes it on, so that a large file shows how far it is.
EM_JS(void, tell_progress, (double done, double size), {
  if (Module["onProgress"])
    Module["onProgress"](done, size);
});

// Output files being written: their paths and the blocks written so far,
// joined once at the close (a string grown by appending would touch about
// twice the output's size in memory).
struct writing {
  std::string path;
  std::vector<std::string> blocks;
  size_t size = 0;
};
std::map<os_file, writing> open_files;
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

// A file read through stdio: the bytes are copied out of the map as the
// reader asks for them, with the progress told to the host.
struct reading {
  const std::string* bytes;
  size_t pos = 0;
};

ssize_t read_cookie(void* c, char* buf, size_t n) {
  reading* r = static_cast<reading*>(c);
  size_t k = std::min(n, r->bytes->size() - r->pos);
  std::memcpy(buf, r->bytes->data() + r->pos, k);
  r->pos += k;
  tell_progress(static_cast<double>(r->pos), static_cast<double>(r->bytes->size()));
  return static_cast<ssize_t>(k);
}

int seek_cookie(void* c, off_t* off, int whence) {
  reading* r = static_cast<reading*>(c);
  off_t base = whence == SEEK_SET   ? 0
               : whence == SEEK_CUR ? static_cast<off_t>(r->pos)
                                    : static_cast<off_t>(r->bytes->size());
  off_t to = base + *off;
  if (to < 0 || static_cast<size_t>(to) > r->bytes->size()) {
    errno = EINVAL;
    return -1;
  }
  r->pos = static_cast<size_t>(to);
  *off = to;
  return 0;
}

int close_cookie(void* c) {
  delete static_cast<reading*>(c);
  return 0;
}

} // namespace

void mem_reset() {
  files.clear();
  open_files.clear();
  typed.clear();
  typed_at = 0;
  for (std::string& s : console)
    s.clear();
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

const std::string& mem_console(int stream) { return console[stream == 2 ? 2 : 1]; }

void os_start() {}

std::vector<std::string> os_args(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.emplace_back(argv[i]);
  return args;
}

bool os_is_file(const std::string& path) { return valid(path) && files.count(norm(path)) > 0; }

bool os_is_dir(const std::string& path) { return valid(path) && is_dir(norm(path)); }

bool os_same_file(const std::string& a, const std::string& b) {
  return valid(a) && valid(b) && norm(a) == norm(b) && files.count(norm(a)) > 0;
}

std::FILE* os_open_read(const std::string& path, uint64_t& size, std::string& why) {
  std::string p = norm(path);
  auto it = valid(path) ? files.find(p) : files.end();
  if (it == files.end()) {
    why = std::strerror(valid(path) && is_dir(p) ? EISDIR : ENOENT);
    return nullptr;
  }
  size = it->second.size();
  reading* r = new reading{&it->second};
  cookie_io_functions_t io = {read_cookie, nullptr, seek_cookie, close_cookie};
  std::FILE* fp = fopencookie(r, "rb", io);
  if (!fp) {
    delete r;
    why = std::strerror(ENOMEM);
    return nullptr;
  }
  std::setvbuf(fp, nullptr, _IONBF, 0);
  return fp;
}

bool os_create_temp(const std::string& path, std::string& tmp, os_file& h, std::string& why) {
  std::string p = norm(path);
  size_t sep = p.rfind('/');
  std::string dir = sep == std::string::npos ? "" : p.substr(0, sep + 1);
  if (!is_dir(norm(dir))) {
    why = std::strerror(ENOENT);
    return false;
  }
  for (unsigned n = 1;; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, ".quorel-%012x.tmp", n);
    tmp = dir + name;
    if (!files.count(tmp))
      break;
  }
  files[tmp];
  h = next_handle++;
  open_files[h].path = tmp;
  return true;
}

bool os_write(os_file h, const char* p, size_t n, std::string& why) {
  auto it = open_files.find(h);
  if (it == open_files.end()) {
    why = std::strerror(EBADF);
    return false;
  }
  it->second.blocks.emplace_back(p, n);
  it->second.size += n;
  return true;
}

bool os_close(os_file h, std::string& why) {
  auto it = open_files.find(h);
  if (it == open_files.end()) {
    why = std::strerror(EBADF);
    return false;
  }
  std::string& f = files[it->second.path];
  f.reserve(f.size() + it->second.size);
  for (const std::string& b : it->second.blocks)
    f += b;
  open_files.erase(it);
  return true;
}

bool os_replace(const std::string& from, const std::string& to, std::string& why) {
  auto it = files.find(norm(from));
  if (it == files.end()) {
    why = std::strerror(ENOENT);
    return false;
  }
  std::string bytes = std::move(it->second);
  files.erase(it);
  files[norm(to)] = std::move(bytes);
  return true;
}

void os_remove(const std::string& path) { files.erase(norm(path)); }

void os_forget_temp() {}

long os_read_console(char* buf, size_t n, std::string&) {
  size_t k = std::min(n, typed.size() - typed_at);
  std::memcpy(buf, typed.data() + typed_at, k);
  typed_at += k;
  return static_cast<long>(k);
}

bool os_write_console(int stream, std::string_view text, std::string&) {
  console[stream == 2 ? 2 : 1].append(text);
  return true;
}

bool os_own_console() { return false; }
