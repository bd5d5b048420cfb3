"""The Linux kestrune-cli as the browser tests run it: English words, the built-in header key
(the one the page is built with) unless a test names another, and a private data folder
($ProgramData) so that no master key of the machine's or of another test is in force.
"""

import os
import pty
import select
import subprocess
import termios
import time
from pathlib import Path

# The command line's English outcome words (the words it names a file with on standard error)
# and the page's data-outcome for the same outcome.
PAGE_OUTCOME_OF_CLI_WORDS = {
    "not authorised": "wrong-password",
    "deadline passed": "expired",
    "not a .psw file of this installation": "not-psw",
    "read error": "error",
}
MASTER_KEY_PROMPTS = ("Master key: ", "Repeat master key: ")


class CommandLine:
    def __init__(self, program, data_folder, header_key=None):
        self.program = str(program)
        self.data_folder = Path(data_folder)
        self.data_folder.mkdir(parents=True, exist_ok=True)
        self.header_key = header_key

    def environment(self):
        environment = dict(os.environ, LANG="C.UTF-8", KESTRUNE_LANG="en",
                           ProgramData=str(self.data_folder))
        environment.pop("LC_ALL", None)
        environment.pop("KESTRUNE_HEADER_KEY", None)
        if self.header_key is not None:
            environment["KESTRUNE_HEADER_KEY"] = self.header_key
        return environment

    def run(self, args, password=None):
        """Runs the program; with `password`, it is given on standard input (--password-stdin
        must then be among `args`)."""
        stdin = (password + "\n").encode() if password is not None else b""
        return subprocess.run([self.program, *map(str, args)], input=stdin, capture_output=True,
                              env=self.environment(), timeout=120)

    def convert(self, mode, paths, password_file, extra=()):
        result = self.run([mode, "--password-file", password_file, *extra, *paths])
        if result.returncode != 0:
            raise AssertionError(f"kestrune-cli {mode} failed ({result.returncode}): "
                                 f"{result.stdout.decode()}{result.stderr.decode()}")
        return result

    def refusal(self, path, password):
        """Decrypts `path` with `password`, which must fail; returns the outcome words and the
        cause the program names the file with (cause '' when it gives none)."""
        result = self.run(["decrypt", "--password-stdin", path], password)
        if result.returncode != 1:
            raise AssertionError(f"kestrune-cli decrypt {path}: status {result.returncode}, "
                                 f"not 1: {result.stderr.decode()}")
        prefix = f"kestrune-cli: {path}: "
        for line in result.stderr.decode().splitlines():
            if line.startswith(prefix):
                outcome, _, cause = line[len(prefix):].partition(": ")
                return outcome, cause
        raise AssertionError(f"kestrune-cli names no failure for {path}: "
                             f"{result.stderr.decode()}")

    def set_master_key(self, key):
        """`master-key set` on a terminal of its own, the key typed at both prompts."""
        pid, fd = pty.fork()
        if pid == 0:
            try:
                os.execve(self.program, [self.program, "master-key", "set"], self.environment())
            finally:
                os._exit(127)
        shown = b""
        seen_up_to = 0
        try:
            for prompt in (text.encode() for text in MASTER_KEY_PROMPTS):
                deadline = time.monotonic() + 30
                while prompt not in shown[seen_up_to:] and time.monotonic() < deadline:
                    ready, _, _ = select.select([fd], [], [], 0.2)
                    if ready:
                        try:
                            shown += os.read(fd, 4096)
                        except OSError:
                            break
                if prompt not in shown[seen_up_to:]:
                    raise AssertionError(f"kestrune-cli master-key set never asked {prompt!r}: "
                                         f"{shown!r}")
                seen_up_to = shown.index(prompt, seen_up_to) + len(prompt)
                # The program turns the echo off after its prompt, discarding what was typed
                # before: the key goes once the terminal no longer echoes.
                while termios.tcgetattr(fd)[3] & termios.ECHO and time.monotonic() < deadline:
                    time.sleep(0.01)
                os.write(fd, (key + "\n").encode())
            while True:
                ready, _, _ = select.select([fd], [], [], 5)
                if not ready:
                    break
                try:
                    chunk = os.read(fd, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                shown += chunk
        finally:
            os.close(fd)
            _, status = os.waitpid(pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            raise AssertionError(f"kestrune-cli master-key set failed: {shown!r}")
