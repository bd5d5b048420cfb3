#!/usr/bin/env python3
"""The real Kestrune.exe under Wine, driven from outside as a person would (window_probe.exe).

  windows_window_test.py --linux-cli PATH --window PATH --probe PATH --wine-run PATH --prefix PATH

Needs an X server (DISPLAY; ./test runs it under tools/with-xvfb). Checks:
  - `Kestrune.exe --version` prints the Linux window's line (the Linux kestrune-cli's under
    the window's name; ./test configures both builds together, so they carry one build id) to
    the output it was given, and shows it in a message box when started as the shell starts
    it, with neither an output nor a console;
  - `Kestrune.exe FOLDER PASSWORD` with a Japanese password runs at once and shows the summary;
    every .psw file it made is the same byte for byte as the Linux kestrune-cli's with the
    same password;
  - a folder the window scanned, swapped on the Linux side for a symbolic link to another folder
    before the run, is never followed: the run is read errors, and neither folder changes;
  - confirming a first master key in the window's dialog registers the .psw type for the user,
    and the right-click entry on files and folders (the program with --open "%1");
    the registered open command, run on a .psw file as the shell does for a double click,
    starts the window with that path, which then picks decryption;
  - a second start without --open, while the window is open, ends with status 0 and changes
    nothing; `Kestrune.exe --open A B C` then hands its three files to the open window, whose
    selection they become as one drop (file count 3, the first in the path box), and ends with
    status 0;
  - `Kestrune.exe --open notes.txt` typed in a console in another folder than the window's
    selects that folder's notes.txt, not the window's; so does `--open Z:memo.txt` from a
    console on another drive (the drive's own working folder);
  - messages any program on the desktop may send, whose parameter the window once took for a
    pointer (its worker's call, WM_NOTIFY, WM_INITDIALOG; and WM_DROPFILES' handle), sent with
    0x4141414141414141 to the main window and the master key dialog: after each the window
    still answers, it shows what it showed, and it closes with status 0. (Wine sends no
    WM_NOTIFY between processes; main_window_host_test sends it from inside.)
The prefix's Master.Key and file-type entries are put back as they were. Exit status 0 when
all hold; each failure is named on standard error.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from wine_test_support import (check, exit_status, run_with_output_in_files, tree_bytes,
                               windows_path)

PASSWORD = "暗号パスワード１"
MASTER_KEY = "鍵のテスト"
MAIN_TITLE = "ケストルーン暗号"
ENGLISH_MAIN_TITLE = "Kestrune Encryption"
KEY_DIALOG_TITLE = "マスターキーの設定"
PLAIN_FILES = {
    "見積書.txt": 1000,
    "一バイト.bin": 1,
    "二五六.dat": 256,
    "下位フォルダ/画像 一.jpg": 70000,
}
FILE_COUNT = 1010
PATH_EDIT = 1011
ENCRYPT_PASSWORD = 1012
RUN_BUTTON = 1009
PASSWORD_CAPTION = 1024
MASTER_KEY_BUTTON = 1005
DEADLINE = 1004
KEY_EDIT = 1010
KEY_REPEAT_EDIT = 1011
OK_BUTTON = 1
OPEN_COMMAND_KEY = r"HKCU\Software\Classes\Kestrune\shell\open\command"
RIGHT_CLICK_VERB_KEYS = (r"HKCU\Software\Classes\*\shell\Kestrune.Open",
                         r"HKCU\Software\Classes\Directory\shell\Kestrune.Open")

class Wine:
    def __init__(self, args):
        self.wine_run = args.wine_run
        self.prefix = Path(args.prefix)
        self.window = args.window
        self.probe_exe = args.probe
        self.environment = dict(os.environ)
        self.environment.pop("KESTRUNE_HEADER_KEY", None)

    # The window's output goes nowhere and the others' to files, never pipes (see
    # run_with_output_in_files).
    def start(self, program, *args, language=None, cwd=None):
        environment = dict(self.environment)
        if language is not None:
            environment["KESTRUNE_LANG"] = language
        return subprocess.Popen([self.wine_run, str(self.prefix), program, *args],
                                env=environment, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=cwd)

    def run(self, program, *args, timeout=120, cwd=None):
        return run_with_output_in_files([self.wine_run, str(self.prefix), program, *args],
                                        env=self.environment, timeout=timeout, cwd=cwd)

    def probe(self, *args, timeout=120):
        result = self.run(self.probe_exe, *args, timeout=timeout)
        return result.returncode, result.stdout.decode("utf-8", errors="replace")

    def machine_key(self):
        return self.prefix / "drive_c/ProgramData/Brevanta/Kestrune/Master.Key"


def close_window(wine, process, label, title=MAIN_TITLE):
    wine.probe("close", title)
    try:
        status = process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        status = None
    check(status == 0, f"{label}: the window closes with status 0 (got {status})")


def check_password_left_command_line(wine, path):
    """The window started with PATH PASSWORD: once it has the password, no character of it is
    left in the command line another process reads from its process environment block, nor in
    the C runtime's copies (_wcmdln, _acmdln, __wargv), while the path is still there."""
    status, text = wine.probe("cmdline", MAIN_TITLE)
    check(status == 0, "the probe reads the window's command line")
    lines = text.split("\n")
    check(not any(character in text for character in PASSWORD),
          f"no character of the password is left in the command lines: {text!r}")
    check(len(lines) >= 6 and path in lines[0] and lines[4] == path and lines[5] == "",
          f"the block's line keeps the path, and __wargv is [program, path, empty]: {lines!r}")


