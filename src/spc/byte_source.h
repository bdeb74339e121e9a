// Where the reader's bytes come from: an open file, or bytes in memory.
#pragma once

#include <cstddef>
#include <span>

#include "platform/platform.h"

namespace spc {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes; `got` tells how many arrived. end_of_file when
  // fewer than n arrived because the source ended, error on a failed read.
  virtual platform::IoStatus read(void* buffer, std::size_t n, std::size_t& got) = 0;
};

class FileSource final : public ByteSource {
 public:
  explicit FileSource(platform::InFile& file) : file_(file) {}
  platform::IoStatus read(void* buffer, std::size_t n, std::size_t& got) override {
    return file_.read(buffer, n, got);
  }

 private:
  platform::InFile& file_;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const unsigned char> bytes) : bytes_(bytes) {}
  platform::IoStatus read(void* buffer, std::size_t n, std::size_t& got) override;

 private:
  std::span<const unsigned char> bytes_;
  std::size_t at_ = 0;
};

}  // namespace spc
