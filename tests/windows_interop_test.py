#!/usr/bin/env python3
"""The Linux kestrune-cli and kestrune-cli.exe under Wine, on the same files.

  windows_interop_test.py --linux-cli PATH --windows-cli PATH --wine-run PATH --prefix PATH

Checks, each on fresh copies of one tree of files with Japanese names (sizes 0, 1, 255, 256,
257 and 1 MiB, one in a subfolder):
  - encrypted on each side with a Japanese password and a deadline, every .psw file is the same
    byte for byte, and each side decrypts the other's back to the original bytes;
  - the same master key set on each side's terminal (Wine gives the Windows program a console
    on it), stored in the Windows machine folder (C:\\ProgramData, the known folder): both
    Master.Key files are the same, neither terminal shows the key, files made under it are
    again the same, and the master key opens each side's files on the other;
  - failures (wrong password, not a .psw file, cut short, a file of the other kind, a missing
    path) give the same exit status, summary, causes and progress on both;
  - Ctrl-C during a Windows run stops it with status 130 and the summary so far, and every file
    is either untouched or completely converted, with no unfinished copy left.
The Windows machine folder's Master.Key, if any, is put back as it was. Exit status 0 when all
hold; each failure is named on standard error.
"""

import argparse
import datetime
import os
import pty
import random
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from wine_test_support import check, exit_status, tree_bytes, windows_path

PASSWORD = "暗号パスワード１"  # 16 bytes in CP932
OTHER_PASSWORD = "別のパスワード"
MASTER_KEY = "マスター鍵２"  # 12 bytes in CP932
PLAIN_FILES = {
    "空っぽ.txt": 0,
    "一バイト.bin": 1,
    "二五五 バイト.dat": 255,
    "二五六.dat": 256,
    "二五七.dat": 257,
    "下位フォルダ/一メガ 画像.jpg": 1 << 20,
}
ENCRYPTED_TITLE = "ファイルの暗号化が終了しました。"
DECRYPTED_TITLE = "ファイルの復号化が終了しました。"
# The command line's own words in that language: a plain progress line's end, the key prompts.
PERCENT_DONE = "% 完了"
MASTER_KEY_PROMPTS = ("マスターキー:", "マスターキー（再入力）:")

class Programs:
    def __init__(self, args, work):
        self.linux_cli = args.linux_cli
        self.windows_command = [args.wine_run, args.prefix, args.windows_cli]
        self.prefix = Path(args.prefix)
        # Linux keeps its master key below $ProgramData; this one starts empty.
        self.linux_data = work / "linux-data"
        self.linux_data.mkdir()

    # Both sides speak the same language, whatever the caller's environment says: their texts
    # (summaries, refusals) are compared with each other.
    LANGUAGE = "ja"

    def linux_environment(self):
        environment = dict(os.environ, LANG="C.UTF-8", ProgramData=str(self.linux_data),
                           KESTRUNE_LANG=self.LANGUAGE)
        environment.pop("LC_ALL", None)
        environment.pop("KESTRUNE_HEADER_KEY", None)
        return environment

    def linux(self, args):
        return subprocess.run([self.linux_cli, *args], capture_output=True,
                              env=self.linux_environment(), stdin=subprocess.DEVNULL)

    def windows_environment(self):
        environment = dict(os.environ, KESTRUNE_LANG=self.LANGUAGE)
        environment.pop("KESTRUNE_HEADER_KEY", None)
        return environment

    def windows(self, args):
        return subprocess.run([*self.windows_command, *args], capture_output=True,
                              env=self.windows_environment(), stdin=subprocess.DEVNULL)

    def windows_machine_key(self):
        return self.prefix / "drive_c/ProgramData/Brevanta/Kestrune/Master.Key"


def normalized_errors(stderr, root, windows):
    """Standard error with the tree's own path spelled the same for both systems."""
    text = stderr.decode("utf-8", errors="replace")
    if windows:
        text = text.replace(windows_path(root), "ROOT").replace("\\", "/")
    else:
        text = text.replace(str(Path(root).resolve()), "ROOT")
    return text


def same_report(linux_errors, windows_errors):
    """The same lines, and the progress lines in the same order. Where a notice falls among the
    progress lines may differ: Linux names a file once its group of outputs is on disk, Windows
    as soon as its own output is."""
    linux_lines = linux_errors.splitlines()
    windows_lines = windows_errors.splitlines()

    def progress(lines):
        return [line for line in lines if line.endswith(PERCENT_DONE)]

    return sorted(linux_lines) == sorted(windows_lines) and \
        progress(linux_lines) == progress(windows_lines)


def make_plain_tree(root):
    rng = random.Random(20261216)
    for name, size in PLAIN_FILES.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(rng.randbytes(size))


