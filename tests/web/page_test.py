#!/usr/bin/python3
"""The offline page in headless chromium, against the Linux kestrune-cli.

  page_test.py --page kestrune.html --cli kestrune-cli --cp932-forms cp932_forms
               [--window-answers window_rule_answers] [CASE...]

One chromium serves every case (a start costs seconds); it has no network and saves downloads
into a fresh folder for each run. CASE names unittest classes or methods (all when none):
  RoundTripTest  files of the command line open in the page and the page's files open with the
                 command line, to the exact bytes under the original names (sizes around the
                 256-byte chunk, a Japanese name, a deadline, a master key recorded); Japanese
                 passwords with either wave dash
  RuleTableTest  the refusals before a run and the mode a selection sets are the window's: the
                 window's logic answers a table of inputs (window_rule_answers), the page must
                 answer each row the same, in both languages
  OutcomeTest    the files the page refuses, each with the command line's own outcome and cause;
                 the window's words for a wrong password and a deadline passed
  TextTest       the page's CP932 form of every Unicode scalar value is the Linux program's; the
                 page's language
  NameTest       file names are shown isolated from the words around them, and the name a file
                 is offered under with a caution that the browser may change it
  NetworkTest    a whole encrypt and decrypt run asks for nothing over the network
Exit status 0 when every case passes.
"""

import argparse
import datetime
import json
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
from pathlib import Path

from command_line import PAGE_OUTCOME_OF_CLI_WORDS, CommandLine
from page_browser import PageBrowser, wait_for_downloads

PASSWORD = "暗号パスワード１"
MASTER_KEY = "マスター鍵２"
# Sizes around the 256-byte chunk, and one past a whole number of the page's pieces.
SIZES = (1, 255, 256, 257, (1 << 20) + 3)

ARGS = None
BROWSER = None
WORK = None


def setUpModule():
    global BROWSER, WORK
    WORK = Path(tempfile.mkdtemp(prefix="kestrune-page-test-"))
    BROWSER = PageBrowser(ARGS.page, record_network=True)


def tearDownModule():
    if BROWSER is not None:
        BROWSER.close()
    if WORK is not None:
        shutil.rmtree(WORK, ignore_errors=True)


def local_day(days_from_today=0):
    return datetime.date.today() + datetime.timedelta(days=days_from_today)


class PageCase(unittest.TestCase):
    """A case with a folder of its own and the command line in a private data folder."""

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix=self.id().rsplit(".", 1)[-1] + "-", dir=WORK))
        self.cli = CommandLine(ARGS.cli, self.folder / "data")
        self.password_file = self.write_password(PASSWORD)
        self.rng = random.Random(self.id())
        self.runs = 0

    def write_password(self, password, name="password.txt"):
        path = self.folder / name
        path.write_text(password + "\n", encoding="utf-8")
        return path

    def make_files(self, folder, sizes_by_name):
        """Random files; returns {name: bytes}."""
        folder.mkdir(parents=True, exist_ok=True)
        made = {}
        for name, size in sizes_by_name.items():
            made[name] = self.rng.randbytes(size)
            (folder / name).write_bytes(made[name])
        return made

    def page_run(self, mode, paths, password, deadline=None, lang="en", expected=None):
        """Loads the page, makes one run and returns ({data-name: data-outcome}, {data-name:
        text}, the run's download folder). With `expected` ({data-name: data-outcome}) the
        outcomes must be exactly those."""
        self.runs += 1
        downloads = self.folder / f"downloads-{self.runs}"
        downloads.mkdir()
        BROWSER.downloads_into(downloads)
        BROWSER.load(lang)
        rows = BROWSER.run(mode, paths, password, deadline)
        outcomes = {name: outcome for name, outcome, _ in rows}
        texts = {name: text for name, _, text in rows}
        self.assertEqual(len(outcomes), len(rows), f"one row per file: {rows}")
        if expected is not None:
            self.assertEqual(outcomes, expected, f"the page's outcomes: {rows}")
        return outcomes, texts, downloads


