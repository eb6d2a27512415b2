#!/usr/bin/env bash
# Every relative link of the README and of the documents in doc/ leads to a
# file of the source tree, and every document in doc/ is linked from the
# README.
set -u
cd "$(dirname "$0")/.." || exit 2
status=0
for page in README.md doc/*.md; do
  dir=$(dirname "$page")
  while read -r target; do
    file=${target%%#*}
    [ -z "$file" ] && continue
    case $file in http://* | https://* | mailto:*) continue ;; esac
    [ -e "$dir/$file" ] || { echo "$page links to $target, which does not exist"; status=1; }
  done < <(grep -o '\]([^)]*)' "$page" | sed 's/^](//; s/)$//')
done
for doc in doc/*.md doc/velmot.1; do
  grep -q "](${doc})" README.md || { echo "README.md does not link to $doc"; status=1; }
done
exit $status
