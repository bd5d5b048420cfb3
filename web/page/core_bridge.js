// The engine as the page's script sees it: LoadKestruneCore() instantiates the WebAssembly
// module from the bytes the page carries (KESTRUNE_CORE_MODULE, base64) and wraps the C entry
// points of web/core/page_core.cc, the only other place their names appear. The core holds the
// rules and words of a run as well as the conversions: the mode a selection asks for, the checks
// before a run and their refusals, each file's result line, the summary, the sizes of the format.
// Modes are 'encrypt' and 'decrypt'; languages 'ja' and 'en'. Everything runs on the page's one
// thread; byte arrays returned are copies the caller owns.
"use strict";

async function LoadKestruneCore() {
  const bytes = Uint8Array.from(atob(KESTRUNE_CORE_MODULE), (c) => c.charCodeAt(0));
  // Handed the bytes, the loader never fetches the module (the page's policy forbids it).
  const module = await KestruneCore({ wasmBinary: bytes });
  const utf8 = new TextEncoder();

  // Runs `use` with `data` copied into the module's memory (wiped and freed afterwards).
  function withBytes(data, use) {
    const pointer = module._malloc(Math.max(1, data.length));
    try {
      module.HEAPU8.set(data, pointer);
      return use(pointer, data.length);
    } finally {
      module.HEAPU8.fill(0, pointer, pointer + data.length);
      module._free(pointer);
    }
  }
  function withText(text, use) {
    return withBytes(utf8.encode(text + "\0"), (pointer) => use(pointer));
  }
  function copyOut(pointer, size) {
    return module.HEAPU8.slice(pointer, pointer + size);
  }
  function stringAt(pointer) {
    return module.UTF8ToString(pointer);
  }
  // The core's flags for a mode and a language.
  function decrypting(mode) {
    return mode === 'decrypt' ? 1 : 0;
  }
  function english(lang) {
    return lang === 'en' ? 1 : 0;
  }

  // One file through the engine's stream: put each piece of it in order, then finish, then
  // take its result, then close (also after a failure).
  class Conversion {
    constructor(handle) {
      this.handle = handle;
      this.outcome = null;  // its data-outcome once it has ended
      this.header = null;
      this.takeEnding();
    }
    // Reads the outcome once the conversion has ended.
    takeEnding() {
      const word = stringAt(module._kp_outcome(this.handle));
      if (word !== "") this.outcome = word;
    }
    // Once it has ended: {outcome (data-outcome), line (its words in `lang`), offered (the line
    // ends with the output's name as {name})}, counted into the run's summary the first time.
    result(lang) {
      return JSON.parse(stringAt(module._kp_result(this.handle, english(lang))));
    }
    output(converted) {
      if (!converted) {
        this.takeEnding();
        return null;
      }
      const result = copyOut(module._kp_output(this.handle), module._kp_output_size(this.handle));
      this.takeEnding();
      return result;
    }
    put(bytes) {
      if (this.outcome !== null) return null;
      let offset = 0;
      const parts = [];
      do {
        const size = Math.min(bytes.length - offset, core.maxPiece);
        const input = module._kp_input(this.handle, size);
        module.HEAPU8.set(bytes.subarray(offset, offset + size), input);
        const converted = this.output(module._kp_put(this.handle, size) === 1);
        if (converted === null) return null;
        parts.push(converted);
        offset += size;
      } while (offset < bytes.length);
      if (parts.length === 1) return parts[0];
      const joined = new Uint8Array(parts.reduce((total, part) => total + part.length, 0));
      parts.reduce((at, part) => (joined.set(part, at), at + part.length), 0);
      return joined;
    }
    finish() {
      if (this.outcome !== null) return null;
      return this.output(module._kp_finish(this.handle) === 1);
    }
    close() {
      if (this.handle !== 0) module._kp_close(this.handle);
      this.handle = 0;
    }
  }

  const core = {
    maxPiece: module._kp_max_piece(),
    headerBytes: module._kp_header_bytes(),
    maxPasswordBytes: module._kp_max_password_bytes(),
    texts(lang) {
      return JSON.parse(stringAt(module._kp_texts(english(lang))));
    },
    formatText(text, values) {
      return text.replace(/\{([a-z_]+)\}/g, (whole, name) =>
        Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole);
    },
    cp932(text) {
      const bytes = utf8.encode(text);
      const out = module._malloc(Math.max(1, 2 * bytes.length));
      try {
        const length = withBytes(bytes, (pointer, size) => module._kp_cp932(pointer, size, out));
        return length < 0 ? null : copyOut(out, length);
      } finally {
        module.HEAPU8.fill(0, out, out + 2 * bytes.length);
        module._free(out);
        bytes.fill(0);
      }
    },
    isProtectedName(name) {
      return withText(name, (pointer) => module._kp_is_protected_name(pointer) === 1);
    },
    protectedName(name) {
      return withText(name, (pointer) => stringAt(module._kp_protected_name(pointer)));
    },
    restoredName(name) {
      return withText(name, (pointer) => stringAt(module._kp_restored_name(pointer)));
    },
    generatePassword() {
      const room = core.maxPasswordBytes;
      const out = module._malloc(room);
      try {
        const length = module._kp_generate_password(out);
        return length < 0 ? null : new TextDecoder("ascii").decode(copyOut(out, length));
      } finally {
        module.HEAPU8.fill(0, out, out + room);
        module._free(out);
      }
    },
    // A new selection of files by their names: the mode it asks for, or null to leave the mode
    // as it is (a mix, or nothing).
    select(names) {
      const joined = utf8.encode(names.map((name) => name + "\0").join(""));
      const mode = withBytes(joined, (pointer) => stringAt(module._kp_select(pointer, names.length)));
      return mode === "" ? null : mode;
    },
    // The refusal (words in `lang`) of a run of the selection in `mode` with `password` (its
    // CP932 bytes, or null when the text has a character CP932 lacks), `deadline` (YYYYMMDD or
    // '') and `today`, or null when the run may go.
    checkRun(mode, password, deadline, today, lang) {
      const bytes = password === null ? new Uint8Array(0) : password;
      const refusal = withBytes(bytes, (pointer, size) =>
        withText(deadline || "", (stamp) => withText(today, (day) => stringAt(module._kp_check_run(
          decrypting(mode), pointer, password === null ? -1 : size, stamp, day,
          english(lang))))));
      return refusal === "" ? null : refusal;
    },
    // The result (as Conversion.result gives it) of a file of this name that `mode` passes
    // over unread, or null when it is converted.
    skip(mode, name, lang) {
      return withText(name, (pointer) =>
        JSON.parse(stringAt(module._kp_skip(decrypting(mode), pointer, english(lang)))));
    },
    // A run begins: the summary counts the results taken from now on.
    beginRun() {
      module._kp_begin_run();
    },
    // The window's summary of the run in `mode`, in `lang`.
    summary(mode, lang) {
      return stringAt(module._kp_summary(decrypting(mode), english(lang)));
    },
    // A file the page could not finish itself: the browser did not read it, or did not keep its
    // output (`writeError`), for `cause`. An ended Conversion, to take the result of and close.
    failed(writeError, cause) {
      return withText(cause, (pointer) => new Conversion(module._kp_failed(writeError ? 1 : 0,
                                                                           pointer)));
    },
    // Today on the browser's local clock, as the programs write dates: YYYYMMDD.
    today() {
      const now = new Date();
      const two = (n) => String(n).padStart(2, "0");
      return String(now.getFullYear()).padStart(4, "0") + two(now.getMonth() + 1) + two(now.getDate());
    },
    inspect(head, fileSize, today, lang) {
      return withBytes(head, (pointer, size) =>
        withText(today, (stamp) => JSON.parse(stringAt(
          module._kp_inspect(pointer, size, fileSize, stamp, english(lang))))));
    },
    encrypt(fileSize, deadline, password) {
      const conversion = withBytes(password, (pointer, size) =>
        withText(deadline || "", (stamp) =>
          new Conversion(module._kp_encrypt(fileSize, stamp, pointer, size))));
      if (conversion.outcome === null) {
        conversion.header = copyOut(module._kp_header(conversion.handle), core.headerBytes);
      }
      return conversion;
    },
    decrypt(head, fileSize, typed, today) {
      return withBytes(head, (headPointer, headSize) =>
        withBytes(typed, (typedPointer, typedSize) =>
          withText(today, (stamp) => new Conversion(module._kp_decrypt(
            headPointer, headSize, fileSize, typedPointer, typedSize, stamp)))));
    },
  };
  return core;
}
