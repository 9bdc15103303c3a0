#!/usr/bin/env bash
# Installs every Debian package that the build and the tests need, when missing.
# Idempotent and non-interactive; prints nothing when everything is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  zlib1g-dev libpugixml-dev nlohmann-json3-dev libxml2-dev
  # Price sources: Excel workbooks read (minizip) and written (libxlsxwriter), PDF forms read (qpdf).
  libminizip-dev libxlsxwriter-dev libqpdf-dev
  libreoffice-calc-nogui # the workbook tests compare with LibreOffice (soffice --headless)
  libgtest-dev libgmock-dev libbenchmark-dev
  qpdf poppler-utils libxml2-utils locales
  imagemagick python3 # PNG tests: the reference decoder (python3) and its cross-check (ImageMagick)
  chromium # headless browser for the bid-form test in the pdf.js viewer (tests/viewer)
  # The editor: Qt 6 Widgets and Test (qt6-base-dev pulls libqt6test6), Qt's German texts,
  # the platform plugins, a font that Qt's offscreen platform can find.
  qt6-base-dev qt6-translations-l10n qt6-qpa-plugins fonts-dejavu-core
  # Its window tests: a virtual X server, key input and the accessibility bus a screen reader reads.
  xvfb xauth xdotool at-spi2-core python3-pyatspi dbus
  # The .deb and its checks: dpkg-shlibdeps (dpkg-dev, file), fakeroot, desktop-file-validate,
  # update-mime-database (shared-mime-info).
  dpkg-dev file fakeroot desktop-file-utils shared-mime-info
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installiere Pakete: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Node.js and npm for the viewer test, from Debian where the machine has none.
# A Node.js from elsewhere (such as NodeSource's) ships its own npm, which
# Debian's npm package conflicts with: only what is missing is installed.
node_missing=()
command -v node >/dev/null 2>&1 || node_missing+=(nodejs)
command -v npm >/dev/null 2>&1 || node_missing+=(npm)
if [ ${#node_missing[@]} -gt 0 ]; then
  echo "Installiere Pakete: ${node_missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${node_missing[@]}" >/dev/null
fi

# The locale tests run the core under a German locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  if [ -f /etc/locale.gen ]; then
    "${sudo_cmd[@]}" sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo_cmd[@]}" locale-gen >/dev/null
  fi
fi

# The bid-form viewer test: pdf.js and playwright-core at the versions of its
# lock file (pdf.js 4.8, the last that runs on Debian 12's Node.js 18 as well
# as on 20). pdf.js's optional packages only render in Node.js, which the test
# leaves to Chromium, and one of them builds native code: they are left out.
viewer_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/viewer"
if [ -f "$viewer_dir/package-lock.json" ]; then
  if ! (cd "$viewer_dir" && npm ls --omit=optional --silent >/dev/null 2>&1); then
    (cd "$viewer_dir" && npm ci --omit=optional --silent --no-audit --no-fund >/dev/null)
  fi
fi
