#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed program from there.
# Usage: install_test.sh BUILD-FOLDER
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for file in bin/quillet lib/quillet/pop3.so lib/quillet/spell.so share/quillet/DATADIC.INI share/quillet/help/0.html \
    share/applications/quillet.desktop share/icons/hicolor/scalable/apps/quillet.svg share/man/man1/quillet.1; do
    [[ -e $scratch/prefix/$file ]] || { echo "the installation lacks $file"; exit 1; }
done
mkdir -m 700 "$scratch/home"
# The program lays out its data directory from the installed files, and ends by itself.
QUILLET_HOME=$scratch/home QT_QPA_PLATFORM=offscreen timeout 60 "$scratch/prefix/bin/quillet" /e
grep -q 'ExitOk=1' "$scratch/home/quillet.ini" || { echo "the installed program did not end cleanly"; exit 1; }
grep -q 'WELCOME TO QUILLET' "$scratch/home/MESS.DBF" || { echo "the installed program found no welcome message"; exit 1; }
