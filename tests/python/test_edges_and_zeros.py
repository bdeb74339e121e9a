"""Real-shaped inputs whose values outside the window are wild: a detector's
noisy edge far below the window leaves the reduction evaluated at chosen
wavenumbers as it is, and a measured transmittance with zeros outside the
window gives the same fit, floored with the same warning, through the
command line, the C interface and Python."""
import ctypes
import json
import os
import subprocess
import warnings

import numpy as np
import pytest

import ftsdegrade as fd
from ftsdegrade import _native

TOOL = os.environ.get("FTSD_TOOL", "")


def survey(upper_edge=False):
    """401 to 4400 cm-1 every 0.1205 cm-1: a sloping baseline, 300 lines of
    0.01 to 0.8 absorbance, and a detector edge of uniform noise in -6..+6
    from 401 to 520 cm-1 (and with `upper_edge` from 4280 cm-1 up)."""
    rng = np.random.default_rng(7)
    x = np.linspace(401.0, 4400.0, 33184)
    a = 0.02 + 1e-5 * (x - 400.0)
    for centre, depth, width in zip(rng.uniform(700, 3300, 300), rng.uniform(0.01, 0.8, 300),
                                    rng.uniform(0.05, 0.3, 300)):
        near = np.abs(x - centre) < 30 * width
        a[near] += depth * np.exp(-(((x[near] - centre) / width) ** 2))
    edge = (x <= 520.0) | (upper_edge & (x >= 4280.0))
    a[edge] = rng.uniform(-6.0, 6.0, edge.sum())
    return x, a


# apodization, resolution, the wavenumbers asked for, transmittance, both edges
EDGE_CASES = [
    ("nb-weak", 4.0, np.arange(900.0, 3200.0, 1.7), False, False),
    ("boxcar", 1.0, np.arange(1500.0, 2500.0, 0.37), False, False),
    ("hamming", 8.0, np.arange(3200.0, 900.0, -3.1), True, False),
    ("blackman-harris", 4.0, np.linspace(1000.0, 3000.0, 777), False, True),
]


@pytest.mark.parametrize("apodization,resolution,at,transmittance,upper", EDGE_CASES)
def test_a_noisy_edge_far_below_the_wavenumbers_asked_for_changes_nothing(
        apodization, resolution, at, transmittance, upper):
    x, a = survey(upper)
    cut = (x >= 560.0) & (x <= (4260.0 if upper else 1e9))
    y = 10.0 ** -a if transmittance else a
    ordinate = "transmittance" if transmittance else "absorbance"
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # nothing floored, nothing raised
        wild = fd.degrade(x, y, resolution, apodization, at=at, ordinate=ordinate)
        short = fd.degrade(x[cut], y[cut], resolution, apodization, at=at, ordinate=ordinate)
    assert np.all(np.isfinite(wild.y)) and wild.y.max() < 2.0
    assert np.abs(wild.y - short.y).max() < 1e-3


def test_inside_the_margin_impossible_absorbances_are_raised_with_one_warning():
    x, a = survey()
    at = np.arange(540.0, 1500.0, 0.9)
    with pytest.warns(fd.ReadWarning) as caught:
        r = fd.degrade(x, a, 2.0, "nb-medium", at=at)
    # The margin is 32 resolutions: 476 cm-1 up is reduced.
    kept = (x >= 540.0 - 64.0) & (x <= 1500.0 + 64.0) & (a < -1.0)
    texts = [str(w.message) for w in caught]
    assert texts == [f"{kept.sum()} input points from {x[kept][0]:.4f} to {x[kept][-1]:.4f} cm-1 with an "
                     "absorbance below -1 (a transmittance above 10, which no measurement gives: a noisy "
                     "edge) reduced as absorbance -1"]
    assert np.all(np.isfinite(r.y)) and r.y.max() < 6.0


