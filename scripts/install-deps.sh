#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and
# nothing when they are all there already. --test: everything ./test needs;
# --windows: only what the Windows cross-build and its tests need.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtk-3-dev libatk-bridge2.0-dev libwebkit2gtk-4.1-dev libjpeg62-turbo-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev
  # The catalogs of the launcher's texts (po/): msgfmt, and xgettext for the
  # template and the translation check.
  gettext
)
windows_packages=(
  # The Windows cross-build: mingw-w64 with posix threads, stb_image's source
  # for the logo JPEG, GoogleTest's source for the Windows unit tests.
  cmake g++-mingw-w64-x86-64-posix libstb-dev googletest gettext
  # Running the Windows tests: 64-bit Wine on a virtual display.
  wine wine64 xvfb xauth
  # The Windows installer (OstrelSetup-<version>.exe): makensis, with NSIS's
  # 64-bit stubs and plug-ins.
  nsis
  # Signing the programs and Setup, and the throwaway test certificate.
  osslsigncode openssl
)
if [[ "${1:-}" == "--windows" ]]; then
  packages=("${windows_packages[@]}")
fi
if [[ "${1:-}" == "--test" ]]; then
  packages+=("${windows_packages[@]}")
  # The end-to-end tests: a virtual display, a light window manager, X11 input.
  packages+=(xvfb icewm x11-utils libx11-dev libxtst-dev xauth)
  # The benchmark driver's own tests: it times frames by the X server's damage
  # notifications.
  packages+=(libxdamage-dev)
  # The window's rules are checked under each common X11 window manager too:
  # Openbox, xfwm4 (with dbus-daemon for the private bus its settings daemon
  # needs), mutter, and KWin with its default decoration.
  packages+=(openbox xfwm4 dbus-daemon mutter kwin-x11 kwin-style-breeze)
  # The Wayland row: mutter as a headless compositor, and a small client of
  # its own (built from the protocols' XML) that holds a window and asks for
  # activation tokens.
  packages+=(libwayland-dev libwayland-bin wayland-protocols)
  # Weston, headless, as a second Wayland desktop for the recovery rows.
  packages+=(weston)
  # A network of their own for the tests that use port 1200 (ip brings up loopback).
  packages+=(iproute2)
  # The sanitizer build and the fuzz targets: clang with its sanitizer and
  # libFuzzer runtimes; llvm brings llvm-symbolizer for readable reports.
  packages+=(clang libclang-rt-14-dev llvm)
  # The package test: checks the menu entry, closes a window through the window manager.
  packages+=(desktop-file-utils wmctrl)
  # The translation check (tests/i18n) runs on Python; the tests in German
  # make a de_DE.UTF-8 locale of their own with localedef from the locales
  # package's sources, so none needs to be generated system-wide.
  packages+=(python3 locales)
  # The accessibility tests: the accessibility bus and its registry, and libatspi
  # for the reader that takes the tree the way a screen reader does.
  packages+=(at-spi2-core libatspi2.0-dev)
  # The logo's drawing: GdkPixbuf's SVG loader for the test that compares it with
  # the picture, rsvg-convert for scripts/make-logo-images.sh.
  packages+=(librsvg2-common librsvg2-bin)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
