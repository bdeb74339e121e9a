"""Loading the shared library and declaring its C interface for ctypes."""

from __future__ import annotations

import ctypes
import os
import sys
from pathlib import Path

if sys.platform == "win32":
    _NAMES = ("ftsdegrade.dll",)
elif sys.platform == "darwin":
    _NAMES = ("libftsdegrade.dylib",)
else:
    _NAMES = ("libftsdegrade.so", "libftsdegrade.so.1")


def _candidates() -> list[Path]:
    """Where the library is looked for, in order."""
    here = Path(__file__).resolve().parent
    found: list[Path] = []
    env = os.environ.get("FTSD_LIBRARY")
    if env:
        found.append(Path(env))
    # A copy inside the installed package (on Linux under its versioned name,
    # which help() does not take for a submodule).
    found += [here / name for name in _NAMES]
    # A checkout whose build folder is build/ beside python/.
    found += [here.parent.parent / "build" / name for name in _NAMES]
    # An install made by cmake --install: <prefix>/share/ftsdegrade/python/ftsdegrade.
    prefix = here.parents[3] if len(here.parents) > 3 else here
    for lib in ("lib", "lib64", "bin"):
        found += [prefix / lib / name for name in _NAMES]
    return found


def _load() -> ctypes.CDLL:
    env = os.environ.get("FTSD_LIBRARY")
    if env and not Path(env).is_file():
        raise OSError(f"FTSD_LIBRARY names no file: {env}")
    tried = []
    for path in _candidates():
        if path.is_file():
            return ctypes.CDLL(str(path))
        tried.append(str(path))
    raise OSError(
        "the ftsdegrade shared library was not found; set FTSD_LIBRARY to its path. Tried: "
        + ", ".join(tried)
    )


c_double_p = ctypes.POINTER(ctypes.c_double)


class Spectrum(ctypes.Structure):
    _c_name_ = "ftsd_spectrum"
    _fields_ = [
        ("x", c_double_p),
        ("y", c_double_p),
        ("n", ctypes.c_int32),
        ("spacing", ctypes.c_double),
        ("comment", ctypes.c_char * 131),
        ("spare1", ctypes.c_double),
        ("spare2", ctypes.c_double),
        ("xtype", ctypes.c_int32),
        ("ytype", ctypes.c_int32),
    ]


class FileSpectrum(ctypes.Structure):
    _c_name_ = "ftsd_file_spectrum"
    _fields_ = [
        ("x", c_double_p),
        ("y", c_double_p),
        ("absorbance", c_double_p),
        ("n", ctypes.c_int32),
        ("spacing", ctypes.c_double),
        ("x_units", ctypes.c_char_p),
        ("y_units", ctypes.c_char_p),
        ("format", ctypes.c_char_p),
        ("title", ctypes.c_char_p),
    ]


class Settings(ctypes.Structure):
    _c_name_ = "ftsd_settings"
    _fields_ = [
        ("size", ctypes.c_size_t),
        ("resolution", ctypes.c_double),
        ("adjust_resolution", ctypes.c_int32),
        ("shift", ctypes.c_double),
        ("apodization", ctypes.c_int32),
        ("window_low", ctypes.c_double),
        ("window_high", ctypes.c_double),
        ("scale", ctypes.c_int32),
        ("scale_factor1", ctypes.c_double),
        ("scale_factor2", ctypes.c_double),
        ("batch_labels", ctypes.c_int32),
        ("transmittance", ctypes.c_int32),
        ("min_transmittance", ctypes.c_double),
        ("fov", ctypes.c_double),
        ("phase", ctypes.c_double),
        ("modulation_loss", ctypes.c_double),
    ]


class Result(ctypes.Structure):
    _c_name_ = "ftsd_result"
    _fields_ = [
        ("x", c_double_p),
        ("y", c_double_p),
        ("n", ctypes.c_int32),
        ("resolution", ctypes.c_double),
        ("output_spacing", ctypes.c_double),
        ("offset", ctypes.c_double),
        ("forward_length", ctypes.c_int32),
        ("backward_length", ctypes.c_int32),
    ]


