#include "transform/fft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace transform {

namespace {

constexpr double pi = 3.141592653589793;

// Twiddle list: the factors u_1..u_le1 of a stage, in the order the
// recurrence produces them. Lengths up to 2^17 never need more than 65536.
constexpr std::int64_t twiddle_capacity = FftTwiddles::capacity;

// The first stages run block by block over 2^block_log elements (128 KiB),
// so that their data stays in cache from one stage to the next. Their lists
// sit side by side: the stage of half-span le1 at complex offset le1 - 1.
constexpr int block_log = 13;
static_assert((std::int64_t{1} << block_log) - 1 <= twiddle_capacity);

// Bit reversal works on tiles of 2^tile_bits x 2^tile_bits elements.
constexpr int tile_bits = 3;

struct Rotation {
  double re;
  double im;
};

// The stage rotation w = cos(pi/le1) - i * isign * sin(pi/le1).
Rotation stage_rotation(std::int64_t le1, std::int32_t isign) {
  const double angle = pi / static_cast<double>(le1);
  return {std::cos(angle), -(static_cast<double>(isign) * std::sin(angle))};
}

// The next twiddle of a stage: u = u * w.
inline void advance(double& ur, double& ui, const Rotation& w) {
  const double nr = ur * w.re - ui * w.im;
  const double ni = ur * w.im + ui * w.re;
  ur = nr;
  ui = ni;
}

// Writes u_1..u_le1 (u_1 = 1, u_{j+1} = u_j * w) to out.
void list_twiddles(double* out, std::int64_t le1, std::int32_t isign) {
  const Rotation w = stage_rotation(le1, isign);
  double ur = 1.0;
  double ui = 0.0;
  for (std::int64_t j = 0; j < le1; ++j) {
    out[2 * j] = ur;
    out[2 * j + 1] = ui;
    advance(ur, ui, w);
  }
}

// t = bottom * u; bottom = top - t; top = top + t.
inline void butterfly(double* top, double* bottom, double ur, double ui) {
  const double br = bottom[0];
  const double bi = bottom[1];
  const double tr = br * ur - bi * ui;
  const double ti = br * ui + bi * ur;
  const double ar = top[0];
  const double ai = top[1];
  bottom[0] = ar - tr;
  bottom[1] = ai - ti;
  top[0] = ar + tr;
  top[1] = ai + ti;
}

// One stage of half-span le1 over `count` elements from a, group by group,
// with the stage's twiddle list.
void run_stage(double* a, std::int64_t count, std::int64_t le1, const double* tw) {
  const std::int64_t le = 2 * le1;
  for (std::int64_t g = 0; g < count; g += le) {
    double* top = a + 2 * g;
    double* bottom = top + 2 * le1;
    for (std::int64_t j = 0; j < le1; ++j) {
      butterfly(top + 2 * j, bottom + 2 * j, tw[2 * j], tw[2 * j + 1]);
    }
  }
}

// A stage too long for the twiddle list: the plain order, twiddle by twiddle.
void run_stage_unlisted(double* a, std::int64_t n, std::int64_t le1, std::int32_t isign) {
  const Rotation w = stage_rotation(le1, isign);
  const std::int64_t le = 2 * le1;
  double ur = 1.0;
  double ui = 0.0;
  for (std::int64_t j = 0; j < le1; ++j) {
    for (std::int64_t i = j; i < n; i += le) butterfly(a + 2 * i, a + 2 * (i + le1), ur, ui);
    advance(ur, ui, w);
  }
}

void swap_elements(double* a, std::int64_t i, std::int64_t j) {
  std::swap(a[2 * i], a[2 * j]);
  std::swap(a[2 * i + 1], a[2 * j + 1]);
}

// The low `bits` bits of v in reverse order.
std::uint32_t reverse_bits(std::uint32_t v, int bits) {
  std::uint32_t r = 0;
  for (int b = 0; b < bits; ++b) {
    r = (r << 1) | (v & 1u);
    v >>= 1;
  }
  return r;
}

// The classic index walk: for i < j exchange elements i and j, where j runs
// through the bit-reversed counterparts of i.
void bit_reverse_walk(double* a, std::int64_t n) {
  const std::int64_t half = n / 2;
  std::int64_t j = 0;
  for (std::int64_t i = 0; i < n - 1; ++i) {
    if (i < j) swap_elements(a, i, j);
    std::int64_t k = half;
    while (k <= j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
}

// The same permutation tile by tile (m >= 2 * tile_bits). An index is split
// into a high, a middle and a low field (tile_bits, m - 2 * tile_bits and
// tile_bits bits); its reverse has the reversed low field on top, the
// reversed middle, and the reversed high field at the bottom. For a middle
// value and its reverse, the two tiles (2^tile_bits short runs each) are
// exchanged while they are in cache, instead of one far jump per element.
void bit_reverse_tiled(double* a, int m) {
  constexpr std::uint32_t side = 1u << tile_bits;
  std::uint32_t rev_small[side];
  for (std::uint32_t v = 0; v < side; ++v) rev_small[v] = reverse_bits(v, tile_bits);
  const int mid_bits = m - 2 * tile_bits;
  const int high_shift = m - tile_bits;
  const std::uint32_t mids = std::uint32_t{1} << mid_bits;
  for (std::uint32_t mid = 0; mid < mids; ++mid) {
    const std::uint32_t rmid = reverse_bits(mid, mid_bits);
    if (rmid < mid) continue;  // that pair of tiles was done at rmid
    for (std::uint32_t high = 0; high < side; ++high) {
      const std::int64_t i_base =
          (static_cast<std::int64_t>(high) << high_shift) | (static_cast<std::int64_t>(mid) << tile_bits);
      const std::int64_t j_low =
          (static_cast<std::int64_t>(rmid) << tile_bits) | static_cast<std::int64_t>(rev_small[high]);
      for (std::uint32_t low = 0; low < side; ++low) {
        const std::int64_t i = i_base | low;
        const std::int64_t j = (static_cast<std::int64_t>(rev_small[low]) << high_shift) | j_low;
        // Within a tile paired with itself each exchange is met twice.
        if (mid != rmid || i < j) swap_elements(a, i, j);
      }
    }
  }
}

}  // namespace

FftTwiddles::FftTwiddles() : values_(new double[2 * capacity]()) {}

void fft(std::complex<double>* data, std::int32_t m, std::int32_t n, std::int32_t isign,
         FftTwiddles& list) {
  if (m < 0 || m > 30 || n != (std::int32_t{1} << m)) return;
  double* const twiddles = list.data();
  // Array-oriented access to std::complex: real part, then imaginary part.
  double* a = reinterpret_cast<double*>(data);
  const std::int64_t len = n;

  if (m >= 2 * tile_bits) {
    bit_reverse_tiled(a, m);
  } else {
    bit_reverse_walk(a, len);
  }

  const int blocked = std::min(m, block_log);
  for (int l = 1; l <= blocked; ++l) {
    const std::int64_t le1 = std::int64_t{1} << (l - 1);
    list_twiddles(twiddles + 2 * (le1 - 1), le1, isign);
  }
  const std::int64_t block = std::int64_t{1} << blocked;
  for (std::int64_t b = 0; b < len; b += block) {
    for (int l = 1; l <= blocked; ++l) {
      const std::int64_t le1 = std::int64_t{1} << (l - 1);
      run_stage(a + 2 * b, block, le1, twiddles + 2 * (le1 - 1));
    }
  }

  for (int l = blocked + 1; l <= m; ++l) {
    const std::int64_t le1 = std::int64_t{1} << (l - 1);
    if (le1 <= twiddle_capacity) {
      list_twiddles(twiddles, le1, isign);
      run_stage(a, len, le1, twiddles);
    } else {
      run_stage_unlisted(a, len, le1, isign);
    }
  }
}

}  // namespace transform
