#!/usr/bin/env bash
# The folders of src/ in their order from the bottom up: a folder may include
# only itself and the folders before it.
set -u
cd "$(dirname "$0")/../src" || exit 2
order=(state diagnostics image reader labels operands encoding statements output listing velmot driver)
declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done
status=0
for dir in */; do
  dir=${dir%/}
  [ -n "${rank[$dir]+set}" ] || { echo "folder $dir has no place in the order"; status=1; continue; }
  while read -r file inc; do
    [ "$inc" = "$dir" ] && continue
    if [ -z "${rank[$inc]+set}" ] || [ "${rank[$inc]}" -gt "${rank[$dir]}" ]; then
      echo "$file includes $inc/, which is above $dir/"; status=1
    fi
  done < <(grep -o '#include "[a-z_]*/' "$dir"/* | sed 's|:#include "| |; s|/$||')
done
exit $status
