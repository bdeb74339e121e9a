"""The package's public face: exactly the names of __all__, typed and
documented; one exception class for each kind of failure; arrays of any
real dtype taken without being changed; the settings and sizes a reduction
used."""
import doctest
import importlib
import inspect
import pickle
import pkgutil
import typing
from pathlib import Path

import numpy as np
import pytest

import ftsdegrade as fd
from conftest import E2E

FUNCTIONS = [name for name in fd.__all__ if inspect.isfunction(getattr(fd, name))]


def test_all_lists_exactly_what_dir_offers():
    offered = {name for name in dir(fd) if not name.startswith("_")}
    assert offered == {name for name in fd.__all__ if not name.startswith("__")}
    assert len(fd.__all__) == len(set(fd.__all__))
    assert "__version__" in fd.__all__ and fd.__version__ == "1.0.0"
    namespace: dict = {}
    exec("from ftsdegrade import *", namespace)
    assert set(fd.__all__) <= set(namespace)


def test_help_lists_only_submodules_that_import():
    # help(ftsdegrade) lists what pkgutil finds in the package's folder: an
    # installed package must hold no file that passes for a module and is none.
    listed = [m.name for m in pkgutil.iter_modules(fd.__path__)]
    assert listed
    for name in listed:
        importlib.import_module(f"ftsdegrade.{name}")


def test_public_objects_carry_the_package_name_and_the_types_ship():
    for name in fd.__all__:
        obj = getattr(fd, name)
        if inspect.isclass(obj) or inspect.isfunction(obj):
            assert obj.__module__ == "ftsdegrade", name
    assert (Path(fd.__file__).parent / "py.typed").is_file()


@pytest.mark.parametrize("name", FUNCTIONS)
def test_every_function_is_typed_and_documented_with_units_and_an_example(name):
    function = getattr(fd, name)
    hints = typing.get_type_hints(function)
    for parameter in inspect.signature(function).parameters:
        assert parameter in hints, f"{name}({parameter}) has no type hint"
    assert "return" in hints, f"{name} has no return type"
    doc = inspect.getdoc(function)
    for section in ("Parameters\n----------", "Raises\n------", "Examples\n--------"):
        assert section in doc, f"{name} lacks {section.splitlines()[0]}"
    if hints["return"] is not type(None):
        assert "Returns\n-------" in doc, f"{name} lacks Returns"
    assert "cm-1" in doc, f"{name} names no unit"
    for parameter in inspect.signature(function).parameters:
        assert parameter in doc, f"{name} does not document {parameter}"


def test_the_examples_run():
    finder = doctest.DocTestFinder()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    for name in FUNCTIONS:
        for test in finder.find(getattr(fd, name), name, globs={}):
            runner.run(test)
    assert runner.failures == 0
    assert runner.tries >= 5  # degrade, encode_spc, line_shape run for real


def unwritable(tmp_path: Path) -> Path:
    return tmp_path / "no-such-folder" / "a.csv"


CO_BAND = E2E / "triangle_shift" / "work" / "co_band.spc"
CAUSES = [
    (fd.ArgumentError, "a resolution below zero",
     lambda tmp: fd.degrade([1.0, 2.0, 3.0], [0.1, 0.2, 0.1], -1.0)),
    (fd.FormatError, "an interferogram file",
     lambda tmp: fd.read(E2E / "refuse_flag02" / "work" / "cgram.spc")),
    (fd.CapacityError, "an SPC file of 133001 points",
     lambda tmp: fd.encode_spc(np.arange(133001.0), np.zeros(133001), 1.0)),
    (fd.RangeError, "a window with no output point",
     lambda tmp: fd.degrade(fd.read(CO_BAND), 1.0, "triangle", window=(9000, 9001))),
    (fd.RangeError, "a shift that would wrap around the transformed band",
     lambda tmp: fd.degrade(fd.read(CO_BAND), 1.0, "triangle", shift=1e30)),
    (fd.MathError, "absorbance scaled past the exponent range",
     lambda tmp: fd.degrade(fd.read(E2E / "pow_overflow_M6203" / "work" / "sc.spc"), 0.5, 1,
                            window=(2050, 2250), scale=(-100000.0, 1.0))),
    (fd.FileError, "a missing file", lambda tmp: fd.read(tmp / "absent.spc")),
    (fd.FileError, "a folder that does not exist",
     lambda tmp: fd.write_csv(unwritable(tmp), [1.0, 2.0], [0.1, 0.2])),
]


@pytest.mark.parametrize("kind, cause, call", CAUSES, ids=[c[1] for c in CAUSES])
def test_each_exception_class_is_raised_by_its_cause(tmp_path, kind, cause, call):
    with pytest.raises(kind) as e:
        call(tmp_path)
    assert type(e.value) is kind or type(e.value).__bases__[0] is kind
    assert isinstance(e.value, fd.Error)
    assert isinstance(e.value.number, int) and e.value.text and "\n" not in e.value.text
    assert str(e.value) == e.value.text
    if kind in (fd.FileError, fd.MathError):
        assert e.value.number > 0  # the run-time report number
    # The next call on the same thread works.
    assert len(fd.degrade(fd.read(CO_BAND), 4.0)) > 0


