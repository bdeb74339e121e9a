"""Quantifying several references in one measured spectrum: one instrument
shared by all, one amount per reference and a baseline."""

import ctypes
from dataclasses import dataclass
from typing import Optional, Sequence, Tuple

import numpy as np

from . import _native
from ._common import Apodization, apodizations, context, copied, pointer
from ._errors import ArgumentError
from ._fit_options import Parameter, added_ranges, fit_options, line_shape_figures
from ._spectra import SpectrumLike, absorbance_points, warn_of


@dataclass
class QuantifyResult:
    """What :func:`quantify` found.

    Attributes
    ----------
    amounts, amount_errors : tuple of float
        Each reference's amount (times its absorbance) and its standard
        uncertainty, in the order of the references. The uncertainties count
        only `independent_points` of the residuals.
    detected : tuple of bool
        Each amount beyond three of its uncertainties from zero.
    independent_points : float
        The residuals counted as independent, n (1 - rho) / (1 + rho) for
        their lag-one correlation rho.
    resolution, resolution_error : float
        cm-1.
    apodization : str
        The apodization used (the best when all were tried).
    shift, shift_error : float
        cm-1: measured wavenumber = (1 + stretch) * reference's + shift.
    centre_shift, centre_shift_error, centre : float
        cm-1: the shift at `centre`, the centre of `window`: shift + stretch *
        centre, where it does not depend on the stretch.
    stretch, stretch_error : float
        The relative error of the measured wavenumber scale.
    resolution_at_bound, shift_at_bound, stretch_at_bound : bool
        The value lies on an end of the range searched.
    baseline, baseline_errors : tuple of float
        The baseline polynomial's coefficients of u^0 .. u^degree, u running
        from -1 to 1 across `window`.
    r_squared, rms : float
        1 - residual / total sum of squares; root mean square residual.
    model : str
        ``"absorbance"`` or ``"linear"``.
    window : tuple of float
        (low, high) wavenumbers fitted, cm-1.
    x, measured, fitted, residual : numpy.ndarray
        The fitted points, the measured absorbance, the model and their
        difference there.
    shares : numpy.ndarray
        Each reference's share at the points, one row per reference.
    fov, fov_error : float
        The field of view (the full angle of the aperture, mrad) and its
        standard error (0 when held).
    phase, phase_error : float
        The phase error, rad.
    modulation_loss, modulation_loss_error : float
        The modulation lost at the maximum path difference.
    fov_at_bound, phase_at_bound, modulation_loss_at_bound : bool
        The value lies on an end of the range searched.
    shift_range : tuple of float
        (min, max) shifts at `centre` searched, cm-1, or the shift held (at
        0 cm-1) at both ends.
    fov_range, phase_range, modulation_loss_range : tuple of float
        (min, max) searched, or the value held at both ends.
    """

    amounts: Tuple[float, ...]
    amount_errors: Tuple[float, ...]
    resolution: float
    resolution_error: float
    apodization: str
    shift: float
    shift_error: float
    stretch: float
    stretch_error: float
    resolution_at_bound: bool
    shift_at_bound: bool
    stretch_at_bound: bool
    baseline: Tuple[float, ...]
    baseline_errors: Tuple[float, ...]
    r_squared: float
    rms: float
    model: str
    window: Tuple[float, float]
    x: np.ndarray
    measured: np.ndarray
    fitted: np.ndarray
    residual: np.ndarray
    shares: np.ndarray
    centre_shift: float = 0.0
    centre_shift_error: float = 0.0
    centre: float = 0.0
    detected: Tuple[bool, ...] = ()
    independent_points: float = 0.0
    fov: float = 0.0
    fov_error: float = 0.0
    fov_at_bound: bool = False
    phase: float = 0.0
    phase_error: float = 0.0
    phase_at_bound: bool = False
    modulation_loss: float = 0.0
    modulation_loss_error: float = 0.0
    modulation_loss_at_bound: bool = False
    shift_range: Tuple[float, float] = (0.0, 0.0)
    fov_range: Tuple[float, float] = (0.0, 0.0)
    phase_range: Tuple[float, float] = (0.0, 0.0)
    modulation_loss_range: Tuple[float, float] = (0.0, 0.0)


