// Reading SPC files: from a path or from bytes in memory.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "context.h"
#include "core/capacity.h"
#include "core/spectrum.h"
#include "guarded_call.h"
#include "platform/platform.h"
#include "spc/byte_source.h"
#include "spc/header_summary.h"
#include "spc/spc_reader.h"

namespace {

using capi::require;

void fill_spectrum(const core::Spectrum& s, ftsd_spectrum* out) {
  out->x = s.x.data();
  out->y = s.y.data();
  out->n = s.npts;
  out->spacing = s.spacing;
  std::memcpy(out->comment, s.comment.data(), s.comment.size());
  out->comment[s.comment.size()] = '\0';
  out->spare1 = s.spare1;
  out->spare2 = s.spare2;
  out->xtype = s.xtype;
  out->ytype = s.ytype;
}

// The most points an SPC file of `bytes` bytes can hold (every stored
// ordinate takes at least two bytes), and never fewer than the console
// run's capacity: the library has no fixed size.
std::int32_t spc_capacity(std::uintmax_t bytes) {
  const std::uintmax_t points = bytes / 2 + 1;
  return static_cast<std::int32_t>(std::clamp<std::uintmax_t>(
      points, static_cast<std::uintmax_t>(core::max_points), static_cast<std::uintmax_t>(INT32_MAX)));
}

// The size of the file at `path`, 0 when it cannot be told (the read then
// reports why).
std::uintmax_t file_size(const char* path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(platform::native_path(path), error);
  return error ? 0 : size;
}

// The first bytes of the file at `path` (none when it cannot be read: the
// read then reports why).
std::vector<unsigned char> head_of(const char* path) {
  std::vector<unsigned char> head(512);
  std::size_t got = 0;
  platform::InFile file;
  if (file.open(path) != platform::OpenStatus::ok ||
      file.read(head.data(), head.size(), got) == platform::IoStatus::error)
    got = 0;
  head.resize(got);
  return head;
}

// Reads with the context's storage, made for the points the header
// `head` counts (at most `capacity`).
template <class Read>
void read_into(ftsd_context* ctx, ftsd_spectrum* out, std::span<const unsigned char> head, std::int32_t capacity,
               Read&& read) {
  if (!ctx->block) ctx->block = std::make_unique<std::array<unsigned char, spc::read_block_size>>();
  const std::size_t storage = spc::storage_points(head, capacity);
  ctx->read_x.resize(storage);
  ctx->read_y.resize(storage);
  core::Spectrum s;
  s.x = ctx->read_x;
  s.y = ctx->read_y;
  read(s, std::span<unsigned char, spc::read_block_size>(*ctx->block));
  fill_spectrum(s, out);
}

}  // namespace

extern "C" {

ftsd_status ftsd_read_spc_file(ftsd_context* ctx, const char* path, ftsd_spectrum* out) {
  return capi::guarded(ctx, [&] {
    require(path != nullptr && out != nullptr, "path and out must not be null");
    *out = ftsd_spectrum{};
    require(path[0] != '\0', "path must not be empty");
    const std::int32_t capacity = spc_capacity(file_size(path));
    read_into(ctx, out, head_of(path), capacity, [&](core::Spectrum& s, std::span<unsigned char, spc::read_block_size> b) {
      spc::read_spc("", path, spc::ReadLimits{}, capacity, b, s);
      spc::require_absorbance(s, path);
    });
  });
}

ftsd_status ftsd_read_spc_bytes(ftsd_context* ctx, const void* bytes, size_t size,
                                const char* name, ftsd_spectrum* out) {
  return capi::guarded(ctx, [&] {
    require(out != nullptr, "out must not be null");
    *out = ftsd_spectrum{};
    require(bytes != nullptr || size == 0, "bytes must not be null");
    spc::MemorySource source(
        std::span<const unsigned char>(static_cast<const unsigned char*>(bytes), size));
    const std::int32_t capacity = spc_capacity(size);
    read_into(ctx, out, std::span<const unsigned char>(static_cast<const unsigned char*>(bytes), size), capacity,
              [&](core::Spectrum& s, std::span<unsigned char, spc::read_block_size> b) {
      const char* shown = name != nullptr ? name : "memory";
      spc::read_spc(source, shown, spc::ReadLimits{}, capacity, b, s);
      spc::require_absorbance(s, shown);
    });
  });
}

}  // extern "C"