def version_line(args, wine):
    on_linux = subprocess.run([args.linux_cli, "--version"], capture_output=True)
    expected = on_linux.stdout.decode("utf-8", errors="replace").replace(
        "kestrune-cli ", "kestrune ", 1)
    check(on_linux.returncode == 0 and expected.startswith("kestrune "),
          f"the Linux kestrune-cli --version answers: {on_linux!r}")
    printed = wine.run(wine.window, "--version")
    check(printed.returncode == 0, f"Kestrune.exe --version exits 0: {printed!r}")
    check(printed.stdout.decode("utf-8", errors="replace") == expected and not printed.stderr,
          f"Kestrune.exe --version prints {expected!r}: {printed.stdout!r} {printed.stderr!r}")
    # The shell's start: no standard handles, no console to attach to.
    shown = wine.start("cmd", "/c", "start", "/wait", "", windows_path(wine.window), "--version")
    status, text = wine.probe("answer", "Kestrune", "30000")
    check(status == 0 and text == expected.rstrip("\n"),
          f"started without an output, it shows {expected.rstrip()!r} in a message box: {text!r}")
    try:
        check(shown.wait(timeout=60) == 0, "once the box is answered, it exits 0")
    except subprocess.TimeoutExpired:
        shown.kill()
        check(False, "once the box is answered, it ends")


def run_from_command_line(args, wine, work):
    plain = work / "plain"
    rng = random.Random(20261216)
    for name, size in PLAIN_FILES.items():
        (plain / name).parent.mkdir(parents=True, exist_ok=True)
        (plain / name).write_bytes(rng.randbytes(size))
    linux_root, windows_root = work / "linux", work / "windows"
    shutil.copytree(plain, linux_root)
    shutil.copytree(plain, windows_root)
    password_file = work / "password.txt"
    password_file.write_text(PASSWORD + "\n", encoding="utf-8")
    linux_data = work / "linux-data"
    linux_data.mkdir()
    environment = dict(os.environ, LANG="C.UTF-8", ProgramData=str(linux_data))
    environment.pop("KESTRUNE_HEADER_KEY", None)
    on_linux = subprocess.run([args.linux_cli, "encrypt", "--password-file", str(password_file),
                               str(linux_root)], env=environment, capture_output=True)
    check(on_linux.returncode == 0, f"Linux encrypt exits 0: {on_linux.stderr!r}")

    window = wine.start(wine.window, windows_path(windows_root), PASSWORD)
    status, summary = wine.probe("answer", "Kestrune", "90000")
    check(status == 0, "the window shows a message box at the end of the run")
    expected = f"ファイルの暗号化が終了しました。\n処理件数[{len(PLAIN_FILES):3d}]件"
    check(summary.replace("\r\n", "\n") == expected, f"the summary reads {summary!r}")
    check_password_left_command_line(wine, windows_path(windows_root))
    close_window(wine, window, "command-line run")
    linux_files = tree_bytes(linux_root)
    windows_files = tree_bytes(windows_root)
    check(sorted(linux_files) == sorted(name + ".psw" for name in PLAIN_FILES),
          f"Linux made one .psw per file: {sorted(linux_files)}")
    check(linux_files == windows_files,
          "the window's .psw files are the Linux program's, byte for byte")
    return windows_root


