#include "reduce/workspace.h"

#include <cstddef>
#include <new>

namespace reduce {

Workspace::Workspace() : Workspace(nullptr) {}

Workspace::Workspace(transform::FftTwiddles& shared) : Workspace(&shared) {}

// The arrays are left uninitialised: every step writes what it reads.
Workspace::Workspace(transform::FftTwiddles* shared)
    : xin_(new double[capacity]),
      yin_(new double[capacity]),
      xout_(new double[capacity]),
      yout_(new double[capacity]),
      work_(static_cast<std::complex<double>*>(
          ::operator new(sizeof(std::complex<double>) * static_cast<std::size_t>(capacity)))),
      own_twiddles_(shared == nullptr ? std::make_unique<transform::FftTwiddles>(capacity) : nullptr),
      twiddles_(shared == nullptr ? own_twiddles_.get() : shared) {
  input_.x = {xin_.get(), capacity};
  input_.y = {yin_.get(), capacity};
}

}  // namespace reduce
