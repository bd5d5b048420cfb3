#!/usr/bin/env python3
"""Puts the offline page together: the template with its style, emscripten's glue, the
WebAssembly module's bytes (base64, handed to the loader as Module.wasmBinary, so it never
fetches) and the page's scripts inlined, under a Content-Security-Policy that admits that one
script by its hash and forbids every connection.

Usage: assemble_page.py --template HTML --style CSS --glue JS --module WASM
                        --script JS [--script JS ...] --output HTML
"""
import argparse
import base64
import hashlib
import sys

MARKERS = ("<!-- @content-security-policy -->", "<!-- @style -->", "<!-- @script -->")


def read_text(path):
    with open(path, encoding="utf-8") as source:
        return source.read()


def policy(script):
    digest = base64.b64encode(hashlib.sha256(script.encode("utf-8")).digest()).decode("ascii")
    return "; ".join([
        "default-src 'none'",
        f"script-src 'sha256-{digest}' 'wasm-unsafe-eval'",
        "style-src 'unsafe-inline'",
        "img-src data: blob:",
        "base-uri 'none'",
        "form-action 'none'",
    ])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("template", "style", "glue", "module", "output"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--script", action="append", required=True)
    args = parser.parse_args()

    with open(args.module, "rb") as module:
        module_base64 = base64.b64encode(module.read()).decode("ascii")
    # The hash covers the element's whole text, its first line break included.
    script = "\n" + "\n".join(
        [read_text(args.glue),
         f'const KESTRUNE_CORE_MODULE = "{module_base64}";'] +
        [read_text(path) for path in args.script])
    style = read_text(args.style)
    for text, what in ((script, "script"), (style, "style")):
        if f"</{what}" in text.lower():
            sys.exit(f"assemble_page: the {what} holds </{what}, which would end it early")

    page = read_text(args.template)
    for marker in MARKERS:
        if page.count(marker) != 1:
            sys.exit(f"assemble_page: the template must hold {marker} exactly once")
    page = page.replace(
        MARKERS[0],
        f'<meta http-equiv="Content-Security-Policy" content="{policy(script)}">')
    page = page.replace(MARKERS[1], f"<style>\n{style}</style>")
    page = page.replace(MARKERS[2], f"<script>{script}</script>")
    with open(args.output, "w", encoding="utf-8") as output:
        output.write(page)


if __name__ == "__main__":
    main()
