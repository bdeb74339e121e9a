"""match() and degrade(at=...): the example's carbon monoxide band against a
spectrum made from it at 2 cm-1 with the medium Norton-Beer window, shifted
by 0.15 cm-1, scaled by 0.8, lifted by 0.01, with noise."""
import numpy as np
import pytest

import ftsdegrade as fd
from conftest import E2E, ROOT

MEASURED = ROOT / "tests" / "data" / "match" / "measured.csv"
REFERENCE = E2E / "triangle_shift" / "work" / "co_band.spc"


def test_match_finds_the_settings_and_degrade_at_gives_its_model():
    reference = fd.read(REFERENCE)
    measured = fd.read(MEASURED)
    # The measured spectrum's scale multiplies the reduced band: the linear form.
    r = fd.match(reference, measured, model="linear")
    assert [w.apodization for w in r.windows] == list(fd.APODIZATIONS)
    # `windows` and `WindowFit` are the older names of `fits` and ApodizationFit.
    assert r.windows is r.fits and fd.WindowFit is fd.ApodizationFit
    assert isinstance(r.best, fd.ApodizationFit)
    assert r.best.apodization == "norton-beer-medium"
    assert r.verdict == "clear" and r.evidence > 10
    assert r.best.resolution == pytest.approx(2.0, rel=0.01)
    assert r.best.scale == pytest.approx(0.8, rel=0.01)
    assert r.best.baseline == pytest.approx(0.01, abs=0.002)
    assert r.job_shift == pytest.approx(0.15, abs=0.02)
    assert r.best.r_squared > 0.999 and r.best.resolution_error > 0
    assert r.stretch == r.best.stretch and abs(r.stretch) < 5 * r.best.stretch_error + 1e-5
    assert r.baseline_degree == 1 and len(r.best.baseline_coefficients) == 2
    assert r.best.baseline == r.best.baseline_coefficients[0]
    assert not (r.best.shift_at_bound or r.best.stretch_at_bound) and r.best.failure is None
    # The model at the measured points, by the same method: the reduction at
    # the reference wavenumbers the measured ones stand for, and the baseline
    # polynomial over the window.
    inside = (measured.x >= r.window[0]) & (measured.x <= r.window[1])
    x = measured.x[inside]
    sigma = (x - r.best.shift) / (1.0 + r.best.stretch)
    d = fd.degrade(reference, r.best.resolution, r.best.apodization, at=sigma)
    assert np.array_equal(d.x, sigma) and np.isnan(d.output_spacing)
    centre, half = (r.window[0] + r.window[1]) / 2, (r.window[1] - r.window[0]) / 2
    u = (x - centre) / half
    baseline = sum(c * u ** k for k, c in enumerate(r.best.baseline_coefficients))
    model = r.best.scale * d.y + baseline
    residual = np.sqrt(np.mean((model - measured.absorbance()[inside]) ** 2))
    assert residual == pytest.approx(r.best.rms, rel=0.05)


def test_one_window_held_parameters_and_refusals():
    reference = fd.read(REFERENCE)
    measured = fd.read(MEASURED)
    r = fd.match(reference, (measured.x, measured.y), apodization="triangle",
                 resolution=(1.0, 8.0), scale=False, baseline=False)
    assert [w.apodization for w in r.windows] == ["triangle"]
    assert r.best.scale == 1.0 and r.best.baseline == 0.0
    assert r.best.scale_error == 0.0 and r.best.baseline_error == 0.0
    assert r.resolution_range == (1.0, 8.0)
    flat = np.full(measured.x.size, 0.3)
    with pytest.raises(fd.ArgumentError, match="flat"):
        fd.match(reference, (measured.x, flat))
    with pytest.raises(fd.ArgumentError, match="do not overlap"):
        fd.match(reference, (measured.x + 1000.0, measured.y))


def test_ranges_held_and_at_bound():
    reference = fd.read(REFERENCE)
    measured = fd.read(MEASURED)
    # The true shift (about 0.11 cm-1 here) lies beyond a range of 0.05 cm-1.
    r = fd.match(reference, measured, apodization="nb-medium", max_shift=0.05, stretch=False,
                 baseline_degree=0)
    assert r.best.shift_at_bound and abs(r.best.shift) == pytest.approx(0.05)
    assert r.stretch_range == (0.0, 0.0) and r.best.stretch == 0.0
    assert r.best.stretch_error == 0.0 and len(r.best.baseline_coefficients) == 1
    assert r.max_shift == 0.05
    for bad in ({"max_shift": 0.0}, {"baseline_degree": 4}, {"stretch_range": (0.01, -0.01)}):
        with pytest.raises(fd.ArgumentError):
            fd.match(reference, measured, apodization=4, **bad)


def test_a_value_holds_a_parameter_and_a_pair_searches_it():
    reference = fd.read(REFERENCE)
    measured = fd.read(MEASURED)
    # The command line's form: the same search as the older spellings above.
    old = fd.match(reference, measured, apodization="nb-medium", max_shift=0.05, stretch=False,
                   baseline_degree=0)
    new = fd.match(reference, measured, apodization="nb-medium", shift=(-0.05, 0.05), stretch=0.0,
                   baseline_degree=0)
    assert new == old
    held = fd.quantify(measured, [reference], apodization="nb-medium", shift=0, stretch=(-0.001, 0.002))
    assert held.shift == 0.0 and held.shift_error == 0.0
    assert -0.001 <= held.stretch <= 0.002
    # A shift held away from 0 (at 0 cm-1), an asymmetric range, a stretch
    # held away from 0.
    at = fd.match(reference, measured, apodization="nb-medium", shift=0.05, stretch=0.0001)
    assert (at.best.shift, at.best.shift_error, at.best.stretch) == (0.05, 0.0, 0.0001)
    assert at.shift_range == (0.05, 0.05) and at.stretch_range == (0.0001, 0.0001)
    lopsided = fd.quantify(measured, [reference], apodization="nb-medium", shift=(-0.02, 0.3))
    assert lopsided.shift_range == (-0.02, 0.3)
    assert -0.02 <= lopsided.centre_shift <= 0.3 and not lopsided.shift_at_bound
    # The line shape: held at 0 unless asked; a value holds it, a pair
    # searches it.
    assert (new.fov_range, new.best.fov, new.best.fov_error) == ((0.0, 0.0), 0.0, 0.0)
    shaped = fd.match(reference, measured, apodization="nb-medium", fov=(0, 40), phase=0.01)
    assert shaped.fov_range == (0.0, 40.0) and 0.0 <= shaped.best.fov <= 40.0
    assert shaped.phase_range == (0.01, 0.01) and shaped.best.phase == 0.01
    assert shaped.best.phase_error == 0.0
    for bad, words in (({"shift": (1.0, -1.0)}, "does not rise"),
                       ({"stretch": (-0.2, 0.2)}, "within -0.1:0.1"),
                       ({"fov": -1.0}, "fov_min and fov_max must rise and lie in 0 to 1000 mrad"),
                       ({"phase": (0.0, 4.0)}, "lie in -pi to pi rad"),
                       ({"modulation_loss": (0.0, 1.0)}, "0 up to but not including 1"),
                       ({"fov": True}, "fov must be a number"),
                       ({"resolution": 2.0}, "is one resolution"),
                       ({"shift": (-1.0, 1.0), "max_shift": 1.0}, "not both")):
        for fit in (fd.match, lambda m, r, **k: fd.quantify(r, [m], **k)):
            with pytest.raises(fd.ArgumentError, match=words):
                fit(reference, measured, apodization=4, **bad)