def write_password_file(path, text):
    path.write_text(text + "\n", encoding="utf-8")
    return path


def encrypt_on_both(programs, plain, work, label, password_file, deadline):
    """Copies the plain tree twice, encrypts one copy on each side; returns both roots."""
    linux_root = work / f"{label}-linux"
    windows_root = work / f"{label}-windows"
    shutil.copytree(plain, linux_root)
    shutil.copytree(plain, windows_root)
    on_linux = programs.linux(["encrypt", "--password-file", str(password_file), "--deadline",
                               deadline, str(linux_root)])
    on_windows = programs.windows(["encrypt", "--password-file", windows_path(password_file),
                                   "--deadline", deadline, windows_path(windows_root)])
    for side, result in (("Linux", on_linux), ("Windows", on_windows)):
        check(result.returncode == 0,
              f"{label}: encrypt on {side} exits 0 (got {result.returncode}: {result.stderr!r})")
    converted = len([size for size in PLAIN_FILES.values() if size > 0])
    summary = f"{ENCRYPTED_TITLE}\n処理件数[{converted:3d}]件\n".encode()
    check(on_linux.stdout == summary, f"{label}: Linux summary {on_linux.stdout!r}")
    check(on_windows.stdout == summary, f"{label}: Windows summary {on_windows.stdout!r}")
    check(same_report(normalized_errors(on_linux.stderr, linux_root, False),
                      normalized_errors(on_windows.stderr, windows_root, True)),
          f"{label}: the same notes and progress on both sides: "
          f"{on_linux.stderr!r} / {on_windows.stderr!r}")
    return linux_root, windows_root


def check_same_psw_files(label, linux_root, windows_root):
    linux_files = tree_bytes(linux_root)
    windows_files = tree_bytes(windows_root)
    check(sorted(linux_files) == sorted(windows_files),
          f"{label}: the same names on both sides: {sorted(linux_files)} / {sorted(windows_files)}")
    expected = sorted([name + ".psw" for name, size in PLAIN_FILES.items() if size > 0] +
                      [name for name, size in PLAIN_FILES.items() if size == 0])
    check(sorted(linux_files) == expected, f"{label}: every non-empty file became NAME.psw")
    for name, content in linux_files.items():
        check(windows_files.get(name) == content, f"{label}: {name} is the same byte for byte")
    return linux_files


def cross_decrypt(programs, plain, label, linux_root, windows_root, password_file):
    """Each side decrypts what the other made."""
    by_windows = programs.windows(["decrypt", "--password-file", windows_path(password_file),
                                   windows_path(linux_root)])
    by_linux = programs.linux(["decrypt", "--password-file", str(password_file),
                               str(windows_root)])
    for side, result, root in (("Windows", by_windows, linux_root),
                               ("Linux", by_linux, windows_root)):
        check(result.returncode == 0,
              f"{label}: decrypt on {side} exits 0 (got {result.returncode}: {result.stderr!r})")
        check(tree_bytes(root) == tree_bytes(plain),
              f"{label}: {side} restores the other side's files to every original byte")


def set_master_key_on_a_terminal(label, command, environment, key):
    """`master-key set` on a terminal of its own (Wine gives a Windows program a console on it),
    the key typed twice; returns what the terminal showed."""
    pid, terminal = pty.fork()
    if pid == 0:
        os.execve(command[0], [*command, "master-key", "set"], environment)
    shown = b""
    for prompt in (text.encode() for text in MASTER_KEY_PROMPTS):
        deadline = time.monotonic() + 60
        while prompt not in shown and time.monotonic() < deadline:
            ready, _, _ = select.select([terminal], [], [], 1)
            if ready:
                shown += os.read(terminal, 1024)
        # A prompt clears pending input as it turns echo off: give it that moment.
        time.sleep(0.3)
        os.write(terminal, key.encode() + b"\r")  # Enter, as a terminal sends it
    while True:
        try:
            chunk = os.read(terminal, 1024)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    _, status = os.waitpid(pid, 0)
    check(os.waitstatus_to_exitcode(status) == 0, f"{label}: master-key set: {shown!r}")
    check(key.encode() not in shown, f"{label}: the master key is not shown as typed: {shown!r}")


