#!/usr/bin/env bash
# Builds the benchmarks and prints their figures: script conversion throughput, the word
# table walk, the synonym exchange (indexed, careful and row by row, and with lists of
# one-character words), whole `qinghe-cli rewrite` processes (normal and careful mode) with
# 100,000 word pairs on 20 KB articles, `rewrite` (both modes) and `convert` with the shipped
# list on 100 MB articles (time and peak memory), db build of 1,000,000 pairs, the sentence
# shuffle and a batch of 1,000 articles with one job and with two.
# Run after scripts/setup.sh (or the README's test command) has built the project.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j "$(nproc)" --target convert_bench exchange_bench exchange_inputs reorder_bench store_bench qinghe-cli >/dev/null

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), $(free -g | awk '/Mem:/ {print $2}') GiB"
echo
echo "== Script conversion"
build/bench/convert_bench --benchmark_counters_tabular=true
echo
echo "== Walking the word table (store)"
build/bench/store_bench
echo
echo "== Synonym exchange, milliseconds per article"
json=$(mktemp)
trap 'rm -rf "$json" "${work:-}"' EXIT
build/bench/exchange_bench --benchmark_format=json >"$json"
python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
table, build = {}, {}
for run in runs:
    path, *args = run["name"].split("/")
    # Arguments only: a fixed iteration count adds "iterations:N" to the name.
    key = (path,) + tuple(int(arg.split(":")[1]) for arg in args
                          if not arg.startswith("iterations:"))
    if path == "careful_build":
        build[key[1]] = run["real_time"]
    else:
        table[key] = run["real_time"]
print(f"{'rows':>8} {'article':>8} {'indexed':>10} {'careful':>10} {'row by row':>11} {'compare':>8}")
for rows in (1000, 10000, 100000):
    for kb in (2, 20, 200):
        fast, careful, plain, compare = (table.get((path, rows, kb))
                                         for path in ("indexed", "careful", "row_by_row", "compare"))
        print(f"{rows:>8} {str(kb) + ' KB':>8} {fast:>10.2f} {careful:>10.2f} {plain:>11.1f} {compare:>8.2f}")
print("(compare: the normal mode's statistics, CompareExchange of the article and its exchange)")
print()
print("Building the careful exchanger, once per word list: " +
      ", ".join(f"{rows} rows {ms:.1f} ms" for rows, ms in sorted(build.items())))
print()
print("Lists with one-character second words (share of the list), Han articles with a <br>")
print("after every hundred words or without any ASCII byte; indexed, milliseconds")
print(f"{'rows':>8} {'article':>8} {'5% <br>':>9} {'5% none':>9} {'25% <br>':>9} {'25% none':>9}")
for rows in (1000, 10000, 100000):
    for kb in (2, 20, 200):
        cells = [table.get(("single", rows, kb, single, ascii)) for single in (5, 25) for ascii in (1, 0)]
        print(f"{rows:>8} {str(kb) + ' KB':>8} " + " ".join(f"{c:>9.2f}" for c in cells))
PY
echo
echo "== Whole process: qinghe-cli rewrite, 100,000 pairs, 20 KB article"
work=$(mktemp -d)
python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
random.seed(3)
shipped = [l.rstrip("\n").split("\t") for l in open("assets/synonyms.txt", encoding="utf-8")
           if l.strip() and not l.startswith(("#", "@"))]  # the plain pairs
def hanzi():
    while True:
        try:
            return bytes([random.randint(0xB0, 0xD7), random.randint(0xA1, 0xFE)]).decode("gb2312")
        except UnicodeDecodeError:
            pass
pairs, seen = list(shipped), {tuple(p) for p in shipped}
while len(pairs) < 100000:
    pair = ("".join(hanzi() for _ in range(random.randint(2, 3))),
            "".join(hanzi() for _ in range(random.randint(2, 3))))
    if pair not in seen and pair[::-1] not in seen and pair[0] != pair[1]:
        seen.add(pair)
        pairs.append(pair)
random.shuffle(pairs)
with open(f"{work}/pairs.txt", "w", encoding="utf-8") as out:
    out.writelines(f"{a}\t{b}\n" for a, b in pairs)
article = "<p>"
while len(article.encode("gbk")) < 20 * 1024:
    article += random.choice(random.choice(shipped)) + "".join(hanzi() for _ in range(random.randint(0, 3)))
    article += random.choice(["", "", "", "，", "。</p>\n<p>"])
with open(f"{work}/article.html", "wb") as out:
    out.write((article + "</p>").encode("gbk"))
PY
build/bin/qinghe-cli db build --synonyms "$work/pairs.txt" --out "$work/words.mdb" 2>/dev/null