class RoundTripTest(PageCase):
    def sized_names(self):
        return {f"{size}-bytes.bin": size for size in SIZES}

    def test_command_line_files_open_in_the_page(self):
        plain = self.make_files(self.folder / "plain", self.sized_names())
        plain.update(self.make_files(self.folder / "plain", {"日本語の 名前.txt": 3000}))
        self.cli.convert("encrypt", [self.folder / "plain" / name for name in plain],
                         self.password_file)
        plain.update(self.make_files(self.folder / "plain", {"期限つき.dat": 700}))
        deadline = local_day(10).isoformat()
        self.cli.convert("encrypt", [self.folder / "plain" / "期限つき.dat"], self.password_file,
                         ["--deadline", deadline])
        # Made under a master key: the file's password and the master key both open it.
        keyed = CommandLine(ARGS.cli, self.folder / "keyed-data")
        keyed.set_master_key(MASTER_KEY)
        plain.update(self.make_files(self.folder / "plain", {"鍵つき.bin": 1000}))
        keyed.convert("encrypt", [self.folder / "plain" / "鍵つき.bin"], self.password_file)
        self.assertTrue(self.inspect(self.folder / "plain" / "鍵つき.bin.psw")
                        ["master_key_recorded"])

        sealed = [self.folder / "plain" / (name + ".psw") for name in plain]
        _, _, downloads = self.page_run(
            "decrypt", sealed, PASSWORD,
            expected={path.name: "processed" for path in sealed})
        for name, saved in zip(plain, wait_for_downloads(downloads, list(plain))):
            self.assertEqual(saved.read_bytes(), plain[name], f"{name} as the page saved it")

        _, _, downloads = self.page_run(
            "decrypt", [self.folder / "plain" / "鍵つき.bin.psw"], MASTER_KEY,
            expected={"鍵つき.bin.psw": "processed"})
        [saved] = wait_for_downloads(downloads, ["鍵つき.bin"])
        self.assertEqual(saved.read_bytes(), plain["鍵つき.bin"], "opened by the master key")

    def inspect(self, path):
        result = self.cli.run(["inspect", "--json", path])
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return json.loads(result.stdout.decode().splitlines()[0])

    def open_with_the_command_line(self, sealed_files, plain):
        """Decrypts copies of the page's files with the command line; each must give back its
        plain bytes."""
        opened = self.folder / "opened"
        opened.mkdir(exist_ok=True)
        copies = [Path(shutil.copy(path, opened / path.name)) for path in sealed_files]
        self.cli.convert("decrypt", copies, self.password_file)
        for copy in copies:
            name = copy.name[:-len(".psw")]
            self.assertFalse(copy.exists(), f"{copy.name}: the command line replaced it")
            self.assertEqual((opened / name).read_bytes(), plain[name],
                             f"{name}: the page's file opened by the command line")

    def assert_the_command_lines_bytes(self, sealed_files, plain, options=()):
        """The page's files are byte for byte those the command line makes of the same files
        with the same password and options."""
        made = self.folder / "made-by-the-command-line"
        made.mkdir(exist_ok=True)
        names = [path.name[:-len(".psw")] for path in sealed_files]
        for name in names:
            (made / name).write_bytes(plain[name])
        self.cli.convert("encrypt", [made / name for name in names], self.password_file, options)
        for path in sealed_files:
            self.assertEqual(path.read_bytes(), (made / path.name).read_bytes(),
                             f"{path.name}: the page's file is the command line's")

    def test_page_files_open_with_the_command_line(self):
        plain = self.make_files(self.folder / "plain", self.sized_names())
        plain.update(self.make_files(self.folder / "plain", {"日本語の 名前.txt": 3000}))
        _, _, downloads = self.page_run(
            "encrypt", [self.folder / "plain" / name for name in plain], PASSWORD,
            expected={name: "processed" for name in plain})
        sealed = wait_for_downloads(downloads, [name + ".psw" for name in plain])
        self.assert_the_command_lines_bytes(sealed, plain)
        for path in sealed:
            facts = self.inspect(path)
            self.assertIsNone(facts["deadline"], path.name)
            self.assertFalse(facts["master_key_recorded"], path.name)

        deadline = local_day(30).isoformat()
        plain.update(self.make_files(self.folder / "plain", {"期限つき.dat": 700}))
        _, _, downloads = self.page_run(
            "encrypt", [self.folder / "plain" / "期限つき.dat"], PASSWORD, deadline=deadline,
            expected={"期限つき.dat": "processed"})
        [with_deadline] = wait_for_downloads(downloads, ["期限つき.dat.psw"])
        self.assertEqual(self.inspect(with_deadline)["deadline"], deadline)
        self.assert_the_command_lines_bytes([with_deadline], plain, ["--deadline", deadline])
        self.open_with_the_command_line([*sealed, with_deadline], plain)

    def test_japanese_passwords_with_either_wave_dash(self):
        # U+301C (WAVE DASH) and U+FF5E (FULLWIDTH TILDE) have one CP932 form: a password typed
        # with either opens a file made with the other.
        wave = "波〜パスワード"
        tilde = "波～パスワード"
        for made_with in (wave, tilde):
            with self.subTest(made_with=made_with):
                name = f"made-with-U+{ord(made_with[1]):04X}.txt"
                plain = self.make_files(self.folder / "plain", {name: 500})
                self.cli.convert("encrypt", [self.folder / "plain" / name],
                                 self.write_password(made_with, "wave.txt"))
                for typed in (wave, tilde):
                    _, _, downloads = self.page_run(
                        "decrypt", [self.folder / "plain" / (name + ".psw")], typed,
                        expected={name + ".psw": "processed"})
                    [saved] = wait_for_downloads(downloads, [name])
                    self.assertEqual(saved.read_bytes(), plain[name],
                                     f"typed with U+{ord(typed[1]):04X}")


