#!/usr/bin/env bash
# Installs the build into a throwaway prefix and checks that a desktop using
# only that prefix knows the document type, its icon and the program for it,
# and that opening a document there starts the installed program on it (in the
# test X server when TOVRELL_TEST_DISPLAY names one, else off screen). A staged
# install (DESTDIR) must name the program where it will finally be.
# Usage: install-test.sh BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "$0")/../common/started-program.sh"
root=$(mktemp -d "${TMPDIR:-/tmp}/tovrell-install-XXXXXX")
started=
cleanup() {
  if [ -n "$started" ]; then kill "$started" 2>/dev/null || true; fi
  rm -rf "$root"
}
trap cleanup EXIT
prefix=$root/usr
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$root/install.log" || { cat "$root/install.log"; fail "cmake --install"; }

share=$prefix/share
for file in applications/tovrell.desktop mime/packages/tovrell.xml icons/hicolor/scalable/apps/tovrell.svg \
  icons/hicolor/scalable/mimetypes/application-x-tovrell-document.svg thumbnailers/tovrell.thumbnailer \
  icons/hicolor/48x48/apps/tovrell.png metainfo/org.tovrell.tovrell.metainfo.xml; do
  [ -f "$share/$file" ] || fail "$file not installed"
done
if [ -e "$build/app/tovrell" ]; then
  for program in tovrell tovrell-cli; do
    [ -x "$prefix/bin/$program" ] || fail "$program is not installed"
  done
fi
desktop-file-validate "$share/applications/tovrell.desktop" || fail "the desktop entry does not validate"

exec_line() { grep '^Exec=' "$1"; }
[ "$(exec_line "$share/applications/tovrell.desktop")" = "Exec=$prefix/bin/tovrell %f" ] ||
  fail "the entry does not start the installed program: $(exec_line "$share/applications/tovrell.desktop")"
DESTDIR="$root/stage" cmake --install "$build" --prefix /opt/tovrell >"$root/install.log" ||
  { cat "$root/install.log"; fail "cmake --install with DESTDIR"; }
staged=$root/stage/opt/tovrell/share/applications/tovrell.desktop
[ "$(exec_line "$staged")" = "Exec=/opt/tovrell/bin/tovrell %f" ] ||
  fail "the staged entry does not name the program's final place: $(exec_line "$staged")"
thumbnailer=$root/stage/opt/tovrell/share/thumbnailers/tovrell.thumbnailer
[ "$(exec_line "$thumbnailer")" = "Exec=/opt/tovrell/bin/tovrell-cli thumbnail %i %o %s" ] ||
  fail "the staged thumbnailer does not name the tool's final place: $(exec_line "$thumbnailer")"

mkdir -p "$root/home"
cp "$(dirname "$0")/../fixtures/red-blue-2x1.tvl" "$root/letter.tvl"
if [ -n "${TOVRELL_TEST_DISPLAY:-}" ]; then screen=(DISPLAY="$TOVRELL_TEST_DISPLAY"); else screen=(QT_QPA_PLATFORM=offscreen); fi
run() {
  env -i PATH="$PATH" HOME="$root/home" XDG_DATA_HOME="$root/home/.local/share" \
    XDG_CONFIG_HOME="$root/home/.config" XDG_DATA_DIRS="$share" XDG_CONFIG_DIRS="$root/etc" \
    XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local LC_ALL=C.UTF-8 "${screen[@]}" "$@"
}
type=$(run xdg-mime query filetype "$root/letter.tvl")
[ "$type" = application/x-tovrell-document ] || fail "type of a .tvl file: '$type'"
app=$(run xdg-mime query default application/x-tovrell-document)
[ "$app" = tovrell.desktop ] || fail "default application: '$app'"
icon=$(run gio info -a standard::icon "$root/letter.tvl")
case $icon in *"standard::icon: application-x-tovrell-document"*) ;; *) fail "icon: $icon" ;; esac

# Opening the document, as a double-click does, starts the installed program on it.
run gio open "$root/letter.tvl" || fail "gio open"
program=$prefix/bin/tovrell
started=$(started_program "$program" "$root/letter.tvl")
[ -n "$started" ] || fail "opening a document did not start $program on it"
if [ -n "${TOVRELL_TEST_DISPLAY:-}" ]; then
  [ -n "$(visible_windows "$started")" ] || fail "the program started but showed no window"
fi
echo "Installed, known to the desktop and started by it: $prefix"