class WriteOptions(ctypes.Structure):
    _c_name_ = "ftsd_write_options"
    _fields_ = [
        ("size", ctypes.c_size_t),
        ("comment", ctypes.c_char_p),
        ("comment_size", ctypes.c_size_t),
        ("spare1", ctypes.c_double),
        ("xtype", ctypes.c_int32),
        ("ytype", ctypes.c_int32),
        ("year", ctypes.c_int32),
        ("month", ctypes.c_int32),
        ("day", ctypes.c_int32),
        ("hour", ctypes.c_int32),
        ("minute", ctypes.c_int32),
    ]


class LineShape(ctypes.Structure):
    _c_name_ = "ftsd_line_shape"
    _fields_ = [
        ("offset", c_double_p),
        ("shape", c_double_p),
        ("n", ctypes.c_int32),
        ("fwhm", ctypes.c_double),
    ]


class MatchOptions(ctypes.Structure):
    _c_name_ = "ftsd_match_options"
    _fields_ = [
        ("size", ctypes.c_size_t),
        ("window_low", ctypes.c_double),
        ("window_high", ctypes.c_double),
        ("apodization", ctypes.c_int32),
        ("resolution_min", ctypes.c_double),
        ("resolution_max", ctypes.c_double),
        ("max_shift", ctypes.c_double),
        ("fit_shift", ctypes.c_int32),
        ("fit_scale", ctypes.c_int32),
        ("fit_baseline", ctypes.c_int32),
        ("fit_stretch", ctypes.c_int32),
        ("stretch_min", ctypes.c_double),
        ("stretch_max", ctypes.c_double),
        ("baseline_degree", ctypes.c_int32),
        ("model", ctypes.c_int32),
        ("shift_min", ctypes.c_double),
        ("shift_max", ctypes.c_double),
        ("fov_min", ctypes.c_double),
        ("fov_max", ctypes.c_double),
        ("phase_min", ctypes.c_double),
        ("phase_max", ctypes.c_double),
        ("modulation_loss_min", ctypes.c_double),
        ("modulation_loss_max", ctypes.c_double),
    ]


class Reference(ctypes.Structure):
    _c_name_ = "ftsd_reference"
    _fields_ = [
        ("x", c_double_p),
        ("y", c_double_p),
        ("n", ctypes.c_int32),
        ("spacing", ctypes.c_double),
    ]


class QuantifyResult(ctypes.Structure):
    _c_name_ = "ftsd_quantify_result"
    _fields_ = [
        ("reference_count", ctypes.c_int32),
        ("amounts", c_double_p),
        ("amount_errors", c_double_p),
        ("apodization", ctypes.c_int32),
        ("resolution", ctypes.c_double),
        ("resolution_error", ctypes.c_double),
        ("shift", ctypes.c_double),
        ("shift_error", ctypes.c_double),
        ("stretch", ctypes.c_double),
        ("stretch_error", ctypes.c_double),
        ("resolution_at_bound", ctypes.c_int32),
        ("shift_at_bound", ctypes.c_int32),
        ("stretch_at_bound", ctypes.c_int32),
        ("baseline_degree", ctypes.c_int32),
        ("baseline_coefficients", ctypes.c_double * 4),
        ("baseline_errors", ctypes.c_double * 4),
        ("rms", ctypes.c_double),
        ("r_squared", ctypes.c_double),
        ("model", ctypes.c_int32),
        ("points", ctypes.c_int32),
        ("window_low", ctypes.c_double),
        ("window_high", ctypes.c_double),
        ("x", c_double_p),
        ("measured", c_double_p),
        ("fitted", c_double_p),
        ("residual", c_double_p),
        ("shares", c_double_p),
        ("centre_shift", ctypes.c_double),
        ("centre_shift_error", ctypes.c_double),
        ("centre", ctypes.c_double),
        ("detected", ctypes.POINTER(ctypes.c_int32)),
        ("independent_points", ctypes.c_double),
        ("fov", ctypes.c_double),
        ("fov_error", ctypes.c_double),
        ("fov_at_bound", ctypes.c_int32),
        ("phase", ctypes.c_double),
        ("phase_error", ctypes.c_double),
        ("phase_at_bound", ctypes.c_int32),
        ("modulation_loss", ctypes.c_double),
        ("modulation_loss_error", ctypes.c_double),
        ("modulation_loss_at_bound", ctypes.c_int32),
        ("shift_min", ctypes.c_double),
        ("shift_max", ctypes.c_double),
        ("fov_min", ctypes.c_double),
        ("fov_max", ctypes.c_double),
        ("phase_min", ctypes.c_double),
        ("phase_max", ctypes.c_double),
        ("modulation_loss_min", ctypes.c_double),
        ("modulation_loss_max", ctypes.c_double),
    ]


