"""The page's identify against the command line: uploaded references and
the library folders the server was started with give the bytes `identify`
gives; the page reaches no folder but those, by their names."""

import json
import os
import shutil
import subprocess
import urllib.request
from pathlib import Path

import pytest

from conftest import TOOL, start_server
from test_api import post, quantify_upload, tool

DATA = Path(os.environ.get("FTSD_TEST_DATA", ".")) / "quantify"
GASES = ["gas_a.csv", "gas_b.csv", "gas_c.csv"]


@pytest.fixture(scope="module")
def library(tmp_path_factory):
    """A folder "gases" with the three references, beside measured.csv, and
    a second library folder also called "gases"."""
    root = tmp_path_factory.mktemp("library")
    (root / "gases").mkdir()
    for name in GASES:
        shutil.copy(DATA / name, root / "gases" / name)
    shutil.copy(DATA / "measured.csv", root / "measured.csv")
    (root / "other" / "gases").mkdir(parents=True)
    shutil.copy(DATA / "gas_c.csv", root / "other" / "gases" / "gas_c.csv")
    return root


@pytest.fixture(scope="module")
def served(tmp_path_factory, library):
    if not TOOL:
        pytest.skip("FTSD_TOOL is not set")
    s = start_server(tmp_path_factory.mktemp("server-tmp"), "--library", str(library / "gases"),
                     "--library", str(library / "other" / "gases"))
    yield s
    assert s.stop() == 0
    # Its folder went, the libraries linked into it stay.
    assert list(s.tmp.iterdir()) == []
    assert sorted(p.name for p in (library / "gases").iterdir()) == GASES


def get(url):
    with urllib.request.urlopen(url, timeout=30) as r:
        return r.status, r.headers, r.read()


# form fields, references uploaded, the command line's options
UPLOAD_CASES = [
    ({}, GASES, []),
    ({"apodization": "nb-medium", "window": "2090:2190", "top": "2", "no-stretch": "1"}, GASES[::-1],
     ["-a", "nb-medium", "--window", "2090:2190", "--top", "2", "--no-stretch"]),
]


@pytest.mark.parametrize("fields,references,options", UPLOAD_CASES)
def test_identify_equals_the_command_line(served, tmp_path, fields, references, options):
    cli = tool(["identify", "measured.csv", *references, *options, "--json", "-o", str(tmp_path)], DATA)
    assert cli.returncode == 0, cli.stderr
    status, headers, body = post(served.url + "api/identify", fields, quantify_upload(DATA, "measured.csv", references))
    assert status == 200, body
    assert headers["Content-Type"].startswith("application/json")
    assert body.decode() == cli.stdout.decode().rstrip("\n")
    r = json.loads(body)
    assert sorted(p["file"] for p in r["present"]) == ["gas_a.csv", "gas_b.csv"]
    assert {c["file"] for c in r["candidates"]} <= set(references)


def test_identify_files_equal_the_command_lines(served, tmp_path):
    # Uploaded under names the server might give its own copies.
    references = ["reference-2.csv", "references.csv", "gas_c.csv"]
    for name, source in zip(["my measured.csv", *references], ["measured.csv", *GASES]):
        shutil.copy(DATA / source, tmp_path / name)
    r = tool(["identify", "my measured.csv", *references, "--csv", "--plot", "-o", "."], tmp_path)
    assert r.returncode == 0, r.stderr
    for form, name in [("csv", "my measured-identify.csv"), ("svg", "my measured-identify.svg")]:
        status, headers, body = post(served.url + "api/identify", {"format": form},
                                     quantify_upload(tmp_path, "my measured.csv", references))
        assert status == 200, (form, body)
        assert f'filename="{name}"' in headers.get("Content-Disposition", "")
        assert body == (tmp_path / name).read_bytes(), form


def test_the_served_libraries_are_listed_by_name(served):
    status, headers, body = get(served.url + "api/libraries")
    assert status == 200 and headers["Content-Type"].startswith("application/json")
    assert json.loads(body) == {"libraries": [{"name": "gases", "files": 3}, {"name": "gases-2", "files": 1}]}


# form fields, references uploaded, the command line's library operands
LIBRARY_CASES = [
    ({"library": "gases"}, [], ["gases"]),
    ({"library": "gases", "window": "2090:2190"}, ["gas_c.csv"], ["gas_c.csv", "gases"]),
]


