// The transform's kernel, written once over a vector type and included by
// each instruction-set translation unit with its own operations struct O:
//   V, W (doubles per vector: 1, 2, 4 or 8), max_group (stages per pass),
//   load/store (unaligned), add, sub, mul, set1, zero,
//   deinterleave(a, b, re, im): W interleaved complex values (a, b) to parts,
//   interleave(re, im, a, b): the inverse,
//   transpose(V* rows): W x W in place.
// Everything here has internal linkage, and it uses no library templates:
// code built with wider instruction sets must never be shared with (and
// picked by the linker for) code built without them.
//
// Layout. The bit reversal writes, and the middle stages keep, the data as
// blocks of W elements: W real parts, then W imaginary parts, in the place of
// the same W interleaved elements. The last stage writes interleaved values
// again. Every butterfly forms exactly the reference's products and sums:
//   tr = br*ur - bi*ui, ti = br*ui + bi*ur, bottom = top - t, top = top + t.
#pragma once

#include <cstdint>

#include "transform/fft_kernels.h"

namespace transform::fft_kernels {
namespace {

using std::int64_t;

template <class O>
inline void butterfly(typename O::V& ar, typename O::V& ai, typename O::V& br, typename O::V& bi,
                      typename O::V ur, typename O::V ui) {
  const typename O::V tr = O::sub(O::mul(br, ur), O::mul(bi, ui));
  const typename O::V ti = O::add(O::mul(br, ui), O::mul(bi, ur));
  br = O::sub(ar, tr);
  bi = O::sub(ai, ti);
  ar = O::add(ar, tr);
  ai = O::add(ai, ti);
}

constexpr int rev3(int v) { return ((v & 1) << 2) | (v & 2) | ((v >> 2) & 1); }

inline int64_t reverse_bits(int64_t v, int bits) {
  int64_t r = 0;
  for (int b = 0; b < bits; ++b) {
    r = (r << 1) | (v & 1);
    v >>= 1;
  }
  return r;
}

// One 8 x 8 tile of the bit reversal with the first three stages. Row hi of
// the source (8 interleaved elements at src + hi * src_row) holds elements
// whose reversed index has rev3(hi) in its low bits; column lo goes to the
// 8 consecutive positions at dst + rev3(lo) * dst_row. Loading the rows in
// reversed order puts the first three stages' butterflies between vectors
// (one twiddle per vector); W x W transposes then turn columns into blocks.
template <class O>
void tile(const double* src, int64_t src_row, double* dst, int64_t dst_row, const double* small) {
  using V = typename O::V;
  constexpr int W = O::W;
  for (int g = 0; g < 8; g += W) {
    V re[8];
    V im[8];
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q) {
      const double* row = src + rev3(q) * src_row + 2 * g;
      O::deinterleave(O::load(row), O::load(row + W), re[q], im[q]);
    }
    {
      const V ur = O::set1(small[0]);
      const V ui = O::set1(small[1]);
#pragma GCC unroll 4
      for (int q = 0; q < 8; q += 2) butterfly<O>(re[q], im[q], re[q + 1], im[q + 1], ur, ui);
    }
#pragma GCC unroll 2
    for (int j = 0; j < 2; ++j) {
      const V ur = O::set1(small[2 * (1 + j)]);
      const V ui = O::set1(small[2 * (1 + j) + 1]);
      butterfly<O>(re[j], im[j], re[j + 2], im[j + 2], ur, ui);
      butterfly<O>(re[j + 4], im[j + 4], re[j + 6], im[j + 6], ur, ui);
    }
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
      const V ur = O::set1(small[2 * (3 + j)]);
      const V ui = O::set1(small[2 * (3 + j) + 1]);
      butterfly<O>(re[j], im[j], re[j + 4], im[j + 4], ur, ui);
    }
#pragma GCC unroll 8
    for (int qb = 0; qb < 8; qb += W) {
      O::transpose(re + qb);
      O::transpose(im + qb);
#pragma GCC unroll 8
      for (int i = 0; i < W; ++i) {
        double* out = dst + rev3(g + i) * dst_row + 2 * qb;
        O::store(out, re[qb + i]);
        O::store(out + W, im[qb + i]);
      }
    }
  }
}

