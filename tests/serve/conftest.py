"""Fixtures of the serve tests: the tool's example files and a running
server on a free port, stopped with SIGINT at the end."""

import os
import shutil
import signal
import subprocess
import uuid
from pathlib import Path

import pytest

TOOL = os.environ.get("FTSD_TOOL", "")
MAKE_EXAMPLE = os.environ.get("FTSD_MAKE_EXAMPLE", "")
TEST_DATA = os.environ.get("FTSD_TEST_DATA", "")


def multipart(fields, files):
    """A multipart/form-data body: fields {name: text}, files [(field, name, bytes)]."""
    boundary = "----ftsd" + uuid.uuid4().hex
    parts = []
    for name, value in fields.items():
        parts.append(f'--{boundary}\r\nContent-Disposition: form-data; name="{name}"\r\n\r\n'
                     .encode() + str(value).encode() + b"\r\n")
    for field, filename, content in files:
        parts.append(f'--{boundary}\r\nContent-Disposition: form-data; name="{field}"; '
                     f'filename="{filename}"\r\nContent-Type: application/octet-stream\r\n\r\n'
                     .encode() + content + b"\r\n")
    parts.append(f"--{boundary}--\r\n".encode())
    return b"".join(parts), f"multipart/form-data; boundary={boundary}"


class Server:
    def __init__(self, process, url, tmp):
        self.process = process
        self.url = url
        self.tmp = tmp

    def stop(self):
        """SIGINT; the exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
        try:
            return self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return self.process.wait()


def start_server(tmp, *options):
    """The server, with its temporary folder inside `tmp` (TMPDIR)."""
    tmp = Path(tmp)
    tmp.mkdir(exist_ok=True)
    env = dict(os.environ, TMPDIR=str(tmp))
    process = subprocess.Popen([TOOL, "serve", "--port", "0", *options], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=env)
    url = process.stdout.readline().decode().strip()
    assert url.startswith("http://127.0.0.1:") and url.endswith("/"), url
    return Server(process, url, tmp)


@pytest.fixture(scope="session")
def files(tmp_path_factory):
    """A folder with co_band.spc (a reference) and measured.csv (that band
    at 2 cm-1, medium Norton-Beer, shifted, scaled, lifted, with noise)."""
    if not TOOL or not MAKE_EXAMPLE:
        pytest.skip("FTSD_TOOL and FTSD_MAKE_EXAMPLE are not set")
    folder = tmp_path_factory.mktemp("files")
    subprocess.run([MAKE_EXAMPLE, str(folder)], check=True, stdout=subprocess.DEVNULL)
    shutil.copy(Path(TEST_DATA) / "match" / "measured.csv", folder / "measured.csv")
    return folder


@pytest.fixture(scope="module")
def server(tmp_path_factory):
    if not TOOL:
        pytest.skip("FTSD_TOOL is not set")
    s = start_server(tmp_path_factory.mktemp("server-tmp"))
    yield s
    s.stop()