def test_exceptions_survive_pickling():
    e = fd.FormatError("a.spc: refused", "a.spc", 3)
    back = pickle.loads(pickle.dumps(e))
    assert type(back) is fd.FormatError and back.text == e.text


@pytest.mark.parametrize("xdtype, ydtype", [
    (np.float32, np.float16), (np.float32, np.float32), (np.float64, np.float64),
    (np.longdouble, np.longdouble), (np.int64, np.int32)])
def test_degrade_takes_any_real_dtype_and_changes_nothing(xdtype, ydtype):
    # Wavenumbers 0.125 cm-1 apart (exact in every dtype), a band of integer depth.
    x = np.arange(2000.0, 2400.0, 0.125 if xdtype is not np.int64 else 1.0).astype(xdtype)
    y = np.round(2.0 * np.exp(-((x.astype(float) - 2200.0) / 8.0) ** 2)).astype(ydtype)
    x0, y0 = x.copy(), y.copy()
    x.setflags(write=False)
    out = fd.degrade(x, y, 4.0, "hamming", window=(2100.0, 2300.0))
    assert np.array_equal(x, x0) and np.array_equal(y, y0) and x.dtype == xdtype
    same = fd.degrade(x.astype(np.float64), y.astype(np.float64), 4.0, "hamming",
                      window=(2100.0, 2300.0))
    assert out.x.dtype == np.float64 and out.y.dtype == np.float64
    assert np.array_equal(out.x, same.x) and np.array_equal(out.y, same.y)
    assert out.y.max() > 0.1


@pytest.mark.parametrize("bad", [np.array([1 + 2j, 2, 3]), np.array(["1", "2", "3"]),
                                 np.array([True, False, True]), np.ones((3, 2))])
def test_degrade_refuses_arrays_that_are_not_real_vectors(bad):
    with pytest.raises(fd.ArgumentError, match="^x "):
        fd.degrade(bad, [0.1, 0.2, 0.3], 1.0)


def test_the_result_records_the_settings_used_and_the_sizes_chosen():
    s = fd.read(CO_BAND)
    r = fd.degrade(s, 0.5, "Norton_Beer_Medium", window=(2050.0, 2250.0), shift=0.1,
                   scale=(2.0, 0.5), adjust_resolution=True)
    assert r.settings == fd.Settings(resolution=0.5, apodization="norton-beer-medium",
                                     window=(2050.0, 2250.0), shift=0.1, adjust_resolution=True,
                                     scale=(2.0, 0.5), spacing=s.spacing)
    # The transforms are powers of two.
    for n in (r.forward_length, r.backward_length):
        assert n > 0 and n & (n - 1) == 0
    assert r.resolution > 0 and r.output_spacing > 0
    assert np.allclose(np.diff(r.x), r.output_spacing)
    derived = fd.degrade(s.x, s.y, 4.0)
    assert derived.settings.spacing == (s.x[-1] - s.x[0]) / (len(s) - 1)
    assert derived.settings.window == (min(s.x[0], s.x[-1]), max(s.x[0], s.x[-1]))
    assert derived.settings.scale is None and derived.settings.apodization == "norton-beer-weak"


def test_degrade_takes_a_spectrum_or_its_arrays_each_argument_in_one_place():
    s = fd.read(CO_BAND)
    window = (2050.0, 2250.0)
    first = fd.degrade(s, 1.0, "hamming", window=window)
    assert list(inspect.signature(fd.degrade).parameters)[:3] == [
        "spectrum", "resolution", "apodization"]
    for same in (fd.degrade((s.x, s.y), 1.0, "hamming", window=window, spacing=s.spacing),
                 fd.degrade(s.x, s.y, 1.0, "hamming", window=window, spacing=s.spacing),
                 fd.degrade(spectrum=s, resolution=1.0, apodization="hamming", window=window),
                 fd.degrade(x=s.x, y=s.y, resolution=1.0, apodization="hamming", window=window,
                            spacing=s.spacing)):
        assert np.array_equal(same.x, first.x) and np.array_equal(same.y, first.y)
        assert same.settings == first.settings
    for call, error in [
            (lambda: fd.degrade(s.x, s.y, 1.0, "hamming", window), TypeError),  # options by name
            (lambda: fd.degrade(s, 1.0, resolution=2.0), TypeError),
            (lambda: fd.degrade(s, 1.0, colour="red"), TypeError),
            (lambda: fd.degrade(s, s.y, 1.0), fd.ArgumentError),  # a Spectrum brings its y
            (lambda: fd.degrade(s.x, resolution=1.0), fd.ArgumentError)]:
        with pytest.raises(error):
            call()