# Moves the page's clock `days` ahead. The page reads the date only through JavaScript's Date
# (the bridge's today() and emscripten's clock calls both end in Date.now() or new Date()), so a
# Date put in place before any of the page's own scripts runs moves the page's clock alone: the
# system's clock, and so the command line that makes the file, stays where it is. A time zone
# override would move the date by a day at most, and not past a deadline on every run.
SHIFTED_CLOCK = """
(() => {
  const shift = %d * 24 * 60 * 60 * 1000;
  const SystemDate = Date;
  class ShiftedDate extends SystemDate {
    constructor(...args) {
      if (args.length === 0) super(SystemDate.now() + shift); else super(...args);
    }
    static now() { return SystemDate.now() + shift; }
  }
  globalThis.Date = ShiftedDate;
})();
"""


# Makes the browser refuse to keep output past its first `kept` Blobs made from bytes, as
# chromium does past its limit on a page's blob memory (about 512 MiB here): the Blob is made,
# but its bytes cannot be read back, and a download of it saves nothing. Reads of the picked
# files (slices of a File) go on as before.
BLOB_MEMORY_LIMIT = """
(() => {
  const kept = %d;
  const systemSlice = Blob.prototype.slice;
  let made = 0;
  Blob.prototype.slice = function (...args) {
    const part = systemSlice.apply(this, args);
    if (this instanceof File || ++made <= kept) return part;
    part.arrayBuffer = () => Promise.reject(
        new DOMException('The requested file could not be read', 'NotReadableError'));
    return part;
  };
})();
"""


# Sets a box's value as a script would and announces it as typing would (a zero byte cannot be
# typed, and a date box takes keys in the browser's locale's order).
SET_BOX = """
  const [selector, value] = arguments;
  const box = document.querySelector(selector);
  box.value = value;
  box.dispatchEvent(new Event('input', {bubbles: true}));
  box.dispatchEvent(new Event('change', {bubbles: true}));
  return box.value;"""