class IdentifyCandidate(ctypes.Structure):
    _c_name_ = "ftsd_identify_candidate"
    _fields_ = [
        ("reference", ctypes.c_int32),
        ("r_squared", ctypes.c_double),
        ("amount", ctypes.c_double),
        ("amount_error", ctypes.c_double),
        ("detected", ctypes.c_int32),
        ("rms", ctypes.c_double),
        ("screening_r_squared", ctypes.c_double),
        ("failure", ctypes.c_char_p),
    ]


class IdentifyResult(ctypes.Structure):
    _c_name_ = "ftsd_identify_result"
    _fields_ = [
        ("candidate_count", ctypes.c_int32),
        ("candidates", ctypes.POINTER(IdentifyCandidate)),
        ("identified", ctypes.c_int32),
        ("present_count", ctypes.c_int32),
        ("present", ctypes.POINTER(ctypes.c_int32)),
        ("explained", ctypes.c_int32),
        ("instrument_reference", ctypes.c_int32),
        ("references_matched", ctypes.c_int32),
        ("instrument_from_mixture", ctypes.c_int32),
        ("apodization", ctypes.c_int32),
        ("resolution", ctypes.c_double),
        ("shift", ctypes.c_double),
        ("stretch", ctypes.c_double),
        ("centre_shift", ctypes.c_double),
        ("centre", ctypes.c_double),
        ("mixture_fitted", ctypes.c_int32),
        ("mixture_count", ctypes.c_int32),
        ("mixture_references", ctypes.POINTER(ctypes.c_int32)),
        ("mixture", QuantifyResult),
    ]


class MatchWindow(ctypes.Structure):
    _c_name_ = "ftsd_match_window"
    _fields_ = [
        ("apodization", ctypes.c_int32),
        ("resolution", ctypes.c_double),
        ("shift", ctypes.c_double),
        ("scale", ctypes.c_double),
        ("baseline", ctypes.c_double),
        ("resolution_error", ctypes.c_double),
        ("shift_error", ctypes.c_double),
        ("scale_error", ctypes.c_double),
        ("baseline_error", ctypes.c_double),
        ("rms", ctypes.c_double),
        ("r_squared", ctypes.c_double),
        ("resolution_at_bound", ctypes.c_int32),
        ("shift_at_bound", ctypes.c_int32),
        ("resolution_step", ctypes.c_double),
        ("stretch", ctypes.c_double),
        ("stretch_error", ctypes.c_double),
        ("stretch_at_bound", ctypes.c_int32),
        ("baseline_coefficients", ctypes.c_double * 4),
        ("baseline_errors", ctypes.c_double * 4),
        ("failure", ctypes.c_char_p),
        ("centre_shift", ctypes.c_double),
        ("centre_shift_error", ctypes.c_double),
        ("fov", ctypes.c_double),
        ("fov_error", ctypes.c_double),
        ("fov_at_bound", ctypes.c_int32),
        ("phase", ctypes.c_double),
        ("phase_error", ctypes.c_double),
        ("phase_at_bound", ctypes.c_int32),
        ("modulation_loss", ctypes.c_double),
        ("modulation_loss_error", ctypes.c_double),
        ("modulation_loss_at_bound", ctypes.c_int32),
    ]


