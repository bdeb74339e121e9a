/*
 * Copies the next bytes from memory and moves on; a request beyond the end gets what remains, with
 * end_of_file.
 */
#include "spc/byte_source.h"

#include <algorithm>
#include <cstring>

namespace spc {

platform::IoStatus MemorySource::read(void* buffer, std::size_t n, std::size_t& got) {
  got = std::min(n, bytes_.size() - at_);
  if (got > 0) std::memcpy(buffer, bytes_.data() + at_, got);
  at_ += got;
  return got == n ? platform::IoStatus::ok : platform::IoStatus::end_of_file;
}

}  // namespace spc
