#!/usr/bin/env bash
# Checks what the project installs, file by file.
#   check_package.sh deb     BUILD VERSION EDITOR SAMPLE   the .deb that CPack builds: contents and control
#   check_package.sh install BUILD VERSION EDITOR SAMPLE   cmake --install into a DESTDIR
# EDITOR is the built editor program, empty when the build has none: exit 77 (skipped).
set -euo pipefail
# Pipes end in "grep ... >/dev/null", not "grep -q": grep -q stops reading at
# the first match, and under pipefail the writer's SIGPIPE fails the pipe.

mode=$1 build=$2 version=$3 editor=$4 sample=$5
if [ -z "$editor" ] || [ ! -x "$editor" ]; then
  echo "Kein Editor gebaut: übersprungen"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FEHLER: $*" >&2; failures=$((failures + 1)); }

sizes=(16 32 48 64 128 256)
expected=(
  usr/bin/brisolt
  usr/bin/brisolt-editor
  usr/share/applications/brisolt-editor.desktop
  usr/share/mime/packages/brisolt-editor.xml
  usr/share/icons/hicolor/scalable/apps/brisolt-editor.svg
)
for s in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${s}x${s}/apps/brisolt-editor.png"); done

# The installed tree below ROOT: exactly the expected files, each one usable.
check_tree() {
  local root=$1
  diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort) \
    || fail "installierte Dateien weichen ab (< erwartet, > installiert)"

  for b in brisolt brisolt-editor; do
    [ -x "$root/usr/bin/$b" ] || fail "usr/bin/$b ist nicht ausführbar"
  done
  # The installed tool is a working program, not just a file of that name.
  "$root/usr/bin/brisolt" info "$sample" | grep 'Angebotsaufforderung' >/dev/null \
    || fail "das installierte brisolt liest die Beispieldatei nicht"

  local desktop=$root/usr/share/applications/brisolt-editor.desktop
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate lehnt den Starter ab"
  fi
  grep -qx 'Name=Brisolt Editor' "$desktop" || fail "Name im Starter"
  grep -qx 'Exec=brisolt-editor %f' "$desktop" || fail "Exec im Starter"
  grep -qx 'Icon=brisolt-editor' "$desktop" || fail "Icon im Starter"

  local mimexml=$root/usr/share/mime/packages/brisolt-editor.xml
  xmllint --noout "$mimexml" || fail "MIME-Paket ist kein wohlgeformtes XML"
  xmllint --noout "$root/usr/share/icons/hicolor/scalable/apps/brisolt-editor.svg" || fail "SVG-Symbol ist kein wohlgeformtes XML"

  # Every type of the starter is declared, and the database that shared-mime-info builds from
  # the package maps each extension to its type in both cases.
  local types
  types=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)
  [ "$(echo "$types" | wc -l)" -eq 18 ] || fail "Starter nennt nicht 18 GAEB-Typen"
  diff <(echo "$types") <(xmllint --xpath '//*[local-name()="mime-type"]/@type' "$mimexml" \
      | sed 's/.*type="\([^"]*\)".*/\1/' | sort) || fail "Typen im Starter und im MIME-Paket weichen ab"
  if command -v update-mime-database >/dev/null; then
    mkdir -p "$work/mime/packages"
    cp "$mimexml" "$work/mime/packages/"
    local log
    # Run as if the folder were searched, so that only warnings about the package remain.
    log=$(XDG_DATA_HOME="$work" XDG_DATA_DIRS="$work" update-mime-database "$work/mime" 2>&1 >/dev/null) || fail "update-mime-database scheitert"
    [ -z "$log" ] || fail "update-mime-database meldet: $log"
    local letter phase prefix
    for letter in p x d; do
      case $letter in
        p) prefix=application/x-gaeb2000-p ;;
        x) prefix=application/x-gaeb-xml-x ;;
        d) prefix=application/x-gaeb-d ;;
      esac
      for phase in 1 2 3 4 5 6; do
        grep -qx "50:${prefix}8${phase}:\*\.${letter}8${phase}" "$work/mime/globs2" \
          || fail "kein Muster *.${letter}8${phase} für ${prefix}8${phase}"
      done
    done
    # Globs without case: the database keeps the pattern in lower case and no case-sensitive flag.
    ! grep -i 'gaeb' "$work/mime/globs2" | grep ':cs' >/dev/null || fail "ein GAEB-Muster unterscheidet Groß- und Kleinschreibung"
    for phase in 1 2 3 4 5 6; do
      grep -qx "application/x-gaeb-xml-x8${phase} application/xml" "$work/mime/subclasses" \
        || fail "X8${phase} ist keine Unterart von application/xml"
    done
    grep -q '<comment>GAEB-2000-Datei (Angebotsaufforderung)</comment>' "$work/mime/application/x-gaeb2000-p83.xml" \
      || fail "deutscher Kommentar des Typs P83"
  fi

  local s info
  for s in "${sizes[@]}"; do
    info=$(file -b "$root/usr/share/icons/hicolor/${s}x${s}/apps/brisolt-editor.png")
    [[ $info == "PNG image data, $s x $s, 8-bit/color RGBA"* ]] || fail "Symbol ${s}x${s}: $info"
  done
}

case $mode in
  deb)
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 \
      || { cat "$work/cpack.log"; fail "cpack scheitert"; exit 1; }
    debs=("$work"/out/brisolt_*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { fail "kein Paket brisolt_*.deb"; exit 1; }
    deb=${debs[0]}
    arch=$(dpkg --print-architecture)
    [ "$(basename "$deb")" = "brisolt_${version}_${arch}.deb" ] || fail "Paketname $(basename "$deb")"

    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = brisolt ] || fail "Package: $(field Package)"
    [ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
    [ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
    [ "$(field Section)" = editors ] || fail "Section: $(field Section)"
    [[ $(field Maintainer) =~ ^.+\ \<.+@.+\>$ ]] || fail "Maintainer: $(field Maintainer)"
    field Description | grep 'GAEB-Leistungsverzeichnisse' >/dev/null || fail "deutsche Beschreibung fehlt"
    depends=$(field Depends)
    for lib in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins libc6 libstdc\\+\\+6; do
      [[ $depends =~ (^|,\ )$lib( |,|$) ]] || fail "Depends ohne $lib: $depends"
    done
    [[ $(field Recommends) == *qt6-translations-l10n* ]] || fail "Recommends ohne qt6-translations-l10n"

    # Owner root and the usual modes inside the archive.
    dpkg-deb -c "$deb" | awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' \
      || fail "Dateien im Paket gehören nicht root"
    dpkg-deb -c "$deb" | grep -E ' \./usr/bin/brisolt(-editor)?$' | grep -v '^-rwxr-xr-x' >/dev/null \
      && fail "Programme ohne Modus 755"

    dpkg-deb -x "$deb" "$work/root"
    check_tree "$work/root"
    # Stripped: the package carries no debug information of the build.
    for b in brisolt brisolt-editor; do
      file -b "$work/root/usr/bin/$b" | grep ', stripped' >/dev/null || fail "usr/bin/$b ist nicht gestrippt"
    done
    ;;
  install)
    DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log" \
      || { cat "$work/install.log"; fail "cmake --install scheitert"; exit 1; }
    check_tree "$work/root"
    ;;
  *)
    echo "Aufruf: $0 deb|install BUILD VERSION EDITOR SAMPLE" >&2
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$failures Fehler" >&2
  exit 1
fi
echo "OK"
