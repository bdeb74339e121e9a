"""The search options match() and quantify() share, as the library takes
them."""

import ctypes
from typing import Optional, Tuple

from . import _native
from ._common import Apodization, apodization_code, finite, pair
from ._errors import ArgumentError


def model_code(model: object) -> int:
    """The C interface's code of a model name."""
    if model == "absorbance":
        return 0
    if model == "linear":
        return 1
    raise ArgumentError(f"model must be 'absorbance' or 'linear', not {model!r}")


def fit_options(window: Optional[Tuple[float, float]], apodization: Apodization,
                resolution: Optional[Tuple[float, float]], max_shift: Optional[float],
                shift: bool, scale: bool, baseline: bool, stretch: bool,
                stretch_range: Optional[Tuple[float, float]], baseline_degree: int,
                model: str) -> "_native.MatchOptions":
    """The library's options from the keyword arguments of match() and
    quantify(), starting from its defaults."""
    o = _native.MatchOptions()
    _native.lib().ftsd_match_options_init(ctypes.byref(o))
    if window is not None:
        o.window_low, o.window_high = pair("window", window)
    every = isinstance(apodization, str) and apodization.lower() == "all"
    o.apodization = -1 if every else apodization_code(apodization)
    if resolution is not None:
        o.resolution_min, o.resolution_max = pair("resolution", resolution, ("min", "max"),
                                                  each="resolution")
    if max_shift is not None:
        o.max_shift = finite("max_shift", max_shift)
        if not o.max_shift > 0.0:
            raise ArgumentError(f"max_shift must be greater than 0, not {max_shift!r}")
    o.fit_shift = int(bool(shift))
    o.fit_scale = int(bool(scale))
    o.fit_baseline = int(bool(baseline))
    o.fit_stretch = int(bool(stretch))
    if stretch_range is not None:
        o.stretch_min, o.stretch_max = pair("stretch_range", stretch_range, ("min", "max"),
                                            each="stretch")
    if isinstance(baseline_degree, bool) or baseline_degree not in (0, 1, 2, 3):
        raise ArgumentError(f"baseline_degree must be 0, 1, 2 or 3, not {baseline_degree!r}")
    o.baseline_degree = int(baseline_degree)
    o.model = model_code(model)
    return o
