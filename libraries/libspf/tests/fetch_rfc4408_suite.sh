#!/bin/sh
# Puts the RFC 4408 test suite into the cache directory given as the only
# argument, as rfc4408-tests.yml.gz. The suite is taken out of Debian's
# python3-spf package: the package file is downloaded into a temporary
# directory and only that one data file is extracted from it; nothing of
# the package is installed, run or read otherwise. Does nothing when the
# cache already holds the file.
# Exit status: 0 the file is there; 2 apt cannot get the package (offline,
# no package lists), with the reason on the output; 1 anything else.
set -u
cache=$1
target="$cache/rfc4408-tests.yml.gz"
member=./usr/share/doc/python3-spf/rfc4408-tests.yml.gz
[ -s "$target" ] && exit 0
mkdir -p "$cache" || exit 1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
if ! timeout 150 apt-get download python3-spf >download.log 2>&1; then
    echo "apt-get download python3-spf failed:"
    tail -n 3 download.log
    exit 2
fi
deb=$(ls python3-spf_*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
    echo "apt-get download left no python3-spf package file"
    exit 2
fi
dpkg-deb --fsys-tarfile "$deb" | tar -x "$member" || exit 1
mv "$member" "$target.part" && mv "$target.part" "$target"