def run_in_english(wine, work):
    """With KESTRUNE_LANG=en the real window shows the catalogue's English over its resource
    script's Japanese: its title, its captions and the summary of a run from its command line."""
    folder = work / "english"
    folder.mkdir()
    (folder / "note.txt").write_bytes(bytes(range(100)))
    window = wine.start(wine.window, windows_path(folder), PASSWORD, language="en")
    status, summary = wine.probe("answer", "Kestrune", "90000")
    check(status == 0, "the English window shows a message box at the end of the run")
    check(summary.replace("\r\n", "\n") == "Encryption finished.\nProcessed [  1]",
          f"the English summary reads {summary!r}")
    for control, caption in ((RUN_BUTTON, "Run"), (PASSWORD_CAPTION, "  Encrypt with"),
                             (MASTER_KEY_BUTTON, "Master\nkey")):
        status, text = wine.probe("text", ENGLISH_MAIN_TITLE, str(control))
        check(status == 0 and text.replace("\r\n", "\n") == caption,
              f"control {control} of the English window reads {caption!r}: {text!r}")
    close_window(wine, window, "English window", ENGLISH_MAIN_TITLE)
    check((folder / "note.txt.psw").is_file(), "the English window encrypted the file")


def folder_swapped_after_the_scan(wine, work):
    """Wine shows no reparse point for a Unix symbolic link: the link swapped in reads as the
    folder it leads to. What stops the run there is the identity check, the folder reached
    (volume serial, file index) against the one the scan listed."""
    root, other = work / "swap", work / "other"
    scanned = root / "下位フォルダ"
    scanned.mkdir(parents=True)
    other.mkdir()
    for name in ("a.txt", "b.txt"):
        (scanned / name).write_bytes(b"scanned " + name.encode())
        (other / name).write_bytes(b"outside the root " + name.encode())
    before = {"scanned": tree_bytes(scanned), "other": tree_bytes(other)}

    window = wine.start(wine.window, windows_path(root))
    check(wine.probe("wait", MAIN_TITLE, "30000")[0] == 0, "the window opens on the folder")
    deadline = time.monotonic() + 60
    while wine.probe("text", MAIN_TITLE, str(FILE_COUNT))[1].strip() != "2":
        if time.monotonic() > deadline:
            check(False, "the scan finds the folder's two files")
            break
        time.sleep(0.2)

    moved = root / "moved"
    scanned.rename(moved)
    scanned.symlink_to(other, target_is_directory=True)
    wine.probe("settext", MAIN_TITLE, str(ENCRYPT_PASSWORD), PASSWORD)
    wine.probe("click", MAIN_TITLE, str(RUN_BUTTON))
    status, summary = wine.probe("answer", "Kestrune", "90000")
    check(status == 0, "the swapped run ends with its summary")
    check("処理件数[  0]件" in summary.replace("\r\n", "\n"),
          f"no file is converted through the swapped-in link: {summary!r}")
    close_window(wine, window, "swapped folder")
    check(tree_bytes(other) == before["other"], "the folder outside the root is untouched")
    check(tree_bytes(moved) == before["scanned"], "the scanned folder, moved away, is untouched")


