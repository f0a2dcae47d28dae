#!/usr/bin/env bash
# The DLL tests' files, made on the Linux side: contents of the sizes that
# matter to the reading loop, their digests from the system's own tools (the
# oracle), sparse files too large to write, a FIFO, and a name in Cyrillic.
# Usage: make-fixtures.sh DIR. Made again only when this script changes;
# oracle.txt is written last.
set -euo pipefail
dir=$1
stamp=$(md5sum "$0" | cut -d' ' -f1)
if [ -f "$dir/oracle.txt" ] && [ "$(cat "$dir/.stamp" 2>/dev/null)" = "$stamp" ]; then
  exit 0
fi
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"

printf abc > abc.bin
: > empty.bin
for size in 131071 131072 131073 307200 5242897; do
  head -c "$size" /dev/urandom > "random-$size.bin"
done
cp random-307200.bin second-307200.bin
# 1000 full reads and a final empty one; 4 GiB and a little more.
truncate -s 131072000 sparse-131072000.bin
truncate -s 4295098368 sparse-4295098368.bin
# A list that is no file on disk, for the batches to refuse at once.
mkfifo fifo.md5
# Ж in UTF-8: Wine hands it to Windows as U+0416, code page 1251's C6.
printf abc > $'\xd0\x96-abc.bin'

{
  for file in abc.bin empty.bin random-*.bin second-307200.bin sparse-131072000.bin; do
    for pair in 1:md5sum 2:sha1sum 4:sha256sum 8:sha512sum 16:sha384sum; do
      digest=$(${pair#*:} "$file" | cut -d' ' -f1 | tr a-f A-F)
      echo "$file ${pair%%:*} $digest"
    done
  done
  echo "sparse-4295098368.bin 1 $(md5sum sparse-4295098368.bin | cut -d' ' -f1 | tr a-f A-F)"
} > oracle.tmp
echo "$stamp" > .stamp
mv oracle.tmp oracle.txt
