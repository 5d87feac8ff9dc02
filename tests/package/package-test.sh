#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it: its contents,
# its control fields and dependencies, lintian. As root it then installs it
# with apt-get, checks that the desktop knows it (type, default application,
# starting the installed entry on a document in the test X server, the
# thumbnailer, the software-centre metadata), removes it again and checks that
# nothing of it is left. Whatever fails, the package and whatever apt-get
# brought with it are removed on the way out.
# Usage: package-test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
source "$(dirname "$0")/../common/started-program.sh"
version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tovrell-package-XXXXXX")
fail() { echo "FAIL: $*" >&2; exit 1; }
# A command that fails outside a check still says where.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

installed_by_us=
packages_before=$work/packages-before
started=
cleanup() {
  local status=$?
  if [ -n "$started" ]; then kill "$started" 2>/dev/null || true; fi
  if [ -n "$installed_by_us" ]; then
    # The package and every package apt-get added for it.
    dpkg-query -W -f='${Package}\n' | sort >"$work/packages-after"
    mapfile -t added < <(comm -13 "$packages_before" "$work/packages-after")
    if [ ${#added[@]} -gt 0 ]; then
      DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "${added[@]}" >"$work/purge.log" 2>&1 ||
        { cat "$work/purge.log" >&2; status=1; }
    fi
  fi
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT

arch=$(dpkg --print-architecture)
deb=$work/tovrell_${version}_${arch}.deb
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work")"

# What the package holds: both programs and everything the desktop reads.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's#^\./#/#' >"$work/contents"
share=/usr/share
for file in /usr/bin/tovrell /usr/bin/tovrell-cli $share/applications/tovrell.desktop \
  $share/mime/packages/tovrell.xml $share/metainfo/org.tovrell.tovrell.metainfo.xml \
  $share/thumbnailers/tovrell.thumbnailer $share/icons/hicolor/scalable/apps/tovrell.svg \
  $share/icons/hicolor/scalable/mimetypes/application-x-tovrell-document.svg \
  $share/doc/tovrell/copyright $share/doc/tovrell/changelog.gz $share/man/man1/tovrell.1.gz \
  $share/man/man1/tovrell-cli.1.gz /usr/libexec/tovrell/tovrell-cli-print; do
  grep -qxF "$file" "$work/contents" || fail "the package lacks $file"
done
# The templates "New from template" offers, in the package's data folder.
templates=(russian-post business-letter invitation greeting-card)
for name in "${templates[@]}"; do
  grep -qxF "$share/tovrell/templates/$name.tvl" "$work/contents" || fail "the package lacks the template $name"
done
for size in 16 22 24 32 48 64 128 256; do
  for icon in apps/tovrell mimetypes/application-x-tovrell-document; do
    grep -qxF "$share/icons/hicolor/${size}x${size}/$icon.png" "$work/contents" ||
      fail "the package lacks the ${size}x${size} $icon icon"
  done
done
outside=$(grep -v '^/usr/' "$work/contents" | grep -vx '/' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

# The control fields, and dependencies read off the programs.
field() { dpkg-deb -f "$deb" "$1"; }
dpkg-deb -I "$deb" >/dev/null || fail "dpkg-deb -I"
[ "$(field Package)" = tovrell ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no Maintainer or Description"
depends=$(field Depends)
for dependency in libc6 libqt6widgets6 libqt6gui6 libqt6core6 libqt6printsupport6 libqt6svg6 fonts-liberation; do
  [[ ", $depends," == *", $dependency "* || ", $depends," == *", $dependency,"* ]] ||
    fail "Depends lacks $dependency: $depends"
done

lintian --allow-root --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian reports errors"; }
cat "$work/lintian.log"

# Without the install the test is not whole: CTest reports it skipped (77).
if [ "$(id -u)" -ne 0 ]; then
  echo "Not root: the package was built and checked but not installed."
  exit 77
fi
if dpkg-query -W -f='${db:Status-Status}' tovrell 2>/dev/null | grep -qx installed; then
  echo "A tovrell package is installed on this machine already; it is left alone and this one not installed."
  exit 77
fi

dpkg-query -W -f='${Package}\n' | sort >"$packages_before"
installed_by_us=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "apt-get install"; }

[ "$(/usr/bin/tovrell --version)" = "Tovrell $version" ] || fail "tovrell --version: $(/usr/bin/tovrell --version)"
[ "$(/usr/bin/tovrell-cli --version)" = "tovrell-cli $version" ] || fail "tovrell-cli --version"
# The tool prints through its helper, found where the package puts it.
/usr/bin/tovrell-cli new "$work/print.tvl" || fail "tovrell-cli new"
printed=$(/usr/bin/tovrell-cli print "$work/print.tvl" --printer "no such printer" 2>&1) && fail "printed to no printer"
[[ $printed == *"tovrell-cli: Printer selected is not valid"* ]] || fail "tovrell-cli print: $printed"

# Each installed template is a document the tool reads.
for name in "${templates[@]}"; do
  /usr/bin/tovrell-cli dump "$share/tovrell/templates/$name.tvl" >/dev/null || fail "the installed template $name"
done

# A desktop user who has never started the program: only the system's files
# speak. (Started, the program registers the type for its user as well.)
home=$work/home
mkdir -p "$work/home" "$work/after-removal" && mkdir -m 700 "$work/runtime"
cp "$(dirname "$0")/../fixtures/red-blue-2x1.tvl" "$work/letter.tvl"
if [ -n "${TOVRELL_TEST_DISPLAY:-}" ]; then screen=(DISPLAY="$TOVRELL_TEST_DISPLAY"); else screen=(QT_QPA_PLATFORM=offscreen); fi
run() {
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_DIRS=/usr/share XDG_CONFIG_DIRS="$work/etc" XDG_RUNTIME_DIR="$work/runtime" \
    XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local LC_ALL=C.UTF-8 "${screen[@]}" "$@"
}
[ "$(run xdg-mime query filetype "$work/letter.tvl")" = application/x-tovrell-document ] ||
  fail "type of a .tvl file: $(run xdg-mime query filetype "$work/letter.tvl")"
[ "$(run xdg-mime query default application/x-tovrell-document)" = tovrell.desktop ] ||
  fail "default application: $(run xdg-mime query default application/x-tovrell-document)"
desktop-file-validate $share/applications/tovrell.desktop || fail "the installed entry does not validate"
appstreamcli validate --no-net --pedantic $share/metainfo/org.tovrell.tovrell.metainfo.xml ||
  fail "the installed metainfo does not validate"

# The installed entry, launched as a menu does, opens the document.
run gio launch $share/applications/tovrell.desktop "$work/letter.tvl" || fail "gio launch"
started=$(started_program /usr/bin/tovrell "$work/letter.tvl")
[ -n "$started" ] || fail "the installed entry did not start /usr/bin/tovrell on the document"
if [ -n "${TOVRELL_TEST_DISPLAY:-}" ]; then
  windows=$(visible_windows "$started")
  [ -n "$windows" ] || fail "the program started but showed no window"
  # A document that could not be read would show an error box beside the
  # window; one that was read shows its picture on the face. Whichever comes
  # first is waited for, then the window must be alone.
  window_count() { (DISPLAY=$TOVRELL_TEST_DISPLAY xdotool search --onlyvisible --pid "$started" 2>/dev/null || true) | wc -l; }
  shows_document() {
    DISPLAY=$TOVRELL_TEST_DISPLAY import -window "$(head -n1 <<<"$windows")" "$work/window.png" 2>/dev/null || return 1
    local colours
    colours=$(convert "$work/window.png" -unique-colors txt:-)
    grep -qi '#FF0000' <<<"$colours" && grep -qi '#0000FF' <<<"$colours"
  }
  deadline=$((SECONDS + 30))
  until [ "$(window_count)" -ge 2 ] || shows_document || [ "$SECONDS" -ge "$deadline" ]; do
    sleep 0.1 # between two looks; the deadline ends the wait
  done
  count=$(window_count)
  [ "$count" -eq 1 ] || fail "the program shows $count windows: the document did not open cleanly"
  shows_document || fail "the window does not show the document's picture"
  # Taskbars show our icon: the window carries it, and its class leads to the entry.
  # Read whole: a reader that stops early would kill xprop mid-icon, at random.
  properties=$(DISPLAY=$TOVRELL_TEST_DISPLAY xprop -id "$(head -n1 <<<"$windows")" WM_CLASS _NET_WM_ICON)
  [[ $properties == *'WM_CLASS(STRING) = "tovrell", "Tovrell"'* ]] || fail "window class: $properties"
  [[ $properties == *'_NET_WM_ICON(CARDINAL) = '* ]] || fail "the window has no icon: $properties"
fi
kill "$started"
started=

# The thumbnailer's own command line, as a file manager runs it.
exec_line=$(sed -n 's/^Exec=//p' $share/thumbnailers/tovrell.thumbnailer)
[ -n "$exec_line" ] || fail "the thumbnailer has no Exec"
command=${exec_line//%i/$work/letter.tvl}
command=${command//%o/$work/thumbnail.png}
command=${command//%s/128}
# shellcheck disable=SC2086  # the Exec line is split into words, as thumbnailers do
run $command || fail "the thumbnailer's command: $command"
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print ($1*16777216+$2*65536+$3*256+$4) "x" ($5*16777216+$6*65536+$7*256+$8)}'; }
[ "$(png_size "$work/thumbnail.png")" = 69x128 ] || fail "thumbnail size: $(png_size "$work/thumbnail.png")"

# Removed, it leaves nothing: no file of its own, no type in the database.
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q tovrell >"$work/remove.log" 2>&1 ||
  { cat "$work/remove.log"; fail "apt-get purge"; }
while read -r path; do
  [ -z "$path" ] || [ -d "$path" ] || [ ! -e "$path" ] || fail "left behind: $path"
done <"$work/contents"
[ ! -e $share/mime/application/x-tovrell-document.xml ] || fail "the mime database still knows the type"
home=$work/after-removal
type=$(run xdg-mime query filetype "$work/letter.tvl")
[ "$type" != application/x-tovrell-document ] || fail "the type is still known after removal"
grep -q tovrell $share/applications/mimeinfo.cache 2>/dev/null && fail "the desktop database still names the entry"
echo "Built, checked, installed, used and removed: $(basename "$deb")"
