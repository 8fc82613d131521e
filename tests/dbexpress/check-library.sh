#!/bin/sh
# The driver library exports its one function, and needs no other library of this project.
set -eux
test "$(nm --dynamic --defined-only --format=just-symbols "$1")" = getSQLDriverZEL
test -z "$(readelf --dynamic "$1" | grep NEEDED | grep -E 'Zel|Kestrune|dblib')"
