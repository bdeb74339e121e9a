"""Every kind of failure raises its Error subclass with its code, fields and
one line of text, and the next call works."""
import re
from pathlib import Path

import numpy as np
import pytest

import ftsdegrade as fd
from ftsdegrade import _native
from ftsdegrade._common import apodization_code, max_points
from ftsdegrade._errors import Status
from ftsdegrade._spectra import read_spc
from conftest import E2E, ROOT, SPC


def test_missing_file_is_a_file_not_found_error(tmp_path):
    path = tmp_path / "absent.spc"
    with pytest.raises(FileNotFoundError) as e:
        read_spc(path)
    assert isinstance(e.value, fd.FileError) and isinstance(e.value, fd.Error)
    assert e.value.code == Status.IO
    assert e.value.number == 6416
    assert e.value.filename == str(path)
    assert e.value.text == f"cannot open {path}: file not found"


@pytest.mark.parametrize("path, reason", [
    (E2E / "refuse_flag02" / "work" / "cgram.spc", "this file format is not supported"),
    (SPC / "refuse-new-msb-first-0x4c-synthetic.spc",
     "new format with the most significant byte first is not supported"),
    (SPC / "refuse-old-multifile-0x04.spc", "this file format is not supported"),
])
def test_refused_files_are_format_errors_in_one_line(path, reason):
    with pytest.raises(fd.FormatError) as e:
        read_spc(path)
    assert e.value.code == Status.FORMAT
    assert e.value.file == str(path)
    assert e.value.text == f"{path}: {reason}"
    assert "\n" not in str(e.value)


def test_spectrum_not_absorbance_is_refused(tmp_path):
    path = tmp_path / "t.spc"
    fd.write_spc(path, [1000.0, 1001.0, 1002.0], [0.5, 0.6, 0.7], 1.0, ytype=-128)
    with pytest.raises(fd.FormatError) as e:
        read_spc(path)
    assert e.value.text == f"{path}: holds transmittance, not absorbance"


def test_no_fixed_capacity():
    # The console run refuses this plan (262144 points, more than its 133000);
    # the library's storage grows with it.
    s = read_spc(E2E / "capacity_error" / "work" / "wide.spc")
    r = fd.degrade(s.x, s.y, 0.1, "triangle", window=(500, 4500), spacing=s.spacing)
    assert len(r) > 2 and np.all(np.diff(r.x) > 0) and np.all(np.isfinite(r.y))
    assert len(fd.degrade(s.x, s.y, 4.0, "triangle", window=(1000, 2000), spacing=s.spacing)) > 0


def test_overflow_is_a_math_error():
    s = read_spc(E2E / "pow_overflow_M6203" / "work" / "sc.spc")
    with pytest.raises(fd.MathError) as e:
        fd.degrade(s.x, s.y, 0.5, 1, window=(2050, 2250), scale=(-100000.0, 1.0), spacing=s.spacing)
    assert e.value.code == Status.MATH
    assert e.value.number == 6203
    assert e.value.text == "**: OVERFLOW error"


def test_window_without_output_points_is_a_range_error():
    s = read_spc(E2E / "triangle_shift" / "work" / "co_band.spc")
    with pytest.raises(fd.RangeError) as e:
        fd.degrade(s.x, s.y, 1.0, "triangle", window=(9000, 9001), spacing=s.spacing)
    assert e.value.code == Status.RANGE
    assert e.value.limit == 2.0 and e.value.value < 2.0


