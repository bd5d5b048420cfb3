#!/usr/bin/env python3
"""The Windows programs load no DLL from their own or the current folder.

  windows_dll_search_test.py imports --objdump PATH PROGRAM...
      Each program's import table (objdump -p) names only DLLs the system always takes from
      System32: everything else is loaded at run time from System32 alone.
  windows_dll_search_test.py planted --cli PATH --window PATH --planted-dll PATH --probe PATH
                                     --wine-run PATH --prefix PATH
      Copies of both programs in a folder of their own, with planted bcrypt.dll and
      comctl32.dll beside them (which Wine is told to prefer to its own), are run: the CLI
      generates a password (its random source is bcrypt), the window opens (comctl32). Neither
      loads a planted DLL, which leaves a mark when loaded. The copies are the test's own: the
      build's programs never get DLLs beside them, other suites run them.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from wine_test_support import check, exit_status, run_with_output_in_files, windows_path

ALLOWED_IMPORTS = {
    "kernel32", "user32", "gdi32", "advapi32", "shell32", "ole32", "oleaut32", "shlwapi",
    "comdlg32", "msvcrt", "ws2_32", "rpcrt4", "sechost", "imm32", "ntdll", "combase", "shcore",
    "setupapi", "psapi", "normaliz", "nsi", "wldap32", "imagehlp", "msctf", "gdiplus", "clbcatq",
    "coml2", "difxapi",
}
PLANTED = ("bcrypt.dll", "comctl32.dll")
MAIN_TITLE = "ケストルーン暗号"


def imported_dlls(objdump, program):
    listing = subprocess.run([objdump, "-p", program], capture_output=True, text=True,
                             check=True).stdout
    return [line.split("DLL Name:", 1)[1].strip() for line in listing.splitlines()
            if "DLL Name:" in line]


def check_imports(args):
    for program in args.programs:
        names = imported_dlls(args.objdump, program)
        check(names, f"{program}: objdump lists its imports")
        for name in names:
            stem = name.lower().removesuffix(".dll")
            check(stem in ALLOWED_IMPORTS or stem.startswith("api-ms-win-"),
                  f"{Path(program).name} imports {name}, which the system may take from the "
                  "program's folder")


def marks(folder):
    return sorted(path.name for path in folder.glob("*.loaded"))


def check_planted(args):
    environment = dict(os.environ, KESTRUNE_WINE_DLL_OVERRIDES="bcrypt,comctl32=n,b")

    def wine(*command, timeout=120):
        return run_with_output_in_files([args.wine_run, args.prefix, *command], env=environment,
                                        timeout=timeout)

    with tempfile.TemporaryDirectory(prefix="kestrune-planted-") as scratch:
        folder = Path(scratch)
        cli = shutil.copy(args.cli, folder / "kestrune-cli.exe")
        window = shutil.copy(args.window, folder / "Kestrune.exe")
        for name in PLANTED:
            shutil.copy(args.planted_dll, folder / name)

        # The mark works: a program that does load the planted DLL from that folder leaves it.
        control = folder / "control"
        control.mkdir()
        shutil.copy(args.planted_dll, control / "bcrypt.dll")
        try:
            wine("rundll32.exe", windows_path(control / "bcrypt.dll") + ",Nothing", timeout=60)
        except subprocess.TimeoutExpired:
            pass
        check(marks(control) == ["bcrypt.dll.loaded"],
              f"a planted DLL that is loaded leaves its mark (got {marks(control)})")

        generated = wine(cli, "generate")
        check(generated.returncode == 0 and len(generated.stdout.strip()) == 30,
              f"kestrune-cli generate works beside the planted DLLs: {generated.returncode} "
              f"{generated.stdout!r} {generated.stderr!r}")
        check(marks(folder) == [], f"kestrune-cli loads no planted DLL: {marks(folder)}")

        process = subprocess.Popen([args.wine_run, args.prefix, window], env=environment,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            opened = wine(args.probe, "wait", MAIN_TITLE, "30000").returncode == 0
            check(opened, "Kestrune.exe opens its window beside the planted DLLs")
            check(marks(folder) == [], f"Kestrune.exe loads no planted DLL: {marks(folder)}")
            wine(args.probe, "close", MAIN_TITLE)
            status = process.wait(timeout=60)
            check(status == 0, f"the window closes with status 0 (got {status})")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


def main():
    parser = argparse.ArgumentParser()
    modes = parser.add_subparsers(dest="mode", required=True)
    imports = modes.add_parser("imports")
    imports.add_argument("--objdump", required=True)
    imports.add_argument("programs", nargs="+")
    planted = modes.add_parser("planted")
    for name in ("--cli", "--window", "--planted-dll", "--probe", "--wine-run", "--prefix"):
        planted.add_argument(name, required=True)
    args = parser.parse_args()
    if args.mode == "imports":
        check_imports(args)
    else:
        check_planted(args)
    return exit_status(f"windows_dll_search_test {args.mode}: all checks hold")


if __name__ == "__main__":
    sys.exit(main())