def quantify(
    measured: SpectrumLike,
    references: Sequence[SpectrumLike],
    window: Optional[Tuple[float, float]] = None,
    apodization: Apodization = "all",
    resolution: Optional[Tuple[float, float]] = None,
    max_shift: Optional[float] = None,
    shift: Parameter = True,
    baseline: bool = True,
    stretch: Parameter = True,
    stretch_range: Optional[Tuple[float, float]] = None,
    baseline_degree: int = 1,
    model: str = "absorbance",
    fov: Parameter = 0.0,
    phase: Parameter = 0.0,
    modulation_loss: Parameter = 0.0,
) -> QuantifyResult:
    """The amount of each reference in `measured`, with one instrument
    (resolution, apodization, shift and stretch) shared by all.

    The model is measured = -log10(reduction of 10^(-sum amount_i *
    reference_i)) + baseline (``model="linear"``: sum amount_i * reduced
    reference_i + baseline, faster and exact for weak bands only), at the
    measured wavenumber (1 + stretch) * reference's + shift. Amounts are not
    constrained: an absent reference shows an amount near zero with its
    uncertainty.

    Parameters
    ----------
    measured : Spectrum or (array_like, array_like)
        Wavenumbers in cm-1 (any order) and absorbance. Where there is none
        (a transmittance Spectrum's points below 1e-6, NaN or +inf in y)
        the floor's absorbance, 6, is taken with a :class:`ReadWarning`, as
        the console tool floors a file's; the same for the references.
    references : sequence of Spectrum or (array_like, array_like)
        Each evenly spaced, in absorbance per unit amount (with references
        in (umol/mol)-1 m-1, an amount divided by the path in metres is in
        umol/mol).
    window : (float, float), optional
        (low, high) wavenumbers fitted, cm-1, or (high, low); default where
        all overlap.
    apodization : str or int
        ``"all"`` (default: every apodization fitted, the best kept) or one
        apodization's name or code.
    resolution : (float, float), optional
        (min, max) resolutions searched, cm-1; default 2 to 32 times the
        measured spacing.
    shift : float or (float, float)
        A number holds the shift there (cm-1, at 0 cm-1; the stretch then
        turns the scale about 0 cm-1), a (min, max) pair searches shifts
        min..max cm-1 at the window's centre (default: within four times
        the finest resolution searched either way). True and False are the
        older spellings of the default search and ``shift=0``.
    stretch : float or (float, float)
        A number holds the stretch there, a (min, max) pair searches it
        within -0.1..0.1 (default (-0.005, 0.005)); True and False as for
        `shift`.
    max_shift : float, optional
        The older spelling of ``shift=(-max_shift, max_shift)``.
    stretch_range : (float, float), optional
        The older spelling of ``stretch=(min, max)``.
    baseline : bool
        False holds the baseline at 0.
    baseline_degree : int
        Degree 0..3 of the baseline polynomial (default 1).
    model : str
        ``"absorbance"`` (default) or ``"linear"``.
    fov : float or (float, float)
        The field of view, the full angle of the aperture in mrad (0 to
        1000): a number holds it there (default 0), a (min, max) pair
        searches it.
    phase : float or (float, float)
        The phase error, rad (-pi to pi; a positive one raises a line's
        high-wavenumber side), held or searched likewise (default 0).
    modulation_loss : float or (float, float)
        The modulation lost at the maximum path difference, linear in the
        path (0 up to but not including 1), held or searched likewise
        (default 0).

    Returns
    -------
    QuantifyResult
        The amounts with their uncertainties, the instrument and the fit.

    Raises
    ------
    ArgumentError
        Invalid arguments, or nothing to fit (no overlap, a flat spectrum,
        a reduction that fails with every apodization), with a sentence
        saying why.

    Examples
    --------
    >>> import ftsdegrade as fd
    >>> r = fd.quantify(fd.read("air.csv"), [fd.read("co.csv"), fd.read("n2o.csv")])  # doctest: +SKIP
    >>> r.amounts, r.amount_errors                                                     # doctest: +SKIP
    """
    if isinstance(references, (str, bytes)) or not hasattr(references, "__len__"):
        raise ArgumentError("references must be a sequence of spectra")
    if len(references) == 0:
        raise ArgumentError("at least one reference is needed")
    mx, my, _ = absorbance_points(measured, "measured")
    arrays, refs = reference_array(references)
    o = fit_options(window, apodization, resolution, max_shift, shift, True, baseline, stretch,
                    stretch_range, baseline_degree, model,
                    {"fov": fov, "phase": phase, "modulation_loss": modulation_loss})
    ctx = context()
    out = _native.QuantifyResult()
    ctx.check(ctx.lib.ftsd_quantify(ctx.handle, refs, len(arrays), pointer(mx), pointer(my),
                                    mx.size, ctypes.byref(o), ctypes.byref(out)))
    warn_of(ctx)
    return result_of(out)


def reference_array(references: Sequence[SpectrumLike]):
    """(arrays, refs): each reference's absorbance points (named "reference
    N" in warnings and errors) and the library's array of them, whose
    pointers stay valid while `arrays` lives."""
    arrays = [absorbance_points(r, f"reference {j + 1}") for j, r in enumerate(references)]
    refs = (_native.Reference * len(arrays))()
    for j, (rx, ry, rd) in enumerate(arrays):
        refs[j].x, refs[j].y, refs[j].n, refs[j].spacing = pointer(rx), pointer(ry), rx.size, rd
    return arrays, refs


def result_of(out: _native.QuantifyResult) -> QuantifyResult:
    """The result a filled ``ftsd_quantify_result`` describes, its arrays
    copied."""
    k, n = out.reference_count, out.points
    degree = out.baseline_degree
    return QuantifyResult(
        amounts=tuple(out.amounts[j] for j in range(k)),
        amount_errors=tuple(out.amount_errors[j] for j in range(k)),
        resolution=out.resolution, resolution_error=out.resolution_error,
        apodization=apodizations()[out.apodization], shift=out.shift,
        shift_error=out.shift_error, stretch=out.stretch, stretch_error=out.stretch_error,
        resolution_at_bound=bool(out.resolution_at_bound),
        shift_at_bound=bool(out.shift_at_bound), stretch_at_bound=bool(out.stretch_at_bound),
        baseline=tuple(out.baseline_coefficients[:degree + 1]),
        baseline_errors=tuple(out.baseline_errors[:degree + 1]),
        r_squared=out.r_squared, rms=out.rms, model=("absorbance", "linear")[out.model],
        window=(out.window_low, out.window_high), x=copied(out.x, n),
        measured=copied(out.measured, n), fitted=copied(out.fitted, n),
        residual=copied(out.residual, n), shares=copied(out.shares, k * n).reshape(k, n),
        centre_shift=out.centre_shift, centre_shift_error=out.centre_shift_error,
        centre=out.centre, detected=tuple(bool(out.detected[j]) for j in range(k)),
        independent_points=out.independent_points, **line_shape_figures(out), **added_ranges(out))
