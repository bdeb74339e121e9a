"""Resolution reduction of one spectrum."""

import ctypes
import inspect
import math
from dataclasses import dataclass
from typing import Any, Dict, Iterator, Optional, Tuple, Union

import numpy as np

from . import _native
from ._common import (DEFAULT_APODIZATION, Apodization, ArrayLike, apodization_code,
                      apodizations, context, copied, finite, float_array, pair, pointer, points)
from ._errors import ArgumentError
from ._spectra import Spectrum, SpectrumLike, to_absorbance, warn_of, xy_pair


@dataclass(frozen=True)
class Settings:
    """The settings a reduction used, as :class:`DegradeResult` records them.

    Attributes
    ----------
    resolution : float
        Requested resolution, cm-1.
    apodization : str
        Apodization name, one of :data:`APODIZATIONS`.
    window : tuple of float
        (low, high) output window, cm-1.
    shift : float
        Wavenumber shift, cm-1.
    adjust_resolution : bool
        Whether the resolution was adjusted to a power-of-two path difference.
    scale : tuple of float or None
        The two factors whose product multiplied the absorbance, or None.
    spacing : float
        Signed spacing of the input points in the order given, cm-1.
    labels : str
        ``"own"``: each value at the wavenumber it belongs to; ``"batch"``:
        the parameter-file run's wavenumbers.
    fov : float
        Field of view, the full angle of the aperture, mrad.
    phase : float
        Phase error, rad.
    modulation_loss : float
        Fraction of modulation lost at the maximum path difference.
    """

    resolution: float
    apodization: str
    window: Tuple[float, float]
    shift: float
    adjust_resolution: bool
    scale: Optional[Tuple[float, float]]
    spacing: float
    labels: str = "own"
    fov: float = 0.0
    phase: float = 0.0
    modulation_loss: float = 0.0


@dataclass
class DegradeResult:
    """The output of :func:`degrade`; unpacks as ``x, y``.

    Attributes
    ----------
    x : numpy.ndarray
        Output wavenumbers, cm-1, ascending (float64).
    y : numpy.ndarray
        Output absorbance, before any file's ordinate quantisation (float64).
    settings : Settings
        The settings used.
    resolution : float
        Resolution the transforms were sized for (adjusted when asked), cm-1.
    output_spacing : float
        Spacing of the output points, cm-1.
    offset : float
        Grid offset of the transform's grid, cm-1 (the batch labels are
        shifted back by it).
    forward_length : int
        Points of the forward transform chosen.
    backward_length : int
        Points of the backward transform chosen.
    """

    x: np.ndarray
    y: np.ndarray
    settings: Settings
    resolution: float
    output_spacing: float
    offset: float
    forward_length: int
    backward_length: int

    def __iter__(self) -> Iterator[np.ndarray]:
        yield self.x
        yield self.y

    def __len__(self) -> int:
        return int(self.x.size)


def _scale_factors(scale: Union[None, float, Tuple[float, float]]) -> Optional[Tuple[float, float]]:
    if scale is None:
        return None
    if isinstance(scale, (tuple, list)):
        if len(scale) != 2:
            raise ArgumentError("scale must be a factor or a pair of factors")
        return finite("scale factor", scale[0]), finite("scale factor", scale[1])
    return finite("scale", scale), 1.0


# The two ways to call degrade(), by the names of their positional arguments.
_SPECTRUM_FORM = ("spectrum", "resolution", "apodization")
_ARRAYS_FORM = ("x", "y", "resolution", "apodization")


def _is_array(value: object) -> bool:
    """Whether `value` holds several numbers (a y), not one (a resolution)."""
    if value is None or isinstance(value, (str, bytes)):
        return False
    try:
        return bool(np.ndim(value) > 0)
    except ValueError:  # ragged nesting: an array, refused later with its reason
        return True


