#!/usr/bin/env bash
# try-installed.sh SOURCE BUILD [CMAKE OPTION...]
# Installs a build, moves the tree, and builds and runs separate programs against it.
set -euo pipefail
folder=$(mktemp -d)
trap 'rm -r "$folder"' EXIT
cd "$folder"
export XDG_RUNTIME_DIR=$folder

cmake --install "$2" --prefix "$folder/installed" >/dev/null
mv installed moved
ls moved/lib*/libdbexpzel.so

cmake -S "$1/tests/package/user" -B build "-DEXAMPLES=$1/examples" "-DCMAKE_PREFIX_PATH=$folder/moved" "${@:3}"
cmake --build build
build/linked_driver
if [[ $* == *-DWITH_QT=1* ]]; then build/qt_user -platform offscreen; fi
[[ $(build/first/first) == $'Assam\nSencha' ]]
[[ $(build/first/first) == $'Assam\nAssam\nSencha\nSencha' ]]
[[ $(ldd build/first/first) != *"$2"* ]]
