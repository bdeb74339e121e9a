// The covariance of least-squares parameters from the Jacobian of the model.
#pragma once

#include <span>
#include <vector>

namespace fit {

// The covariance sigma2 * (J^T J)^-1 of the parameters whose Jacobian
// columns are `columns` (each one value per point), row by row (count x
// count). A singular J^T J gives NaN everywhere.
std::vector<double> covariance(std::span<const std::span<const double>> columns, double sigma2);

// Standard errors sqrt(diag(covariance)); NaN where undetermined.
std::vector<double> standard_errors(std::span<const std::span<const double>> columns,
                                    double sigma2);

}  // namespace fit
