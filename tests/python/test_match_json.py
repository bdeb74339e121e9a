"""`ftsdegrade match --json` against the Python package's match on the same
files: the same fields, the same numbers to the last bit. Runs under CTest,
which names the built tool (FTSD_TOOL) and the example maker."""
import dataclasses
import json
import math
import os
import shutil
import subprocess

import pytest

import ftsdegrade

from conftest import ROOT

TOOL = os.environ.get("FTSD_TOOL")
MAKE_EXAMPLE = os.environ.get("FTSD_MAKE_EXAMPLE")


def plain(value):
    """A Python result as JSON holds it: tuples as lists, NaN as null."""
    if isinstance(value, dict):
        return {k: plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, float) and not math.isfinite(value):
        return None
    return value


LINE_SHAPE = ("fov", "phase", "modulation_loss")


def as_the_json_gives_it(expected):
    """The JSON carries the shift's range only when it is not -max_shift ..
    max_shift, and a line-shape parameter only when it is searched or held
    away from 0: the output of a run without them stays as it was."""
    low, high = expected["shift_range"]
    if low == -high:
        del expected["shift_range"]
    for name in LINE_SHAPE:
        if expected[name + "_range"] == [0.0, 0.0]:
            del expected[name + "_range"]
            for fit in [expected["best"], expected["runner_up"], *expected["windows"]]:
                for key in (name, name + "_error", name + "_at_bound"):
                    del fit[key]
    return expected


@pytest.mark.skipif(not TOOL or not MAKE_EXAMPLE, reason="needs the built tool (FTSD_TOOL, FTSD_MAKE_EXAMPLE)")
@pytest.mark.parametrize("options,arguments", [
    ({}, []),
    ({"apodization": "hamming", "shift": False, "window": (2050.0, 2200.0)},
     ["--apodization", "hamming", "--no-shift", "--window", "2050:2200"]),
    ({"resolution": (1.5, 3.0), "baseline": False, "scale": False},
     ["--resolution", "1.5:3", "--no-baseline", "--no-scale"]),
    ({"apodization": "triangle", "shift": (-0.5, 1.0), "fov": (0.0, 30.0), "phase": 0.02},
     ["--apodization", "triangle", "--shift=-0.5:1", "--fov", "0:30", "--phase", "0.02"]),
])
def test_match_json_holds_the_python_result(tmp_path, options, arguments):
    subprocess.run([MAKE_EXAMPLE, str(tmp_path)], check=True, stdout=subprocess.DEVNULL)
    shutil.copy(ROOT / "tests" / "data" / "match" / "measured.csv", tmp_path / "measured.csv")
    run = subprocess.run([TOOL, "match", "co_band.spc", "measured.csv", "--json", "-o", "out", *arguments],
                         cwd=tmp_path, capture_output=True, timeout=120)
    assert run.returncode == 0, run.stderr
    assert run.stdout.count(b"\n") == 1
    got = json.loads(run.stdout)
    result = ftsdegrade.match(ftsdegrade.read(tmp_path / "co_band.spc"), ftsdegrade.read(tmp_path / "measured.csv"),
                              **options)
    expected = plain(dataclasses.asdict(result))
    # The JSON keeps the older name of the fits.
    expected["windows"] = expected.pop("fits")
    expected = as_the_json_gives_it(expected)
    assert got.pop("verdict_text").startswith("Verdict: ")
    assert got == expected