// Bit reversal of the whole array with stages 1..3, tile pair by tile pair.
// An index is split into high (3 bits), middle (m - 6) and low (3) fields;
// the tile of middle value x goes to the places of the tile of reversed
// middle rx and the other way round, so one tile is copied aside first.
template <class O>
void reverse_and_first_stages(double* a, int m, const double* small) {
  constexpr int W = O::W;
  const int mid_bits = m - 6;
  const int64_t row = int64_t{2} << (m - 3);  // doubles from one high value to the next
  const int64_t mids = int64_t{1} << mid_bits;
  double aside[128];
  for (int64_t mid = 0; mid < mids; ++mid) {
    const int64_t rmid = reverse_bits(mid, mid_bits);
    if (rmid < mid) continue;
    double* own = a + 16 * mid;
    double* partner = a + 16 * rmid;
    for (int hi = 0; hi < 8; ++hi) {
#pragma GCC unroll 16
      for (int k = 0; k < 16; k += W) O::store(aside + 16 * hi + k, O::load(partner + hi * row + k));
    }
    if (rmid != mid) tile<O>(own, row, partner, row, small);
    tile<O>(aside, 16, own, row, small);
  }
}

// Stages of half-spans h, 2h, .. h 2^(S-1) over elements [begin, end), a
// multiple of h 2^S apart: 2^S vectors at distance h are loaded, go through
// the S stages in registers and are stored, interleaved again if Final.
template <class O, int S, bool Backward, bool Final>
void stage_group(double* a, int64_t begin, int64_t end, int64_t h, const double* lists) {
  using V = typename O::V;
  constexpr int W = O::W;
  constexpr int K = 1 << S;
  const double* tw[S];
  for (int s = 0; s < S; ++s) tw[s] = lists + 2 * ((h << s) - 8);
  for (int64_t g = begin; g < end; g += h * K) {
    for (int64_t p = 0; p < h; p += W) {
      double* base = a + 2 * (g + p);
      V re[K];
      V im[K];
#pragma GCC unroll 8
      for (int k = 0; k < K; ++k) {
        re[k] = O::load(base + 2 * k * h);
        im[k] = O::load(base + 2 * k * h + W);
      }
#pragma GCC unroll 3
      for (int s = 0; s < S; ++s) {
#pragma GCC unroll 4
        for (int r = 0; r < (1 << s); ++r) {
          const int64_t j = p + r * h;
          const double* t = tw[s] + 2 * (j & ~int64_t{7}) + (j & 7);
          const V ur = O::load(t);
          V ui = O::load(t + 8);
          if constexpr (Backward) ui = O::sub(O::zero(), ui);
#pragma GCC unroll 4
          for (int k = r; k < K; k += 2 << s) {
            butterfly<O>(re[k], im[k], re[k + (1 << s)], im[k + (1 << s)], ur, ui);
          }
        }
      }
#pragma GCC unroll 8
      for (int k = 0; k < K; ++k) {
        double* out = base + 2 * k * h;
        if constexpr (Final) {
          V lo;
          V hi;
          O::interleave(re[k], im[k], lo, hi);
          O::store(out, lo);
          O::store(out + W, hi);
        } else {
          O::store(out, re[k]);
          O::store(out + W, im[k]);
        }
      }
    }
  }
}

template <class O, bool Backward, bool Final>
void stage_group(int stages, double* a, int64_t begin, int64_t end, int64_t h, const double* lists) {
  switch (stages) {
    case 1:
      stage_group<O, 1, Backward, Final>(a, begin, end, h, lists);
      break;
    case 2:
      stage_group<O, 2, Backward, Final>(a, begin, end, h, lists);
      break;
    default:
      if constexpr (O::max_group >= 3) stage_group<O, 3, Backward, Final>(a, begin, end, h, lists);
      break;
  }
}

// Stages 4..m. The stages below the last group run block by block, first
// in blocks of 2^11 elements (32 KiB, first-level cache), then 2^14 (256 KiB);
// the last group runs over the whole array and writes interleaved values.
template <class O, bool Backward>
void later_stages(double* a, int m, const double* lists) {
  const int64_t n = int64_t{1} << m;
  const int final_stages = m - 3 < O::max_group ? m - 3 : O::max_group;
  const int last_blocked = m - final_stages;
  constexpr int block_logs[] = {11, 14, 30};
  int l = 4;
  for (int block_log : block_logs) {
    const int b = block_log < last_blocked ? block_log : last_blocked;
    if (l > b) continue;
    const int64_t block = int64_t{1} << b;
    for (int64_t start = 0; start < n; start += block) {
      for (int s = l; s <= b; s += O::max_group) {
        const int count = b - s + 1 < O::max_group ? b - s + 1 : O::max_group;
        stage_group<O, Backward, false>(count, a, start, start + block, int64_t{1} << (s - 1), lists);
      }
    }
    l = b + 1;
  }
  stage_group<O, Backward, true>(final_stages, a, 0, n, int64_t{1} << last_blocked, lists);
}

template <class O>
void run(const Job& job) {
  reverse_and_first_stages<O>(job.a, job.m, job.small);
  if (job.backward) {
    later_stages<O, true>(job.a, job.m, job.lists);
  } else {
    later_stages<O, false>(job.a, job.m, job.lists);
  }
}

}  // namespace
}  // namespace transform::fft_kernels
