"""Identifying a measured spectrum among a library's references, through the
measurement's own instrument."""

import ctypes
import os
import warnings as _warnings
from dataclasses import dataclass, field
from typing import Dict, List, Mapping, Optional, Sequence, Tuple, Union

from . import _native
from ._common import Apodization, PathLike, apodizations, context, pointer
from ._errors import ArgumentError, Error, ReadWarning
from ._fit_options import Parameter, fit_options
from ._quantify import QuantifyResult, reference_array, result_of
from ._spectra import SpectrumLike, absorbance_points, read, warn_of

#: R^2 a single reference reaches to be identified, and the references
#: present together to be reported.
IDENTIFIED_R_SQUARED = 0.85


@dataclass
class Candidate:
    """One reference at the measurement's instrument.

    Attributes
    ----------
    file : str
        The reference's name: its path as given or found in a folder, or
        the key of a mapping.
    r_squared : float
        Its fit with an amount and the baseline (linear form).
    amount, amount_error : float
        Times its absorbance, with the standard uncertainty (independent
        residuals only).
    detected : bool
        The amount lies beyond three uncertainties from zero.
    rms, screening_r_squared : float
        The fit's root mean square residual; the R^2 at the screening's
        nominal instrument.
    """

    file: str
    r_squared: float
    amount: float
    amount_error: float
    detected: bool
    rms: float
    screening_r_squared: float


@dataclass
class Instrument:
    """The instrument every candidate was ranked at."""

    apodization: str
    resolution: float
    shift: float
    stretch: float
    centre_shift: float
    centre: float
    from_mixture: bool


@dataclass
class IdentifyResult:
    """What :func:`identify` found.

    Attributes
    ----------
    candidates : list of Candidate
        Every reference fitted, the best R^2 first.
    identified : Candidate or None
        The reference that explains the measurement alone (R^2 at least
        0.85), or None.
    present : list of Candidate
        The references that together explain it, each with its amount and
        uncertainty from their fit together (``mixture``); empty when
        nothing explains it.
    mixture : QuantifyResult or None
        The fit of the references chosen (present, or those tried when they
        explain too little).
    mixture_files : list of str
        The references of ``mixture``, in the order of its amounts.
    instrument : Instrument
        The instrument every candidate was ranked at.
    instrument_reference : str
        The reference whose match found it.
    skipped : list of (str, str)
        The references that could not be read or fitted, and why.
    """

    candidates: List[Candidate]
    identified: Optional[Candidate]
    present: List[Candidate]
    mixture: Optional[QuantifyResult]
    mixture_files: List[str]
    instrument: Instrument
    instrument_reference: str
    skipped: List[Tuple[str, str]] = field(default_factory=list)


LibraryLike = Union[PathLike, Sequence[Union[PathLike, SpectrumLike]], Mapping[str, SpectrumLike]]


def _files_of(folder: str, measured: Optional[str]) -> List[str]:
    """A folder's files as the command line takes them: by name, hidden
    ones (a leading dot) and the measured file aside."""
    names = sorted(e.name for e in os.scandir(folder) if e.is_file() and not e.name.startswith("."))
    files = [os.path.join(folder, n) for n in names]
    if measured is not None:
        files = [f for f in files if not os.path.exists(measured) or not os.path.samefile(f, measured)]
    return files


def _library(library: LibraryLike, measured: Optional[str]):
    """(names, spectra, skipped) of a library given as a folder, a file, a
    mapping of names to spectra or a sequence of those."""
    if isinstance(library, Mapping):
        return list(library.keys()), list(library.values()), []
    items = [library] if isinstance(library, (str, bytes, os.PathLike)) else list(library)
    names, spectra, skipped = [], [], []
    for j, item in enumerate(items):
        if isinstance(item, (str, bytes, os.PathLike)):
            path = os.fsdecode(item)
            paths = _files_of(path, measured) if os.path.isdir(path) else [path]
            for p in paths:
                try:
                    with _warnings.catch_warnings():
                        _warnings.simplefilter("ignore", ReadWarning)
                        spectra.append(read(p))
                    names.append(p)
                except Error as e:
                    skipped.append((p, str(e)))
        else:
            names.append(f"reference {j + 1}")
            spectra.append(item)
    return names, spectra, skipped


