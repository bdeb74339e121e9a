"""Spectra of every format through read() and degrade(): the readers' kinds
of ordinate, refusals, and the same reduction whether the spectrum comes as
arrays, as CSV or as JCAMP-DX, up to 2,000,000 points."""
import math
import os
import subprocess
import sys

import numpy as np
import pytest

import ftsdegrade as fd
from ftsdegrade._errors import Status
from ftsdegrade._spectra import read_spc
from conftest import ROOT, SPC

READERS = ROOT / "tests" / "data" / "readers"


@pytest.mark.parametrize("name, fmt, units, title", [
    ("dif.jdx", "jcamp", "absorbance", "DIF with y-checks"),
    ("transmittance.jdx", "jcamp", "transmittance", "transmittance fraction"),
    ("percent.jdx", "jcamp", "transmittance-percent", "transmittance percent"),
    ("coefficient.jdx", "jcamp", "absorbance-coefficient", "absorption coefficient"),
])
def test_read_names_format_units_and_title(name, fmt, units, title):
    s = fd.read(READERS / name)
    assert (s.format, s.x_units, s.y_units, s.title) == (fmt, "cm-1", units, title)
    assert len(s) == 10 and s.spacing is None
    a = s.absorbance()
    if units == "transmittance":
        np.testing.assert_allclose(a, -np.log10(s.y), rtol=1e-15)
    elif units == "transmittance-percent":
        np.testing.assert_allclose(a, 2 - np.log10(s.y), rtol=1e-15, atol=1e-15)
    else:
        assert np.array_equal(a, s.y)


def test_formats_name_each_format_read_by_its_suffixes(tmp_path):
    # FORMATS is the library's table: a file under each suffix of a format
    # is read as that format.
    text = (READERS / "dif.jdx").read_bytes()
    assert set(fd.FORMATS) >= {"spc", "jcamp", "text"}
    for suffix in fd.FORMATS["jcamp"]:
        path = tmp_path / ("dif" + suffix.upper())
        path.write_bytes(text)
        assert fd.read(path).format == "jcamp"
    for name, suffixes in fd.FORMATS.items():
        assert suffixes and all(s.startswith(".") for s in suffixes), name


def test_spc_through_read_reduces_as_read_spc():
    path = SPC / "absorbance_old.spc" if (SPC / "absorbance_old.spc").exists() else sorted(SPC.glob("*.spc"))[0]
    old = read_spc(path)
    s = fd.read(path)
    assert s.format == "spc" and s.y_units == "absorbance" and s.spacing == old.spacing
    assert np.array_equal(s.x, old.x) and np.array_equal(s.y, old.y)
    lo, hi = sorted((float(old.x[0]), float(old.x[-1])))
    a = fd.degrade(old.x, old.y, 4.0, window=(lo, hi), spacing=old.spacing)
    b = fd.degrade(s, 4.0, window=(lo, hi))
    assert np.array_equal(a.x, b.x) and np.array_equal(a.y, b.y)