def _spectrum_resolution_apodization(positional: Tuple[Any, ...],
                                     named: Dict[str, Any]) -> Tuple[Any, Any, Any]:
    """The spectrum (a Spectrum or an (x, y) pair), resolution and
    apodization of a call in either form: degrade(spectrum, resolution,
    apodization) or degrade(x, y, resolution, apodization). An array in
    second place, or x or y named, is the second form."""
    arrays = "x" in named or "y" in named or (len(positional) > 1 and _is_array(positional[1]))
    names = _ARRAYS_FORM if arrays else _SPECTRUM_FORM
    if len(positional) > len(names):
        raise TypeError(f"degrade() takes at most {len(names)} positional arguments "
                        f"({len(positional)} given)")
    given: Dict[str, Any] = dict(zip(names, positional))
    for name, value in named.items():
        if name not in names:
            raise TypeError(f"degrade() got an unexpected keyword argument {name!r}")
        if name in given:
            raise TypeError(f"degrade() got multiple values for argument {name!r}")
        given[name] = value
    first = names[0]
    if first not in given:
        raise TypeError(f"degrade() missing its first argument, {first!r}")
    spectrum, y = given[first], given.get("y")
    if isinstance(spectrum, Spectrum):
        if y is not None:
            raise ArgumentError("give a Spectrum alone, without y")
    elif arrays:
        if y is None:
            raise ArgumentError("y must be given with x")
        spectrum = (spectrum, y)
    elif not (isinstance(spectrum, (tuple, list)) and len(spectrum) == 2
              and all(_is_array(v) for v in spectrum)):
        raise ArgumentError("y must be given with x")
    return spectrum, given.get("resolution"), given.get("apodization", DEFAULT_APODIZATION)


