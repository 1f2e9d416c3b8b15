#!/usr/bin/env bash
# Times a batch rewrite of 1,000 articles of about 20 KB with the default word list, with
# one job and with two, and prints the speed-up. Run after the project is built.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Articles of real words: the sample article repeated to about 20 KB, numbered.
python3 - "$work" <<'PY'
import pathlib, sys
work = pathlib.Path(sys.argv[1])
sample = pathlib.Path("build/bin/sample_article.html").read_bytes()
article = sample * (20000 // len(sample) + 1)
(work / "in").mkdir()
for n in range(1000):
    (work / "in" / f"a{n:04}.html").write_bytes(article[:20000] + str(n).encode())
PY
run() {
  local start end
  start=$(date +%s.%N)
  build/bin/qinghe-cli rewrite -j "$1" --shuffle --seed 7 -o "$work/out$1" "$work"/in/*.html 2>/dev/null
  end=$(date +%s.%N)
  python3 -c "print(f'{$end - $start:.2f}')"
}
one=$(run 1)
two=$(run 2)
cmp -s <(cat "$work"/out1/*) <(cat "$work"/out2/*) || { echo "results differ between -j 1 and -j 2"; exit 1; }
echo "1,000 articles of 20 KB, default word list: -j 1 ${one} s, -j 2 ${two} s, speed-up $(python3 -c "print(f'{$one / $two:.2f}')")x"
