"""The page's API against the command line: the same files and options give
the same bytes; the user's mistakes are 4xx with the command line's words;
the server survives them, serves many requests at once and leaves nothing
behind when stopped."""

import json
import os
import shutil
import signal
import socket
import subprocess
import threading
import time
import urllib.error
import urllib.request
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pytest

from conftest import TOOL, multipart, start_server


def post(url, fields, files, timeout=60):
    """(status, headers, body bytes)."""
    body, content_type = multipart(fields, files)
    request = urllib.request.Request(url, data=body, headers={"Content-Type": content_type})
    try:
        with urllib.request.urlopen(request, timeout=timeout) as r:
            return r.status, r.headers, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers, e.read()


def tool(args, cwd):
    return subprocess.run([TOOL, *args], cwd=cwd, capture_output=True, timeout=120)


def upload(folder, *names, field=None):
    fields = field or ["reference", "measured"]
    return [(f, n, (Path(folder) / n).read_bytes()) for f, n in zip(fields, names)]


def work_copy(files, tmp_path):
    folder = tmp_path / "cli"
    shutil.copytree(files, folder)
    return folder


MATCH = ["co_band.spc", "measured.csv"]

# endpoint, form fields, uploads, the command line, what to compare
JSON_CASES = [
    ("info", {}, ["co_band.spc"], ["info", "co_band.spc", "--json"]),
    ("info", {}, ["measured.csv"], ["info", "measured.csv", "--json"]),
    ("reduce", {"resolution": "2", "apodization": "nb-medium", "shift": "0.1", "window": "2000:2300"},
     ["co_band.spc"],
     ["reduce", "co_band.spc", "-r", "2", "-a", "nb-medium", "--shift", "0.1", "--window", "2000:2300", "--json"]),
    ("match", {}, MATCH, ["match", *MATCH, "--json", "-o", "m"]),
    ("match", {"apodization": "hamming", "window": "2050:2200", "no-baseline": "1"}, MATCH,
     ["match", *MATCH, "--apodization", "hamming", "--window", "2050:2200", "--no-baseline", "--json", "-o", "m"]),
]


@pytest.mark.parametrize("endpoint,fields,names,command", JSON_CASES)
def test_json_equals_the_command_line(server, files, tmp_path, endpoint, fields, names, command):
    cli = tool(command, work_copy(files, tmp_path))
    assert cli.returncode == 0, cli.stderr
    status, headers, body = post(server.url + "api/" + endpoint, fields,
                                 upload(files, *names, field=["reference", "measured"]))
    assert status == 200, body
    assert headers["Content-Type"].startswith("application/json")
    assert body.decode() == cli.stdout.decode().rstrip("\n")
    json.loads(body)


def without_dates(data, skip_bytes=0):
    """Files of one content written at different times: .bpd headers carry
    the time of writing in their first 24 bytes, JCAMP-DX files in ##DATE
    and ##TIME lines."""
    if skip_bytes:
        return data[skip_bytes:]
    return b"\n".join(l for l in data.split(b"\n") if not l.startswith((b"##DATE", b"##TIME", b"##LONGDATE")))


def test_downloads_equal_the_files_the_command_line_writes(server, files, tmp_path):
    cli_dir = work_copy(files, tmp_path)
    r = tool(["match", *MATCH, "-o", ".", "--csv", "--plot"], cli_dir)
    assert r.returncode == 0, r.stderr
    r = tool(["--jcamp"], cli_dir)  # the job the match wrote, with a JCAMP-DX copy
    assert r.returncode == 0, r.stderr
    r = tool(["reduce", "co_band.spc", "-r", "2", "-a", "hamming", "--csv", "-o", "reduced"], cli_dir)
    assert r.returncode == 0, r.stderr
    r = tool(["line-shape", "-r", "2", "-a", "hamming", "--csv", "shape.csv"], cli_dir)
    assert r.returncode == 0, r.stderr
    cases = [
        ("match", {"format": "bpd"}, "co_band.bpd", "co_band.bpd", 24),
        ("match", {"format": "csv"}, "co_band-match.csv", "co_band-match.csv", 0),
        ("match", {"format": "svg"}, "co_band-match.svg", "co_band-match.svg", 0),
        ("match", {"format": "job"}, "varnetto.dat", "varnetto.dat", 0),
        ("match", {"format": "jdx"}, "co_band.jdx", "co_band.jdx", 0),
        ("reduce", {"format": "csv", "resolution": "2", "apodization": "hamming"}, "co_band.csv",
         "reduced/co_band.csv", 0),
        ("line-shape", {"resolution": "2", "apodization": "hamming"}, "line-shape.csv", "shape.csv", 0),
    ]
    for endpoint, fields, name, written, skip in cases:
        names = MATCH if endpoint == "match" else ["co_band.spc"] if endpoint == "reduce" else []
        status, headers, body = post(server.url + "api/" + endpoint, fields, upload(files, *names))
        assert status == 200, (endpoint, fields, body)
        assert f'filename="{name}"' in headers.get("Content-Disposition", ""), (endpoint, fields)
        expected = (cli_dir / written).read_bytes()
        assert len(body) == len(expected), (endpoint, fields)
        assert without_dates(body, skip) == without_dates(expected, skip), (endpoint, fields)