def degrade(
    *spectrum_resolution_apodization: Any,
    window: Optional[Tuple[float, float]] = None,
    shift: float = 0.0,
    adjust_resolution: bool = False,
    scale: Union[None, float, Tuple[float, float]] = None,
    spacing: Optional[float] = None,
    ordinate: str = "absorbance",
    at: Optional[ArrayLike] = None,
    labels: str = "own",
    min_transmittance: float = 1e-6,
    fov: float = 0.0,
    phase: float = 0.0,
    modulation_loss: float = 0.0,
    **named: Any,
) -> DegradeResult:
    """The spectrum a Fourier-transform spectrometer records at `resolution`.

    Gives the values the console tool writes for one file with the same
    settings (before the file's ordinate quantisation), each at the
    wavenumber it belongs to; ``labels="batch"`` gives exactly the points
    the parameter-file run writes.

    Called as ``degrade(spectrum, resolution, apodization, ...)``, or with
    the wavenumbers and ordinates as two arguments, ``degrade(x, y,
    resolution, apodization, ...)``: an array in second place, which a
    resolution never is, selects the second form. The arguments after
    `apodization` are given by name.

    Parameters
    ----------
    spectrum : Spectrum or (array_like, array_like)
        A :class:`Spectrum` from :func:`read` (its ordinates in their own
        units and, for an SPC file, its header spacing are used), or an
        (x, y) pair: wavenumbers x, cm-1, equally spaced, ascending or
        descending, and ordinates y at x in the units `ordinate` names,
        each of any real dtype (converted to float64; the caller's arrays
        are never modified).
    resolution : float
        Resolution, cm-1, > 0; the maximum optical path difference is
        1/resolution cm.
    apodization : str or int
        Name, one of :data:`APODIZATIONS` (case-insensitive), or code;
        default the library's default apodization.
    window : (float, float), optional
        (low, high) output window, cm-1, or (high, low); default the range
        of x. Only x within 32 resolutions (and the shift) of the window is
        reduced, as the console tool's verbs do: a detector's noisy edge
        farther away is taken as transmittance 1, and absorbances below -1
        inside are raised to -1 with a :class:`ReadWarning` that counts
        them. With ``labels="batch"`` x is reduced as the parameter-file
        run reduces it, all that its transform holds.
    shift : float
        Wavenumber shift, cm-1.
    adjust_resolution : bool
        Adjust the resolution to a power-of-two path difference.
    scale : float or (float, float), optional
        A factor, or two factors whose product, that multiplies the
        absorbance; default none.
    spacing : float, optional
        Signed point spacing of x as given, cm-1; default
        ``(x[-1] - x[0]) / (len(x) - 1)``. An SPC file's header spacing
        reduces exactly as the console tool does.
    ordinate : str
        What y holds: ``"absorbance"`` (default), ``"transmittance"`` (a
        fraction), ``"transmittance-percent"`` or
        ``"absorbance-coefficient"``. A transmittance is reduced as it is
        (a percentage as a fraction), zeros and negative noise included.
    at : array_like, optional
        Wavenumbers, cm-1, to evaluate the reduction at (e.g. an
        instrument's grid) instead of the tool's own output points: the
        spectrum is reduced onto a grid at least 8 times finer than the
        closest two of them and 32 times finer than the resolution and
        interpolated by cubics, which adds less than 1e-4 of the band
        depth; the values lie at the wavenumbers they belong to. Only x
        within 32 resolutions of their range is reduced, as for the window;
        a transmittance below `min_transmittance` there is taken as it, with
        a :class:`ReadWarning`, as the console tool's match takes a file's.
        The window is not used; `x` of the result is a copy of `at`, `output_spacing`
        is NaN, `offset` 0 and the transform lengths 0.
    labels : str
        ``"own"`` (default): each output value is labelled with the
        wavenumber it belongs to. ``"batch"``: the wavenumbers the
        parameter-file run writes, byte for byte, which lie above where
        their values belong by a fixed amount of up to about one and a half
        input steps (the values are the same; the window selects on those
        wavenumbers). Not with `at`.
    min_transmittance : float
        Output points whose transmittance is below this (at or below zero
        there is no absorbance) are written as the absorbance
        ``-log10(min_transmittance)``, with a :class:`ReadWarning` that
        counts them; above 0 and below 1, default 1e-6 (absorbance 6).
    fov : float
        Field of view: the FULL angle of the instrument's circular aperture,
        mrad, 0 to 1000 (default 0). A line at nu spreads evenly from
        nu cos(fov/2) up to nu, a box that grows with the wavenumber.
    phase : float
        Phase error PHI, rad, -pi to pi (default 0): the line shape is
        ``2 int_0^L w(x) m(x) cos(2 pi x d - PHI) dx`` at d = nu - nu0, so a
        positive phase raises a line's high-wavenumber side.
    modulation_loss : float
        F, 0 <= F < 1 (default 0): the modulation efficiency lost at the
        maximum path difference L, linear in the path, m(x) = 1 - F x/L.

    Returns
    -------
    DegradeResult
        Output wavenumbers (cm-1) and absorbance as new float64 arrays, the
        settings used and the transform sizes chosen.

    Raises
    ------
    ArgumentError
        An invalid argument, named in the text; also x not equally spaced.
    CapacityError
        Transforms longer than the storage can hold.
    RangeError
        No absorbance (transmittance zero or negative), fewer than two
        output points.
    MathError
        A floating-point failure.

    Examples
    --------
    >>> import numpy as np
    >>> import ftsdegrade as fd
    >>> x = np.linspace(2000.0, 2200.0, 4001)                 # cm-1
    >>> y = 0.5 * np.exp(-(((x - 2100.0) / 0.2) ** 2))        # absorbance
    >>> r = fd.degrade((x, y), 4.0, "norton-beer-medium", window=(2050.0, 2150.0))
    >>> r.settings.resolution, r.settings.apodization
    (4.0, 'norton-beer-medium')
    >>> bool(r.y.max() < y.max())
    True
    """
    spectrum, resolution, apodization = _spectrum_resolution_apodization(
        spectrum_resolution_apodization, named)
    if isinstance(spectrum, Spectrum):
        if ordinate != "absorbance":
            raise ArgumentError("a Spectrum's ordinate comes from its file")
        if spacing is None and spectrum.spacing is not None:
            spacing = spectrum.spacing
        ordinate = spectrum.y_units
        x, y = spectrum.x, spectrum.y
    else:
        x, y = xy_pair(spectrum, "spectrum")
    if resolution is None:
        raise ArgumentError("resolution must be given")
    xa, ya = points(x, y, 2)
    if not np.isfinite(ya).all():
        raise ArgumentError("y must be finite")
    floor = finite("min_transmittance", min_transmittance)
    if not 0.0 < floor < 1.0:
        raise ArgumentError(f"min_transmittance must be above 0 and below 1, not {floor}")
    transmittance = ordinate in ("transmittance", "transmittance-percent")
    if transmittance:
        ya = ya / 100.0 if ordinate == "transmittance-percent" else ya
    else:
        ya = to_absorbance(ya, ordinate)

    res = finite("resolution", resolution)
    if res <= 0.0:
        raise ArgumentError(f"resolution must be > 0, not {res}")
    code = apodization_code(apodization)
    if window is None:
        window = (float(min(xa[0], xa[-1])), float(max(xa[0], xa[-1])))
    else:
        window = pair("window", window)
    factors = _scale_factors(scale)
    if labels not in ("own", "batch"):
        raise ArgumentError(f"labels must be 'own' or 'batch', not {labels!r}")
    if labels == "batch" and at is not None:
        raise ArgumentError("labels='batch' applies to the tool's own output points, not to at")
    used = Settings(
        resolution=res,
        apodization=apodizations()[code],
        window=window,
        shift=finite("shift", shift),
        adjust_resolution=bool(adjust_resolution),
        scale=factors,
        spacing=(float(xa[-1] - xa[0]) / (xa.size - 1) if spacing is None
                 else finite("spacing", spacing)),
        labels=labels,
        fov=finite("fov", fov),
        phase=finite("phase", phase),
        modulation_loss=finite("modulation_loss", modulation_loss),
    )

    s = _native.Settings()
    _native.lib().ftsd_settings_init(ctypes.byref(s))
    s.resolution = used.resolution
    s.adjust_resolution = 1 if used.adjust_resolution else 0
    s.shift = used.shift
    s.apodization = code
    s.window_low, s.window_high = used.window
    if factors is None:
        s.scale, s.scale_factor1, s.scale_factor2 = 0, 1.0, 1.0
    else:
        s.scale = 1
        s.scale_factor1, s.scale_factor2 = factors
    s.batch_labels = 1 if labels == "batch" else 0
    s.transmittance = 1 if transmittance else 0
    s.min_transmittance = floor
    s.fov, s.phase, s.modulation_loss = used.fov, used.phase, used.modulation_loss

    ctx = context()
    d = 0.0 if spacing is None else used.spacing
    if at is not None:
        ats = float_array("at", at).copy()
        if ats.size == 0:
            raise ArgumentError("at must hold at least one wavenumber")
        values = np.empty_like(ats)
        ctx.check(ctx.lib.ftsd_reduce_at(ctx.handle, pointer(xa), pointer(ya), xa.size, d,
                                         ctypes.byref(s), pointer(ats), ats.size, pointer(values)))
        warn_of(ctx)
        return DegradeResult(x=ats, y=values, settings=used, resolution=used.resolution,
                             output_spacing=math.nan, offset=0.0, forward_length=0,
                             backward_length=0)
    out = _native.Result()
    ctx.check(ctx.lib.ftsd_reduce(ctx.handle, pointer(xa), pointer(ya), xa.size, d,
                                  ctypes.byref(s), ctypes.byref(out)))
    warn_of(ctx)
    return DegradeResult(
        x=copied(out.x, out.n),
        y=copied(out.y, out.n),
        settings=used,
        resolution=out.resolution,
        output_spacing=out.output_spacing,
        offset=out.offset,
        forward_length=out.forward_length,
        backward_length=out.backward_length,
    )


def _document_the_spectrum_form() -> None:
    """Gives degrade() the signature and annotations help() and
    typing.get_type_hints() show: the first form's three arguments, then the
    options by name."""
    whole = inspect.signature(degrade)
    kind = inspect.Parameter.POSITIONAL_OR_KEYWORD
    first = [
        inspect.Parameter("spectrum", kind, annotation=SpectrumLike),
        inspect.Parameter("resolution", kind, annotation=float),
        inspect.Parameter("apodization", kind, default=DEFAULT_APODIZATION, annotation=Apodization),
    ]
    options = [p for p in whole.parameters.values() if p.kind is inspect.Parameter.KEYWORD_ONLY]
    degrade.__signature__ = whole.replace(parameters=first + options)  # type: ignore[attr-defined]
    annotations = {p.name: p.annotation for p in first + options}
    annotations["return"] = degrade.__annotations__["return"]
    degrade.__annotations__ = annotations


_document_the_spectrum_form()