def default_value(wine, key):
    """The default value of a registry key as reg query prints it ("" when there is none)."""
    text = wine.run("reg", "query", key, "/ve").stdout.decode("utf-8", errors="replace")
    line = next((l for l in text.splitlines() if "REG_SZ" in l), "")
    return line.split("REG_SZ", 1)[1].strip() if line else ""


def open_command(wine, psw_file):
    window = wine.start(wine.window)
    check(wine.probe("wait", MAIN_TITLE, "30000")[0] == 0, "the window opens")
    wine.probe("click", MAIN_TITLE, str(MASTER_KEY_BUTTON))
    check(wine.probe("wait", KEY_DIALOG_TITLE, "30000")[0] == 0, "the master key dialog opens")
    for control in (KEY_EDIT, KEY_REPEAT_EDIT):
        wine.probe("settext", KEY_DIALOG_TITLE, str(control), MASTER_KEY)
    wine.probe("click", KEY_DIALOG_TITLE, str(OK_BUTTON))
    check(wine.probe("gone", KEY_DIALOG_TITLE, "30000")[0] == 0,
          "the master key dialog closes after the created notice")
    close_window(wine, window, "master key")
    check(wine.machine_key().is_file(), "the master key is saved in the machine folder")

    command = default_value(wine, OPEN_COMMAND_KEY)
    program = command.split('"')[1] if command.count('"') >= 4 else ""
    check(command == f'"{program}" "%1"' and program.lower().endswith("kestrune.exe"),
          f"the open command is the program's path and \"%1\", quoted: {command!r}")
    if not program:
        return
    # With it, the right-click entry on every file and folder: the same program with --open.
    for verb in RIGHT_CLICK_VERB_KEYS:
        verb_command = default_value(wine, verb + r"\command")
        check(verb_command == f'"{program}" --open "%1"',
              f"{verb} starts the program with --open \"%1\": {verb_command!r}")
    # The shell puts the file's path in place of %1.
    opened = wine.start(program, windows_path(psw_file))
    check(wine.probe("wait", MAIN_TITLE, "30000")[0] == 0, "the open command starts the window")
    deadline = time.monotonic() + 20
    caption = ""
    while time.monotonic() < deadline:
        caption = wine.probe("text", MAIN_TITLE, str(PASSWORD_CAPTION))[1]
        if caption == "  復号化パスワード":
            break
        time.sleep(0.2)
    check(wine.probe("text", MAIN_TITLE, str(PATH_EDIT))[1] == windows_path(psw_file),
          "the path box holds the opened file's path")
    check(caption == "  復号化パスワード", f"a .psw file picks decryption: {caption!r}")
    close_window(wine, opened, "open command")


def read_text_until(wine, control, wanted, seconds):
    """The control's text once it is `wanted`, or its last text when `seconds` have passed."""
    deadline = time.monotonic() + seconds
    while True:
        text = wine.probe("text", MAIN_TITLE, str(control))[1].strip()
        if text == wanted or time.monotonic() > deadline:
            return text
        time.sleep(0.2)


def read_text_until_exactly(wine, control, wanted, seconds):
    """The control's text, unstripped, once it is `wanted`, or its last text when `seconds` have
    passed."""
    deadline = time.monotonic() + seconds
    while True:
        text = wine.probe("text", MAIN_TITLE, str(control))[1]
        if text == wanted or time.monotonic() > deadline:
            return text
        time.sleep(0.2)