def test_mistakes_get_4xx_with_the_command_lines_words(server, files, tmp_path):
    cli_dir = work_copy(files, tmp_path)
    (cli_dir / "notes.txt").write_bytes(b"these are my notes, not a spectrum\n")
    (cli_dir / "empty.spc").write_bytes(b"")
    cases = [
        # uploads, fields, status, the command line that says the same
        (["co_band.spc", "notes.txt"], {}, 422, ["match", "co_band.spc", "notes.txt", "--json"]),
        (["empty.spc", "measured.csv"], {}, 422, ["match", "empty.spc", "measured.csv", "--json"]),
        (["co_band.spc", "bend_band.spc"], {}, 422, ["match", "co_band.spc", "bend_band.spc", "--json"]),
        (MATCH, {"window": "2100:2100"}, 400, ["match", *MATCH, "--window", "2100:2100"]),
        (MATCH, {"resolution": "abc"}, 400, ["match", *MATCH, "--resolution", "abc"]),
    ]
    for names, fields, expected_status, command in cases:
        status, headers, body = post(server.url + "api/match", fields, upload(cli_dir, *names))
        assert status == expected_status, (names, fields, body)
        error = json.loads(body)["error"]
        cli = tool(command, cli_dir)
        assert cli.returncode in (1, 2)
        assert error == cli.stderr.decode().splitlines()[0], (names, fields)
    # Mistakes of the page's own making.
    for endpoint, fields, names, words in [
        ("match", {}, ["co_band.spc"], "choose a reference and a measured spectrum"),
        ("match", {"colour": "red"}, MATCH, "unknown field colour"),
        ("match", {"format": "exe"}, MATCH, "unknown format exe"),
        ("reduce", {}, ["co_band.spc"], "a resolution is needed"),
    ]:
        status, _, body = post(server.url + "api/" + endpoint, fields, upload(cli_dir, *names))
        assert status == 400, (endpoint, fields, body)
        assert words in json.loads(body)["error"]
    # The server is still there, and right.
    status, _, body = post(server.url + "api/info", {}, upload(files, "co_band.spc"))
    assert status == 200 and json.loads(body)["readable"] is True


# Files the readers refuse, each for a reason of its own.
REFUSED_FILES = [
    ("picture.png", b"\x89PNG\r\n\x1a\n" + bytes(range(256))),
    ("proton.jdx", b"##TITLE=proton\r\n##JCAMP-DX=4.24\r\n##DATA TYPE=NMR SPECTRUM\r\n##XUNITS=HZ\r\n"
                   b"##YUNITS=ARBITRARY UNITS\r\n##NPOINTS=3\r\n##FIRSTX=0\r\n##LASTX=2\r\n##XFACTOR=1\r\n"
                   b"##YFACTOR=1\r\n##XYDATA=(X++(Y..Y))\r\n0 1 2 3\r\n##END=\r\n"),
    ("notes.txt", b"these are my notes, not a spectrum\n"),
]


@pytest.mark.parametrize("name,content", REFUSED_FILES)
def test_info_on_a_refused_file_gives_the_readers_reason(server, tmp_path, name, content):
    (tmp_path / name).write_bytes(content)
    cli = tool(["info", name, "--json"], tmp_path)
    assert cli.returncode == 1
    status, _, body = post(server.url + "api/info", {}, [("file", name, content)])
    assert status == 200, body
    assert body.decode() == cli.stdout.decode().rstrip("\n")
    answer = json.loads(body)
    assert answer["readable"] is False and answer["refused"]


