#!/usr/bin/env bash
# try.sh HOST DRIVER: has the host fill and query a new database, and checks what it prints.
set -euo pipefail
folder=$(mktemp -d)
trap 'rm -r "$folder"' EXIT
export XDG_RUNTIME_DIR=$folder
touch "$folder/tea.db"
host=("$1" "$2" "$folder/tea.db" keeper "open sesame")

"${host[@]}" "create table teas(id integer primary key, name varchar(20), price double)"
"${host[@]}" "insert into teas values (1, 'Assam', 4.5), (2, 'Sencha', 7.25)"
printed=$("${host[@]}" "select * from teas order by id")
echo "$printed"
[[ $printed == $'1\tAssam\t4.5\n2\tSencha\t7.25' ]]
