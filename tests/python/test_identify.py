"""identify() from Python: the answer the command line gives, for a library
folder and for spectra given by name, and the files it skips."""
import json
import os
import shutil
import subprocess
import warnings

import numpy as np
import pytest

import ftsdegrade as fd
from conftest import ROOT

DATA = ROOT / "tests" / "data" / "quantify"
TOOL = os.environ.get("FTSD_TOOL")


@pytest.fixture
def library(tmp_path):
    """The quantify fixtures as a library folder, with a file that is not a
    spectrum."""
    lib = tmp_path / "lib"
    lib.mkdir()
    for name in ("gas_a.csv", "gas_b.csv", "gas_c.csv"):
        shutil.copy(DATA / name, lib / name)
    (lib / "notes.txt").write_text("bought in 2019\n")
    return lib


@pytest.mark.skipif(TOOL is None, reason="the tool is not built")
def test_the_same_answer_as_the_command_line(library):
    measured = str(DATA / "measured.csv")
    with pytest.warns(fd.ReadWarning, match="notes.txt"):
        r = fd.identify(measured, str(library))
    done = subprocess.run([TOOL, "identify", measured, str(library), "--json", "-q"],
                          capture_output=True, text=True, check=True)
    cli = json.loads(done.stdout)
    assert [p.file for p in r.present] == [p["file"] for p in cli["present"]]
    assert [p.file for p in r.present] == [str(library / "gas_b.csv"), str(library / "gas_a.csv")]
    for mine, theirs in zip(r.present, cli["present"]):
        assert mine.amount == theirs["amount"]
        assert mine.amount_error == theirs["amount_error"]
        assert mine.detected
    assert r.identified is None and cli["identified"] is None
    assert [c.file for c in r.candidates] == [c["file"] for c in cli["candidates"]]
    assert [c.r_squared for c in r.candidates] == [c["r_squared"] for c in cli["candidates"]]
    assert r.skipped[0][0] == str(library / "notes.txt")
    assert r.instrument.apodization == cli["ranked_at"]["apodization"]
    assert r.mixture is not None and r.mixture.r_squared > 0.999
    assert r.mixture_files == [p.file for p in r.present]


def test_spectra_by_name_and_one_identified(library):
    gas_b = fd.read(str(library / "gas_b.csv"))
    measured = fd.degrade(gas_b, 2.0, "hamming")
    refs = {name: fd.read(str(library / f"{name}.csv")) for name in ("gas_a", "gas_b", "gas_c")}
    r = fd.identify((measured.x, measured.y), refs, threads=1)
    assert r.identified is not None and r.identified.file == "gas_b"
    assert r.identified.r_squared > 0.99
    assert [p.file for p in r.present] == ["gas_b"]
    assert r.present[0].amount == pytest.approx(1.0, abs=0.02)
    assert r.instrument.apodization == "hamming"
    assert r.instrument.resolution == pytest.approx(2.0, rel=0.02)
    assert r.candidates[0].file == "gas_b"
    assert len(r.candidates) == 3
    assert all(c.r_squared < fd.IDENTIFIED_R_SQUARED for c in r.candidates[1:])


@pytest.mark.parametrize("library, text", [
    ({}, "no reference"),
    ([], "no reference"),
])
def test_nothing_to_search_is_refused(library, text):
    x = np.arange(2080.0, 2200.0, 0.5)
    with pytest.raises(fd.ArgumentError, match=text):
        fd.identify((x, np.zeros_like(x)), library)


def test_threads_must_be_a_count(library):
    with pytest.raises(fd.ArgumentError, match="threads"):
        fd.identify(str(DATA / "measured.csv"), str(library), threads=-1)
