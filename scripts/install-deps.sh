#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test Vantorium
# (and, with --fuzz, to run its fuzz targets).
# Idempotent: packages already present are left alone, and apt is only
# asked when something is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config make clang-format lld
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  libtomlplusplus-dev  # Codex's config.toml, read and written as TOML rather than as lines
  libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev
  libre2-dev libicu-dev libhowardhinnant-date-dev libssl-dev
  libgcrypt20-dev  # ES256 with RFC 6979 nonces (Apple Ads, App Store Connect tokens)
  libspdlog-dev libfmt-dev libsecret-1-dev libxlsxwriter-dev
  zlib1g-dev libbrotli-dev
  python3-openpyxl  # reads the exported workbooks back in the export tests
  json-schema-test-suite  # conformance cases of the AI answer validator
  # The desktop window (GTK 3 + WebKitGTK) and its tests: WebKitWebDriver
  # drives the real window under a virtual X server.
  libwebkit2gtk-4.1-dev libegl-dev webkit2gtk-driver xvfb xauth
  chromium-headless-shell  # the page tests' browser
  fonts-noto-color-emoji  # the markets' flags, in the window and the page
  # The keyring test runs a private Secret Service daemon on its own D-Bus.
  gnome-keyring dbus-daemon dbus-bin
)
# `--fuzz` (make fuzz): clang with libFuzzer, 16 or newer for <expected>.
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang-16 libclang-rt-16-dev)
fi
# Node and npm build and test the page (apps/desktop/web); a machine that
# already has them (another build of Node with npm bundled) keeps its own.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The page's toolchain (Vite, React, Vitest, playwright-core driving the
# Chromium's headless shell above, and the TypeScript compiler that also type-checks the
# engine's API declaration text), pinned by apps/desktop/web/package-lock.json.
# Reinstalled only when the lock file differs from the one last installed, so
# later runs work offline.
web="$(cd "$(dirname "$0")/../apps/desktop/web" && pwd)"
installed_lock="$web/node_modules/.installed-package-lock.json"
if ! cmp -s "$web/package-lock.json" "$installed_lock"; then
  echo "installing the page's packages (npm ci in apps/desktop/web)"
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$web/package-lock.json" "$installed_lock"
fi