def open_hand_off(wine, work):
    folder = work / "hand-off"
    folder.mkdir()
    files = [folder / name for name in ("一.txt", "二.txt", "三.psw")]
    for path in files:
        path.write_bytes(b"opened " + path.name.encode())
    paths = [windows_path(path) for path in files]

    window = wine.start(wine.window)
    check(wine.probe("wait", MAIN_TITLE, "30000")[0] == 0, "the window opens for the hand-off")
    plain = wine.run(wine.window, paths[0], timeout=60)
    check(plain.returncode == 0, f"a plain second start ends with 0 (got {plain.returncode})")
    time.sleep(1)
    check(wine.probe("text", MAIN_TITLE, str(FILE_COUNT))[1].strip() == "0" and
          wine.probe("text", MAIN_TITLE, str(PATH_EDIT))[1] == "",
          "a plain second start changes nothing in the open window")

    started = time.monotonic()
    second = wine.run(wine.window, "--open", *paths, timeout=60)
    check(second.returncode == 0, f"the second start with --open ends with 0 "
          f"(got {second.returncode})")
    count = read_text_until(wine, FILE_COUNT, "3", 20)
    check(count == "3", f"the three handed-over files are the selection (file count {count!r}, "
          f"{time.monotonic() - started:.1f} s)")
    path_box = wine.probe("text", MAIN_TITLE, str(PATH_EDIT))[1]
    check(path_box == paths[0], f"the path box holds the first file, as a drop sets it: "
          f"{path_box!r}")
    close_window(wine, window, "hand-off")
    check(all(path.read_bytes() == b"opened " + path.name.encode() for path in files),
          "the handed-over files are untouched")


def relative_hand_off(wine, work):
    """`Kestrune.exe --open notes.txt` typed in a console in folder B, while the window runs
    in folder A, both holding a notes.txt and a memo.txt: the window selects B's notes.txt.
    Then `--open Z:memo.txt` from a console whose current drive is C: after leaving B on Z:
    (cmd keeps Z:'s folder in the variable "=Z:"): B's memo.txt."""
    folder_a, folder_b = work / "relative-A", work / "relative-B"
    names = ("notes.txt", "memo.txt")
    for folder in (folder_a, folder_b):
        folder.mkdir()
        for name in names:
            (folder / name).write_bytes(f"{folder.name}/{name}".encode())

    window = wine.start(wine.window, cwd=folder_a)
    check(wine.probe("wait", MAIN_TITLE, "30000")[0] == 0, "the window opens in folder A")
    program = windows_path(wine.window)
    in_b = ["cd", "/d", windows_path(folder_b), "&&"]
    for label, commands, name in (
            ("notes.txt from B", in_b + [program, "--open", "notes.txt"], "notes.txt"),
            ("Z:memo.txt from drive C:, Z: left in B",
             in_b + ["c:", "&&", program, "--open", "Z:memo.txt"], "memo.txt")):
        second = wine.run("cmd", "/c", *commands, timeout=60, cwd=work)
        check(second.returncode == 0, f"{label}: the second start ends with 0 "
              f"(got {second.returncode})")
        expected = windows_path(folder_b / name)
        path_box = read_text_until_exactly(wine, PATH_EDIT, expected, 20)
        check(path_box == expected, f"{label}: the window selects B's file {expected!r}, "
              f"not one in its own folder: {path_box!r}")
        check(wine.probe("text", MAIN_TITLE, str(FILE_COUNT))[1].strip() == "1",
              f"{label}: one file is selected")
    close_window(wine, window, "relative hand-off")
    check(all((folder / name).read_bytes() == f"{folder.name}/{name}".encode()
              for folder in (folder_a, folder_b) for name in names),
          "the files of both folders are untouched")


# A parameter no process made: read as a pointer, it crashes the window (or worse).
BOGUS = "0x4141414141414141"
WM_NULL, WM_NOTIFY, WM_INITDIALOG, WM_DROPFILES, WM_APP = 0, 0x004E, 0x0110, 0x0233, 0x8000