def test_a_content_length_that_is_no_number_is_named_so(server):
    host, port = server.url[len("http://"):].rstrip("/").rsplit(":", 1)
    for length in ["-5", "12abc", "1e3"]:
        with socket.create_connection((host, int(port)), timeout=10) as s:
            s.sendall(f"POST /api/info HTTP/1.1\r\nHost: {host}:{port}\r\nContent-Length: {length}\r\n"
                      "Connection: close\r\n\r\n".encode())
            data = b""
            while chunk := s.recv(65536):
                data += chunk
        assert data.startswith(b"HTTP/1.1 400 "), (length, data)
        assert b"Content-Length is not a number of bytes" in data, length


@pytest.mark.parametrize("path", ["/api/", "/api/match", "/../../etc/passwd", "/page.js/", "/nothing",
                                  "/src/serve/page/page.js"])
def test_nothing_but_the_pages_files_is_served(server, path):
    try:
        with urllib.request.urlopen(server.url.rstrip("/") + path, timeout=10) as r:
            status = r.status
    except urllib.error.HTTPError as e:
        status = e.code
    assert status == 404, path


def test_the_page_and_its_files_are_served_from_the_tool(server):
    for path, kind in [("", "text/html"), ("page.js", "text/javascript"), ("uPlot.min.js", "text/javascript"),
                       ("page.css", "text/css")]:
        with urllib.request.urlopen(server.url + path, timeout=10) as r:
            assert r.status == 200
            assert r.headers["Content-Type"].startswith(kind)
            text = r.read().decode()
        # Nothing is loaded from another machine.
        assert "http://" not in text.replace("http://www.w3.org", "") or path == "uPlot.min.js"
        if path == "":
            for hook in ['id="reference"', 'id="measured"', 'id="match"', 'id="verdict"', 'id="fits"']:
                assert hook in text


def test_an_upload_over_the_limit_gets_413_and_the_server_goes_on(files, tmp_path):
    s = start_server(tmp_path / "tmp", "--max-upload", "1")
    try:
        big = [("reference", "big.spc", b"\0" * (1 << 20) + b"\0")]
        status, _, body = post(s.url + "api/info", {}, big)
        assert status == 413
        assert "larger than the limit of 1 MB" in json.loads(body)["error"]
        status, _, body = post(s.url + "api/info", {}, upload(files, "co_band.spc"))
        assert status == 200, body
    finally:
        assert s.stop() == 0


def test_sixteen_requests_at_once_are_all_answered_correctly(server, files, tmp_path):
    cli = tool(["match", *MATCH, "--json", "-o", "m"], work_copy(files, tmp_path))
    expected = cli.stdout.decode().rstrip("\n")
    info = tool(["info", "co_band.spc", "--json"], files).stdout.decode().rstrip("\n")
    requests = [("match", MATCH, expected) if i % 2 == 0 else ("info", ["co_band.spc"], info) for i in range(16)]
    barrier = threading.Barrier(16)

    def one(request):
        endpoint, names, want = request
        barrier.wait()
        status, _, body = post(server.url + "api/" + endpoint, {}, upload(files, *names), timeout=120)
        return status, body.decode(), want

    with ThreadPoolExecutor(16) as pool:
        results = list(pool.map(one, requests))
    for status, body, want in results:
        assert status == 200
        assert body == want


@pytest.mark.parametrize("sig", [signal.SIGINT, signal.SIGTERM])
def test_a_stop_request_ends_the_server_with_no_temporary_left(files, tmp_path, sig):
    s = start_server(tmp_path / "tmp")
    assert [p.name for p in s.tmp.iterdir()][0].startswith("ftsdegrade-serve-")
    # A match in flight when the request comes.
    body, content_type = multipart({}, upload(files, *MATCH))
    request = urllib.request.Request(s.url + "api/match", data=body, headers={"Content-Type": content_type})
    worker = threading.Thread(target=lambda: urllib.request.urlopen(request, timeout=60).read(), daemon=True)
    worker.start()
    time.sleep(0.05)
    s.process.send_signal(sig)
    assert s.process.wait(timeout=30) == 0
    worker.join(timeout=30)
    assert list(s.tmp.iterdir()) == []
    assert s.process.stderr.read() == b""


def test_serve_refuses_a_wrong_command_line():
    for args, words in [(["--port", "70000"], "--port"), (["--host", "a b"], "--host"),
                        (["--max-upload", "0"], "--max-upload"), (["extra"], "unexpected argument")]:
        r = subprocess.run([TOOL, "serve", *args], capture_output=True, timeout=10)
        assert r.returncode == 2
        assert words in r.stderr.decode()


