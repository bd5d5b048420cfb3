#!/usr/bin/python3
"""The offline page's speed and memory: one file encrypted and then decrypted through the page
in headless chromium, as a person would (the file picked, the password typed, the run button),
the result saved as a download.

  tools/web /tmp/page                       # builds kestrune.html
  /usr/bin/python3 bench/web/page_bench.py --page /tmp/page/kestrune.html            # 256 MiB
  /usr/bin/python3 bench/web/page_bench.py --page /tmp/page/kestrune.html --size 1024  # 1 GiB

(Debian's python3, for its selenium; chromium and chromium-driver from tools/install-deps.)
For each direction it prints the time from the run button to the page's `done`, the speed in
MB/s (10^6 bytes of the plain file a second), the time until the download is whole on disk,
and the peak resident memory (VmHWM) of the page's renderer process and of chromium's browser
process (which holds the downloads' blobs). Each direction has a chromium of its own, so that
each peak is that direction's. The decrypted download is checked against the original.
Last, the engine alone in the page on up to 256 MiB already in memory (no file read, no
download), to tell the engine's speed from the page's.
Targets: decrypt 150 MB/s, encrypt 100 MB/s, the renderer's peak under 300 MB for 1 GiB.
Files go to --work (default: a temporary folder, removed afterwards); a 1 GiB run needs about
3 GiB free there.
"""

import argparse
import filecmp
import os
import shutil
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "web"))
from page_browser import PageBrowser, PageError, wait_for_downloads  # noqa: E402

PASSWORD = "bench-password"
TARGET_MB_PER_S = {"encrypt": 100, "decrypt": 150}
TARGET_PEAK_MB_FOR_1_GIB = 300
# A download that has not appeared this long after the page said the file was processed was
# lost (a 256 MiB one lands within a second or two).
SAVE_TIMEOUT_S = 120


