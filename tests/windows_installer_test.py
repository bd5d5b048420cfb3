#!/usr/bin/env python3
"""The Windows installer and the .zip, run and read under Wine in the build's own prefix.

  windows_installer_test.py --setup PATH --zip PATH --window-program PATH --cli-program PATH
                            --version VERSION --wine-run PATH --prefix PATH [--web-page PATH]

Checks:
  - setup /S installs for this user alone: exactly Kestrune.exe and kestrune-cli.exe (the bytes
    that were built), the offline page kestrune.html when the build has one, and Uninstall.exe in %LOCALAPPDATA%\\Programs\\Kestrune, a Start-menu
    shortcut to Kestrune.exe, the uninstall entry in HKCU (name, version, publisher, the quoted
    uninstall commands) and none in HKLM; the right-click entry "Kestrune で開く" on every file
    (*) and folder (Directory) in HKCU\\Software\\Classes, its command the installed
    Kestrune.exe with --open "%1", and none in HKLM; the installed kestrune-cli.exe runs; with
    a display (DISPLAY set), the installed window starts and closes on WM_CLOSE;
  - setup /S over an installed copy replaces it;
  - the uninstaller (the entry's quiet command) removes everything setup added, but a user's
    file in the install folder stays, and so does the folder that holds it, and so does
    Master.Key in ProgramData\\Brevanta\\Kestrune; without such a file the folder goes too;
    another program's verb beside ours stays, and so does our verb's key while it holds a
    value another program put there (only our own value goes);
  - while kestrune-cli.exe runs, the uninstaller removes neither its entry, nor its shortcut,
    nor the right-click entry, nor itself, and once the program has ended it removes
    everything;
  - setup /S /AllUsers installs for every user (%ProgramFiles%, the entry and the right-click
    entry in HKLM, the shortcut in the common Start menu; Wine runs every program elevated) and
    its uninstaller removes it;
  - the .zip holds exactly the two programs (and the page when the build has one), byte for
    byte.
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
PAGE = "kestrune.html"
SHORTCUT = "Microsoft\\Windows\\Start Menu\\Programs\\Kestrune.lnk"
# The right-click entry's verb on every file and on every folder, below a hive's classes.
OPEN_VERBS = ("Software\\Classes\\*\\shell\\Kestrune.Open",
              "Software\\Classes\\Directory\\shell\\Kestrune.Open")
OPEN_VERB_TEXT = "Kestrune で開く"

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

    def registry_texts(self, key):
        """The text values of a registry key alone (not its sub-keys) as {name: text}, the
        default value named "", or None when the key is missing. Read through reg export, whose
        file is UTF-16: reg query prints through the console's code page, which loses Japanese."""
        with tempfile.TemporaryDirectory(prefix="kestrune-reg-") as folder:
            exported = Path(folder) / "key.reg"
            result = self.run("reg", "export", key, "Z:" + str(exported).replace("/", "\\"), "/y")
            if result.returncode != 0 or not exported.is_file():
                return None
            lines = exported.read_bytes().decode("utf-16").splitlines()
        full_name = key.replace("HKCU\\", "HKEY_CURRENT_USER\\", 1).replace(
            "HKLM\\", "HKEY_LOCAL_MACHINE\\", 1)
        texts = {}
        inside = False
        for line in lines:
            if line.startswith("["):
                inside = line == f"[{full_name}]"
            elif inside:
                found = re.fullmatch(r'(@|"((?:[^"\\]|\\.)*)")="((?:[^"\\]|\\.)*)"', line)
                if found:
                    name = "" if found.group(1) == "@" else unescape_reg(found.group(2))
                    texts[name] = unescape_reg(found.group(3))
        return texts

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


def unescape_reg(text):
    """A string of a .reg file as it is: \\\\ stands for \\ and \\" for "."""
    return re.sub(r"\\(.)", r"\1", text)


class Install:
    """Where one kind of install (this user's, or every user's) puts its parts."""

    def __init__(self, wine, label, folder_variable, folder_tail, start_menu_variable, hive):
        self.label = label
        self.folder_windows = wine.variable(folder_variable) + folder_tail
        self.folder = wine.unix_path(self.folder_windows)
        self.shortcut = wine.unix_path(wine.variable(start_menu_variable) + "\\" + SHORTCUT)
        self.key = f"{hive}\\{UNINSTALL_KEY}"
        self.open_verbs = [f"{hive}\\{verb}" for verb in OPEN_VERBS]

    def uninstaller_windows(self):
        return self.folder_windows + "\\Uninstall.exe"


