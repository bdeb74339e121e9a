#include "reduce/workspace.h"

#include <cstddef>
#include <new>

namespace reduce {

// The arrays are left uninitialised: every step writes what it reads.
Workspace::Workspace()
    : xin_(new double[capacity]),
      yin_(new double[capacity]),
      xout_(new double[capacity]),
      yout_(new double[capacity]),
      work_(static_cast<std::complex<double>*>(
          ::operator new(sizeof(std::complex<double>) * static_cast<std::size_t>(capacity)))),
      twiddles_(capacity) {
  input_.x = {xin_.get(), capacity};
  input_.y = {yin_.get(), capacity};
}

}  // namespace reduce
