#!/bin/sh
# Installs, with apt-get, every Debian package the build, the tests and the run need.
set -e
pkgs="cmake ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev libz-mingw-w64-dev googletest
wine wine64 xvfb xauth x11-utils util-linux python3 python3-cryptography openssl gzip coreutils libc-bin locales sqlite3 libsqlite3-dev libicu-dev fonts-wine fonts-liberation2
cups printer-driver-cups-pdf poppler-utils
clang lld llvm python3-pefile"
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends $missing
fi
# Tests run the program under a Czech and an English user locale; Wine takes
# them from glibc, which knows only the locales generated here.
for l in cs_CZ.UTF-8 en_US.UTF-8; do
  if ! locale -a 2>/dev/null | grep -qix "$(echo "$l" | sed 's/UTF-8/utf8/')"; then
    sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
    locale-gen >/dev/null
  fi
done