def remove_leftovers(wine, install):
    """A run that failed half way may have left an install behind: start from nothing."""
    if (install.folder / "Uninstall.exe").exists():
        wine.run(install.uninstaller_windows(), "/S")
        wine.wait_for_uninstaller()
    for key in (install.key, *install.open_verbs):
        wine.run("reg", "delete", key, "/f")
    install.shortcut.unlink(missing_ok=True)
    if install.folder.exists():
        for path in install.folder.iterdir():
            path.unlink()
        install.folder.rmdir()


def shipped(args):
    """The files the installer and the .zip carry, each with the file it was made from: the two
    programs, and the offline page when the build has one."""
    files = [("Kestrune.exe", args.window_program), ("kestrune-cli.exe", args.cli_program)]
    if args.web_page:
        files.append((PAGE, args.web_page))
    return files


def check_installed(args, wine, install, other_install):
    label = install.label
    installed = sorted([name for name, _ in shipped(args)] + ["Uninstall.exe"])
    check(names_in(install.folder) == installed,
          f"{label}: {install.folder} holds exactly {installed}: {names_in(install.folder)}")
    for name, built in shipped(args):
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

    command = f"\"{install.folder_windows}\\Kestrune.exe\" --open \"%1\""
    for verb, other_verb in zip(install.open_verbs, other_install.open_verbs):
        texts = wine.registry_texts(verb)
        check(texts == {"": OPEN_VERB_TEXT}, f"{label}: {verb} shows {OPEN_VERB_TEXT!r}: {texts!r}")
        texts = wine.registry_texts(verb + "\\command")
        check(texts == {"": command}, f"{label}: {verb}\\command is {command!r}: {texts!r}")
        check(wine.registry_texts(other_verb) is None, f"{label}: no verb {other_verb}")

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


def check_uninstalled(wine, install, folder_stays, foreign_value_in=None):
    """foreign_value_in: the verb that holds another program's value Extended, which stays
    with its key (our default value and our command go)."""
    label = install.label
    left = names_in(install.folder)
    for name in (*PROGRAMS, PAGE, "Uninstall.exe"):
        check(not (install.folder / name).exists(), f"{label}: {name} is removed: {left}")
    check(not install.shortcut.exists(), f"{label}: the shortcut is removed")
    check(wine.registry_values(install.key) is None, f"{label}: the uninstall entry is removed")
    for verb in install.open_verbs:
        texts = wine.registry_texts(verb)
        if verb == foreign_value_in:
            check(texts == {"Extended": ""},
                  f"{label}: only another program's value is left in {verb}: {texts!r}")
            check(wine.registry_texts(verb + "\\command") is None,
                  f"{label}: the command of {verb} is removed")
        else:
            check(texts is None, f"{label}: the verb {verb} is removed: {texts!r}")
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
    # Another program's verb beside ours on files, and a value of its own in our folders' verb.
    files_verb, folders_verb = user.open_verbs
    other_verb = files_verb.replace("Kestrune.Open", "Other.Verb")
    wine.run("reg", "add", other_verb, "/ve", "/d", "Other", "/f")
    wine.run("reg", "add", folders_verb, "/v", "Extended", "/d", "", "/f")
    try:
        if uninstall(wine, user, wine.registry_values(user.key)):
            check_uninstalled(wine, user, folder_stays=True, foreign_value_in=folders_verb)
            check(wine.registry_texts(other_verb) == {"": "Other"},
                  f"another program's verb {other_verb} is untouched: "
                  f"{wine.registry_texts(other_verb)!r}")
            check(names_in(user.folder) == ["メモ.txt"],
                  f"the user's file is all that is left in the folder: {names_in(user.folder)}")
            check(user_file.is_file() and user_file.read_bytes() == "利用者のメモ\n".encode(),
                  "the user's file is intact")
            check(master_key.exists() and master_key.read_bytes() == key_bytes,
                  "Master.Key is untouched")
    finally:
        for key in (other_verb, folders_verb):
            wine.run("reg", "delete", key, "/f")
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
            check(all(wine.registry_texts(verb) == {"": OPEN_VERB_TEXT}
                      for verb in install.open_verbs), "the right-click entry stays")
            check(install.shortcut.exists(), "the shortcut stays")
    finally:
        busy.communicate(b"", timeout=60)
    if uninstall(wine, install, values):
        check_uninstalled(wine, install, folder_stays=False)


def check_zip(args):
    with zipfile.ZipFile(args.zip) as archive:
        names = sorted(archive.namelist())
        expected = sorted(name for name, _ in shipped(args))
        check(names == expected, f"the .zip holds exactly {expected}: {names}")
        for name, built in shipped(args):
            if name in names:
                check(archive.read(name) == Path(built).read_bytes(),
                      f"the .zip's {name} is the one built")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--setup", "--zip", "--window-program", "--cli-program", "--version",
                   "--wine-run", "--prefix"):
        parser.add_argument(option, required=True)
    parser.add_argument("--web-page", help="the offline page the build ships beside the programs")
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
