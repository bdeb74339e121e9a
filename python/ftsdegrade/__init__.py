"""Fourier-transform spectrometer resolution reduction for infrared spectra.

Reads high-resolution absorbance spectra (SPC, JCAMP-DX and two-column text
files) and computes the spectrum a Fourier-transform spectrometer would
record at a lower resolution with a given apodization, inside a wavenumber
window and optionally shifted.

Units: wavenumbers, resolutions, spacings and shifts in cm-1; optical path
differences in cm.

The package is a thin layer over the ``ftsdegrade`` shared library (its C
interface, through ctypes). The library is looked for at the path in the
environment variable ``FTSD_LIBRARY``, then inside this package, then in the
``build/`` folder of a checkout, then in ``<prefix>/lib`` of an install made
by ``cmake --install``.

Every call may run on several threads at once: each thread works with its
own library context, and the interpreter lock is released while the
library works (``ctypes.CDLL`` calls run without it). Arrays passed in are
never modified; arrays returned are new float64 numpy arrays owned by the
caller. Every failure raises a subclass of :class:`Error`.

Examples
--------
>>> import ftsdegrade as fd
>>> spectrum = fd.read("co_band.spc")                           # doctest: +SKIP
>>> result = fd.degrade(spectrum, 4.0, "norton-beer-medium")    # doctest: +SKIP
>>> fd.write_spc("co_band.bpd", result.x, result.y, 4.0)        # doctest: +SKIP
"""

from ._common import (apodizations as _apodizations, formats as _formats,
                      library_version as _library_version)
from ._degrade import DegradeResult, Settings, degrade
from ._errors import (ArgumentError, CapacityError, Error, FileError, FormatError, MathError,
                      OutOfMemoryError, RangeError, ReadWarning)
from ._identify import IDENTIFIED_R_SQUARED, Candidate, IdentifyResult, Instrument, identify
from ._jobs import JobResult, run_job
from ._match import ApodizationFit, MatchResult, WindowFit, match
from ._quantify import QuantifyResult, quantify
from ._shape import LineShape, line_shape
from ._spectra import Spectrum, read
from ._writers import encode_spc, write_csv, write_jcamp, write_spc

__all__ = [
    # Functions.
    "read",
    "degrade",
    "match",
    "quantify",
    "identify",
    "line_shape",
    "run_job",
    "write_spc",
    "encode_spc",
    "write_csv",
    "write_jcamp",
    # Constants.
    "APODIZATIONS",
    "FORMATS",
    "IDENTIFIED_R_SQUARED",
    "__version__",
    # Results.
    "Spectrum",
    "DegradeResult",
    "Settings",
    "LineShape",
    "JobResult",
    "MatchResult",
    "ApodizationFit",
    "WindowFit",  # the older name of ApodizationFit
    "QuantifyResult",
    "IdentifyResult",
    "Candidate",
    "Instrument",
    # Exceptions.
    "Error",
    "ArgumentError",
    "FormatError",
    "CapacityError",
    "RangeError",
    "MathError",
    "FileError",
    "OutOfMemoryError",
    # Warnings.
    "ReadWarning",
]

# Public objects show under the package's name (help(), tracebacks, pickles).
for _name in __all__:
    _object = globals().get(_name)
    if isinstance(_object, type) or callable(_object):
        _object.__module__ = __name__
del _name, _object


_FROM_THE_LIBRARY = ("APODIZATIONS", "FORMATS", "__version__")


def __getattr__(name: str) -> object:
    # APODIZATIONS (the apodization names by code, the parameter file's codes),
    # FORMATS (the file formats read, by name, with their suffixes)
    # and __version__ (the project's one version, set in CMakeLists.txt)
    # are the loaded library's: each fact is stated once, in the engine.
    if name == "APODIZATIONS":
        return _apodizations()
    if name == "FORMATS":
        return _formats()
    if name == "__version__":
        return _library_version()
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")


def __dir__() -> list:
    return sorted(set(globals()) | set(_FROM_THE_LIBRARY))