def test_claims_beyond_the_file_are_read_or_refused_in_bounded_memory(tmp_path):
    # In a child whose address space is limited, so that a fault cannot take
    # the machine's memory: a repeat count of 10^8 is refused with its
    # reason, an SPC file with 64 MB after its points is read as its points.
    spc = tmp_path / "trailing.spc"
    fd.write_spc(spc, np.arange(6634) * 0.5 + 1000, np.full(6634, 0.1), 1.0)
    with open(spc, "r+b") as f:
        f.truncate(spc.stat().st_size + 64_000_000)
    script = f"""
import resource, sys
resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
import ftsdegrade as fd
try:
    fd.read({str(READERS / "refused" / "repeat_bomb.jdx")!r})
except fd.FormatError as e:
    print(e.text)
print(len(fd.read({str(spc)!r})))
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""
    env = dict(os.environ, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, env=env,
                         timeout=120)
    assert run.returncode == 0, run.stderr
    refusal, points, peak_kib = run.stdout.splitlines()
    assert "make at most 960 (64 for each), not the 1000000000000 ##NPOINTS= claims" in refusal
    assert int(points) == 6634
    assert int(peak_kib) < 200 * 1024


def test_refused_file_names_file_line_and_reason():
    with pytest.raises(fd.FormatError) as e:
        fd.read(READERS / "refused" / "y_check.jdx")
    assert e.value.code == Status.FORMAT
    assert e.value.text.endswith("y_check.jdx: y-check value 3 differs from the last ordinate 2 of the line before (line 14)")
    assert e.value.file.endswith("y_check.jdx") and e.value.line == 14
    with pytest.raises(FileNotFoundError) as e:
        fd.read(READERS / "absent.csv")
    assert e.value.code == Status.IO


def test_block_chooses_the_spectrum_of_a_file_of_several():
    """The second and third infrared spectra of a link file, by number; the
    first (with a warning naming the others) by default; beyond them refused."""
    with pytest.warns(fd.ReadWarning, match="the 1st"):
        first = fd.read(READERS / "several_spectra.jdx")
    for block, nth, title, x0, units in [(2, "2nd", "N2O", 2200.0, "absorbance"),
                                         (3, "3rd", "CO2", 2300.0, "transmittance")]:
        with pytest.warns(fd.ReadWarning, match=f"the {nth} .* is read"):
            s = fd.read(READERS / "several_spectra.jdx", block=block)
        assert (s.title, s.x[0], s.y_units) == (title, x0, units)
    assert (first.title, first.x[0]) == ("CO", 2000.0)
    with pytest.raises(fd.FormatError, match="spectrum 4 asked for"):
        fd.read(READERS / "several_spectra.jdx", block=4)
    for bad in (-1, 1.5, True):
        with pytest.raises(fd.ArgumentError):
            fd.read(READERS / "several_spectra.jdx", block=bad)


def test_transmittance_is_reduced_as_it_is(tmp_path):
    x = 2000.0 + 0.01 * np.arange(4001)
    t = 0.2 + 0.7 * np.exp(-((x - 2020.0) / 0.3) ** 2)
    csv = tmp_path / "t.csv"
    csv.write_text("x,T\n" + "".join(f"{a!r},{b!r}\n" for a, b in zip(x, t)))
    s = fd.read(csv)
    assert s.y_units == "transmittance" and np.array_equal(s.y, t)
    arrays = fd.degrade(x, t, 1.0, window=(2005, 2035), ordinate="transmittance")
    for got in (fd.degrade(s, 1.0, window=(2005, 2035)),
                fd.degrade(x, 100 * t, 1.0, window=(2005, 2035), ordinate="transmittance-percent")):
        assert np.array_equal(got.x, arrays.x)
        np.testing.assert_allclose(got.y, arrays.y, rtol=1e-12, atol=0)
    # Through absorbance and back gives the same within rounding.
    via_absorbance = fd.degrade(x, s.absorbance(), 1.0, window=(2005, 2035))
    np.testing.assert_allclose(via_absorbance.y, arrays.y, rtol=0, atol=1e-12)
    with pytest.raises(fd.ArgumentError):
        fd.degrade(x, t, 1.0, ordinate="reflectance")


@pytest.mark.skipif("FTSD_TOOL" not in os.environ, reason="the tool is not built")
def test_file_reduced_by_the_tool_equals_the_arrays_in_transmittance(tmp_path):
    x = 2000.0 + 0.01 * np.arange(4001)
    t = 0.05 + 0.9 * np.exp(-((x - 2020.0) / 0.3) ** 2)
    t[100:103] = [0.0, -7e-4, 0.0]  # saturated points and noise go in as they are
    (tmp_path / "t.csv").write_text("x,T\n" + "".join(f"{a!r},{b!r}\n" for a, b in zip(x, t)))
    done = subprocess.run([os.environ["FTSD_TOOL"], "reduce", "t.csv", "-r", "1", "-w", "2005:2035",
                           "-a", "hamming", "--csv", "-q", "-o", "out"],
                          cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    tool = np.loadtxt(tmp_path / "out" / "t.csv", delimiter=",", skiprows=1)
    arrays = fd.degrade(x, t, 1.0, "hamming", window=(2005, 2035), ordinate="transmittance")
    np.testing.assert_allclose(tool[:, 1], arrays.y, rtol=1e-12, atol=0)
    assert len(tool) == len(arrays)


def test_transmittance_without_absorbance_is_floored_with_a_warning():
    x = 2000.0 + 0.01 * np.arange(4001)
    t = np.full_like(x, 0.5)
    t[1900:2100] = 0.0
    with pytest.warns(fd.ReadWarning, match=r"output points from .* written as absorbance 3"):
        r = fd.degrade(x, t, 1.0, "boxcar", ordinate="transmittance", min_transmittance=1e-3)
    assert r.y.max() == 3.0 and np.isfinite(r.y).all()
    # Points written at the floor lie in the band; away from it the
    # absorbance of the flat transmittance.
    at_floor = r.x[r.y == 3.0]
    assert at_floor.min() > 2017 and at_floor.max() < 2023
    flat = r.y[(r.x > 2005) & (r.x < 2010)]
    np.testing.assert_allclose(flat, -math.log10(0.5), atol=0.02)
    with pytest.raises(fd.ArgumentError, match="min_transmittance"):
        fd.degrade(x, t, 1.0, ordinate="transmittance", min_transmittance=0.0)


@pytest.mark.parametrize("name, part", [
    ("warned/lagging.jdx", "from line 13 on, by up to 1 point"),
    ("warned/percent.csv", "transmittance values up to 112"),
    ("hcl_percent_transmittance.spc", "where the units say a fraction: read as percent"),
])
def test_read_warnings_are_kept_and_warned_once(name, part):
    with pytest.warns(fd.ReadWarning) as caught:
        s = fd.read(READERS / name)
    assert len(caught) == 1 and issubclass(fd.ReadWarning, UserWarning)
    assert len(s.warnings) == 1 and part in s.warnings[0]
    assert part in str(caught[0].message) and name.split("/")[-1] in str(caught[0].message)


@pytest.mark.parametrize("name, error, part", [
    ("script.py", fd.FormatError, "not an SPC, JCAMP-DX or text spectrum"),
    ("raman.spc", fd.FormatError, "x unit Raman shift"),
    ("refused/nul.jdx", fd.FormatError, "a NUL byte"),
])
def test_files_that_cannot_be_used_are_refused_in_words(name, error, part):
    with pytest.raises(error, match=part):
        fd.read(READERS / name)


def test_uneven_arrays_are_refused():
    x = np.array([1000.0, 1001.0, 1002.5, 1003.0, 1004.0])
    with pytest.raises(fd.ArgumentError, match="evenly spaced"):
        fd.degrade(x, np.zeros(5), 1.0)


def write_jcamp(path, x, y, per_line=8):
    lines = ["##TITLE= big", "##JCAMP-DX= 5.01", "##DATA TYPE= INFRARED SPECTRUM",
             "##XUNITS= 1/CM", "##YUNITS= ABSORBANCE", "##XFACTOR= 1", "##YFACTOR= 1",
             f"##FIRSTX= {x[0]!r}", f"##LASTX= {x[-1]!r}", f"##NPOINTS= {x.size}",
             "##XYDATA= (X++(Y..Y))"]
    for i in range(0, x.size, per_line):
        lines.append(f"{x[i]!r} " + " ".join(repr(v) for v in y[i:i + per_line]))
    lines.append("##END=")
    path.write_text("\n".join(lines) + "\n")


def test_two_million_points_alike_from_arrays_csv_and_jcamp(tmp_path):
    n = 2_000_000
    first, last = 1000.0, 2999.999
    step = (last - first) / (n - 1)
    x = first + np.arange(n) * step
    x[-1] = last
    y = (0.8 * np.exp(-((x - 2143.27) / 0.004) ** 2) + 0.3 * np.exp(-((x - 1500.1) / 0.02) ** 2)
         + 1e-3 * np.sin(x))
    window = (1100.0, 2900.0)
    ref = fd.degrade(x, y, 0.5, "norton-beer-medium", window=window)
    assert len(ref) > 3000 and np.all(np.isfinite(ref.y)) and np.all(np.diff(ref.x) > 0)
    assert ref.y.max() > 0.01  # the lines survive the reduction

    csv = tmp_path / "big.csv"
    csv.write_text("# computed on a 0.001 cm-1 grid\n" +
                   "".join(f"{a!r},{b!r}\n" for a, b in zip(x.tolist(), y.tolist())))
    jdx = tmp_path / "big.jdx"
    write_jcamp(jdx, x, y)
    for path in (csv, jdx):
        s = fd.read(path)
        assert np.array_equal(s.x, x) and np.array_equal(s.y, y)
        r = fd.degrade(s, 0.5, "norton-beer-medium", window=window)
        assert np.array_equal(r.x, ref.x) and np.array_equal(r.y, ref.y), path.name


def test_spc_file_larger_than_the_console_capacity(tmp_path):
    # A new-format SPC file (32-bit ordinates scaled by 2^(2-32)) of 300000
    # points: the library reads and reduces it whole.
    n, first, step = 300_000, 2000.0, 0.001
    last = first + step * (n - 1)
    header = bytearray(544)
    header[1], header[3], header[28], header[29] = 0x4B, 2, 1, 2
    header[4:8] = n.to_bytes(4, "little")
    header[8:16] = np.float64(first).tobytes()
    header[16:24] = np.float64(last).tobytes()
    i = np.arange(n)
    y = 0.5 / (1.0 + ((i - n // 2) * 0.001) ** 2)
    ints = np.round(y * 2.0 ** 30).astype("<i4")
    path = tmp_path / "big.spc"
    path.write_bytes(bytes(header) + ints.tobytes())
    for s in (read_spc(path), fd.read(path)):
        assert len(s) == n
        np.testing.assert_allclose(s.y, ints / 2.0 ** 30, rtol=1e-6)  # single precision
    r = fd.degrade(fd.read(path), resolution=0.5)
    assert len(r) > 100 and np.all(np.isfinite(r.y))
