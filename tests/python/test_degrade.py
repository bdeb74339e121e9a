"""degrade, encode_spc and write_spc against the console tool's recorded
outputs, bit for bit; caller arrays untouched; threads."""
import threading
from dataclasses import replace
from pathlib import Path

import numpy as np
import pytest

import ftsdegrade as fd
from ftsdegrade._spectra import read_spc, SpcSpectrum
from conftest import E2E, read_parameters, without_date

# Recorded runs whose every input file was reduced and written.
CASES = [
    "bh3_benzene",
    "hamming_resadj",
    "iscale1",
    "multi_nb_medium",
    "nbstrong_iscale_descending",
    "reader_ffirst_flast_single",
    "sizing_mismatch_message",
    "triangle_shift",
    "win0_boxcar_equal",
    "win4_nbweak_old16",
]


def reduce_like_console(p: dict, spectrum: SpcSpectrum, labels: str = "batch") -> fd.DegradeResult:
    return fd.degrade(
        spectrum.x, spectrum.y, p["res"], p["iapod"], window=(p["wlow"], p["whigh"]),
        shift=p["shift"], adjust_resolution=p["iresadj"] == 1,
        scale=(p["sfac1"], p["sfac2"]) if p["iscale"] == 1 else None,
        spacing=spectrum.spacing, labels=labels)


@pytest.mark.parametrize("case", CASES)
def test_degrade_is_bit_identical_to_the_console_output(case):
    p = read_parameters(E2E / case / "work" / "varnetto.dat")
    for name in p["names"]:
        spectrum = read_spc(E2E / case / "work" / name)
        out = reduce_like_console(p, spectrum)
        encoded = fd.encode_spc(out.x, out.y, p["res"], spectrum.comment, spare1=spectrum.spare1)
        expected = (E2E / case / "expect" / "files" / p["outdir"] / (Path(name).stem + ".bpd")).read_bytes()
        assert len(encoded) == len(expected), name
        assert without_date(encoded) == without_date(expected), name
        assert np.all(np.diff(out.x) > 0)
        # The default labels: the values of the input within 32 resolutions
        # and the shift of the window (farther points taken as absorbance 0),
        # every wavenumber moved by one amount of less than two input steps.
        own = reduce_like_console(p, spectrum, labels="own")
        assert own.settings.labels == "own" and out.settings.labels == "batch"
        reach = 32.0 * p["res"] + abs(p["shift"])
        lo, hi = min(p["wlow"], p["whigh"]) - reach, max(p["wlow"], p["whigh"]) + reach
        needed = replace(spectrum, y=np.where((spectrum.x >= lo) & (spectrum.x <= hi), spectrum.y, 0.0))
        assert abs(label_move(reduce_like_console(p, needed), own)) < 2 * abs(spectrum.spacing)


def label_move(batch: fd.DegradeResult, own: fd.DegradeResult) -> float:
    """How far the batch labels lie above the default ones: the two hold the
    same values (the windows may keep a point more or less at each end), each
    labelled that one amount higher."""
    for k in range(-2, 3):
        end = min(own.y.size, batch.y.size - k) - 2
        if np.array_equal(own.y[2:end], batch.y[2 + k:end + k]):
            moved = batch.x[2 + k:end + k] - own.x[2:end]
            np.testing.assert_allclose(moved, moved[0], rtol=0, atol=1e-9)
            return float(moved[0])
    raise AssertionError("the two labellings hold different values")


# The grid of a public quantitative library, reduced to 4 cm-1: the batch
# labels lie 0.196 cm-1 above where their values belong.
def library_grid_band():
    x = 574.928 + 0.241 * np.arange(2000)
    y = np.zeros_like(x)
    for centre, width, peak in ((700.3, 0.4, 0.8), (812.77, 1.5, 0.3), (905.1, 0.15, 1.2),
                                (940.0, 3.0, 0.2)):
        y += peak * np.exp(-(((x - centre) / width) ** 2))
    return x, y