class MatchResult(ctypes.Structure):
    _c_name_ = "ftsd_match_result"
    _fields_ = [
        ("windows", ctypes.POINTER(MatchWindow)),
        ("window_count", ctypes.c_int32),
        ("best", ctypes.c_int32),
        ("runner_up", ctypes.c_int32),
        ("verdict", ctypes.c_int32),
        ("evidence", ctypes.c_double),
        ("points", ctypes.c_int32),
        ("window_low", ctypes.c_double),
        ("window_high", ctypes.c_double),
        ("measured_spacing", ctypes.c_double),
        ("resolution_min", ctypes.c_double),
        ("resolution_max", ctypes.c_double),
        ("max_shift", ctypes.c_double),
        ("reductions", ctypes.c_int32),
        ("job_shift", ctypes.c_double),
        ("stretch_min", ctypes.c_double),
        ("stretch_max", ctypes.c_double),
        ("baseline_degree", ctypes.c_int32),
        ("independent_points", ctypes.c_double),
        ("centre", ctypes.c_double),
        ("grade", ctypes.c_int32),
        ("shift_min", ctypes.c_double),
        ("shift_max", ctypes.c_double),
        ("fov_min", ctypes.c_double),
        ("fov_max", ctypes.c_double),
        ("phase_min", ctypes.c_double),
        ("phase_max", ctypes.c_double),
        ("modulation_loss_min", ctypes.c_double),
        ("modulation_loss_max", ctypes.c_double),
    ]


class ExportInfo(ctypes.Structure):
    _c_name_ = "ftsd_export_info"
    _fields_ = [
        ("size", ctypes.c_size_t),
        ("input_name", ctypes.c_char_p),
        ("comment", ctypes.c_char_p),
        ("resolution", ctypes.c_double),
        ("apodization", ctypes.c_int32),
        ("shift", ctypes.c_double),
        ("window_low", ctypes.c_double),
        ("window_high", ctypes.c_double),
    ]


#: Every structure mirrored here; each names its C structure in _c_name_,
#: and the tests hold its layout against the library's (ftsd_struct_member).
STRUCTURES = (Spectrum, FileSpectrum, Settings, Result, WriteOptions, LineShape, MatchOptions,
              Reference, QuantifyResult, IdentifyCandidate, IdentifyResult, MatchWindow,
              MatchResult, ExportInfo)