# Median and best wall-clock time of 15 runs of `qinghe-cli rewrite --db DB ARTICLE` in the
# normal mode and in the careful mode (--careful), each without options and with all of
# them (a traditional article, reversal, traditional output, shuffle), with the prepared
# copy of the list that the first run leaves in the cache directory (here one of our
# own), and in the normal mode without one (a cache directory that cannot exist: every
# run reads the database).
time_rewrite() {
  export XDG_CACHE_HOME="$work/cache"
  build/bin/qinghe-cli rewrite --db "$1" "$2" >/dev/null
  python3 - "$1" "$2" <<'PY'
import os, statistics, subprocess, sys, time
every = ["--traditional", "--reverse", "--to-traditional", "--shuffle"]
for label, extra, cache in (("normal              ", [], None), ("careful             ", ["--careful"], None),
                            ("normal, all options ", every, None),
                            ("careful, all options", ["--careful", *every], None),
                            ("normal, list read from the database", [], "/dev/null/none")):
    env = dict(os.environ, **({"XDG_CACHE_HOME": cache} if cache else {}))
    times = []
    for _ in range(15):
        start = time.perf_counter()
        subprocess.run(["build/bin/qinghe-cli", "rewrite", *extra, "--db", sys.argv[1], sys.argv[2]],
                       check=True, stdout=subprocess.DEVNULL, env=env)
        times.append(time.perf_counter() - start)
    print(f"{label}  median {statistics.median(times) * 1000:.1f} ms, best {min(times) * 1000:.1f} ms over {len(times)} runs")
PY
}
time_rewrite "$work/words.mdb" "$work/article.html"

echo
echo "== Whole process: qinghe-cli rewrite, the shipped list with the careful mode's rules and"
echo "   kept terms and Debian's word model, 20 KB article of the list's words"
build/bin/qinghe-cli db build --synonyms assets/synonyms.txt --out "$work/shipped.mdb" 2>/dev/null
time_rewrite "$work/shipped.mdb" "$work/article.html"

echo
echo "== Whole process: qinghe-cli rewrite, 100,000 pairs with 25% one-character second words,"
echo "   20 KB Han article with a <br> after every hundred words (aim: normal mode under 100 ms)"
build/bench/exchange_inputs list 100000 25 >"$work/single.txt"
build/bench/exchange_inputs han-article 20 1 100000 25 >"$work/han.html"
build/bin/qinghe-cli db build --synonyms "$work/single.txt" --out "$work/single.mdb" 2>/dev/null
time_rewrite "$work/single.mdb" "$work/han.html"
echo "peak memory $(/usr/bin/time -f %M build/bin/qinghe-cli rewrite --db "$work/single.mdb" "$work/han.html" 2>&1 >/dev/null) KB (normal)," \
  "$(/usr/bin/time -f %M build/bin/qinghe-cli rewrite --careful --db "$work/single.mdb" "$work/han.html" 2>&1 >/dev/null) KB (careful)"

echo
echo "== Whole process: qinghe-cli on 100 MB articles (102,400 KB), the shipped list"
build/bench/exchange_inputs article 102400 >"$work/big.html"
build/bench/exchange_inputs han-article 102400 0 2008 0 >"$work/han.html"
measure() {
  local what=$1
  shift
  printf '%-44s %s\n' "$what" "$(/usr/bin/time -f "%e s wall, %U s user, peak memory %M KB" \
    "$@" 2>&1 >/dev/null | tail -1)"
}
measure "rewrite, HTML article of the list's words" \
  build/bin/qinghe-cli rewrite --db "$work/shipped.mdb" "$work/big.html"
measure "rewrite --careful, HTML article" \
  build/bin/qinghe-cli rewrite --careful --db "$work/shipped.mdb" "$work/big.html"
measure "rewrite, Chinese article without ASCII" \
  build/bin/qinghe-cli rewrite --db "$work/shipped.mdb" "$work/han.html"
measure "rewrite --reverse --shuffle --to-traditional" \
  build/bin/qinghe-cli rewrite --db "$work/shipped.mdb" --reverse --shuffle --to-traditional \
  "$work/big.html"
measure "convert --mode 4, HTML article" build/bin/qinghe-cli convert --mode 4 "$work/big.html"
iconv -f CP936 -t UTF-8 "$work/big.html" >"$work/big.utf8.html"
measure "convert --mode 4, the same in UTF-8" build/bin/qinghe-cli convert --mode 4 "$work/big.utf8.html"

echo
echo "== qinghe-cli db build, 1,000,000 pairs of two- and three-character words"
build/bench/exchange_inputs list 1000000 0 >"$work/million.txt"
/usr/bin/time -f "%e s wall, %U s user, peak memory %M KB" \
  build/bin/qinghe-cli db build --synonyms "$work/million.txt" --out "$work/million.mdb" 2>&1 | tail -1

echo
echo "== Sentence shuffle"
build/bench/reorder_bench

echo
echo "== Batch: qinghe-cli rewrite -j 1 and -j 2"
bash bench/batch.sh