def children_of():
    """{pid: [child pids]} for every process now running."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    return children


def descendants(root):
    tree = children_of()
    found, pending = [], [root]
    while pending:
        pid = pending.pop()
        for child in tree.get(pid, []):
            found.append(child)
            pending.append(child)
    return found


def command_line_of(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            return cmdline.read().split(b"\0")
    except OSError:
        return []


def peak_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def chromium_peaks(browser):
    """(the largest peak of a page's renderer process, the browser process's peak), in KiB.
    Chromium rewrites its processes' titles: each one's arguments are one string."""
    renderer, main = 0, 0
    for pid in descendants(browser.chromedriver_pid()):
        arguments = b" ".join(command_line_of(pid))
        if b"chromium" not in arguments:
            continue
        if b"--type=renderer" in arguments and b"--top-chrome-webui" not in arguments:
            renderer = max(renderer, peak_kib(pid))
        elif b"--type=" not in arguments:
            main = max(main, peak_kib(pid))
    return renderer, main


# The engine alone inside the page, on bytes already in memory: the page's core fed pieces of
# core.maxPiece (the most it takes at once), with no file read and no download. Resolves to
# [seconds to encrypt, seconds to decrypt, whether the bytes came back].
CORE_ONLY = """
const [mebibytes, done] = arguments;
const core = window.KestrunePage.core;
const size = mebibytes * 1024 * 1024;
const plain = new Uint8Array(size);
for (let i = 0; i < size; i += 65536) crypto.getRandomValues(plain.subarray(i, i + 65536));
const password = core.cp932('bench-password');
const drain = (conversion, input) => {
  const out = [];
  for (let at = 0; at < input.length; at += core.maxPiece) {
    out.push(conversion.put(input.subarray(at, Math.min(at + core.maxPiece, input.length))));
  }
  out.push(conversion.finish());
  const failed = out.includes(null) ? conversion.result('en').line : null;
  conversion.close();
  if (failed !== null) throw new Error(failed);
  return out;
};
try {
  let started = performance.now();
  const encryption = core.encrypt(size, null, password);
  const header = encryption.header;
  const sealedPieces = drain(encryption, plain);
  const encryptSeconds = (performance.now() - started) / 1000;
  const sealedLength = sealedPieces.reduce((sum, piece) => sum + piece.length, 0);
  const sealed = new Uint8Array(sealedLength);
  let offset = 0;
  for (const piece of sealedPieces) { sealed.set(piece, offset); offset += piece.length; }
  started = performance.now();
  const decryption = core.decrypt(header, core.headerBytes + sealedLength, password, core.today());
  const openedPieces = drain(decryption, sealed);
  const decryptSeconds = (performance.now() - started) / 1000;
  let at = 0, same = true;
  for (const piece of openedPieces) {
    for (let i = 0; i < piece.length && same; ++i) same = piece[i] === plain[at + i];
    at += piece.length;
  }
  done([encryptSeconds, decryptSeconds, same && at === size]);
} catch (failure) {
  done(String(failure));
}
"""


def core_only(page, mebibytes):
    browser = PageBrowser(page)
    try:
        browser.load("en")
        result = browser.driver.execute_async_script(CORE_ONLY, mebibytes)
    finally:
        browser.close()
    if not isinstance(result, list) or not result[2]:
        raise SystemExit(f"the core alone: {result}")
    size = mebibytes * 1024 * 1024
    print(f"the core alone on {mebibytes} MiB in memory: encrypt {size / result[0] / 1e6:.0f} "
          f"MB/s, decrypt {size / result[1] / 1e6:.0f} MB/s", flush=True)


def one_direction(page, mode, source, downloads, output_name, timeout, size_of_plain):
    browser = PageBrowser(page)
    try:
        browser.downloads_into(downloads)
        browser.load("en")
        browser.choose(mode, [source], PASSWORD)
        started = time.monotonic()
        rows = browser.press_run(timeout)
        done = time.monotonic() - started
        if [outcome for _, outcome, _ in rows] != ["processed"]:
            raise SystemExit(f"{mode}: the page says {rows}")
        try:
            [output] = wait_for_downloads(downloads, [output_name], SAVE_TIMEOUT_S)
            saved = f"saved after {time.monotonic() - started:.2f} s"
        except PageError:
            output = None
            saved = f"NOT SAVED: no download {SAVE_TIMEOUT_S} s after the page said it was"
        renderer, main = chromium_peaks(browser)
    finally:
        browser.close()
    size = size_of_plain
    speed = size / done / 1e6
    print(f"{mode}: {done:.2f} s to done, {speed:.0f} MB/s (target {TARGET_MB_PER_S[mode]}), "
          f"{saved}; peak memory: renderer {renderer * 1024 / 1e6:.0f} MB, "
          f"browser process {main * 1024 / 1e6:.0f} MB", flush=True)
    return output, renderer


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True, help="the built kestrune.html")
    parser.add_argument("--size", type=int, default=256, help="the file's size in MiB")
    parser.add_argument("--work", help="where the files go (default: a temporary folder)")
    args = parser.parse_args()

    work = Path(tempfile.mkdtemp(prefix="kestrune-page-bench-", dir=args.work))
    try:
        source = work / "plain.bin"
        with open(source, "wb") as plain:
            for _ in range(args.size):
                plain.write(os.urandom(1 << 20))
        timeout = max(300, args.size)
        print(f"{args.size} MiB through {args.page}", flush=True)
        size = source.stat().st_size
        sealed, encrypt_peak = one_direction(args.page, "encrypt", source, work / "sealed",
                                             "plain.bin.psw", timeout, size)
        if sealed is None:
            raise SystemExit("the encrypted file was not saved: nothing to decrypt")
        opened, decrypt_peak = one_direction(args.page, "decrypt", sealed, work / "opened",
                                             "plain.bin", timeout, size)
        if opened is None:
            raise SystemExit("the decrypted file was not saved")
        if not filecmp.cmp(source, opened, shallow=False):
            raise SystemExit("the decrypted file differs from the original")
        core_only(args.page, min(args.size, 256))
        if args.size == 1024:
            peak = max(encrypt_peak, decrypt_peak) * 1024 / 1e6
            print(f"1 GiB: renderer peak {peak:.0f} MB (target under "
                  f"{TARGET_PEAK_MB_FOR_1_GIB} MB)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