def forged_messages(wine, work):
    """Another program sends the window the messages whose parameter it once read as a pointer,
    each with a parameter no process made: the window answers every one, shows what it showed,
    and still closes with status 0."""
    folder = work / "forged"
    folder.mkdir()
    for name in ("a.txt", "b.txt"):
        (folder / name).write_bytes(b"plain " + name.encode())
    window = wine.start(wine.window, windows_path(folder))
    check(wine.probe("wait", MAIN_TITLE, "30000")[0] == 0, "the window opens on the folder")
    read_text_until(wine, FILE_COUNT, "2", 30)

    def shown():
        return [wine.probe("text", MAIN_TITLE, str(control))[1]
                for control in (FILE_COUNT, PATH_EDIT, PASSWORD_CAPTION)]

    key_before = wine.machine_key().read_bytes() if wine.machine_key().is_file() else None
    before = shown()
    check(before[0].strip() == "2", f"the scan finds the folder's two files: {before!r}")
    forged = (("the worker's call (WM_APP+1)", WM_APP + 1, "0", BOGUS),
              ("WM_NOTIFY from the deadline picker's id", WM_NOTIFY, str(DEADLINE), BOGUS),
              ("WM_NOTIFY", WM_NOTIFY, "0", BOGUS),
              ("WM_INITDIALOG", WM_INITDIALOG, "0", BOGUS),
              ("WM_DROPFILES", WM_DROPFILES, BOGUS, "0"))
    def still_answers(title, name):
        status, _ = wine.probe("send", title, str(WM_NULL), "0", "0")
        check(status == 0, f"{title} still answers after a forged {name}")

    for name, message, wparam, lparam in forged:
        wine.probe("send", MAIN_TITLE, str(message), wparam, lparam)
        still_answers(MAIN_TITLE, name)
    check(shown() == before, f"the forged messages change nothing the window shows: "
          f"{before!r} then {shown()!r}")

    wine.probe("click", MAIN_TITLE, str(MASTER_KEY_BUTTON))
    check(wine.probe("wait", KEY_DIALOG_TITLE, "30000")[0] == 0, "the master key dialog opens")
    wine.probe("settext", KEY_DIALOG_TITLE, str(KEY_EDIT), MASTER_KEY)
    for name, message, wparam, lparam in forged[:4]:
        wine.probe("send", KEY_DIALOG_TITLE, str(message), wparam, lparam)
        still_answers(KEY_DIALOG_TITLE, name)
    typed = wine.probe("text", KEY_DIALOG_TITLE, str(KEY_EDIT))[1]
    check(typed == MASTER_KEY, f"the master key dialog keeps what was typed: {typed!r}")
    wine.probe("close", KEY_DIALOG_TITLE)
    check(wine.probe("gone", KEY_DIALOG_TITLE, "30000")[0] == 0, "the master key dialog closes")
    close_window(wine, window, "forged messages")
    key_after = wine.machine_key().read_bytes() if wine.machine_key().is_file() else None
    check(key_after == key_before, "the master key is as it was")
    check(tree_bytes(folder) == {name: b"plain " + name.encode() for name in ("a.txt", "b.txt")},
          "the folder's files are untouched")


def main():
    parser = argparse.ArgumentParser()
    for name in ("--linux-cli", "--window", "--probe", "--wine-run", "--prefix"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("windows_window_test: no X server (DISPLAY); run it under tools/with-xvfb",
              file=sys.stderr)
        return 1
    wine = Wine(args)
    saved_key = wine.machine_key().read_bytes() if wine.machine_key().is_file() else None
    if saved_key is not None:
        wine.machine_key().unlink()
    try:
        with tempfile.TemporaryDirectory(prefix="kestrune-window-") as scratch:
            work = Path(scratch)
            version_line(args, wine)
            encrypted = run_from_command_line(args, wine, work)
            folder_swapped_after_the_scan(wine, work)
            run_in_english(wine, work)
            open_command(wine, next(encrypted.rglob("*.psw")))
            open_hand_off(wine, work)
            relative_hand_off(wine, work)
            forged_messages(wine, work)
    finally:
        if wine.machine_key().is_file():
            wine.machine_key().unlink()
        if saved_key is not None:
            wine.machine_key().write_bytes(saved_key)
        # What the master key dialog registered: the type and the right-click entry.
        for key in (r"HKCU\Software\Classes\Kestrune", r"HKCU\Software\Classes\.psw",
                    *RIGHT_CLICK_VERB_KEYS):
            wine.run("reg", "delete", key, "/f")
    return exit_status("windows_window_test: all checks hold")


if __name__ == "__main__":
    sys.exit(main())
