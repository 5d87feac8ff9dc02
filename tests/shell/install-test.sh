#!/usr/bin/env bash
# Installs the build into a throwaway prefix and checks that a desktop using
# only that prefix knows the document type, its icon and the program for it.
# Usage: install-test.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d "${TMPDIR:-/tmp}/tovrell-install-XXXXXX")
trap 'rm -rf "$root"' EXIT
prefix=$root/usr
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$root/install.log" || { cat "$root/install.log"; fail "cmake --install"; }

share=$prefix/share
for file in applications/tovrell.desktop mime/packages/tovrell.xml icons/hicolor/scalable/apps/tovrell.svg; do
  [ -f "$share/$file" ] || fail "$file not installed"
done
if [ -e "$build/app/Tovrell" ]; then
  [ -x "$prefix/bin/Tovrell" ] || fail "the program is not installed"
fi
desktop-file-validate "$share/applications/tovrell.desktop" || fail "the desktop entry does not validate"

mkdir -p "$root/home"
printf 'x' >"$root/letter.tvl"
run() {
  env -i PATH="$PATH" HOME="$root/home" XDG_DATA_HOME="$root/home/.local/share" \
    XDG_CONFIG_HOME="$root/home/.config" XDG_DATA_DIRS="$share" XDG_CONFIG_DIRS="$root/etc" \
    XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local LC_ALL=C.UTF-8 "$@"
}
type=$(run xdg-mime query filetype "$root/letter.tvl")
[ "$type" = application/x-tovrell-document ] || fail "type of a .tvl file: '$type'"
app=$(run xdg-mime query default application/x-tovrell-document)
[ "$app" = tovrell.desktop ] || fail "default application: '$app'"
icon=$(run gio info -a standard::icon "$root/letter.tvl")
case $icon in *"standard::icon: tovrell"*) ;; *) fail "icon: $icon" ;; esac
echo "Installed and known to the desktop: $prefix"
