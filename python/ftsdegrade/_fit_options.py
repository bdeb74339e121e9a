"""The search options match() and quantify() share, as the library takes
them."""

import ctypes
from typing import Optional, Tuple, Union

import numpy as np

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


#: A nonlinear instrument parameter as match() and quantify() take it: a
#: number holds it there, a (min, max) pair searches it; True and False are
#: the older spellings of "search over the default range" and "hold at 0"
#: (for the shift and the stretch).
Parameter = Union[bool, float, Tuple[float, float]]

#: The line shape's parameters beyond the apodization, as match() and
#: quantify() name them, in the library's order.
LINE_SHAPE_PARAMETERS = ("fov", "phase", "modulation_loss")


def setting(name: str, value: object) -> Optional[Tuple[float, float]]:
    """A parameter's (low, high): equal when held; None for True (the
    default search)."""
    if isinstance(value, (bool, np.bool_)):
        return None if value else (0.0, 0.0)
    if isinstance(value, (tuple, list)):
        low, high = pair(name, value, ("min", "max"))
        if not low < high:
            raise ArgumentError(f"{name} ({low}, {high}) does not rise from min to max")
        return low, high
    v = finite(name, value)
    return v, v


def fit_options(window: Optional[Tuple[float, float]], apodization: Apodization,
                resolution: Optional[Tuple[float, float]], max_shift: Optional[float],
                shift: Parameter, scale: bool, baseline: bool, stretch: Parameter,
                stretch_range: Optional[Tuple[float, float]], baseline_degree: int,
                model: str, line_shape: Optional[dict] = None) -> "_native.MatchOptions":
    """The library's options from the keyword arguments of match() and
    quantify(), starting from its defaults. The rules and limits are those
    of the command line's --shift, --stretch and --resolution; `line_shape`
    maps "fov", "phase" and "modulation_loss" to a number (held) or a
    (min, max) pair (searched), as --fov, --phase and --modulation-loss."""
    o = _native.MatchOptions()
    _native.lib().ftsd_match_options_init(ctypes.byref(o))
    if window is not None:
        o.window_low, o.window_high = pair("window", window)
    every = isinstance(apodization, str) and apodization.lower() == "all"
    o.apodization = -1 if every else apodization_code(apodization)
    if resolution is not None:
        if not isinstance(resolution, (tuple, list)):
            raise ArgumentError(f"resolution {resolution!r} is one resolution: the fit searches "
                                "(min, max) only")
        o.resolution_min, o.resolution_max = pair("resolution", resolution, ("min", "max"),
                                                  each="resolution")
    shift_setting = setting("shift", shift)
    if max_shift is not None:
        if shift_setting is not None and shift_setting[0] != shift_setting[1]:
            raise ArgumentError("give shift=(-S, S) or max_shift=S, not both")
        o.max_shift = finite("max_shift", max_shift)
        if not o.max_shift > 0.0:
            raise ArgumentError(f"max_shift must be greater than 0, not {max_shift!r}")
    if shift_setting is not None:
        low, high = shift_setting
        o.fit_shift = int(not (low == high == 0.0))
        if low != high and low == -high:
            o.max_shift = high
        elif o.fit_shift:
            o.shift_min, o.shift_max = low, high
    o.fit_scale = int(bool(scale))
    o.fit_baseline = int(bool(baseline))
    stretch_setting = setting("stretch", stretch)
    if stretch_range is not None:
        if stretch_setting is not None and stretch_setting[0] != stretch_setting[1]:
            raise ArgumentError("give stretch=(min, max) or stretch_range, not both")
        o.stretch_min, o.stretch_max = pair("stretch_range", stretch_range, ("min", "max"),
                                            each="stretch")
    if stretch_setting is not None:
        low, high = stretch_setting
        o.fit_stretch = int(not (low == high == 0.0))
        if o.fit_stretch:
            o.stretch_min, o.stretch_max = low, high
    for name, value in (line_shape or {}).items():
        if isinstance(value, (bool, np.bool_)):
            raise ArgumentError(f"{name} must be a number (held) or a (min, max) pair (searched), "
                                f"not {value!r}")
        low, high = setting(name, value)
        setattr(o, name + "_min", low)
        setattr(o, name + "_max", high)
    if isinstance(baseline_degree, bool) or baseline_degree not in (0, 1, 2, 3):
        raise ArgumentError(f"baseline_degree must be 0, 1, 2 or 3, not {baseline_degree!r}")
    o.baseline_degree = int(baseline_degree)
    o.model = model_code(model)
    return o


def line_shape_figures(w) -> dict:
    """The line shape's fitted parameters of a C result (window or
    quantification), as keyword arguments."""
    out = {}
    for name in LINE_SHAPE_PARAMETERS:
        out[name] = getattr(w, name)
        out[name + "_error"] = getattr(w, name + "_error")
        out[name + "_at_bound"] = bool(getattr(w, name + "_at_bound"))
    return out


def added_ranges(out) -> dict:
    """The shift's and the line shape's ranges of a C result, as keyword
    arguments."""
    ranges = {"shift_range": (out.shift_min, out.shift_max)}
    for name in LINE_SHAPE_PARAMETERS:
        ranges[name + "_range"] = (getattr(out, name + "_min"), getattr(out, name + "_max"))
    return ranges
