// The offline page: the window's controls in a browser, over the core compiled to WebAssembly
// (core_bridge.js). Files are read in pieces, converted in memory and handed back as downloads;
// nothing leaves the browser. This script keeps the page's elements, the file streams and the
// downloads; the rules and words of a run (the mode a selection asks for, the refusals before a
// run, each file's line, the summary) are the core's, and the controls' words come from the
// catalogue through core.texts().
//
// For scripts and tests: window.KestrunePage = {ready, core}, and document.body.dataset.state
// goes loading -> ready -> running -> done (done again after every run or refusal).
'use strict';

(function () {
  // Output is gathered into Blobs of this size: the browser makes larger Blobs faster (16 MiB
  // ones about twice as fast as 1 MiB ones), and the page holds at most one such piece.
  const kOutputPieceBytes = 16 * 1024 * 1024;
  // An object URL stays alive this long after its download began, then is revoked.
  const kUrlLifetimeMs = 60 * 1000;

  const page = {
    core: null,
    language: 'ja',
    texts: null,  // the page's words in its language
    mode: 'encrypt',
    modeChosen: false,  // a mode button was pressed: the selection no longer picks the mode
    files: [],
    busy: false,
  };

  function element(id) {
    return document.getElementById(id);
  }

  function setState(state) {
    document.body.dataset.state = state;
  }

  // ?lang=ja or ?lang=en; otherwise Japanese for a Japanese browser, English for any other.
  function chooseLanguage() {
    const asked = new URLSearchParams(window.location.search).get('lang');
    if (asked === 'ja' || asked === 'en') return asked;
    return (navigator.language || '').toLowerCase().startsWith('ja') ? 'ja' : 'en';
  }

  function text(key, values) {
    const words = page.texts[key];
    return values ? page.core.formatText(words, values) : words;
  }

  // 1234567 -> "1,234,567".
  function thousands(count) {
    return String(count).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  }

  function isPsw(name) {
    return page.core.isProtectedName(name);
  }

  // The size of a .psw file's header: decryption takes it apart from the rest.
  function headSize(file) {
    return Math.min(page.core.headerBytes, file.size);
  }

  // ---- The words on the controls and the mode ----

  function showTexts() {
    document.documentElement.lang = page.language;
    document.title = text('title');
    for (const node of document.querySelectorAll('[data-text]')) {
      node.textContent = text(node.dataset.text);
    }
  }

  function setMode(mode) {
    if (page.busy) return;
    page.mode = mode;
    const encrypting = mode === 'encrypt';
    document.body.dataset.mode = mode;
    element('mode-encrypt').setAttribute('aria-pressed', String(encrypting));
    element('mode-decrypt').setAttribute('aria-pressed', String(!encrypting));
    const caption = element('password-caption');
    caption.dataset.text = encrypting ? 'encryptCaption' : 'decryptCaption';
    caption.textContent = text(caption.dataset.text);
    enableControls();
  }

  function setBusy(busy) {
    page.busy = busy;
    enableControls();
  }

  // Nothing can be changed during a run; the generator and the deadline serve encryption only.
  function enableControls() {
    for (const id of ['mode-encrypt', 'mode-decrypt', 'files', 'password', 'run', 'inspect']) {
      element(id).disabled = page.busy;
    }
    const encryptOnly = page.busy || page.mode !== 'encrypt';
    element('generate').disabled = encryptOnly;
    element('deadline').disabled = encryptOnly;
    document.body.classList.toggle('busy', page.busy);
  }

  // ---- What is shown of a run ----

  function clearOutput() {
    element('message').textContent = '';
    element('summary').textContent = '';
    element('results').replaceChildren();
    element('inspection').replaceChildren();
    setBars(0, 0);
  }

  function showMessage(words) {
    element('message').textContent = words;
  }

  function setBars(fileShare, allShare) {
    element('file-bar').value = fileShare;
    element('all-bar').value = allShare;
  }

  // A new selection, handed to the core. Until a mode button is pressed, the mode follows the
  // mode the selection asks for (the window's rule: only .psw files mean decryption, only other
  // files encryption, and a mix leaves the mode as it is).
  function takeFiles(files) {
    if (page.busy) return;
    page.files = Array.from(files);
    element('file-count').value = thousands(page.files.length);
    clearOutput();
    const mode = page.core.select(page.files.map((file) => file.name));
    if (!page.modeChosen && mode !== null) setMode(mode);
  }

  function chooseMode(mode) {
    if (page.busy) return;
    page.modeChosen = true;
    setMode(mode);
  }

  // A file's name, isolated from the text around it: its bidirectional controls and
  // right-to-left letters neither reorder the words beside it nor show another name.
  function isolatedName(name, className) {
    const isolated = document.createElement('bdi');
    isolated.className = className;
    isolated.textContent = name;
    return isolated;
  }

  // `words` with their {name} as an isolated name (`className`).
  function wordsWithName(words, name, className) {
    const [before, ...after] = words.split('{name}');
    return [before, isolatedName(name, className), after.join('{name}')];
  }

  // One line per file of the run, with the handles scripts read: data-name, data-outcome.
  function addResultRow(file) {
    const row = document.createElement('li');
    row.dataset.name = file.name;
    row.dataset.outcome = 'working';
    const name = isolatedName(file.name, 'name');
    const words = document.createElement('span');
    words.className = 'words';
    row.append(name, ' ', words);
    element('results').append(row);
    return row;
  }

  // A file's result from the core: its data-outcome and its line, which for a file offered as a
  // download names the name it was offered under (result.savedAs).
  function finishRow(row, result) {
    row.dataset.outcome = result.outcome;
    const words = row.querySelector('.words');
    if (result.offered) {
      // The name offered: the browser may save under another (a file of that name exists).
      words.replaceChildren(...wordsWithName(result.line, result.savedAs, 'saved-name'));
    } else {
      words.textContent = result.line;
    }
  }

  // ---- Saving ----

  // Offers the pieces as one download named `name`; the pieces are small Blobs, so the whole
  // output is never one array in the page's memory.
  function save(pieces, name) {
    const url = URL.createObjectURL(new Blob(pieces, {type: 'application/octet-stream'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), kUrlLifetimeMs);
  }

  // ---- Keeping the output ----

  // Why a file was converted but cannot be saved: the browser did not keep its output.
  class OutputNotKept extends Error {}

  // The output of one file, as pieces the browser keeps. A browser keeps a download's bytes in
  // memory of its own, up to a limit (in chromium about 512 MiB for the whole page): past it, a
  // new Blob is made all the same, but its bytes cannot be read, and a download of it saves
  // nothing. So each piece is read back (one byte) while the next is converted, and a file
  // whose output the browser did not keep is an error, never "saved as".
  class KeptOutput {
    constructor() {
      this.pieces = [];
      this.checks = [];
      this.failure = null;  // the first piece's failure to be read back
      this.gathered = new Uint8Array(kOutputPieceBytes);
      this.filled = 0;
    }
    add(bytes) {
      for (let at = 0; at < bytes.length;) {
        const taken = Math.min(bytes.length - at, this.gathered.length - this.filled);
        this.gathered.set(bytes.subarray(at, at + taken), this.filled);
        this.filled += taken;
        at += taken;
        if (this.filled === this.gathered.length) this.keepGathered();
      }
    }
    // The gathered bytes as a Blob of their own (which copies them), read back meanwhile.
    keepGathered() {
      if (this.filled === 0) return;
      const piece = new Blob([this.gathered.subarray(0, this.filled)]);
      this.filled = 0;
      this.pieces.push(piece);
      this.checks.push(piece.slice(0, 1).arrayBuffer().catch((failure) => {
        this.failure = this.failure || failure;
      }));
    }
    // Throws OutputNotKept as soon as a piece is known not to be kept.
    throwIfLost() {
      if (this.failure === null) return;
      throw new OutputNotKept(
          text('outputNotKept') + ' (' + (this.failure.name || this.failure) + ')');
    }
    // Every piece kept and read back, or OutputNotKept.
    async whole() {
      this.keepGathered();
      await Promise.all(this.checks);
      this.throwIfLost();
      return this.pieces;
    }
    // The gathered bytes (plain text when decrypting) wiped.
    clear() {
      this.gathered.fill(0);
      this.filled = 0;
    }
  }

  // ---- Reading and converting ----

  async function readBytes(file, start, end) {
    return new Uint8Array(await file.slice(start, end).arrayBuffer());
  }

  // Feeds `conversion` the bytes of `file` from `start` on as the browser's stream of the file
  // brings them (it reads ahead while a piece is converted), adding the output to `output` (a
  // KeptOutput); `progress(bytesDone)` after each piece. Stops at the first piece the
  // conversion refuses (its outcome then says why).
  async function feed(conversion, file, start, output, progress) {
    const reader = file.slice(start).stream().getReader();
    let ended = false;
    try {
      let taken = start;
      for (;;) {
        const {done, value} = await reader.read();
        if (done) break;
        const converted = conversion.put(value);
        if (converted === null) return false;
        output.add(converted);
        output.throwIfLost();
        taken += value.length;
        progress(taken);
      }
      ended = true;
    } finally {
      if (!ended) reader.cancel().catch(() => {});
    }
    const last = conversion.finish();
    if (last === null) return false;
    output.add(last);
    return true;
  }

  // Runs one conversion made by `open` to its end and offers its output; its result (counted
  // into the run) whatever happens. A file the browser did not read, or whose output it did not
  // keep, ends as the core's read or write error.
  async function convert(file, open, start, outputName, progress) {
    let conversion = null;
    let output = null;
    try {
      conversion = await open();
      output = new KeptOutput();
      if (conversion.header) output.add(conversion.header);
      if (conversion.outcome === null && await feed(conversion, file, start, output, progress)) {
        save(await output.whole(), outputName);
      }
    } catch (failure) {
      if (conversion) conversion.close();
      conversion = page.core.failed(failure instanceof OutputNotKept,
                                    String(failure && failure.message || failure));
    } finally {
      if (output) output.clear();
    }
    try {
      return {...conversion.result(page.language), savedAs: outputName};
    } finally {
      conversion.close();
    }
  }

  function encryptFile(file, run, progress) {
    const open = async () => page.core.encrypt(file.size, run.deadline, run.password);
    return convert(file, open, 0, page.core.protectedName(file.name), progress);
  }

  function decryptFile(file, run, progress) {
    const open = async () => {
      const head = await readBytes(file, 0, headSize(file));
      return page.core.decrypt(head, file.size, run.password, run.today);
    };
    return convert(file, open, headSize(file), page.core.restoredName(file.name), progress);
  }

  // ---- Refusals before a run: the core's checks, in the window's order and words ----

  // {refusal: its words} or {password: CP932 bytes, deadline: 'YYYYMMDD' or '', today}. The
  // deadline is checked in either mode, as the window checks it, and given to encryption alone.
  function checkRun() {
    const password = page.core.cp932(element('password').value);  // null: no CP932 form
    const today = page.core.today();
    const deadline = element('deadline').value.replaceAll('-', '');  // from 'YYYY-MM-DD' or ''
    const refusal = page.core.checkRun(page.mode, password, deadline, today, page.language);
    if (refusal !== null) {
      if (password !== null) password.fill(0);
      return {refusal};
    }
    return {password, deadline: page.mode === 'encrypt' ? deadline : '', today};
  }

  // ---- The run ----

  // Each file in turn, a name of the other kind skipped unread; every result counted by the core.
  async function runFiles(run) {
    const total = page.files.reduce((sum, file) => sum + file.size, 0) || 1;
    let doneBefore = 0;
    const rows = page.files.map(addResultRow);
    page.core.beginRun();
    for (const [index, file] of page.files.entries()) {
      let result = page.core.skip(page.mode, file.name, page.language);
      if (result === null) {
        const progress = (bytesDone) => {
          setBars(bytesDone / file.size, (doneBefore + bytesDone) / total);
        };
        setBars(0, doneBefore / total);
        const convertOne = page.mode === 'encrypt' ? encryptFile : decryptFile;
        result = await convertOne(file, run, progress);
      }
      doneBefore += file.size;
      setBars(1, doneBefore / total);
      finishRow(rows[index], result);
    }
  }

  async function startRun() {
    if (page.busy) return;
    setState('running');
    clearOutput();
    setBusy(true);
    let run = null;
    try {
      run = checkRun();
      if (run.refusal) {
        showMessage(run.refusal);
        return;
      }
      await runFiles(run);
      element('summary').textContent = page.core.summary(page.mode, page.language);
    } finally {
      if (run && run.password) run.password.fill(0);
      setBusy(false);
      setState('done');
    }
  }

  // ---- Inspect ----

  function inspectionTable(rows) {
    const table = document.createElement('table');
    const head = table.createTHead().insertRow();
    for (const key of ['sizeHeading', 'deadlineHeading', 'daysLeftHeading', 'recordedHeading',
      'fileHeading']) {
      const cell = document.createElement('th');
      cell.textContent = text(key);
      head.append(cell);
    }
    const body = table.createTBody();
    for (const cells of rows) {
      const row = body.insertRow();
      cells.forEach((value, column) => {
        const cell = row.insertCell();
        if (column === cells.length - 1) {
          cell.append(isolatedName(value.name, 'name'), value.error ? ': ' + value.error : '');
        } else {
          cell.textContent = value;
        }
        if (column === 0 || column === 2) cell.className = 'number';
      });
    }
    return table;
  }

  // A row as `kestrune-cli inspect` words it, the file's name and any error last; a file it
  // cannot read has '-' and its cause.
  function failedInspectionRow(file, error) {
    return ['-', '-', '-', '-', {name: file.name, error: error}];
  }

  async function inspectionRow(file, today) {
    const head = await readBytes(file, 0, headSize(file));
    const answer = page.core.inspect(head, file.size, today, page.language);
    if (answer.error) return failedInspectionRow(file, answer.error);
    return [answer.size, answer.deadline, answer.daysLeft, answer.masterKeyRecorded,
      {name: file.name}];
  }

  async function inspectFiles() {
    if (page.busy) return;
    clearOutput();
    const files = page.files.filter((file) => isPsw(file.name));
    if (files.length === 0) {
      showMessage(text('noPswFileToShow'));
      return;
    }
    setBusy(true);
    try {
      const today = page.core.today();
      const rows = [];
      for (const file of files) {
        try {
          rows.push(await inspectionRow(file, today));
        } catch (failure) {
          rows.push(failedInspectionRow(file, String(failure.message || failure)));
        }
      }
      element('inspection').replaceChildren(inspectionTable(rows));
    } finally {
      setBusy(false);
    }
  }

  // ---- The password generator ----

  function generatePassword() {
    const password = page.core.generatePassword();
    if (password === null) {
      showMessage(text('cannotGeneratePassword'));
      return;
    }
    element('password').value = password;
  }

  // ---- Files picked or dropped ----

  // The dropped entries that are files (a dropped folder is left out: the page takes files).
  function droppedFiles(transfer) {
    const items = Array.from(transfer.items || []);
    if (items.length === 0 || typeof items[0].webkitGetAsEntry !== 'function') {
      return Array.from(transfer.files);
    }
    return items.filter((item) => item.kind === 'file')
        .filter((item) => {
          const entry = item.webkitGetAsEntry();
          return !entry || entry.isFile;
        })
        .map((item) => item.getAsFile())
        .filter((file) => file !== null);
  }

  function listenForFiles() {
    const picker = element('files');
    picker.addEventListener('change', () => {
      takeFiles(picker.files);
      picker.value = '';  // the next pick is a new selection, also of the same files
    });
    const zone = element('drop-zone');
    document.addEventListener('dragover', (event) => {
      event.preventDefault();
      event.dataTransfer.dropEffect = page.busy ? 'none' : 'copy';
      zone.classList.add('over');
    });
    document.addEventListener('dragleave', (event) => {
      if (event.relatedTarget === null) zone.classList.remove('over');
    });
    document.addEventListener('drop', (event) => {
      event.preventDefault();
      zone.classList.remove('over');
      if (event.dataTransfer) takeFiles(droppedFiles(event.dataTransfer));
    });
    zone.addEventListener('click', () => picker.click());
  }

  function listenToControls() {
    element('mode-encrypt').addEventListener('click', () => chooseMode('encrypt'));
    element('mode-decrypt').addEventListener('click', () => chooseMode('decrypt'));
    element('generate').addEventListener('click', generatePassword);
    element('run').addEventListener('click', startRun);
    element('inspect').addEventListener('click', inspectFiles);
    element('password').addEventListener('keydown', (event) => {
      if (event.key === 'Enter') startRun();
    });
    listenForFiles();
  }

  // ---- Start ----

  async function start() {
    const core = await LoadKestruneCore();
    page.core = core;
    window.KestrunePage.core = core;
    page.language = chooseLanguage();
    page.texts = core.texts(page.language);
    showTexts();
    setMode('encrypt');
    listenToControls();
    setState('ready');
    return core;
  }

  const ready = start();
  window.KestrunePage = {ready, core: null};
  ready.catch((failure) => {
    element('core-failed').hidden = false;
    setState('failed');
    console.error(failure);
  });
})();
