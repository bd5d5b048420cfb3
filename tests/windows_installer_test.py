#!/usr/bin/env python3
"""The Windows installer and the .zip, run and read under Wine in the build's own prefix.

  windows_installer_test.py --setup PATH --zip PATH --window-program PATH --cli-program PATH
                            --version VERSION --wine-run PATH --prefix PATH

Checks:
  - setup /S installs for this user alone: exactly Kestrune.exe and kestrune-cli.exe (the bytes
    that were built) and Uninstall.exe in %LOCALAPPDATA%\\Programs\\Kestrune, a Start-menu
    shortcut to Kestrune.exe, the uninstall entry in HKCU (name, version, publisher, the quoted
    uninstall commands) and none in HKLM; the installed kestrune-cli.exe runs; with a display
    (DISPLAY set), the installed window starts and closes on WM_CLOSE;
  - setup /S over an installed copy replaces it;
  - the uninstaller (the entry's quiet command) removes everything setup added, but a user's
    file in the install folder stays, and so does the folder that holds it, and so does
    Master.Key in ProgramData\\Brevanta\\Kestrune; without such a file the folder goes too;
  - while kestrune-cli.exe runs, the uninstaller removes neither its entry, nor its shortcut,
    nor itself, and once the program has ended it removes everything;
  - setup /S /AllUsers installs for every user (%ProgramFiles%, the entry in HKLM, the shortcut
    in the common Start menu; Wine runs every program elevated) and its uninstaller removes it;
  - the .zip holds exactly the two programs, byte for byte.
A Master.Key already in the prefix is put back as it was. Exit status 0 when all hold; each
failure is named on standard error.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

from wine_test_support import check, exit_status, run_with_output_in_files

UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrune"
PROGRAMS = ("Kestrune.exe", "kestrune-cli.exe")
INSTALLED = sorted([*PROGRAMS, "Uninstall.exe"])
SHORTCUT = "Microsoft\\Windows\\Start Menu\\Programs\\Kestrune.lnk"

class Wine:
    def __init__(self, wine_run, prefix):
        self.wine_run = wine_run
        self.prefix = prefix

    def run(self, *args, timeout=300):
        """Runs a Windows program and waits for it alone."""
        return run_with_output_in_files([self.wine_run, self.prefix, *args], timeout=timeout)

    def variable(self, name):
        """A variable of the Windows environment, e.g. LOCALAPPDATA."""
        result = self.run("cmd", "/c", "echo", f"%{name}%")
        value = result.stdout.decode().strip()
        if not value or "%" in value:
            raise RuntimeError(f"Wine does not say what %{name}% is: {result!r}")
        return value

    def unix_path(self, windows_path):
        result = self.run("winepath", "-u", windows_path)
        return Path(result.stdout.decode().strip()).resolve()

    def registry_values(self, key):
        """The named values of a registry key as {name: (type, text)}, or None when it is
        missing."""
        result = self.run("reg", "query", key)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.decode("utf-8", errors="replace").splitlines():
            found = re.match(r"^ {4}(.+?) {4}(REG_\w+) {4}(.*)$", line)
            if found:
                values[found.group(1)] = (found.group(2), found.group(3))
        return values

    def wait_for_uninstaller(self, timeout=120):
        """An uninstaller's /S returns at once: it runs a copy of itself from a temporary
        folder (~nsu*.tmp), which does the work. Waits until no such copy of this prefix runs.
        (`wineserver -w` would wait for the persistent server ./test keeps running.)"""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not any(self._is_uninstaller_copy(entry) for entry in Path("/proc").iterdir()):
                return True
            time.sleep(0.2)
        return False

    def _is_uninstaller_copy(self, entry):
        if not entry.name.isdigit():
            return False
        try:
            command = (entry / "cmdline").read_bytes()
            environment = (entry / "environ").read_bytes().split(b"\0")
        except OSError:
            return False
        return b"\\~nsu" in command and f"WINEPREFIX={self.prefix}".encode() in environment


class Install:
    """Where one kind of install (this user's, or every user's) puts its parts."""

    def __init__(self, wine, label, folder_variable, folder_tail, start_menu_variable, hive):
        self.label = label
        self.folder_windows = wine.variable(folder_variable) + folder_tail
        self.folder = wine.unix_path(self.folder_windows)
        self.shortcut = wine.unix_path(wine.variable(start_menu_variable) + "\\" + SHORTCUT)
        self.key = f"{hive}\\{UNINSTALL_KEY}"

    def uninstaller_windows(self):
        return self.folder_windows + "\\Uninstall.exe"


def remove_leftovers(wine, install):
    """A run that failed half way may have left an install behind: start from nothing."""
    if (install.folder / "Uninstall.exe").exists():
        wine.run(install.uninstaller_windows(), "/S")
        wine.wait_for_uninstaller()
    wine.run("reg", "delete", install.key, "/f")
    install.shortcut.unlink(missing_ok=True)
    if install.folder.exists():
        for path in install.folder.iterdir():
            path.unlink()
        install.folder.rmdir()


def check_installed(args, wine, install, other_install):
    label = install.label
    check(names_in(install.folder) == INSTALLED,
          f"{label}: {install.folder} holds exactly {INSTALLED}: {names_in(install.folder)}")
    for name, built in (("Kestrune.exe", args.window_program), ("kestrune-cli.exe", args.cli_program)):
        installed = install.folder / name
        check(installed.is_file() and installed.read_bytes() == Path(built).read_bytes(),
              f"{label}: the installed {name} is the one built")

    target = install.folder_windows + "\\Kestrune.exe"
    link = install.shortcut.read_bytes() if install.shortcut.is_file() else b""
    check(link.startswith(b"L\0\0\0") and (target.encode() in link or
                                          target.encode("utf-16-le") in link),
          f"{label}: a Start-menu shortcut to {target} at {install.shortcut}")

    values = wine.registry_values(install.key)
    if check(values is not None, f"{label}: the uninstall entry {install.key} exists"):
        uninstall = f"\"{install.uninstaller_windows()}\""
        expected = {
            "DisplayName": "Kestrune",
            "DisplayVersion": args.version,
            "Publisher": "Brevanta",
            "UninstallString": uninstall,
            "QuietUninstallString": uninstall + " /S",
            "InstallLocation": install.folder_windows,
        }
        for name, text in expected.items():
            check(values.get(name) == ("REG_SZ", text),
                  f"{label}: {name} is {text!r}: {values.get(name)!r}")
    check(wine.registry_values(other_install.key) is None,
          f"{label}: no entry in {other_install.key}")

    version = wine.run(install.folder_windows + "\\kestrune-cli.exe", "--version")
    check(version.returncode == 0 and args.version.encode() in version.stdout,
          f"{label}: the installed kestrune-cli.exe --version names {args.version}: {version!r}")


def check_window_starts(wine, install):
    """The installed window comes up, and closes when asked to: taskkill without /f sends
    WM_CLOSE to the process's top-level windows, and fails while it has none."""
    if not os.environ.get("DISPLAY"):
        print("no X server (DISPLAY): the installed window was not started; run this test "
              "under tools/with-xvfb", file=sys.stderr)
        return
    window = subprocess.Popen([wine.wine_run, wine.prefix, install.folder_windows + "\\Kestrune.exe"],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        # taskkill may find the process before its dialog exists (its first top-level window
        # is not the dialog): it is asked again until the program has ended.
        deadline = time.monotonic() + 60
        closed = None
        while window.poll() is None and time.monotonic() < deadline:
            attempt = wine.run("taskkill", "/im", "Kestrune.exe")
            if attempt.returncode == 0:
                closed = attempt
                try:
                    window.wait(timeout=3)
                except subprocess.TimeoutExpired:
                    pass
            else:
                time.sleep(0.5)
        check(closed is not None and closed.returncode == 0,
              f"the installed window comes up and takes WM_CLOSE: {closed!r}, "
              f"ended: {window.poll()}")
        check(window.wait(timeout=10) == 0, f"the window ends with 0: {window.returncode}")
    finally:
        if window.poll() is None:
            wine.run("taskkill", "/f", "/im", "Kestrune.exe")
            window.kill()


def uninstall(wine, install, values):
    """Runs the entry's quiet uninstall command and waits for it to finish."""
    quiet = values.get("QuietUninstallString", ("", ""))[1] if values else ""
    found = re.fullmatch(r'"([^"]+)" (/S)', quiet)
    if not check(found, f"{install.label}: a quiet uninstall command: {quiet!r}"):
        return False
    result = wine.run(found.group(1), found.group(2))
    check(result.returncode == 0, f"{install.label}: the uninstaller exits 0: {result!r}")
    return check(wine.wait_for_uninstaller(), f"{install.label}: the uninstaller finishes")


def names_in(folder):
    """The sorted names in `folder`, or None when it does not exist."""
    return sorted(path.name for path in folder.iterdir()) if folder.is_dir() else None


def check_uninstalled(wine, install, folder_stays):
    label = install.label
    left = names_in(install.folder)
    for name in INSTALLED:
        check(not (install.folder / name).exists(), f"{label}: {name} is removed: {left}")
    check(not install.shortcut.exists(), f"{label}: the shortcut is removed")
    check(wine.registry_values(install.key) is None, f"{label}: the uninstall entry is removed")
    check(install.folder.exists() == folder_stays,
          f"{label}: the install folder {'stays' if folder_stays else 'goes'}: {left}")


def user_files_survive_uninstall(args, wine, user, machine):
    """Installs twice (the second over the first), puts a user's file and a Master.Key in
    place, uninstalls: only what setup added goes."""
    for attempt in ("first", "again over it"):
        result = wine.run(args.setup, "/S")
        check(result.returncode == 0, f"setup /S ({attempt}) exits 0: {result!r}")
        check_installed(args, wine, user, machine)
    check_window_starts(wine, user)

    user_file = user.folder / "メモ.txt"
    user_file.write_bytes("利用者のメモ\n".encode())
    key_folder = wine.unix_path(wine.variable("ProgramData") + "\\Brevanta\\Kestrune")
    master_key = key_folder / "Master.Key"
    saved_key = master_key.read_bytes() if master_key.exists() else None
    key_bytes = bytes(range(32))
    key_folder.mkdir(parents=True, exist_ok=True)
    master_key.write_bytes(key_bytes)
    try:
        if uninstall(wine, user, wine.registry_values(user.key)):
            check_uninstalled(wine, user, folder_stays=True)
            check(names_in(user.folder) == ["メモ.txt"],
                  f"the user's file is all that is left in the folder: {names_in(user.folder)}")
            check(user_file.is_file() and user_file.read_bytes() == "利用者のメモ\n".encode(),
                  "the user's file is intact")
            check(master_key.exists() and master_key.read_bytes() == key_bytes,
                  "Master.Key is untouched")
    finally:
        user_file.unlink(missing_ok=True)
        if user.folder.exists() and not any(user.folder.iterdir()):
            user.folder.rmdir()
        master_key.unlink(missing_ok=True)
        if saved_key is not None:
            master_key.write_bytes(saved_key)


def install_and_uninstall(args, wine, install, other_install, *setup_options):
    """One install with nothing added to it afterwards: its uninstaller leaves nothing."""
    result = wine.run(args.setup, "/S", *setup_options)
    check(result.returncode == 0, f"{install.label}: setup exits 0: {result!r}")
    check_installed(args, wine, install, other_install)
    if uninstall(wine, install, wine.registry_values(install.key)):
        check_uninstalled(wine, install, folder_stays=False)


def uninstall_while_a_program_runs(args, wine, install):
    """A program that is running cannot be removed: the uninstaller stops with its entry, its
    shortcut and itself in place, and once the program has ended it removes everything."""
    result = wine.run(args.setup, "/S")
    check(result.returncode == 0, f"setup /S exits 0: {result!r}")
    values = wine.registry_values(install.key)
    empty = Path(args.work) / "empty"
    empty.mkdir()
    # Waits for a password on its standard input until that is closed.
    busy = subprocess.Popen([wine.wine_run, wine.prefix, install.folder_windows + "\\kestrune-cli.exe",
                             "encrypt", "--password-stdin", "Z:" + str(empty).replace("/", "\\")],
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        time.sleep(2)
        check(busy.poll() is None, f"kestrune-cli.exe waits for its password: {busy.returncode}")
        if uninstall(wine, install, values):
            left = names_in(install.folder)
            check(left == ["Uninstall.exe", "kestrune-cli.exe"],
                  f"the running program and the uninstaller stay: {left}")
            check(wine.registry_values(install.key) == values, "the uninstall entry stays")
            check(install.shortcut.exists(), "the shortcut stays")
    finally:
        busy.communicate(b"", timeout=60)
    if uninstall(wine, install, values):
        check_uninstalled(wine, install, folder_stays=False)


def check_zip(args):
    with zipfile.ZipFile(args.zip) as archive:
        names = sorted(archive.namelist())
        check(names == sorted(PROGRAMS), f"the .zip holds exactly {sorted(PROGRAMS)}: {names}")
        for name, built in (("Kestrune.exe", args.window_program),
                            ("kestrune-cli.exe", args.cli_program)):
            if name in names:
                check(archive.read(name) == Path(built).read_bytes(),
                      f"the .zip's {name} is the one built")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--setup", "--zip", "--window-program", "--cli-program", "--version",
                   "--wine-run", "--prefix"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    for option in ("setup", "zip", "window_program", "cli_program", "wine_run", "prefix"):
        setattr(args, option, os.path.abspath(getattr(args, option)))

    check_zip(args)
    work = tempfile.TemporaryDirectory(prefix="kestrune-installer-")
    args.work = work.name
    wine = Wine(args.wine_run, args.prefix)
    user = Install(wine, "for this user", "LOCALAPPDATA", "\\Programs\\Kestrune", "APPDATA",
                   "HKCU")
    machine = Install(wine, "for all users", "ProgramFiles", "\\Kestrune", "ProgramData", "HKLM")
    for install in (user, machine):
        remove_leftovers(wine, install)
    try:
        user_files_survive_uninstall(args, wine, user, machine)
        install_and_uninstall(args, wine, user, machine)
        uninstall_while_a_program_runs(args, wine, user)
        install_and_uninstall(args, wine, machine, user, "/AllUsers")
    finally:
        for install in (user, machine):
            remove_leftovers(wine, install)
        work.cleanup()

    return exit_status("the installer, its uninstaller and the .zip do what they should")


if __name__ == "__main__":
    sys.exit(main())