@pytest.mark.parametrize("apodization", fd.APODIZATIONS)
def test_default_labels_are_where_the_values_belong(apodization):
    x, y = library_grid_band()
    own = fd.degrade(x, y, 4.0, apodization, window=(640.0, 1000.0))
    batch = fd.degrade(x, y, 4.0, apodization, window=(640.0, 1000.0), labels="batch")
    # Points whose evaluation transforms a band as wide as the reduction's
    # (the band sets the interferogram's sampling, so the same reduction):
    # 700 .. 930 and 128 cm-1 either side.
    inner = (own.x > 700.0) & (own.x < 930.0)
    at = fd.degrade(x, y, 4.0, apodization, at=own.x[inner])
    depth = own.y.max() - own.y.min()
    assert np.max(np.abs(at.y - own.y[inner])) < 1e-4 * depth
    # The batch labels carry the values 0.196 cm-1 too high: a plain error.
    inner_b = (batch.x > 700.0) & (batch.x < 930.0)
    at_b = fd.degrade(x, y, 4.0, apodization, at=batch.x[inner_b])
    assert np.max(np.abs(at_b.y - batch.y[inner_b])) > 0.01 * depth
    assert label_move(batch, own) == pytest.approx(0.196, abs=1e-9)


def test_labels_are_own_or_batch_and_batch_is_not_for_at():
    x, y = library_grid_band()
    with pytest.raises(fd.ArgumentError, match="labels must be 'own' or 'batch'"):
        fd.degrade(x, y, 4.0, labels="round")
    with pytest.raises(fd.ArgumentError, match="not to at"):
        fd.degrade(x, y, 4.0, at=[700.0, 701.0], labels="batch")


def test_write_spc_writes_the_encoded_bytes(tmp_path):
    s = read_spc(E2E / "triangle_shift" / "work" / "co_band.spc")
    out = fd.degrade(s.x, s.y, 0.5, "triangle", window=(2050, 2250), spacing=s.spacing)
    when = (2024, 5, 6, 7, 8)
    fd.write_spc(tmp_path / "a.bpd", out.x, out.y, 0.5, b"note", time=when)
    data = (tmp_path / "a.bpd").read_bytes()
    assert data == fd.encode_spc(out.x, out.y, 0.5, "note", time=when)
    assert int.from_bytes(data[18:20], "little") == 2024 and tuple(data[20:24]) == (5, 6, 7, 8)
    back = read_spc(data)
    assert back.comment_text == "note"
    assert len(back) == len(out)
    np.testing.assert_allclose(back.y, out.y, atol=1e-6)


def test_degrade_leaves_the_callers_arrays_alone():
    s = read_spc(E2E / "win4_nbweak_old16" / "work" / "h2o_band.spc")
    x = s.x[::-1].copy()  # descending, as some files store them
    y = s.y[::-1].copy()
    x0, y0 = x.copy(), y.copy()
    x.setflags(write=False)
    out_desc = fd.degrade(x, y, 0.25, 4, window=(1500, 1700), spacing=-s.spacing)
    assert np.array_equal(x, x0) and np.array_equal(y, y0)
    out_asc = fd.degrade(s.x, s.y, 0.25, "norton-beer-weak", window=(1500, 1700), spacing=s.spacing)
    assert np.array_equal(out_desc.x, out_asc.x) and np.array_equal(out_desc.y, out_asc.y)
    # The tuple form unpacks as x, y.
    xo, yo = out_asc
    assert xo is out_asc.x and yo is out_asc.y


def test_default_spacing_and_window():
    x = np.linspace(2000.0, 2200.0, 4001)
    y = 0.001 * np.exp(-((x - 2100.0) / 0.3) ** 2)  # weak: transmittance nearly linear
    out = fd.degrade(x, y, 2.0, "boxcar")
    explicit = fd.degrade(x, y, 2.0, 0, window=(2000.0, 2200.0), spacing=0.05)
    assert np.array_equal(out.y, explicit.y)
    # A narrow weak line is broadened in place and keeps its area.
    assert out.y.max() < y.max()
    assert abs(out.x[np.argmax(out.y)] - 2100.0) < 1.0
    assert abs(np.trapz(out.y, out.x) - np.trapz(y, x)) < 0.05 * np.trapz(y, x)


def test_two_threads_at_once_give_the_sequential_results():
    jobs = [
        (E2E / "multi_nb_medium" / "work" / "co_band.spc", 1.0, "norton-beer-medium", (1950, 2300)),
        (E2E / "multi_nb_medium" / "work" / "bend_band.spc", 0.5, "hamming", (1500, 1700)),
    ]
    spectra = [read_spc(path) for path, *_ in jobs]

    def run(i):
        _, res, apod, window = jobs[i]
        s = spectra[i]
        return fd.degrade(s.x, s.y, res, apod, window=window, spacing=s.spacing)

    sequential = [run(0), run(1)]
    results = {}
    errors = []
    barrier = threading.Barrier(2)

    def worker(i):
        try:
            barrier.wait()
            results[i] = [run(i) for _ in range(5)]
        except Exception as e:  # reported below
            errors.append(e)

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors
    for i in range(2):
        for r in results[i]:
            assert np.array_equal(r.x, sequential[i].x)
            assert np.array_equal(r.y, sequential[i].y)