def failure_cases(programs, plain, work, password_file):
    """The same failing decrypt run on both sides gives the same answers."""
    roots = {}
    for side in ("linux", "windows"):
        root = work / f"failures-{side}"
        root.mkdir()
        roots[side] = root
    good = plain / "二五六.dat"
    # One set of inputs made on Linux, copied to both roots.
    seed = work / "failures-seed"
    seed.mkdir()
    shutil.copy(good, seed / "良い.dat")
    shutil.copy(good, seed / "他人.dat")
    shutil.copy(plain / "下位フォルダ/一メガ 画像.jpg", seed / "切れた.jpg")
    other_password = write_password_file(work / "other.txt", OTHER_PASSWORD)
    programs.linux(["encrypt", "--password-file", str(password_file), str(seed / "良い.dat"),
                    str(seed / "切れた.jpg")])
    programs.linux(["encrypt", "--password-file", str(other_password), str(seed / "他人.dat")])
    cut = seed / "切れた.jpg.psw"
    cut.write_bytes(cut.read_bytes()[:-1000])
    (seed / "壊れた.psw").write_bytes(random.Random(7).randbytes(300))
    (seed / "普通.txt").write_bytes(b"plain")
    for root in roots.values():
        shutil.copytree(seed, root, dirs_exist_ok=True)

    names = ["良い.dat.psw", "他人.dat.psw", "切れた.jpg.psw", "壊れた.psw", "普通.txt", "無い.psw"]
    on_linux = programs.linux(["decrypt", "--password-file", str(password_file),
                               *[str(roots["linux"] / name) for name in names]])
    on_windows = programs.windows(["decrypt", "--password-file", windows_path(password_file),
                                   *[windows_path(roots["windows"] / name) for name in names]])
    # A path that does not exist refuses the whole run before any file is touched.
    check(on_linux.returncode == 2 and on_windows.returncode == 2,
          f"a missing path refuses the run on both: {on_linux.returncode} / "
          f"{on_windows.returncode}")
    check(normalized_errors(on_linux.stderr, roots["linux"], False) ==
          normalized_errors(on_windows.stderr, roots["windows"], True),
          f"the same refusal: {on_linux.stderr!r} / {on_windows.stderr!r}")

    names.pop()
    on_linux = programs.linux(["decrypt", "--password-file", str(password_file),
                               *[str(roots["linux"] / name) for name in names]])
    on_windows = programs.windows(["decrypt", "--password-file", windows_path(password_file),
                                   *[windows_path(roots["windows"] / name) for name in names]])
    check(on_linux.returncode == 1 and on_windows.returncode == 1,
          f"failed files exit 1 on both: {on_linux.returncode} / {on_windows.returncode}")
    check(on_linux.stdout == on_windows.stdout,
          f"the same summary: {on_linux.stdout!r} / {on_windows.stdout!r}")
    check(on_linux.stdout.startswith(f"{DECRYPTED_TITLE}\n処理件数[  1]件\n".encode()),
          f"one file restored: {on_linux.stdout!r}")
    linux_errors = normalized_errors(on_linux.stderr, roots["linux"], False)
    windows_errors = normalized_errors(on_windows.stderr, roots["windows"], True)
    check(same_report(linux_errors, windows_errors),
          f"the same causes and progress:\n{linux_errors}\n---\n{windows_errors}")
    # Each file's line in Japanese (not authorised; not a .psw file of this installation;
    # skipped: not a .psw file), as both sides speak it.
    for cause in ("ROOT/他人.dat.psw: パスワードが違います",
                  "ROOT/壊れた.psw: このインストールの .psw ファイルではありません",
                  "ROOT/切れた.jpg.psw: ", "ROOT/普通.txt: スキップしました: .psw ファイルではありません"):
        check(cause in windows_errors, f"Windows names {cause!r}: {windows_errors}")
    check(tree_bytes(roots["linux"]) == tree_bytes(roots["windows"]),
          "both sides leave the same files")