def _declare(lib: ctypes.CDLL) -> ctypes.CDLL:
    ctx = ctypes.c_void_p
    status = ctypes.c_int
    sig = {
        "ftsd_version": (ctypes.c_char_p, []),
        "ftsd_context_new": (ctx, []),
        "ftsd_context_free": (None, [ctx]),
        "ftsd_last_status": (status, [ctx]),
        "ftsd_error_text": (ctypes.c_char_p, [ctx]),
        "ftsd_error_number": (ctypes.c_int, [ctx]),
        "ftsd_error_file": (ctypes.c_char_p, [ctx]),
        "ftsd_error_value": (ctypes.c_double, [ctx, ctypes.c_int]),
        "ftsd_status_name": (ctypes.c_char_p, [status]),
        "ftsd_max_points": (ctypes.c_int32, []),
        "ftsd_apodization_code": (ctypes.c_int, [ctypes.c_char_p]),
        "ftsd_apodization_name": (ctypes.c_char_p, [ctypes.c_int]),
        "ftsd_read_spc_file": (status, [ctx, ctypes.c_char_p, ctypes.POINTER(Spectrum)]),
        "ftsd_read_spc_bytes": (
            status,
            [ctx, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.POINTER(Spectrum)],
        ),
        "ftsd_format_name": (ctypes.c_char_p, [ctypes.c_int]),
        "ftsd_format_label": (ctypes.c_char_p, [ctypes.c_int]),
        "ftsd_format_suffix": (ctypes.c_char_p, [ctypes.c_int, ctypes.c_int]),
        "ftsd_read": (status, [ctx, ctypes.c_char_p, ctypes.POINTER(FileSpectrum)]),
        "ftsd_read_block": (status, [ctx, ctypes.c_char_p, ctypes.c_int32, ctypes.POINTER(FileSpectrum)]),
        "ftsd_warning_count": (ctypes.c_int32, [ctx]),
        "ftsd_warning_text": (ctypes.c_char_p, [ctx, ctypes.c_int32]),
        "ftsd_to_absorbance": (
            status, [ctx, ctypes.c_char_p, c_double_p, ctypes.c_int32, c_double_p]
        ),
        "ftsd_settings_init": (None, [ctypes.POINTER(Settings)]),
        "ftsd_reduce": (
            status,
            [ctx, c_double_p, c_double_p, ctypes.c_int32, ctypes.c_double,
             ctypes.POINTER(Settings), ctypes.POINTER(Result)],
        ),
        "ftsd_write_options_init": (None, [ctypes.POINTER(WriteOptions)]),
        "ftsd_write_spc": (
            status,
            [ctx, ctypes.c_char_p, c_double_p, c_double_p, ctypes.c_int32, ctypes.c_double,
             ctypes.POINTER(WriteOptions)],
        ),
        "ftsd_encode_spc": (
            status,
            [ctx, c_double_p, c_double_p, ctypes.c_int32, ctypes.c_double,
             ctypes.POINTER(WriteOptions), ctypes.c_void_p, ctypes.c_size_t,
             ctypes.POINTER(ctypes.c_size_t)],
        ),
        "ftsd_write_csv": (
            status, [ctx, ctypes.c_char_p, c_double_p, c_double_p, ctypes.c_int32]
        ),
        "ftsd_export_info_init": (None, [ctypes.POINTER(ExportInfo)]),
        "ftsd_write_jcamp": (
            status,
            [ctx, ctypes.c_char_p, c_double_p, c_double_p, ctypes.c_int32,
             ctypes.POINTER(ExportInfo)],
        ),
        "ftsd_line_shape_compute": (
            status,
            [ctx, ctypes.c_double, ctypes.c_int, ctypes.c_double, ctypes.POINTER(LineShape)],
        ),
        "ftsd_line_shape_of": (
            status,
            [ctx, ctypes.POINTER(Settings), ctypes.c_double, ctypes.c_double,
             ctypes.POINTER(LineShape)],
        ),
        "ftsd_reduce_at": (
            status,
            [ctx, c_double_p, c_double_p, ctypes.c_int32, ctypes.c_double,
             ctypes.POINTER(Settings), c_double_p, ctypes.c_int32, c_double_p],
        ),
        "ftsd_match_options_init": (None, [ctypes.POINTER(MatchOptions)]),
        "ftsd_match": (
            status,
            [ctx, c_double_p, c_double_p, ctypes.c_int32, ctypes.c_double, c_double_p,
             c_double_p, ctypes.c_int32, ctypes.POINTER(MatchOptions),
             ctypes.POINTER(MatchResult)],
        ),
        "ftsd_quantify": (
            status,
            [ctx, ctypes.POINTER(Reference), ctypes.c_int32, c_double_p, c_double_p,
             ctypes.c_int32, ctypes.POINTER(MatchOptions), ctypes.POINTER(QuantifyResult)],
        ),
        "ftsd_identify": (
            status,
            [ctx, ctypes.POINTER(Reference), ctypes.c_int32, c_double_p, c_double_p,
             ctypes.c_int32, ctypes.POINTER(MatchOptions), ctypes.c_int32,
             ctypes.POINTER(IdentifyResult)],
        ),
        "ftsd_struct_name": (ctypes.c_char_p, [ctypes.c_int32]),
        "ftsd_struct_member": (
            ctypes.c_char_p,
            [ctypes.c_char_p, ctypes.c_int32, ctypes.POINTER(ctypes.c_size_t),
             ctypes.POINTER(ctypes.c_size_t)],
        ),
        "ftsd_run_job": (status, [ctx, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]),
        "ftsd_job_output": (
            ctypes.c_void_p, [ctx, ctypes.c_int, ctypes.POINTER(ctypes.c_size_t)]
        ),
    }
    for name, (restype, argtypes) in sig.items():
        fn = getattr(lib, name)
        fn.restype = restype
        fn.argtypes = argtypes
    return lib


_lib: ctypes.CDLL | None = None


def lib() -> ctypes.CDLL:
    """The shared library, loaded on first use."""
    global _lib
    if _lib is None:
        _lib = _declare(_load())
    return _lib