def _band():
    x = np.linspace(2000.0, 2100.0, 4001)
    return x, 0.4 / (1.0 + ((x - 2050.0) / 0.8) ** 2)


def _peak(x, y):
    i = int(np.argmax(y))
    a, b, c = y[i - 1], y[i], y[i + 1]
    return x[i] + 0.5 * (x[1] - x[0]) * (a - c) / (a - 2.0 * b + c)


def test_field_of_view_phase_and_loss():
    """0 in each keeps the result; a field of view moves a band down by half
    its box; the evaluation at given wavenumbers takes all three as the
    reduction does; and the spectrum-object form passes them on."""
    x, y = _band()
    plain = fd.degrade((x, y), 0.5, "nb-medium")
    zero = fd.degrade((x, y), 0.5, "nb-medium", fov=0.0, phase=0.0, modulation_loss=0.0)
    assert np.array_equal(plain.x, zero.x) and np.array_equal(plain.y, zero.y)
    wide = fd.degrade((x, y), 0.5, "nb-medium", fov=80.0)
    assert wide.settings.fov == 80.0
    box = 2050.0 * (1.0 - np.cos(0.04))
    assert abs(_peak(wide.x, wide.y) - _peak(plain.x, plain.y) + 0.5 * box) < 0.1 * box
    settings = dict(fov=60.0, phase=0.2, modulation_loss=0.3)
    whole = fd.degrade((x, y), 0.5, "nb-medium", **settings)
    assert not np.allclose(whole.y, plain.y, atol=1e-4)
    inside = (whole.x > 2020.0) & (whole.x < 2080.0)
    at = fd.degrade((x, y), 0.5, "nb-medium", at=whole.x[inside], **settings)
    assert np.max(np.abs(at.y - whole.y[inside])) < 1e-4 * y.max()
    spectrum = fd.Spectrum(x=x, y=y, x_units="cm-1", y_units="absorbance", format="text",
                           title="", spacing=None, _absorbance=y)
    assert np.array_equal(fd.degrade(spectrum, 0.5, "nb-medium", **settings).y, whole.y)


@pytest.mark.parametrize("name, value, values", [
    ("fov", -1.0, "0 to 1000 mrad"),
    ("phase", 3.5, "-pi to pi rad"),
    ("phase", -3.5, "-pi to pi rad"),
    ("modulation_loss", 1.0, "0 up to but not including 1"),
    ("modulation_loss", -0.2, "0 up to but not including 1"),
])
def test_instrument_parameters_outside_their_values_are_refused(name, value, values):
    x, y = _band()
    with pytest.raises(fd.ArgumentError, match=f"{name} must lie in {values}"):
        fd.degrade((x, y), 0.5, "nb-medium", **{name: value})
    with pytest.raises(fd.ArgumentError, match=f"{name} must lie in {values}"):
        fd.line_shape(0.5, "boxcar", 0.01, at=2000.0, **{name: value})


def test_line_shape_of_an_instrument():
    """The shape of a line at `at`: its centroid half the field of view's box
    below the line; without the three it is the plain shape."""
    plain = fd.line_shape(1.0, "nb-weak", 0.01)
    same = fd.line_shape(1.0, "nb-weak", 0.01, fov=0.0, phase=0.0, modulation_loss=0.0)
    assert np.array_equal(plain.shape, same.shape)
    shape = fd.line_shape(1.0, "nb-weak", 0.01, fov=50.0, at=2000.0)
    box = 2000.0 * (1.0 - np.cos(0.025))
    centroid = np.sum(shape.offset * shape.shape) / np.sum(shape.shape)
    assert abs(centroid + 0.5 * box) < 0.003
    assert shape.offset[0] < plain.offset[0] - 0.9 * box
    with pytest.raises(fd.ArgumentError, match="at="):
        fd.line_shape(1.0, "nb-weak", 0.01, fov=50.0)