def test_unevenly_spaced_x_is_an_argument_error():
    s = read_spc(E2E / "triangle_shift" / "work" / "co_band.spc")
    x = s.x.copy()
    x[x.size // 2] += 0.45 * s.spacing
    with pytest.raises(fd.ArgumentError) as e:
        fd.degrade(x, s.y, 1.0, "triangle", window=(2050, 2250), spacing=s.spacing)
    assert e.value.text.startswith("x is not equally spaced")


def test_unwritable_file_is_a_file_error(tmp_path):
    with pytest.raises(fd.FileError) as e:
        fd.write_spc(tmp_path / "no" / "such" / "dir.spc", [1.0, 2.0], [0.1, 0.2], 1.0)
    assert isinstance(e.value, OSError)
    assert e.value.code == Status.IO
    assert e.value.text.startswith("cannot open ")


X = np.linspace(1000.0, 1100.0, 201)
Y = np.zeros_like(X)


@pytest.mark.parametrize("call, words", [
    (lambda: fd.degrade(X, Y, 1.0, "gaussian"), "unknown apodization"),
    (lambda: fd.degrade(X, Y, 1.0, 7), "0..6"),
    (lambda: fd.degrade(X, Y, 1.0, None), "name or a code"),
    (lambda: fd.degrade(X, Y, float("nan")), "resolution"),
    (lambda: fd.degrade(X, Y, 0.0), "resolution"),
    (lambda: fd.degrade(X, Y, -1.0), "resolution"),
    (lambda: fd.degrade(X, Y[:-1], 1.0), "differ in length"),
    (lambda: fd.degrade(X[:1], Y[:1], 1.0), "number of points"),
    (lambda: fd.degrade(np.zeros((2, 3)), np.zeros((2, 3)), 1.0), "one-dimensional"),
    (lambda: fd.degrade(["a", "b"], [1, 2], 1.0), "numeric"),
    (lambda: fd.degrade(X, np.where(X > 1050, np.nan, Y), 1.0), "y must be finite"),
    (lambda: fd.degrade(X, Y, 1.0, window=(1000, float("inf"))), "window"),
    (lambda: fd.degrade(X, Y, 1.0, window=1000), "pair"),
    (lambda: fd.degrade(X, Y, 1.0, shift=float("nan")), "shift"),
    (lambda: fd.degrade(X, Y, 1.0, scale=(1.0, 2.0, 3.0)), "scale"),
    (lambda: fd.degrade(X, Y, 1.0, spacing=-0.5), "spacing"),
    (lambda: read_spc(12), "path or bytes"),
    (lambda: read_spc(""), "empty"),
    (lambda: fd.write_spc("x.spc", X, Y, 1.0, comment=b"c" * 131), "130"),
    (lambda: fd.line_shape(1.0, "boxcar", 0.0), "spacing"),
    (lambda: fd.line_shape(1.0, "boxcar", 1e-7), "spacing"),
    (lambda: fd.line_shape(1.0, "nope", 0.1), "unknown apodization"),
    # Values that cannot give a result are the caller's mistake, in the
    # command line's words, never a failure of the engine's arithmetic.
    (lambda: fd.degrade(X, Y, 1e308), "must lie in 1e-06 to 1e+06 cm-1"),
    (lambda: fd.degrade(X, Y, 1e-308), "must lie in 1e-06 to 1e+06 cm-1"),
    (lambda: fd.degrade(X, Y, 1e308, at=[1050.0]), "must lie in 1e-06 to 1e+06 cm-1"),
    (lambda: fd.degrade(X, Y, 500.0), "leaves no output point"),
    (lambda: fd.degrade(X, Y, 1.0, window=(1050, 1050)), "must span more than one wavenumber"),
    (lambda: fd.degrade(X, Y, 1.0, at=[]), "at least one wavenumber"),
    (lambda: fd.line_shape(1e308, "boxcar", 1.0), "must lie in 1e-06 to 1e+06 cm-1"),
    (lambda: fd.line_shape(1e-308, "boxcar", 1e-310), "must lie in 1e-06 to 1e+06 cm-1"),
    (lambda: fd.match((X, Y + np.exp(-((X - 1050) / 3) ** 2)), (X[::4], np.where(X[::4] == 1050, 1e300, 0.1))),
     "lies beyond"),
    (lambda: fd.match((X, Y), (X[::4], Y[::4]), resolution=(1.0, 1e308)), "must lie in 1e-06 to 1e+06 cm-1"),
])
def test_bad_arguments_raise_argument_errors(call, words):
    with pytest.raises(fd.ArgumentError) as e:
        call()
    assert e.value.code == Status.ARGUMENT
    assert isinstance(e.value, ValueError)
    assert words in e.value.text


def test_apodization_names_and_codes():
    for code, name in enumerate(fd.APODIZATIONS):
        assert apodization_code(name) == code
        assert apodization_code(name.upper().replace("-", "_")) == code
        assert apodization_code(code) == code
    # One version everywhere: project() in CMakeLists.txt, the library, the package.
    project = re.search(r"project\(ftsdegrade VERSION ([0-9.]+)",
                        (ROOT / "CMakeLists.txt").read_text())
    assert fd.__version__ == project.group(1)


def test_apodization_names_and_capacity_come_from_the_library():
    lib = _native.lib()
    assert fd.APODIZATIONS == tuple(
        lib.ftsd_apodization_name(code).decode() for code in range(len(fd.APODIZATIONS)))
    assert lib.ftsd_apodization_name(len(fd.APODIZATIONS)) is None
    assert max_points() == lib.ftsd_max_points()
    # The package states neither fact itself.
    for module in (Path(fd.__file__).parent).glob("*.py"):
        source = module.read_text()
        assert "norton-beer-strong" not in source and "133000" not in source, module.name


@pytest.mark.parametrize("text, code", [
    ("nb-weak", 4), ("NB_Strong", 6), ("4", 4), ("0", 0), ("Hamming", 2)])
def test_short_forms_and_codes_as_text_are_the_command_lines(text, code):
    assert apodization_code(text) == code


@pytest.mark.parametrize("text", ["7", "nb-", "gauss", ""])
def test_unknown_apodization_text_is_refused(text):
    with pytest.raises(fd.ArgumentError, match="unknown apodization"):
        apodization_code(text)


@pytest.mark.parametrize("scipy_name, code", [
    ("boxcar", 0), ("triang", 1), ("hamming", 2), ("blackmanharris", 3)])
def test_scipy_window_names_are_accepted(scipy_name, code):
    assert apodization_code(scipy_name) == code


class _FailedCall:
    """The library's answers about one failed call, for library_error."""

    def __init__(self, text):
        self.text = text

    def ftsd_error_text(self, handle):
        return self.text

    def ftsd_error_number(self, handle):
        return 0

    def ftsd_error_file(self, handle):
        return b""

    def ftsd_error_value(self, handle, which):
        return 0.0


def test_memory_status_is_a_memory_error():
    from ftsdegrade._errors import library_error
    e = library_error(_FailedCall(b"storage for 1073741824 points could not be allocated"),
                      None, Status.MEMORY)
    assert isinstance(e, MemoryError) and isinstance(e, fd.Error)
    assert isinstance(e, fd.OutOfMemoryError)
    assert e.code == Status.MEMORY
    assert "could not be allocated" in str(e)


@pytest.mark.parametrize("title_bytes, title", [
    ("Spectre de l'été".encode("utf-8"), "Spectre de l'été"),      # UTF-8
    ("Spectre de l'été".encode("latin-1"), "Spectre de l'été"),    # older files' Latin-1
    ("CO \u2013 2 ppm".encode("utf-8"), "CO \u2013 2 ppm"),
])
def test_titles_names_and_messages_are_read_as_utf8(tmp_path, title_bytes, title):
    path = tmp_path / "été.jdx"
    path.write_bytes(b"##TITLE=" + title_bytes + b"\n##JCAMP-DX=4.24\n##DATA TYPE=INFRARED SPECTRUM\n"
                     b"##XUNITS=1/CM\n##YUNITS=ABSORBANCE\n##XYPOINTS=(XY..XY)\n"
                     b"1000,0.1\n1001,0.2\n1002,0.3\n##END=\n")
    assert fd.read(path).title == title
    bad = tmp_path / "été-bad.jdx"
    bad.write_bytes(b"##TITLE=" + title_bytes + b"\n##JCAMP-DX=1.0\n##END=\n")
    with pytest.raises(fd.FormatError) as e:
        fd.read(bad)
    assert e.value.file == str(bad)
    assert e.value.text.startswith(f"{bad}: ")


def test_three_points_are_too_few_in_words():
    x = np.arange(1000.0, 1003.0)
    with pytest.raises(fd.RangeError) as e:
        fd.degrade((x, np.full(3, 0.1)), 1.0)
    assert e.value.text == "the spectrum holds 3 points, fewer than 4 points, the fewest it takes"
    assert len(fd.degrade((np.arange(1000.0, 1004.0), np.full(4, 0.1)), 1.0)) > 0
