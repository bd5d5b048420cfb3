// The engine as the page's script sees it: LoadKestruneCore() instantiates the WebAssembly
// module from the bytes the page carries (KESTRUNE_CORE_MODULE, base64) and wraps the C entry
// points of web/core/page_core.cc, the only other place their names appear. Everything runs on
// the page's one thread; byte arrays returned are copies the caller owns.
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

  // One file through the engine's stream: put each piece of it in order, then finish, then
  // close (also after a failure).
  class Conversion {
    constructor(handle) {
      this.handle = handle;
      this.outcome = null;
      this.cause = "";
      this.header = null;
      this.takeEnding();
    }
    // Reads the outcome once the conversion has ended.
    takeEnding() {
      const word = module.UTF8ToString(module._kp_outcome(this.handle));
      if (word === "") return;
      this.outcome = word;
      this.cause = module.UTF8ToString(module._kp_cause(this.handle));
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
    texts(lang) {
      return JSON.parse(module.UTF8ToString(module._kp_texts(lang === "en" ? 1 : 0)));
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
      return withText(name, (pointer) => module.UTF8ToString(module._kp_protected_name(pointer)));
    },
    restoredName(name) {
      return withText(name, (pointer) => module.UTF8ToString(module._kp_restored_name(pointer)));
    },
    generatePassword() {
      const out = module._malloc(32);
      try {
        const length = module._kp_generate_password(out);
        return length < 0 ? null : new TextDecoder("ascii").decode(copyOut(out, length));
      } finally {
        module.HEAPU8.fill(0, out, out + 32);
        module._free(out);
      }
    },
    // Today on the browser's local clock, as the programs write dates: YYYYMMDD.
    today() {
      const now = new Date();
      const two = (n) => String(n).padStart(2, "0");
      return String(now.getFullYear()).padStart(4, "0") + two(now.getMonth() + 1) + two(now.getDate());
    },
    inspect(head, fileSize, today, lang) {
      return withBytes(head, (pointer, size) =>
        withText(today, (stamp) => JSON.parse(module.UTF8ToString(
          module._kp_inspect(pointer, size, fileSize, stamp, lang === "en" ? 1 : 0)))));
    },
    encrypt(fileSize, deadline, password) {
      const conversion = withBytes(password, (pointer, size) =>
        withText(deadline || "", (stamp) =>
          new Conversion(module._kp_encrypt(fileSize, stamp, pointer, size))));
      if (conversion.outcome === null) {
        conversion.header = copyOut(module._kp_header(conversion.handle), 80);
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
