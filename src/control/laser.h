#pragma once

namespace control {

// Wavelength of the reference laser in air, cm: the speed of light over the
// laser frequency gives the vacuum wavelength, divided by the refractive
// index of air.
inline double laser_wavelength() { return (29979245800.0 / 4.73612535e14) / 1.000276; }

}  // namespace control
