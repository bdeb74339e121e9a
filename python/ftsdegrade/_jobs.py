"""Whole parameter-file jobs, run as the console tool runs them."""

import ctypes
from dataclasses import dataclass

from ._common import PathLike, context, path_bytes
from ._errors import decoded


@dataclass
class JobResult:
    """The outcome of :func:`run_job`.

    Attributes
    ----------
    status : int
        The console tool's exit status (0 after the plain stop, 1 after a
        failure).
    stdout, stderr : str
        What it wrote to each stream (CR LF line ends, as the console tool
        writes them; decoded as UTF-8, a byte that is not UTF-8 as its
        Latin-1 character).
    """

    status: int
    stdout: str
    stderr: str


def run_job(folder: PathLike = ".") -> JobResult:
    """Run the parameter file varnetto.dat in `folder` as the console tool
    would from inside it.

    No one is at the console: a pause or a wait for ENTER meets the end of
    input and never blocks. Wavenumbers, resolutions and shifts in the
    parameter file are in cm-1.

    Parameters
    ----------
    folder : str, bytes or os.PathLike
        The job's folder, holding varnetto.dat; default the current one.

    Returns
    -------
    JobResult
        The exit status and the console text; a failing job is a
        JobResult with status 1, not an exception.

    Raises
    ------
    Error
        The job could not start (no memory, or an invalid folder argument).

    Examples
    --------
    >>> import ftsdegrade as fd
    >>> job = fd.run_job("examples/run")                   # doctest: +SKIP
    >>> job.status                                         # doctest: +SKIP
    0
    """
    f = b"." if folder == "." else path_bytes("folder", folder)
    ctx = context()
    lib = ctx.lib
    status = ctypes.c_int(1)
    ctx.check(lib.ftsd_run_job(ctx.handle, f, ctypes.byref(status)))

    def stream(k: int) -> str:
        size = ctypes.c_size_t(0)
        p = lib.ftsd_job_output(ctx.handle, k, ctypes.byref(size))
        return decoded(ctypes.string_at(p, size.value)) if size.value else ""

    return JobResult(status=status.value, stdout=stream(1), stderr=stream(2))
