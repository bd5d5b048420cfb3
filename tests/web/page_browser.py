"""Headless chromium driving the offline page through its handles.

One PageBrowser is one chromium (started through /usr/bin/chromedriver) with no network: every
request is failed by DevTools' offline emulation, and a proxy that leads nowhere catches
anything that would slip past it. Its downloads go to a folder the caller names for each run,
several in a row without asking. The page is loaded from its file:// URL and driven through the
handles it promises to scripts: the mode buttons, #files, #password, #deadline, #run, #results
with each file's data-name and data-outcome, document.body.dataset.state and
window.KestrunePage. Used by the browser tests and by the page's benchmark.
"""

import json
import os
import time
import urllib.parse
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# Where a request that escaped the offline emulation would go: the discard port of this machine,
# with nothing listening behind it.
NOWHERE_PROXY = "http://127.0.0.1:9"


class PageError(AssertionError):
    """The page did not do what its handles promise (no ready core, a run that never ends)."""


class PageBrowser:
    def __init__(self, page_path, record_network=False):
        self.page_path = Path(page_path).resolve()
        self.page_url = self.page_path.as_uri()
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--disable-dev-shm-usage", f"--proxy-server={NOWHERE_PROXY}",
                         "--proxy-bypass-list=<-loopback>", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--window-size=1200,900"):
            options.add_argument(argument)
        options.add_experimental_option("prefs", {
            "download.prompt_for_download": False,
            "download.directory_upgrade": True,
            "safebrowsing.enabled": False,
            # Several downloads from one page in a row, without the question that would
            # otherwise hold the second and later ones.
            "profile.default_content_setting_values.automatic_downloads": 1,
        })
        if record_network:
            options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
            options.add_experimental_option("perfLoggingPrefs", {"enableNetwork": True,
                                                                 "enablePage": False})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_script_timeout(300)
        self.cdp("Network.enable", {})
        self.cdp("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

    def close(self):
        self.driver.quit()

    def cdp(self, command, parameters):
        return self.driver.execute_cdp_cmd(command, parameters)

    def chromedriver_pid(self):
        return self.driver.service.process.pid

    def downloads_into(self, folder):
        """Downloads from now on are saved into `folder` without asking."""
        self.cdp("Browser.setDownloadBehavior", {"behavior": "allow",
                                                 "downloadPath": str(folder)})

    def network_events(self):
        """The DevTools network events recorded since the last call (record_network only)."""
        events = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"].startswith("Network."):
                events.append(message)
        return events

    def load(self, lang=None):
        """Loads the page (with ?lang= when given) and waits for its core."""
        url = self.page_url
        if lang is not None:
            url += "?" + urllib.parse.urlencode({"lang": lang})
        self.driver.get(url)
        error = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const wait = (tries) => {
              if (window.KestrunePage && window.KestrunePage.ready) {
                window.KestrunePage.ready.then(() => done(null), (e) => done(String(e)));
              } else if (tries > 0) {
                setTimeout(() => wait(tries - 1), 50);
              } else {
                done('window.KestrunePage.ready never appeared');
              }
            };
            wait(400);""")
        if error is not None:
            raise PageError(f"the page's core did not load: {error}")
        self.wait_for_state("ready", 30)

    def state(self):
        return self.driver.execute_script("return document.body.dataset.state;")

    def wait_for_state(self, wanted, seconds):
        deadline = time.monotonic() + seconds
        while True:
            state = self.state()
            if state == wanted:
                return
            if time.monotonic() > deadline:
                raise PageError(f"the page's state is {state!r}, not {wanted!r}, after {seconds} s")
            time.sleep(0.05)

    def element(self, selector):
        return self.driver.find_element(By.CSS_SELECTOR, selector)

    def run(self, mode, paths, password, deadline=None, timeout=120):
        """One run as a person makes it: the choices (see choose), the run button. Returns once
        the page says it is done: a list of (data-name, data-outcome, text) for the children of
        #results."""
        self.choose(mode, paths, password, deadline)
        return self.press_run(timeout)

    def choose(self, mode, paths, password, deadline=None):
        """The files, the mode, the password (typed) and the deadline (encrypt mode;
        'YYYY-MM-DD' or None). The mode is chosen after the files, in case picking them
        suggests one."""
        self.element("#files").send_keys("\n".join(str(Path(path).resolve()) for path in paths))
        self.element(f"#mode-{mode}").click()
        password_box = self.element("#password")
        password_box.clear()
        password_box.send_keys(password)
        if deadline is not None:
            # A date input takes keys in the browser's locale's order; its value is the same
            # everywhere, set as a script would and announced as typing would.
            self.driver.execute_script("""
                const box = document.querySelector('#deadline');
                box.value = arguments[0];
                box.dispatchEvent(new Event('input', {bubbles: true}));
                box.dispatchEvent(new Event('change', {bubbles: true}));""", deadline)

    def press_run(self, timeout=120):
        self.element("#run").click()
        self.wait_for_state("done", timeout)
        return self.results()

    def results(self):
        return [tuple(row) for row in self.driver.execute_script("""
            return Array.from(document.querySelector('#results').children).map(
                (row) => [row.dataset.name, row.dataset.outcome, row.textContent]);""")]

    def body_text(self):
        return self.driver.execute_script("return document.body.innerText;")


def wait_for_downloads(folder, names, timeout=120):
    """Waits until every name in `names` lies complete in `folder` (no download of chromium's
    still going on); returns their paths."""
    folder = Path(folder)
    deadline = time.monotonic() + timeout
    while True:
        present = set(os.listdir(folder)) if folder.exists() else set()
        going_on = [name for name in present if name.endswith(".crdownload")]
        if not going_on and all(name in present for name in names):
            return [folder / name for name in names]
        if time.monotonic() > deadline:
            raise PageError(f"downloads {sorted(names)} not complete after {timeout} s: "
                            f"the folder holds {sorted(present)}")
        time.sleep(0.05)
