"""What the soak scripts share: a failed check, and children that die with the script."""

import ctypes
import signal


class Failure(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise Failure(what)


def die_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
