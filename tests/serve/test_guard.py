"""The page answers only itself, and no client can hold it: foreign Host and
Origin headers get 403 before anything runs; slow clients neither hold the
page's files nor its stop; a killed server's folder goes at the next start;
the tool itself loads no HTTP, TLS or compression library."""

import json
import os
import signal
import socket
import subprocess
import threading
import time
from pathlib import Path

import pytest

from conftest import TOOL, multipart, start_server


def raw_request(url, method, path, headers, body=b"", timeout=10):
    """(status, body bytes) of one request sent byte for byte as given."""
    host, port = url[len("http://"):].rstrip("/").rsplit(":", 1)
    with socket.create_connection((host, int(port)), timeout=timeout) as s:
        head = f"{method} {path} HTTP/1.1\r\n" + "".join(f"{k}: {v}\r\n" for k, v in headers.items())
        if body:
            head += f"Content-Length: {len(body)}\r\n"
        s.sendall(head.encode() + b"Connection: close\r\n\r\n" + body)
        data = b""
        while chunk := s.recv(65536):
            data += chunk
    status = int(data.split(b" ", 2)[1])
    return status, data.split(b"\r\n\r\n", 1)[1]


def info_body(files):
    return multipart({}, [("file", "co_band.spc", (Path(files) / "co_band.spc").read_bytes())])


# Host (PORT: the server's), Origin (None: none sent), answered?
HOST_CASES = [
    ("127.0.0.1:PORT", None, True),
    ("localhost:PORT", None, True),
    ("LocalHost:PORT", "http://localhost:PORT", True),
    ("[::1]:PORT", None, True),
    ("127.0.0.1:PORT", "http://127.0.0.1:PORT", True),
    ("evil.example:PORT", "http://evil.example:PORT", False),  # a name pointed at this machine
    ("evil.example:PORT", None, False),
    ("127.0.0.1:1", None, False),                              # another port
    ("127.0.0.1", None, False),                                # port 80
    ("", None, False),
    ("10.1.2.3:PORT", None, False),                            # not where it listens
    ("127.0.0.1:PORT", "http://evil.example", False),          # another site's page
    ("127.0.0.1:PORT", "http://localhost:PORT", False),        # another origin, though this machine
    ("127.0.0.1:PORT", "https://127.0.0.1:PORT", False),
    ("127.0.0.1:PORT", "null", False),
    ("lab-pc:PORT", None, True),                               # --allow-host lab-pc
]


def test_only_requests_to_this_server_are_answered(files, tmp_path):
    s = start_server(tmp_path / "tmp", "--allow-host", "lab-pc,other")
    port = s.url.rsplit(":", 1)[1].strip("/")
    body, content_type = info_body(files)
    try:
        for host, origin, answered in HOST_CASES:
            headers = {"Host": host.replace("PORT", port)} if host else {}
            if origin is not None:
                headers["Origin"] = origin.replace("PORT", port)
            for method, path, data, kind in [("GET", "/page.css", b"", None),
                                             ("POST", "/api/info", body, content_type)]:
                sent = dict(headers, **({"Content-Type": kind} if kind else {}))
                status, reply = raw_request(s.url, method, path, sent, data)
                if answered:
                    assert status == 200, (host, origin, path, reply)
                else:
                    assert status == 403, (host, origin, path, reply)
                    reason = json.loads(reply)["error"]
                    assert "another web site" in reason or "not to this server" in reason
        # A refused call ran nothing: no upload was ever kept.
        assert len(list(s.tmp.iterdir())) == 1
    finally:
        assert s.stop() == 0


