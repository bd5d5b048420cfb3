"""What the tests that run Windows programs under Wine share: failures recorded as they are
found and summed up at the end, paths as a Windows program names them, a tree's files, and a
program run with its output in files."""

import subprocess
import sys
import tempfile
from pathlib import Path

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print(f"FAILED: {what}", file=sys.stderr)
    return condition


def exit_status(all_hold):
    """The test's exit status once every check has run: 0 (saying `all_hold`) when none failed."""
    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print(all_hold)
    return 0


def windows_path(path):
    """The path as a Windows program under Wine names it: Z: is the Linux root."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def tree_bytes(root):
    """Every regular file below root as {relative path: bytes}."""
    root = Path(root)
    return {
        str(path.relative_to(root)): path.read_bytes()
        for path in sorted(root.rglob("*"))
        if path.is_file() and not path.is_symlink()
    }


def run_with_output_in_files(command, env=None, timeout=300, cwd=None):
    """Runs a Windows program (through tools/wine-run) and waits for it alone. Its output goes
    through files, not pipes: a program Wine starts on the way (explorer.exe for the desktop,
    the prefix's services) inherits them and keeps them open, and a pipe would not end while
    it runs."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=err, timeout=timeout, cwd=cwd).returncode
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(command, status, out.read(), err.read())
