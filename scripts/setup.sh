#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building and testing Vestrel.
# Quick when everything is already there.
set -euo pipefail

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

pkgs=(cmake ninja-build g++ python3 procps
      g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
      wine wine64 wine32:i386
      googletest libgtest-dev libbenchmark-dev
      clang libclang-rt-14-dev valgrind locales
      libpugixml-dev chromium zbar-tools debootstrap time python3-junitparser)
for p in "${pkgs[@]}"; do have "$p" || need+=("$p"); done

if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get -o DPkg::Lock::Timeout=600 update -q
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${need[@]}"
fi

# The character-width and QR-code libraries are built from their upstream source
# in every flavour (the Windows tools cannot link Debian's binaries); apt fetches
# it from the mirror it already uses, once, into a cache outside the clone.
third_party=${VESTREL_THIRD_PARTY:-/var/cache/vestrel/third-party}
sources=(utf8proc qr-code-generator)
missing=()
for s in "${sources[@]}"; do [ -f "$third_party/$s/.unpacked" ] || missing+=("$s"); done
if [ ${#missing[@]} -gt 0 ]; then
  list=/etc/apt/sources.list.d/vestrel-deb-src.sources
  if [ ! -f "$list" ]; then
    # The same archive as the binary packages, as a deb-src entry.
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$list"
    else
      grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "${list%.sources}.list"
      list=${list%.sources}.list
    fi
    apt-get -o DPkg::Lock::Timeout=600 update -q
  fi
  mkdir -p "$third_party/download"
  fetch() { ( cd "$third_party/download" && apt-get source --download-only -q "$1" ) || true; }
  orig() { ls "$third_party/download/${1}"_*.orig.tar.* 2>/dev/null | sort -V | tail -1; }
  for s in "${missing[@]}"; do
    # The packaging part may be missing from the mirror: only the upstream tarball counts.
    fetch "$s"
    if [ -z "$(orig "$s")" ]; then
      apt-get -o DPkg::Lock::Timeout=600 update -q
      fetch "$s"
    fi
    [ -n "$(orig "$s")" ] || { echo "setup: no upstream source of $s from apt" >&2; exit 1; }
    # The upstream tarball alone: our build compiles its files itself.
    rm -rf "$third_party/$s" && mkdir -p "$third_party/$s"
    tar -xf "$(orig "$s")" -C "$third_party/$s" --strip-components=1
    touch "$third_party/$s/.unpacked"
  done
fi

# Wine takes the ANSI code page from the locale; the tests need ru_RU.UTF-8 to exist.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf8$'; then
  sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