@pytest.mark.parametrize("fields,references,operands", LIBRARY_CASES)
def test_a_library_folder_is_searched_by_its_name(served, library, tmp_path, fields, references, operands):
    before = {p.name: p.read_bytes() for p in (library / "gases").iterdir()}
    # The command line in a folder of the measured file, the uploads and the library.
    shutil.copytree(library / "gases", tmp_path / "gases")
    for name in ["measured.csv", *references]:
        shutil.copy(DATA / name, tmp_path / name)
    options = ["--window", fields["window"]] if "window" in fields else []
    cli = tool(["identify", "measured.csv", *operands, *options, "--json", "--plot", "-o", "out"], tmp_path)
    assert cli.returncode == 0, cli.stderr
    upload = quantify_upload(DATA, "measured.csv", references)
    status, _, body = post(served.url + "api/identify", fields, upload)
    assert status == 200, body
    assert body.decode() == cli.stdout.decode().rstrip("\n")
    assert sorted(p["file"] for p in json.loads(body)["present"]) == ["gases/gas_a.csv", "gases/gas_b.csv"]
    status, headers, body = post(served.url + "api/identify", {**fields, "format": "svg"}, upload)
    assert status == 200, body
    assert body == (tmp_path / "out" / "measured-identify.svg").read_bytes()
    # The library is read, never written nor removed with the call's folder.
    assert {p.name: p.read_bytes() for p in (library / "gases").iterdir()} == before


def test_only_the_served_folders_can_be_named(served, library):
    refused = ["other", "gases/", "../gases", "gases/../gases", "/", str(library / "gases"), str(library), ".",
               "gases/gas_a.csv", "GASES", ""]
    for name in refused:
        status, _, body = post(served.url + "api/identify", {"library": name},
                               quantify_upload(DATA, "measured.csv", []))
        assert status == 400, (name, body)
        assert "no library is offered under the name" in json.loads(body)["error"], name
    for endpoint, fields, files, words in [
        ("identify", {}, quantify_upload(DATA, "measured.csv", []),
         "choose a measured spectrum and at least one reference or a library"),
        ("identify", {"library": "gases"}, [], "choose a measured spectrum"),
        ("quantify", {"library": "gases"}, quantify_upload(DATA, "measured.csv", GASES), "unknown field library"),
    ]:
        status, _, body = post(served.url + "api/" + endpoint, fields, files)
        assert status == 400, (endpoint, fields, body)
        assert words in json.loads(body)["error"]
    assert sorted(p.name for p in (library / "gases").iterdir()) == GASES


def test_identify_mistakes_get_4xx_with_the_command_lines_words(served, tmp_path):
    (tmp_path / "notes.txt").write_bytes(b"these are my notes, not a spectrum\n")
    for name in ["measured.csv", *GASES]:
        shutil.copy(DATA / name, tmp_path / name)
    cases = [
        # measured, references, fields, status, the command line's options
        ("notes.txt", GASES, {}, 422, []),
        ("measured.csv", GASES, {"top": "0"}, 400, ["--top", "0"]),
        ("measured.csv", GASES, {"window": "3000:3100"}, 422, ["--window", "3000:3100"]),
    ]
    for measured, references, fields, expected_status, options in cases:
        status, _, body = post(served.url + "api/identify", fields, quantify_upload(tmp_path, measured, references))
        assert status == expected_status, (fields, body)
        cli = tool(["identify", measured, *references, *options, "--json", "-o", str(tmp_path / "out")], tmp_path)
        assert cli.returncode in (1, 2)
        assert json.loads(body)["error"] == cli.stderr.decode().splitlines()[0], fields
    # Nothing present, no mixture: the plot asked for is refused in the verb's words.
    cli = tool(["identify", "measured.csv", "gas_c.csv", "--json", "--plot", "-o", "out"], tmp_path)
    assert cli.returncode == 0 and not (tmp_path / "out").exists()
    for form in ["svg", "csv"]:
        status, _, body = post(served.url + "api/identify", {"format": form},
                               quantify_upload(tmp_path, "measured.csv", ["gas_c.csv"]))
        assert status == 422, body
        assert json.loads(body)["error"] == cli.stderr.decode().rstrip("\n")


@pytest.mark.parametrize("options,words", [
    (["--library", "no such folder"], "option '--library' wants a folder, not 'no such folder'"),
    (["--library", "__file__"], "option '--library' wants a folder"),
])
def test_serve_refuses_a_library_that_is_no_folder(tmp_path, options, words):
    options = [str(Path(__file__)) if o == "__file__" else o for o in options]
    r = subprocess.run([TOOL, "serve", "--port", "0", *options], capture_output=True, timeout=20,
                       env=dict(os.environ, TMPDIR=str(tmp_path)))
    assert r.returncode == 2
    assert words in r.stderr.decode()
    assert list(tmp_path.iterdir()) == []