def measured_with_zeros(folder):
    """A reference band (absorbance, every 0.06 cm-1) and a transmittance
    measured from it at 2 cm-1 with six zeros at 1958..1963 cm-1, far below
    the window 2050..2250 cm-1, as old files hold a dead detector edge."""
    x = np.arange(1950.0, 2350.0, 0.0603)
    rng = np.random.default_rng(3)
    a = np.full(x.size, 0.01)
    for centre in np.arange(2060.0, 2240.0, 4.3):
        a += rng.uniform(0.05, 0.6) * np.exp(-(((x - centre) / 0.08) ** 2))
    np.savetxt(folder / "reference.csv", np.c_[x, a], delimiter=",", header="wavenumber,absorbance",
               comments="", fmt="%.10g")
    mx = np.arange(1955.0, 2340.0, 0.9645)
    m = fd.degrade(x, a, 2.0, "nb-medium", at=mx).y + rng.normal(0.0, 2e-4, mx.size)
    t = 10.0 ** -m
    dead = (mx >= 1958.0) & (mx < 1964.0)
    t[dead] = 0.0
    np.savetxt(folder / "measured.csv", np.c_[mx, t], delimiter=",", header="wavenumber,T", comments="",
               fmt="%.10g")
    return (f"{dead.sum()} points from {mx[dead][0]:.4f} to {mx[dead][-1]:.4f} cm-1 with a transmittance "
            "below 1e-06 (at or below zero: no absorbance) written as absorbance 6")


def c_match(reference, measured, window):
    """ftsd_match called as a C program would, on the absorbances ftsd_read
    gives (NaN where a transmittance has none); its warnings."""
    lib = _native.lib()
    ctx = lib.ftsd_context_new()
    try:
        spectra = []
        for path in (reference, measured):
            s = _native.FileSpectrum()
            assert lib.ftsd_read(ctx, str(path).encode(), ctypes.byref(s)) == 0
            spectra.append((np.ctypeslib.as_array(s.x, (s.n,)).copy(),
                            np.ctypeslib.as_array(s.absorbance, (s.n,)).copy()))
        (rx, ry), (mx, my) = spectra
        assert np.isnan(my).sum() > 0
        o = _native.MatchOptions()
        lib.ftsd_match_options_init(ctypes.byref(o))
        o.window_low, o.window_high = window
        o.apodization = 5
        out = _native.MatchResult()
        p = lambda a: a.ctypes.data_as(ctypes.POINTER(ctypes.c_double))
        assert lib.ftsd_match(ctx, p(rx), p(ry), rx.size, 0.0, p(mx), p(my), mx.size, ctypes.byref(o),
                              ctypes.byref(out)) == 0
        best = out.windows[out.best]
        warned = [lib.ftsd_warning_text(ctx, i).decode() for i in range(lib.ftsd_warning_count(ctx))]
        return (best.resolution, best.shift, best.rms), warned
    finally:
        lib.ftsd_context_free(ctx)


def test_zeros_outside_the_window_give_one_answer_every_way_in(tmp_path):
    if not TOOL:
        pytest.skip("FTSD_TOOL is not set")
    floor = measured_with_zeros(tmp_path)
    window = (2250.0, 2050.0)  # high to low, as infrared habit writes it

    cli = subprocess.run([TOOL, "match", "reference.csv", "measured.csv", "--window", "2250:2050",
                          "--apodization", "nb-medium", "--json", "-o", "m"], cwd=tmp_path, capture_output=True, text=True)
    assert cli.returncode == 0, cli.stderr
    assert cli.stderr == f"ftsdegrade: measured.csv: warning: {floor}\n"
    best = json.loads(cli.stdout)["best"]
    from_cli = (best["resolution"], best["shift"], best["rms"])

    from_c, c_warnings = c_match(tmp_path / "reference.csv", tmp_path / "measured.csv", window)
    assert c_warnings == [f"measured: {floor}"]

    with pytest.warns(fd.ReadWarning) as caught:
        r = fd.match(fd.read(tmp_path / "reference.csv"), fd.read(tmp_path / "measured.csv"), window=window,
                     apodization="nb-medium")
    assert [str(w.message) for w in caught] == [f"measured: {floor}"]
    from_python = (r.best.resolution, r.best.shift, r.best.rms)

    assert from_cli == from_c == from_python
    assert abs(r.best.resolution - 2.0) < 0.01

    with pytest.warns(fd.ReadWarning) as caught:
        q = fd.quantify(fd.read(tmp_path / "measured.csv"), [fd.read(tmp_path / "reference.csv")],
                        window=window, apodization="nb-medium")
    assert [str(w.message) for w in caught] == [f"measured: {floor}"]
    cli = subprocess.run([TOOL, "quantify", "measured.csv", "reference.csv", "--window", "2250:2050", "-a",
                          "nb-medium", "--json"], cwd=tmp_path, capture_output=True, text=True)
    assert cli.returncode == 0, cli.stderr
    assert cli.stderr == f"ftsdegrade: measured.csv: warning: {floor}\n"
    assert json.loads(cli.stdout)["references"][0]["amount"] == q.amounts[0]
    assert abs(q.amounts[0] - 1.0) < 0.01
