// The covariance of least-squares parameters from the Jacobian of the model.
#pragma once

#include <span>
#include <vector>

namespace fit {

// Standard errors sqrt(diag(sigma2 * (J^T J)^-1)) of the parameters whose
// Jacobian columns are `columns` (each one value per point). A singular
// J^T J gives NaN for every parameter.
std::vector<double> standard_errors(std::span<const std::span<const double>> columns,
                                    double sigma2);

}  // namespace fit
