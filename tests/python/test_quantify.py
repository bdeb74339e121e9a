"""quantify(): the fixtures of tests/data/quantify (two references present
at 0.6 and 1.3, the third absent) fitted back, with the model's parts."""
import numpy as np
import pytest

import ftsdegrade as fd
from conftest import ROOT

DATA = ROOT / "tests" / "data" / "quantify"


def test_amounts_come_back_and_the_parts_add_up():
    refs = [fd.read(DATA / f"gas_{g}.csv") for g in "abc"]
    r = fd.quantify(fd.read(DATA / "measured.csv"), refs, apodization="nb-medium")
    assert r.amounts[0] == pytest.approx(0.6, rel=0.01)
    assert r.amounts[1] == pytest.approx(1.3, rel=0.01)
    assert abs(r.amounts[2]) < 2 * r.amount_errors[2]
    assert all(e > 0 for e in r.amount_errors)
    assert r.model == "absorbance" and r.apodization == "norton-beer-medium"
    assert r.resolution == pytest.approx(2.0, rel=0.01)
    assert r.shares.shape == (3, r.x.size) and r.x.size > 100
    assert np.allclose(r.residual, r.measured - r.fitted)
    assert r.rms == pytest.approx(np.sqrt(np.mean(r.residual ** 2)), rel=1e-9)
    assert len(r.baseline) == 2 and not r.stretch_at_bound


def test_linear_form_and_refusals():
    refs = [fd.read(DATA / f"gas_{g}.csv") for g in "ab"]
    measured = fd.read(DATA / "measured.csv")
    r = fd.quantify(measured, refs, apodization=5, model="linear")
    assert r.model == "linear"
    assert np.allclose(r.fitted - r.shares.sum(axis=0),
                       sum(c * ((r.x - np.mean(r.window)) / (np.diff(r.window)[0] / 2)) ** k
                           for k, c in enumerate(r.baseline)))
    for bad, words in (({"model": "quadratic"}, "model"), ({"apodization": "7"}, "apodization")):
        with pytest.raises(fd.ArgumentError, match=words):
            fd.quantify(measured, refs, **bad)
    with pytest.raises(fd.ArgumentError, match="reference"):
        fd.quantify(measured, [])
