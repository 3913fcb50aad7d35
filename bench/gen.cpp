// Writes a well-formed Molden frequency file of any size:
//   molden_gen ATOMS MODES OUT [SEED]
// Geometry in [Atoms] AU and [FR-COORD], MODES frequencies of which the first
// few are zero, MODES modes of 3*ATOMS displacements with 6 decimals and random
// signs, and an [INT] section. The same arguments give the same bytes.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

uint64_t state = 0x9e3779b97f4a7c15ULL;

uint64_t next() { // splitmix64
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// A value of magnitude below lim, with 6 decimals and a random sign.
double rnd(double lim) {
  uint64_t r = next();
  double v = static_cast<double>(r % static_cast<uint64_t>(lim * 1e6)) / 1e6;
  return (r >> 63) ? -v : v;
}

// Right-aligned in w columns with d decimals, as "%w.df" would give.
void put(std::string& out, double v, int w, int d) {
  char tmp[64];
  auto res = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, d);
  int n = static_cast<int>(res.ptr - tmp);
  if (n < w)
    out.append(static_cast<size_t>(w - n), ' ');
  out.append(tmp, static_cast<size_t>(n));
}

void drain(std::string& out, FILE* fp, bool force) {
  if (out.size() >= (1u << 20) || force) {
    fwrite(out.data(), 1, out.size(), fp);
    out.clear();
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: molden_gen ATOMS MODES OUT [SEED]\n", stderr);
    return 2;
  }
  long atom_count = std::atol(argv[1]), mode_count = std::atol(argv[2]);
  if (argc > 4)
    state = std::strtoull(argv[4], nullptr, 10);
  FILE* fp = std::fopen(argv[3], "wb");
  if (!fp || atom_count < 1 || mode_count < 1) {
    std::fputs("molden_gen: bad arguments or cannot create the file\n", stderr);
    return 1;
  }
  const char* sym[] = {"H", "C", "N", "O"};
  const int z[] = {1, 6, 7, 8};
  std::string out;
  out += "[Molden Format]\n[Title]\n generated benchmark system\n[Atoms] AU\n";
  std::string coords;
  int* el = new int[static_cast<size_t>(atom_count)];
  double* xyz = new double[3 * static_cast<size_t>(atom_count)];
  for (long a = 0; a < atom_count; ++a) {
    el[a] = static_cast<int>(next() % 4);
    for (int c = 0; c < 3; ++c)
      xyz[3 * a + c] = rnd(40.0);
    out += sym[el[a]];
    put(out, static_cast<double>(a + 1), 6, 0);
    put(out, static_cast<double>(z[el[a]]), 4, 0);
    for (int c = 0; c < 3; ++c)
      put(out, xyz[3 * a + c], 13, 6);
    out += '\n';
    drain(out, fp, false);
  }
  long zero_modes = mode_count >= 30 ? 6 : mode_count / 3;
  out += "[FREQ]\n";
  for (long i = 0; i < mode_count; ++i) {
    put(out,
        i < zero_modes ? 0.0
                       : 20.0 + 3800.0 * static_cast<double>(i) / static_cast<double>(mode_count) +
                             (rnd(1.0) < 0 ? -rnd(1.0) : rnd(1.0)),
        11, 4);
    out += '\n';
  }
  out += "[FR-COORD]\n";
  for (long a = 0; a < atom_count; ++a) {
    out += sym[el[a]];
    for (int c = 0; c < 3; ++c)
      put(out, xyz[3 * a + c], 13, 6);
    out += '\n';
    drain(out, fp, false);
  }
  out += "[FR-NORM-COORD]\n";
  for (long i = 0; i < mode_count; ++i) {
    out += "vibration ";
    out += std::to_string(i + 1);
    out += '\n';
    for (long a = 0; a < atom_count; ++a) {
      for (int c = 0; c < 3; ++c)
        put(out, rnd(1.0), 11, 6);
      out += '\n';
      drain(out, fp, false);
    }
  }
  out += "[INT]\n";
  for (long i = 0; i < mode_count; ++i) {
    double v = rnd(2.0);
    put(out, i < zero_modes ? 0.0 : (v < 0 ? -v : v), 11, 6);
    out += '\n';
  }
  drain(out, fp, true);
  delete[] el;
  delete[] xyz;
  return std::fclose(fp) == 0 ? 0 : 1;
}