def test_a_wildcard_address_answers_numeric_hosts_only(tmp_path):
    env = dict(os.environ, TMPDIR=str(tmp_path))
    wide = subprocess.Popen([TOOL, "serve", "--host", "0.0.0.0", "--port", "0"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env)
    try:
        url = wide.stdout.readline().decode().strip().replace("0.0.0.0", "127.0.0.1")
        port = url.rsplit(":", 1)[1].strip("/")
        for host, want in [(f"192.168.1.20:{port}", 200), (f"127.0.0.1:{port}", 200),
                           (f"evil.example:{port}", 403)]:
            assert raw_request(url, "GET", "/page.css", {"Host": host})[0] == want, host
    finally:
        wide.send_signal(signal.SIGTERM)
        assert wide.wait(timeout=20) == 0


def test_allow_host_is_checked():
    for value in ["a b", "x:80", "", "a,,b"]:
        r = subprocess.run([TOOL, "serve", "--allow-host", value], capture_output=True, timeout=10)
        assert r.returncode == 2, value
        assert "--allow-host" in r.stderr.decode()


def slow_client(url, stop, started):
    """Sends a request's headers one byte every 2 s until told to stop."""
    host, port = url[len("http://"):].rstrip("/").rsplit(":", 1)
    request = f"GET /page.css HTTP/1.1\r\nHost: {host}:{port}\r\nX-Padding: {'a' * 200}\r\n\r\n".encode()
    try:
        with socket.create_connection((host, int(port)), timeout=30) as s:
            started.release()
            for byte in request:
                if stop.wait(2):
                    return
                s.send(bytes([byte]))
    except OSError:
        pass  # dropped by the server, as it may


def test_slow_clients_hold_neither_the_page_nor_the_stop(tmp_path):
    s = start_server(tmp_path / "tmp")
    stop = threading.Event()
    started = threading.Semaphore(0)
    clients = [threading.Thread(target=slow_client, args=(s.url, stop, started), daemon=True) for _ in range(24)]
    try:
        for c in clients:
            c.start()
        for _ in clients:
            assert started.acquire(timeout=10)
        time.sleep(3)  # each has sent a byte or two
        begun = time.monotonic()
        status, body = raw_request(s.url, "GET", "/page.css", {"Host": s.url[7:].rstrip("/")})
        assert status == 200 and body
        assert time.monotonic() - begun < 2
        begun = time.monotonic()
        s.process.send_signal(signal.SIGINT)
        assert s.process.wait(timeout=5) == 0
        assert time.monotonic() - begun < 5
        assert list(s.tmp.iterdir()) == []
    finally:
        stop.set()
        s.stop()


def test_a_stop_does_not_wait_for_a_long_fit(tmp_path):
    np = pytest.importorskip("numpy")
    # 126,000 points of 300 lines: a match over every apodization takes many
    # seconds.
    rng = np.random.default_rng(1)
    x = np.arange(600.0, 4380.0, 0.03)
    y = np.zeros_like(x)
    for centre in rng.uniform(700, 4300, 300):
        y += 0.5 / (1 + ((x - centre) / 0.2) ** 2)
    as_csv = lambda a, b: "".join(f"{u:.5f},{v:.6f}\n" for u, v in zip(a, b)).encode()
    uploads = [("reference", "lines.csv", as_csv(x, y)),
               ("measured", "measured.csv", as_csv(x[::40], y[::40] + rng.normal(0, 0.01, y[::40].size)))]
    s = start_server(tmp_path / "tmp")
    body, content_type = multipart({}, uploads)
    host = s.url[7:].rstrip("/")

    def call():
        try:
            raw_request(s.url, "POST", "/api/match", {"Host": host, "Content-Type": content_type}, body, timeout=60)
        except (OSError, IndexError):
            pass  # dropped: the server stopped before the fit ended

    caller = threading.Thread(target=call, daemon=True)
    try:
        caller.start()
        folder = next(s.tmp.iterdir())
        deadline = time.monotonic() + 20
        while not any(folder.iterdir()) and time.monotonic() < deadline:
            time.sleep(0.05)  # until the call has its folder: the fit runs
        assert any(folder.iterdir())
        begun = time.monotonic()
        s.process.send_signal(signal.SIGTERM)
        assert s.process.wait(timeout=5) == 0
        assert time.monotonic() - begun < 5
        assert s.process.stderr.read() == b""
        assert list(s.tmp.iterdir()) == []
    finally:
        s.stop()


def test_a_stalled_request_is_dropped_at_its_deadline(tmp_path):
    s = start_server(tmp_path / "tmp")
    host, port = s.url[len("http://"):].rstrip("/").rsplit(":", 1)
    try:
        with socket.create_connection((host, int(port)), timeout=30) as c:
            c.sendall(b"GET /page.css HTTP/1.1\r\n")  # and nothing more
            begun = time.monotonic()
            answer = b""
            while chunk := c.recv(65536):
                answer += chunk
            # Refused as a bad request, or dropped.
            assert answer == b"" or answer.startswith(b"HTTP/1.1 400 ")
            assert time.monotonic() - begun < 20
    finally:
        assert s.stop() == 0


def test_a_killed_servers_folder_is_removed_at_the_next_start(tmp_path):
    first = start_server(tmp_path / "tmp")
    folder = next(first.tmp.iterdir())
    (folder / "1").mkdir()
    (folder / "1" / "reference.spc").write_bytes(b"left behind")
    first.process.kill()
    first.process.wait()
    # Another process's folder, still running, and a user's folder of a
    # like name are left alone.
    alive = first.tmp / f"ftsdegrade-serve-{os.getpid()}-abcdef"
    alive.mkdir()
    users = first.tmp / "ftsdegrade-serve-notes"
    users.mkdir()
    second = start_server(first.tmp)
    try:
        assert not folder.exists()
        assert alive.exists() and users.exists()
    finally:
        assert second.stop() == 0


def test_the_tool_loads_no_http_tls_or_compression_library():
    needed = subprocess.run(["readelf", "-d", TOOL], capture_output=True, text=True)
    if needed.returncode != 0:
        pytest.skip("readelf cannot read the tool")
    libraries = [line.split("[", 1)[1].split("]", 1)[0] for line in needed.stdout.splitlines() if "(NEEDED)" in line]
    unwanted = ["httplib", "ssl", "crypto", "libz", "brotli"]
    if os.environ.get("FTSD_STATIC_CXX_RUNTIME") == "ON":
        unwanted.append("libstdc++")
    for word in unwanted:
        assert not any(word in lib for lib in libraries), libraries
    beside = Path(TOOL).with_name("ftsdegrade-serve")
    assert beside.exists()
    r = subprocess.run([TOOL, "serve", "--help"], capture_output=True, timeout=10)
    assert r.returncode == 0 and b"--allow-host" in r.stdout