def stop_with_ctrl_c(programs, work, password_file):
    """Ctrl-C in the middle of a Windows run: status 130, the summary so far, nothing lost."""
    root = work / "stopped"
    root.mkdir()
    rng = random.Random(3)
    originals = {}
    for index in range(60):
        name = f"ファイル{index:02d}.bin"
        originals[name] = rng.randbytes(4 << 20)
        (root / name).write_bytes(originals[name])
    environment = programs.windows_environment()
    out_path = work / "stopped-out.txt"
    with open(out_path, "wb") as out:
        run = subprocess.Popen([*programs.windows_command, "encrypt", "--password-file",
                                windows_path(password_file), windows_path(root)],
                               stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.PIPE,
                               env=environment, start_new_session=True)
        errors = b""
        while PERCENT_DONE.encode() not in errors:
            line = run.stderr.readline()
            if not line:
                break
            errors += line
        # The Windows program itself, however Wine started it (found in the run's session).
        session = os.getsid(run.pid)
        program_name = os.path.basename(programs.windows_command[2]).encode()
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                if (os.getsid(int(entry.name)) == session and
                        program_name in (entry / "cmdline").read_bytes()):
                    os.kill(int(entry.name), signal.SIGINT)
            except (OSError, ProcessLookupError):
                continue
        errors += run.stderr.read()
        status = run.wait(timeout=300)
    output = out_path.read_text(encoding="utf-8")
    check(status == 130, f"Ctrl-C ends the Windows run with 130 (got {status}: {errors!r})")
    check("要求により中断しました" in errors.decode("utf-8", errors="replace"),  # stopped on request
          f"the stop is said: {errors!r}")
    check(output.startswith(f"{ENCRYPTED_TITLE}\n処理件数["), f"the summary so far: {output!r}")
    left = sorted(path.name for path in root.iterdir())
    check(not any(name.startswith(".kestrune-") for name in left),
          f"no unfinished copy is left: {left}")
    converted = 0
    for name in originals:
        whole = (root / name).exists()
        sealed = (root / (name + ".psw")).exists()
        check(whole != sealed, f"{name}: exactly one of the file and its .psw is there: {left}")
        if whole:
            check((root / name).read_bytes() == originals[name], f"{name} is untouched")
        converted += sealed
    check(0 < converted < len(originals),
          f"the run stopped part way ({converted} of {len(originals)} converted)")
    check(f"処理件数[{converted:3d}]件" in output, f"the summary counts {converted}: {output!r}")
    restored = programs.linux(["decrypt", "--password-file", str(password_file), str(root)])
    check(restored.returncode == 0, f"Linux decrypts what the stopped run made: {restored.stderr!r}")
    check(tree_bytes(root) == originals, "every file is whole again")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--linux-cli", "--windows-cli", "--wine-run", "--prefix"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    for option in ("linux_cli", "windows_cli", "wine_run", "prefix"):
        setattr(args, option, os.path.abspath(getattr(args, option)))
    if not os.access(args.linux_cli, os.X_OK):
        print(f"no Linux program at {args.linux_cli}: build it first (cmake --build build)",
              file=sys.stderr)
        return 1

    with tempfile.TemporaryDirectory(prefix="kestrune-interop-") as temporary:
        work = Path(temporary)
        programs = Programs(args, work)
        machine_key = programs.windows_machine_key()
        saved_key = machine_key.read_bytes() if machine_key.exists() else None
        try:
            if saved_key is not None:
                machine_key.unlink()
            plain = work / "plain"
            make_plain_tree(plain)
            password_file = write_password_file(work / "パスワード.txt", PASSWORD)
            deadline = (datetime.date.today() + datetime.timedelta(days=30)).isoformat()

            linux_root, windows_root = encrypt_on_both(programs, plain, work, "password",
                                                       password_file, deadline)
            without_key = check_same_psw_files("password", linux_root, windows_root)
            cross_decrypt(programs, plain, "password", linux_root, windows_root, password_file)

            # Each side sets the same master key on its own terminal: the stores match.
            set_master_key_on_a_terminal("Linux", [programs.linux_cli],
                                         programs.linux_environment(), MASTER_KEY)
            set_master_key_on_a_terminal("Windows", programs.windows_command,
                                         programs.windows_environment(), MASTER_KEY)
            linux_key = programs.linux_data / "Brevanta/Kestrune/Master.Key"
            if check(linux_key.exists() and machine_key.exists(),
                     "both sides stored the master key (Windows in C:\\ProgramData)"):
                check(linux_key.read_bytes() == machine_key.read_bytes(),
                      "both Master.Key files are the same byte for byte")
                status = programs.windows(["master-key", "status"])
                check(status.stdout.decode().startswith("マスターキー: 設定済み"),  # master key: set
                      f"Windows says the master key is set: {status.stdout!r}")
                linux_root, windows_root = encrypt_on_both(programs, plain, work, "master-key",
                                                           password_file, deadline)
                with_key = check_same_psw_files("master-key", linux_root, windows_root)
                check(all(with_key[name] != without_key[name]
                          for name in with_key if name.endswith(".psw")),
                      "files made under a master key record it")
                key_file = write_password_file(work / "key.txt", MASTER_KEY)
                cross_decrypt(programs, plain, "master-key opens", linux_root, windows_root,
                              key_file)
            if machine_key.exists():
                machine_key.unlink()

            failure_cases(programs, plain, work, password_file)
            stop_with_ctrl_c(programs, work, password_file)
        finally:
            if machine_key.exists():
                machine_key.unlink()
            if saved_key is not None:
                machine_key.parent.mkdir(parents=True, exist_ok=True)
                machine_key.write_bytes(saved_key)

    return exit_status("Linux and Windows programs agree on every file")


if __name__ == "__main__":
    sys.exit(main())