class RuleTableTest(PageCase):
    def window_answers(self):
        if ARGS.window_answers is None:
            self.skipTest("this build has no window (window_rule_answers)")
        printed = subprocess.run([ARGS.window_answers], capture_output=True, check=True,
                                 timeout=300).stdout.decode()
        return [json.loads(line) for line in printed.splitlines()]

    def page_answer(self, row):
        """The row's inputs given to a freshly loaded page: its #message after the run button,
        or, for a row with no mode pressed, the mode the selections left."""
        BROWSER.load(row["lang"])
        for selection in row["selections"]:
            paths = []
            for name in selection:
                (self.folder / name).write_bytes(b"x")
                paths.append(str(self.folder / name))
            BROWSER.element("#files").send_keys("\n".join(paths))
        if row["mode"] is None:
            return BROWSER.driver.execute_script("return document.body.dataset.mode;")
        BROWSER.element(f"#mode-{row['mode']}").click()
        typed = BROWSER.driver.execute_script(SET_BOX, "#password", row["password"])
        self.assertEqual(typed, row["password"], "the box holds the password as set")
        if row["deadline"] is not None:
            BROWSER.driver.execute_script(SET_BOX, "#deadline", row["deadline"])
        BROWSER.downloads_into(self.folder)
        BROWSER.press_run()
        return BROWSER.driver.execute_script(
            "return document.querySelector('#message').textContent;")

    def test_the_pages_refusals_and_mode_rule_are_the_windows(self):
        rows = self.window_answers()
        self.assertEqual({row["lang"] for row in rows}, {"ja", "en"})
        for row in rows:
            with self.subTest(case=row["case"], lang=row["lang"]):
                self.assertNotEqual(row["window"], "", "the window answers every row")
                self.assertEqual(self.page_answer(row), row["window"], row)


class OutcomeTest(PageCase):
    def test_empty_file_is_skipped(self):
        self.make_files(self.folder / "plain", {"empty.txt": 0})
        self.page_run("encrypt", [self.folder / "plain" / "empty.txt"], PASSWORD,
                      expected={"empty.txt": "skipped"})

    def test_refused_files_have_the_command_lines_outcome_and_cause(self):
        damaged = self.make_files(self.folder / "plain", {"cut-body.txt": 1000,
                                                          "cut-last-block.txt": 1000,
                                                          "cut-header.txt": 1000,
                                                          "grown.txt": 1000})
        self.cli.convert("encrypt", [self.folder / "plain" / name for name in damaged],
                         self.password_file)
        sealed = {name: self.folder / "plain" / (name + ".psw") for name in damaged}
        sealed["cut-body.txt"].write_bytes(sealed["cut-body.txt"].read_bytes()[:600])
        sealed["cut-last-block.txt"].write_bytes(sealed["cut-last-block.txt"].read_bytes()[:-16])
        sealed["cut-header.txt"].write_bytes(sealed["cut-header.txt"].read_bytes()[:40])
        sealed["grown.txt"].write_bytes(sealed["grown.txt"].read_bytes() + b"\0")
        self.make_files(self.folder / "plain", {"other-password.txt": 1000,
                                                "other-header-key.txt": 1000})
        self.cli.convert("encrypt", [self.folder / "plain" / "other-password.txt"],
                         self.write_password("他のパスワード", "other.txt"))
        CommandLine(ARGS.cli, self.folder / "data", header_key="Zqxwvupt").convert(
            "encrypt", [self.folder / "plain" / "other-header-key.txt"], self.password_file)
        for name in ("other-password.txt", "other-header-key.txt"):
            sealed[name] = self.folder / "plain" / (name + ".psw")

        expected_outcomes = {}
        causes = {}
        for name, path in sealed.items():
            words, cause = self.cli.refusal(path, PASSWORD)
            self.assertIn(words, PAGE_OUTCOME_OF_CLI_WORDS, f"{name}: {words}: {cause}")
            self.assertNotEqual(cause, "", f"{name}: the command line names a cause")
            expected_outcomes[path.name] = PAGE_OUTCOME_OF_CLI_WORDS[words]
            causes[path.name] = cause
        outcomes, texts, downloads = self.page_run("decrypt", list(sealed.values()), PASSWORD)
        self.assertEqual(outcomes, expected_outcomes, "the command line's outcomes")
        for name, cause in causes.items():
            self.assertIn(cause, texts[name], f"{name}: the command line's cause")
        self.assertEqual(sorted(p.name for p in downloads.iterdir()), [], "nothing saved")

    def test_an_output_the_browser_cannot_keep_is_a_write_error_and_never_saved(self):
        # 33 MiB: three Blobs of output (the page gathers 16 MiB in each); the browser keeps the
        # first alone.
        self.make_files(self.folder / "plain", {"large.bin": 33 << 20})
        limited = BROWSER.cdp("Page.addScriptToEvaluateOnNewDocument",
                              {"source": BLOB_MEMORY_LIMIT % 1})
        try:
            _, texts, downloads = self.page_run("encrypt", [self.folder / "plain" / "large.bin"],
                                                PASSWORD, expected={"large.bin": "error"})
        finally:
            BROWSER.cdp("Page.removeScriptToEvaluateOnNewDocument",
                        {"identifier": limited["identifier"]})
        self.assertIn("could not keep the output", texts["large.bin"])
        self.assertRegex(BROWSER.body_text(), re.compile(r"Write errors\D{0,8}1"))
        time.sleep(1)
        self.assertEqual(sorted(p.name for p in downloads.iterdir()), [], "nothing saved")

    def test_wrong_password_in_the_windows_words(self):
        self.make_files(self.folder / "plain", {"文書.txt": 300})
        self.cli.convert("encrypt", [self.folder / "plain" / "文書.txt"], self.password_file)
        self.page_run("decrypt", [self.folder / "plain" / "文書.txt.psw"], "違うパスワード",
                      lang="ja", expected={"文書.txt.psw": "wrong-password"})
        self.assertRegex(BROWSER.body_text(), re.compile(r"認証誤り\D{0,8}1"))

    def test_deadline_passed_by_the_pages_clock(self):
        self.make_files(self.folder / "plain", {"期限.txt": 300})
        self.cli.convert("encrypt", [self.folder / "plain" / "期限.txt"], self.password_file,
                         ["--deadline", local_day(0).isoformat()])
        shifted = BROWSER.cdp("Page.addScriptToEvaluateOnNewDocument",
                              {"source": SHIFTED_CLOCK % 3})
        try:
            BROWSER.load("ja")
            self.assertEqual(
                BROWSER.driver.execute_script("return window.KestrunePage.core.today();"),
                local_day(3).strftime("%Y%m%d"), "the page's clock is three days ahead")
            self.page_run("decrypt", [self.folder / "plain" / "期限.txt.psw"], PASSWORD,
                          lang="ja", expected={"期限.txt.psw": "expired"})
        finally:
            BROWSER.cdp("Page.removeScriptToEvaluateOnNewDocument",
                        {"identifier": shifted["identifier"]})
        self.assertRegex(BROWSER.body_text(), re.compile(r"期限切れ\D{0,8}1"))