def identify(
    measured: Union[SpectrumLike, PathLike],
    library: LibraryLike,
    window: Optional[Tuple[float, float]] = None,
    apodization: Apodization = "all",
    resolution: Optional[Tuple[float, float]] = None,
    shift: Parameter = True,
    stretch: Parameter = True,
    baseline_degree: int = 1,
    model: str = "absorbance",
    fov: Parameter = 0.0,
    phase: Parameter = 0.0,
    modulation_loss: Parameter = 0.0,
    threads: int = 0,
) -> IdentifyResult:
    """Which references of `library` the measured spectrum holds, seen
    through its own instrument, as ``ftsdegrade identify`` finds them.

    The instrument (resolution, apodization, shift, stretch) is found once
    by matching the reference that screens best; every reference is reduced
    to it and fitted with an amount and the baseline; the references that
    together explain the measurement are chosen one at a time while each is
    detected and lowers the residual beyond the noise, and fitted together
    as :func:`quantify` fits them.

    Parameters
    ----------
    measured : Spectrum, (array_like, array_like) or path
        Wavenumbers in cm-1 (any order) and absorbance, or a file to read.
    library : path, sequence or mapping
        A folder (every file in it, by name; hidden files and the measured
        file aside), a file, a sequence of paths and spectra, or a mapping of
        names to spectra. A file that cannot be read is skipped with a
        :class:`ReadWarning` and listed in ``skipped``.
    window, apodization, resolution, shift, stretch, baseline_degree, model
        As for :func:`quantify`.
    fov, phase, modulation_loss
        As for :func:`quantify`: held at a number, or searched over a
        (min, max) pair when the instrument is found.
    threads : int
        Threads to use (0: every core).

    Returns
    -------
    IdentifyResult

    Raises
    ------
    ArgumentError
        Nothing to search (an empty library, nothing that can be fitted),
        with a sentence saying why.

    Examples
    --------
    >>> import ftsdegrade as fd
    >>> r = fd.identify("sample.spc", "library/")        # doctest: +SKIP
    >>> r.identified.file if r.identified else None      # doctest: +SKIP
    >>> [(p.file, p.amount, p.amount_error) for p in r.present]  # doctest: +SKIP
    """
    measured_path = None
    if isinstance(measured, (str, bytes, os.PathLike)):
        measured_path = os.fsdecode(measured)
        measured = read(measured_path)
    if not isinstance(threads, int) or isinstance(threads, bool) or threads < 0:
        raise ArgumentError(f"threads must be 0 (every core) or more, not {threads!r}")
    names, spectra, skipped = _library(library, measured_path)
    for name, reason in skipped:
        _warnings.warn(reason if reason.startswith(name) else f"{name}: {reason}", ReadWarning,
                       stacklevel=2)
    if not spectra:
        raise ArgumentError("no reference in the library could be read")
    mx, my, _ = absorbance_points(measured, "measured")
    arrays, refs = reference_array(spectra)
    o = fit_options(window, apodization, resolution, None, shift, True, True, stretch, None,
                    baseline_degree, model,
                    {"fov": fov, "phase": phase, "modulation_loss": modulation_loss})
    ctx = context()
    out = _native.IdentifyResult()
    ctx.check(ctx.lib.ftsd_identify(ctx.handle, refs, len(arrays), pointer(mx), pointer(my),
                                    mx.size, ctypes.byref(o), threads, ctypes.byref(out)))
    warn_of(ctx)
    by_reference: Dict[int, Candidate] = {}
    candidates: List[Candidate] = []
    for k in range(out.candidate_count):
        c = out.candidates[k]
        if c.failure is not None:
            skipped.append((names[c.reference], c.failure.decode("utf-8", "replace")))
            continue
        candidate = Candidate(file=names[c.reference], r_squared=c.r_squared, amount=c.amount,
                              amount_error=c.amount_error, detected=bool(c.detected), rms=c.rms,
                              screening_r_squared=c.screening_r_squared)
        by_reference[c.reference] = candidate
        candidates.append(candidate)
    mixture = result_of(out.mixture) if out.mixture_fitted else None
    present = []
    for k in range(out.present_count):
        j = out.present[k]
        c = by_reference[j]
        present.append(Candidate(file=c.file, r_squared=c.r_squared,
                                 amount=mixture.amounts[k], amount_error=mixture.amount_errors[k],
                                 detected=mixture.detected[k], rms=c.rms,
                                 screening_r_squared=c.screening_r_squared))
    return IdentifyResult(
        candidates=candidates,
        identified=by_reference.get(out.identified) if out.identified >= 0 else None,
        present=present,
        mixture=mixture,
        mixture_files=[names[out.mixture_references[k]] for k in range(out.mixture_count)],
        instrument=Instrument(apodization=apodizations()[out.apodization],
                              resolution=out.resolution, shift=out.shift, stretch=out.stretch,
                              centre_shift=out.centre_shift, centre=out.centre,
                              from_mixture=bool(out.instrument_from_mixture)),
        instrument_reference=names[out.instrument_reference],
        skipped=skipped,
    )
