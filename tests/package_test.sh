#!/usr/bin/env bash
# tests/package_test.sh DEB: checks a built Debian package (tools/package --check runs it).
#   - it installs only below /usr, and everything the desktop and a shell expect is there;
#   - lintian reports no error; desktop-file-validate and appstreamcli validate --no-net pass;
#   - both manual pages render without a warning;
#   - bash completion offers the subcommands, each one's options, and .psw files and folders
#     where those are the arguments;
#   - the desktop's own tools, pointed at the unpacked package through XDG_DATA_DIRS and at
#     empty user folders, make Kestrune the default for .psw files, offer it for folders and
#     for other files, and launch the entry with the opened path as the only argument.
# Exits 77 (skipped) when a checking tool is missing; tools/install-deps installs them all.
set -uo pipefail

if (($# != 1)) || [[ ! -f $1 ]]; then
  echo "usage: tests/package_test.sh DEB" >&2
  exit 2
fi
deb="$1"
for tool in lintian desktop-file-validate appstreamcli man gio xdg-mime update-mime-database \
  update-desktop-database; do
  if ! command -v "$tool" >/dev/null; then
    echo "package_test: SKIPPED: $tool is missing (tools/install-deps installs it)" >&2
    exit 77
  fi
done

failures=0
fail() {
  echo "package_test: FAIL: $*" >&2
  failures=$((failures + 1))
}
# expect NAME EXPECTED ACTUAL
expect() {
  [[ $2 == "$3" ]] || fail "$1: expected [$2], got [$3]"
}

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# What is installed.
paths="$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$')"
outside="$(grep -v '^/usr/' <<<"$paths")"
[[ -z $outside ]] || fail "files outside /usr: $outside"
for size in 16x16 22x22 32x32 48x48 64x64 128x128; do
  expected_paths+=("/usr/share/icons/hicolor/$size/apps/kestrune.png")
done
expected_paths+=(
  /usr/bin/kestrune /usr/bin/kestrune-cli
  /usr/share/applications/kestrune.desktop
  /usr/share/mime/packages/kestrune.xml
  /usr/share/icons/hicolor/scalable/apps/kestrune.svg
  /usr/share/metainfo/com.brevanta.kestrune.metainfo.xml
  /usr/share/man/man1/kestrune.1.gz /usr/share/man/man1/kestrune-cli.1.gz
  /usr/share/bash-completion/completions/kestrune-cli
  /usr/share/doc/kestrune/copyright /usr/share/doc/kestrune/changelog.gz
)
for path in "${expected_paths[@]}"; do
  grep -qxF "$path" <<<"$paths" || fail "the package does not install $path"
done
depends="$(dpkg-deb --field "$deb" Depends)"
[[ $depends == *libc6* && $depends == *libqt6widgets6* ]] ||
  fail "Depends was not worked out from the programs: [$depends]"

# lintian: errors fail, warnings are shown.
lintian_output="$(lintian --fail-on error "$deb" 2>&1)" || fail "lintian reports errors"
lintian_output="$(grep -v "running with root privileges" <<<"$lintian_output")"
[[ -z $lintian_output ]] || printf 'lintian:\n%s\n' "$lintian_output" >&2

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"
desktop-file-validate "$share/applications/kestrune.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/com.brevanta.kestrune.metainfo.xml" ||
  fail "appstreamcli validate"

# The manual pages.
for page in kestrune kestrune-cli; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1.gz" 2>&1 >"$scratch/$page.txt")"
  [[ -z $warnings ]] || fail "man $page warns: $warnings"
  grep -q "^NAME" "$scratch/$page.txt" || fail "man $page does not render"
done
for option in inspect --json --expiring-within --version --password-stdin --deadline; do
  grep -q -- "$option" "$scratch/kestrune-cli.txt" || fail "kestrune-cli(1) does not mention $option"
done

# Bash completion, in a shell of its own over a folder of sample files.
mkdir -p "$scratch/files/docs" "$scratch/files/old"
touch "$scratch/files/"{a.psw,b.PSW,c.txt} "$scratch/files/docs/d.psw"
completion() {
  (cd "$scratch/files" && bash -c '
    source "$1"
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    _kestrune_cli
    printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "
  ' completion "$share/bash-completion/completions/kestrune-cli" kestrune-cli "$@")
}
expect "complete ''" "--help --version decrypt encrypt generate inspect master-key" "$(completion '')"
expect "complete master-key" "set status" "$(completion master-key '')"
expect "complete decrypt" "a.psw b.PSW docs old" "$(completion decrypt '')"
expect "complete encrypt" "a.psw b.PSW c.txt docs old" "$(completion encrypt --deadline 2030-01-01 '')"
expect "complete inspect options" "-- --expiring-within --help --json --password-file --password-stdin" \
  "$(completion inspect --)"
expect "complete inspect" "a.psw b.PSW docs old" "$(completion inspect --json '')"
expect "complete inspect --expiring-within" "" "$(completion inspect --expiring-within '')"
expect "complete decrypt --password-file" "a.psw b.PSW c.txt docs old" \
  "$(completion decrypt --password-file '')"
expect "complete encrypt options" "--deadline" "$(completion encrypt --dead)"
expect "complete after --" "" "$(completion decrypt -- --)"

# The desktop: the unpacked package's share folder as the only system data folder, with the
# system's MIME types beside ours and both caches made, as the package's triggers do on install.
data="$scratch/system"
cp -r "$share" "$data"
ln -s /usr/share/mime/packages/freedesktop.org.xml "$data/mime/packages/"
XDG_DATA_DIRS="$data" update-mime-database "$data/mime"
# GLib ignores an entry whose program does not exist: the copy starts a stand-in that records
# its arguments, in place of the installed program.
entry="$data/applications/kestrune.desktop"
expect "Exec" 'Exec="/usr/bin/kestrune" %f' "$(grep '^Exec=' "$entry")"
stand_in="$scratch/kestrune"
printf '#!/bin/sh\nprintf "%%s\\n" "$#" "$@" > "%s.tmp" && mv "%s.tmp" "%s"\n' \
  "$scratch/arguments" "$scratch/arguments" "$scratch/arguments" >"$stand_in"
chmod 0755 "$stand_in"
sed -i "s|^Exec=.*|Exec=\"$stand_in\" %f|" "$entry"
update-desktop-database "$data/applications"
mkdir -p "$scratch/home" "$scratch/user-data" "$scratch/user-config"
desktop=(env -i "PATH=$PATH" LANG=C.UTF-8 "HOME=$scratch/home" "XDG_DATA_HOME=$scratch/user-data"
  "XDG_CONFIG_HOME=$scratch/user-config" "XDG_DATA_DIRS=$data")

printf 'x' >"$scratch/files/report.psw"
# (xdg-mime outside a known desktop asks file(1) for a file's type, which knows no globs.)
expect "filetype of a .psw file" application/x-kestrune-psw \
  "$("${desktop[@]}" XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$scratch/files/report.psw")"
for session in "" GNOME; do
  expect "default for .psw files (desktop '$session')" kestrune.desktop \
    "$("${desktop[@]}" XDG_CURRENT_DESKTOP=$session xdg-mime query default application/x-kestrune-psw)"
done
for type in application/x-kestrune-psw inode/directory application/octet-stream; do
  "${desktop[@]}" gio mime "$type" | sed -n '/^Registered applications:/,/^[^\t]/p' |
    grep -qx $'\tkestrune.desktop' || fail "gio mime $type does not offer kestrune.desktop"
done

# Launching the entry passes the opened path, a file or a folder, as the only argument.
mkdir -p "$scratch/files/my folder"
for opened in "$scratch/files/a report.psw" "$scratch/files/my folder"; do
  [[ -e $opened ]] || printf 'x' >"$opened"
  rm -f "$scratch/arguments"
  "${desktop[@]}" gio launch "$entry" "$opened" || fail "gio launch $opened"
  # gio does not wait for the program.
  for ((tries = 0; tries < 100; tries++)); do
    [[ -f $scratch/arguments ]] && break
    sleep 0.05
  done
  expect "arguments for $opened" "$(printf '1\n%s' "$opened")" "$(cat "$scratch/arguments" 2>/dev/null)"
done

# The per-user registration of the master key dialog (an entry of the same name that starts the
# program by its full path, and our default line, then the user's desktop cache refreshed) keeps
# all of it.
mkdir -p "$scratch/user-data/applications"
sed "s|^Exec=.*|Exec=\"$stand_in\" %f|" "$root/usr/share/applications/kestrune.desktop" \
  >"$scratch/user-data/applications/kestrune.desktop"
printf '[Default Applications]\napplication/x-kestrune-psw=kestrune.desktop\n' \
  >"$scratch/user-config/mimeapps.list"
update-desktop-database "$scratch/user-data/applications"
expect "default for .psw files beside the user's entry" kestrune.desktop \
  "$("${desktop[@]}" XDG_CURRENT_DESKTOP=GNOME xdg-mime query default application/x-kestrune-psw)"
expect "applications for folders beside the user's entry" $'\tkestrune.desktop' \
  "$("${desktop[@]}" gio mime inode/directory | sed -n '/^Registered applications:/,/^[^\t]/p' | grep kestrune)"

if ((failures > 0)); then
  echo "package_test: $failures check(s) failed" >&2
  exit 1
fi
echo "package_test: $deb passed"