class TextTest(PageCase):
    def test_cp932_forms_are_the_linux_programs(self):
        linux = subprocess.run([ARGS.cp932_forms], capture_output=True, check=True,
                               timeout=300).stdout.decode("ascii").splitlines()
        self.assertEqual(len(linux), 0x110000 - 0x800, "one line per scalar value")
        BROWSER.load("en")
        page = BROWSER.driver.execute_script("""
            const core = window.KestrunePage.core;
            const hex = (bytes) =>
                Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
            const lines = [];
            for (let value = 0; value <= 0x10FFFF; ++value) {
              if (value >= 0xD800 && value <= 0xDFFF) continue;
              const form = core.cp932(String.fromCodePoint(value));
              lines.push(value.toString(16).toUpperCase().padStart(4, '0') + ' ' +
                         (form === null ? '-' : hex(form)));
            }
            return lines.join('\\n');""").split("\n")
        self.assertEqual(len(page), len(linux))
        differences = [f"page {p!r}, Linux {l!r}" for p, l in zip(page, linux) if p != l]
        self.assertEqual(differences[:20], [], f"{len(differences)} values differ")
        self.assertIn("301C 8160", linux, "the wave dash has its CP932 form")

    def test_language_from_the_address(self):
        self.make_files(self.folder / "plain", {"a.txt": 10, "b.txt": 10})
        self.page_run("encrypt", [self.folder / "plain" / "a.txt"], "pw", lang="en",
                      expected={"a.txt": "processed"})
        english = BROWSER.body_text()
        self.assertEqual(BROWSER.driver.execute_script("return document.documentElement.lang;"),
                         "en")
        self.assertIn("Processed", english)
        self.assertNotRegex(english, r"[\u3040-\u30ff\u4e00-\u9fff\uff00-\uffef]",
                            "no Japanese word in English")
        self.page_run("encrypt", [self.folder / "plain" / "b.txt"], "pw", lang="ja",
                      expected={"b.txt": "processed"})
        self.assertEqual(BROWSER.driver.execute_script("return document.documentElement.lang;"),
                         "ja")
        self.assertIn("処理件数", BROWSER.body_text())


