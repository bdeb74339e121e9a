#include "spc/spc_layout.h"

namespace spc {

Ordinates ordinate_kind(bool old_format, byte flags, int exponent) {
  // The float marker is known only for the new format; it implies 4-byte
  // values whatever TSPREC says.
  if (!old_format && exponent == float_ordinates_exp) return Ordinates::f32;
  if ((flags & TSPREC) != 0) return Ordinates::i16;
  return old_format ? Ordinates::old_i32 : Ordinates::new_i32;
}

}  // namespace spc
