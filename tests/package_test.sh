#!/usr/bin/env bash
# tests/package_test.sh DEB: checks a built Debian package (tools/package --check runs it).
#   - it installs only below /usr, and everything the desktop and a shell expect is there;
#   - lintian reports no error; desktop-file-validate and appstreamcli validate --no-net pass
#     (on KDE's service menu, desktop-file-validate reports only what the freedesktop format does
#     not know of service menus);
#   - both manual pages render without a warning;
#   - bash completion offers the subcommands, each one's options, and .psw files and folders
#     where those are the arguments;
#   - the desktop's own tools, pointed at the unpacked package through XDG_DATA_DIRS and at
#     empty user folders, make Kestrune the default for .psw files, offer it for folders and
#     for other files, and launch the entry with --open and each opened path as an argument;
#   - KDE's service menu offers one action, "Kestrune で開く" (in English "Open with Kestrune"),
#     whose Exec, expanded by GLib as for the entry, gives --open and each selected path.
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
  /usr/share/kio/servicemenus/kestrune-open.desktop
  /usr/share/mime/packages/kestrune.xml
  /usr/share/icons/hicolor/scalable/apps/kestrune.svg
  /usr/share/metainfo/com.brevanta.kestrune.metainfo.xml
  /usr/share/man/man1/kestrune.1.gz /usr/share/man/man1/kestrune-cli.1.gz
  /usr/share/bash-completion/completions/kestrune-cli
  /usr/share/doc/kestrune/copyright /usr/share/doc/kestrune/changelog.gz
  /usr/share/kestrune/kestrune.html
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
# The offline page stands alone: its policy forbids every connection, and it names nothing to
# load from elsewhere.
page="$share/kestrune/kestrune.html"
grep -q "http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';" "$page" ||
  fail "the page does not forbid every connection"
! grep -qiE '<(script|link|img|iframe)[^>]* (src|href)=' "$page" ||
  fail "the page loads something from elsewhere"
# What the freedesktop format does not know of KDE's service menus: the Service type's MimeType
# and Actions keys, and the pseudo-type all/allfiles (every file). Any other report fails.
service_menu="$share/kio/servicemenus/kestrune-open.desktop"
kde_only="$(
  cat <<EOF
$service_menu: error: (will be fatal in the future): value "all/allfiles;inode/directory;" for key "MimeType" in group "Desktop Entry" contains value "all/allfiles" which is an invalid MIME type: "all" is an unregistered media type
$service_menu: error: key "MimeType" is present in group "Desktop Entry", but the type is "Service" while this key is only valid for type "Application"
$service_menu: error: key "Actions" is present in group "Desktop Entry", but the type is "Service" while this key is only valid for type "Application"
EOF
)"
expect "desktop-file-validate on the service menu" "$kde_only" \
  "$(desktop-file-validate "$service_menu" 2>&1)"
[[ $(stat -c %a "$service_menu") == 644 ]] || fail "the service menu is not a plain 0644 file"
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
expect "Exec" 'Exec="/usr/bin/kestrune" --open %F' "$(grep '^Exec=' "$entry")"
stand_in="$scratch/kestrune"
printf '#!/bin/sh\nprintf "%%s\\n" "$#" "$@" > "%s.tmp" && mv "%s.tmp" "%s"\n' \
  "$scratch/arguments" "$scratch/arguments" "$scratch/arguments" >"$stand_in"
chmod 0755 "$stand_in"
# Only the program changes: the arguments stay as packaged.
with_stand_in="s|^Exec=\"/usr/bin/kestrune\" |Exec=\"$stand_in\" |"
sed -i "$with_stand_in" "$entry"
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

# launched ENTRY PATH...: the arguments (their count first, one a line) the stand-in got when
# GLib launched ENTRY on the paths, as a file manager does.
launched() {
  local entry="$1" tries
  shift
  rm -f "$scratch/arguments"
  # (A failure shows in what is printed: this runs in a command substitution.)
  "${desktop[@]}" gio launch "$entry" "$@" || echo "gio launch failed"
  # gio does not wait for the program.
  for ((tries = 0; tries < 100; tries++)); do
    [[ -f $scratch/arguments ]] && break
    sleep 0.05
  done
  cat "$scratch/arguments" 2>/dev/null
}

# Launching the entry passes --open and the opened paths, files or folders, each as an argument
# of its own: a .psw file's double click, a folder, and a selection of several.
mkdir -p "$scratch/files/my folder"
printf 'x' >"$scratch/files/a report.psw"
for opened in "$scratch/files/a report.psw" "$scratch/files/my folder"; do
  expect "arguments for $opened" "$(printf '2\n--open\n%s' "$opened")" "$(launched "$entry" "$opened")"
done
selection=("$scratch/files/a report.psw" "$scratch/files/c.txt" "$scratch/files/my folder")
expect "arguments for a selection" "$(printf '%s\n' 4 --open "${selection[@]}")" \
  "$(launched "$entry" "${selection[@]}")"

# KDE's service menu: one action, its names, and its Exec expanded as the entry's is (GLib
# launches it from an application entry that carries the action's Exec with the stand-in).
# value GROUP KEY: the value of KEY in [GROUP] of the service menu.
value() {
  awk -v group="[$1]" -v key="$2" '
    /^\[/ { inside = ($0 == group); next }
    inside && index($0, key "=") == 1 { print substr($0, length(key) + 2) }
  ' "$service_menu"
}
expect "service menu type" Service "$(value "Desktop Entry" Type)"
expect "service menu types" "all/allfiles;inode/directory;" "$(value "Desktop Entry" MimeType)"
expect "service menu actions" "openWithKestrune;" "$(value "Desktop Entry" Actions)"
action="Desktop Action openWithKestrune"
expect "action name" "Open with Kestrune" "$(value "$action" Name)"
expect "action name in Japanese" "Kestrune で開く" "$(value "$action" "Name[ja]")"
expect "action Exec" '"/usr/bin/kestrune" --open %F' "$(value "$action" Exec)"
action_entry="$scratch/action/kestrune-open-action.desktop"
mkdir -p "$scratch/action"
printf '[Desktop Entry]\nType=Application\nName=Kestrune\nExec=%s\n' "$(value "$action" Exec)" |
  sed "$with_stand_in" >"$action_entry"
expect "arguments for a selection through the service menu" \
  "$(printf '%s\n' 4 --open "${selection[@]}")" "$(launched "$action_entry" "${selection[@]}")"

# The per-user registration of the master key dialog (an entry of the same name that starts the
# program by its full path, and our default line, then the user's desktop cache refreshed) keeps
# all of it.
mkdir -p "$scratch/user-data/applications"
sed "$with_stand_in" "$root/usr/share/applications/kestrune.desktop" \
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