# Where a row of #results shows a name: the innermost element holding exactly that text, whether
# it is isolated from the text around it (a <bdi>, or computed unicode-bidi: isolate), and the
# row's words.
NAME_IN_ROW = """
  const [name, saved] = arguments;
  const row = document.querySelector('#results').children[0];
  const holder = (text) => Array.from(row.querySelectorAll('*')).find(
      (node) => node.children.length === 0 && node.textContent === text);
  const isolated = (node) => node !== undefined &&
      (node.localName === 'bdi' || getComputedStyle(node).unicodeBidi === 'isolate');
  const words = row.querySelector('.words');
  return {name: isolated(holder(name)), saved: isolated(holder(saved)),
          savedInWords: holder(saved) !== undefined && words.contains(holder(saved)),
          words: words.textContent};"""


class NameTest(PageCase):
    def test_names_are_isolated_and_the_offered_name_carries_a_caution(self):
        # U+202E (RIGHT-TO-LEFT OVERRIDE) and U+2067 (RIGHT-TO-LEFT ISOLATE), never closed: in
        # the line's own text they would turn the words after the name around, and "‮fdp.exe"
        # reads as "exe.pdf".
        name = "invoice‮fdp.exe ⁧x"
        self.make_files(self.folder / "plain", {name: 100})
        for lang, caution in (("en", "(the browser may change the name)"),
                              ("ja", "（名前はブラウザが変えることがあります）")):
            with self.subTest(lang=lang):
                _, texts, downloads = self.page_run("encrypt", [self.folder / "plain" / name],
                                                    PASSWORD, lang=lang,
                                                    expected={name: "processed"})
                shown = BROWSER.driver.execute_script(NAME_IN_ROW, name, name + ".psw")
                self.assertTrue(shown["name"], f"the picked name is isolated: {texts}")
                self.assertTrue(shown["saved"], f"the offered name is isolated: {shown}")
                self.assertTrue(shown["savedInWords"], shown)
                self.assertIn(name + ".psw", shown["words"])
                self.assertTrue(shown["words"].endswith(caution), shown["words"])
                # Saved under whatever name the browser chose.
                deadline = time.monotonic() + 60
                while not any(not path.name.endswith(".crdownload")
                              for path in downloads.iterdir()):
                    self.assertLess(time.monotonic(), deadline, "nothing saved")
                    time.sleep(0.05)


class NetworkTest(PageCase):
    def test_a_whole_run_asks_for_nothing_over_the_network(self):
        BROWSER.network_events()  # what earlier cases left
        plain = self.make_files(self.folder / "plain", {"net.bin": 5000})
        _, _, downloads = self.page_run("encrypt", [self.folder / "plain" / "net.bin"], PASSWORD,
                                        expected={"net.bin": "processed"})
        [sealed] = wait_for_downloads(downloads, ["net.bin.psw"])
        _, _, downloads = self.page_run("decrypt", [sealed], PASSWORD,
                                        expected={"net.bin.psw": "processed"})
        [opened] = wait_for_downloads(downloads, ["net.bin"])
        self.assertEqual(opened.read_bytes(), plain["net.bin"])
        requests = [event["params"]["request"]["url"] for event in BROWSER.network_events()
                    if event["method"] == "Network.requestWillBeSent"]
        page = BROWSER.page_url
        self.assertTrue(any(url.startswith(page) for url in requests),
                        f"the page's own load is recorded: {requests}")
        # data: and blob: addresses are read from memory, never from a network (chromium's own
        # date box draws its calendar icon from a data: image).
        others = [url for url in requests
                  if urllib.parse.urlsplit(url)._replace(query="", fragment="").geturl() != page
                  and urllib.parse.urlsplit(url).scheme not in ("data", "blob")]
        self.assertEqual(others, [], "requests besides the page's own load")


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--cp932-forms", required=True)
    parser.add_argument("--window-answers")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