def test_another_address_is_warned_about_and_a_taken_port_refused(server, tmp_path):
    env = dict(os.environ, TMPDIR=str(tmp_path))
    wide = subprocess.Popen([TOOL, "serve", "--host", "0.0.0.0", "--port", "0"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env)
    try:
        assert wide.stdout.readline().decode().startswith("http://0.0.0.0:")
        assert "warning: the page is open to every machine that can reach 0.0.0.0" in \
            wide.stderr.readline().decode()
    finally:
        wide.send_signal(signal.SIGTERM)
        assert wide.wait(timeout=20) == 0
    port = server.url.rsplit(":", 1)[1].strip("/")
    taken = subprocess.run([TOOL, "serve", "--port", port], capture_output=True, timeout=20, env=env)
    assert taken.returncode == 1
    assert f"cannot listen on 127.0.0.1 port {port}" in taken.stderr.decode()
    assert list(tmp_path.iterdir()) == []


QUANTIFY_DATA = Path(os.environ.get("FTSD_TEST_DATA", ".")) / "quantify"
GASES = ["gas_a.csv", "gas_b.csv", "gas_c.csv"]


def quantify_upload(folder, measured, references):
    return [("measured", measured, (folder / measured).read_bytes())] + \
        [("references", n, (folder / n).read_bytes()) for n in references]


# form fields, references, the command line's options
QUANTIFY_CASES = [
    ({}, GASES, []),
    ({"apodization": "nb-medium", "window": "2090:2190", "path-length": "2", "no-stretch": "1"}, GASES[:2],
     ["-a", "nb-medium", "--window", "2090:2190", "--path-length", "2", "--no-stretch"]),
    ({"model": "linear", "baseline-degree": "2", "resolution": "1.5:3", "max-shift": "0.5"}, GASES[::-1],
     ["--model", "linear", "--baseline-degree", "2", "--resolution", "1.5:3", "--max-shift", "0.5"]),
]


@pytest.mark.parametrize("fields,references,options", QUANTIFY_CASES)
def test_quantify_equals_the_command_line(server, tmp_path, fields, references, options):
    cli = tool(["quantify", "measured.csv", *references, *options, "--json", "-o", str(tmp_path)], QUANTIFY_DATA)
    assert cli.returncode == 0, cli.stderr
    status, headers, body = post(server.url + "api/quantify", fields,
                                 quantify_upload(QUANTIFY_DATA, "measured.csv", references))
    assert status == 200, body
    assert headers["Content-Type"].startswith("application/json")
    assert body.decode() == cli.stdout.decode().rstrip("\n")
    assert [r["file"] for r in json.loads(body)["references"]] == references


def test_quantify_files_equal_the_command_lines(server, tmp_path):
    # The references named as the server might name its own copies: the
    # plot's legend must still name each as the client did.
    folder = tmp_path / "q"
    folder.mkdir()
    references = ["reference-2.csv", "reference-1.csv", "gas_c.csv"]
    for name, source in zip(["measured.csv", *references], ["measured.csv", *GASES]):
        shutil.copy(QUANTIFY_DATA / source, folder / name)
    r = tool(["quantify", "measured.csv", *references, "--csv", "--plot", "-o", "."], folder)
    assert r.returncode == 0, r.stderr
    for form, name in [("csv", "measured-quantify.csv"), ("svg", "measured-quantify.svg")]:
        status, headers, body = post(server.url + "api/quantify", {"format": form},
                                     quantify_upload(folder, "measured.csv", references))
        assert status == 200, (form, body)
        assert f'filename="{name}"' in headers.get("Content-Disposition", "")
        assert body == (folder / name).read_bytes(), form


def test_quantify_mistakes_get_4xx_with_the_command_lines_words(server, tmp_path):
    folder = tmp_path / "q"
    shutil.copytree(QUANTIFY_DATA, folder)
    (folder / "notes.txt").write_bytes(b"these are my notes, not a spectrum\n")
    cases = [
        # measured, references, fields, status, the command line's options
        ("measured.csv", ["gas_a.csv", "notes.txt"], {}, 422, []),
        ("notes.txt", ["gas_a.csv"], {}, 422, []),
        ("measured.csv", GASES, {"model": "quadratic"}, 400, ["--model", "quadratic"]),
        ("measured.csv", GASES, {"baseline-degree": "4"}, 400, ["--baseline-degree", "4"]),
        ("measured.csv", GASES, {"window": "3000:3100"}, 422, ["--window", "3000:3100"]),
    ]
    for measured, references, fields, expected_status, options in cases:
        status, _, body = post(server.url + "api/quantify", fields, quantify_upload(folder, measured, references))
        assert status == expected_status, (references, fields, body)
        cli = tool(["quantify", measured, *references, *options, "--json", "-o", str(tmp_path / "out")], folder)
        assert cli.returncode in (1, 2)
        assert json.loads(body)["error"] == cli.stderr.decode().splitlines()[0], (references, fields)
    for fields, files, words in [
        ({}, quantify_upload(folder, "measured.csv", []), "choose a measured spectrum and at least one reference"),
        ({}, [("references", n, (folder / n).read_bytes()) for n in GASES], "at least one reference"),
        ({"scale": "2"}, quantify_upload(folder, "measured.csv", GASES), "unknown field scale"),
    ]:
        status, _, body = post(server.url + "api/quantify", fields, files)
        assert status == 400, (fields, body)
        assert words in json.loads(body)["error"]


# The files under names with blanks and brackets, as a client may name them:
# the verb names them as the command line run in a folder of those files
# does, in its JSON and in its reasons. Each case: endpoint, form fields,
# (field, client name, source file), the command line's arguments, and the
# status the page gives (200: JSON equal to standard output; else the
# error equal to standard error).
NAMED_CASES = [
    ("reduce", {"resolution": "1", "apodization": "hamming", "window": "2250:2050", "adjust": "1"},
     [("reference", "co band (1).spc", "co_band.spc")],
     ["reduce", "co band (1).spc", "-r", "1", "-a", "hamming", "--window", "2250:2050", "--adjust", "--json"],
     200),
    ("reduce", {"resolution": "2"}, [("reference", "my notes.txt", "notes.txt")],
     ["reduce", "my notes.txt", "-r", "2", "--json"], 422),
    ("match", {"resolution": "1.5:3", "no-scale": "on", "window": "2050:2200"},
     [("reference", "co band (1).spc", "co_band.spc"), ("measured", "my measured.csv", "measured.csv")],
     ["match", "co band (1).spc", "my measured.csv", "-r", "1.5:3", "--no-scale", "-w", "2050:2200", "--json"],
     200),
    ("match", {}, [("reference", "co band (1).spc", "co_band.spc"), ("measured", "my notes.txt", "notes.txt")],
     ["match", "co band (1).spc", "my notes.txt", "--json"], 422),
    ("quantify", {"path-length": "2", "max-shift": "0.5", "stretch": "-1e-4:1e-4"},
     [("measured", "my measured.csv", "q/measured.csv"), ("references", "gas (a).csv", "q/gas_a.csv"),
      ("references", "gas b.csv", "q/gas_b.csv")],
     ["quantify", "my measured.csv", "gas (a).csv", "gas b.csv", "--path-length", "2", "--max-shift", "0.5",
      "--stretch", "-1e-4:1e-4", "--json"], 200),
    ("quantify", {}, [("measured", "my measured.csv", "q/measured.csv"), ("references", "my notes.txt", "notes.txt")],
     ["quantify", "my measured.csv", "my notes.txt", "--json"], 422),
]


@pytest.mark.parametrize("endpoint,fields,uploads,command,expected_status", NAMED_CASES)
def test_the_api_names_files_as_the_command_line_does(server, files, tmp_path, endpoint, fields, uploads,
                                                      command, expected_status):
    sources = work_copy(files, tmp_path)
    (sources / "notes.txt").write_bytes(b"these are my notes, not a spectrum\n")
    shutil.copytree(QUANTIFY_DATA, sources / "q")
    folder = tmp_path / "named"
    folder.mkdir()
    given = []
    for field, name, source in uploads:
        shutil.copy(sources / source, folder / name)
        given.append((field, name, (sources / source).read_bytes()))
    cli = tool([*command, "-o", str(tmp_path / "out")] if endpoint != "reduce" else command, folder)
    status, _, body = post(server.url + "api/" + endpoint, fields, given)
    assert status == expected_status, body
    if status == 200:
        assert cli.returncode == 0, cli.stderr
        assert body.decode() == cli.stdout.decode().rstrip("\n")
        if endpoint != "match":  # a match's JSON names no file
            assert uploads[0][1] in body.decode()
    else:
        assert cli.returncode == 1
        assert json.loads(body)["error"] == cli.stderr.decode().rstrip("\n")
        assert "my notes.txt" in json.loads(body)["error"]
