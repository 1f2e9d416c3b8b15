#!/usr/bin/python3
"""Measures how closely qinghe-cli's script conversion agrees with the `opencc` command.

Usage (from the repository root, after building qinghe-cli):
    python3 tools/measure_conversion.py ARTICLE.html...

Each article (UTF-8 HTML) is written in code page 936 (characters it cannot write become
numeric character references) and converted to traditional script by `qinghe-cli rewrite
--to-traditional`, in the careful mode (OpenCC by phrase, article text only) and in the
normal mode (the character tables), with a word database that holds no pairs, so that
the conversion is the only change. The reference is `opencc -c s2t` of the same text. Line
breaks are made spaces and "<br>" "<br/>" first, so that neither mode's break stage moves
a character and the results align with the original character by character.

Counted are the characters of the article text (outside tags, comments, script and style
elements and character references) that the reference changes: the share that a mode
changes in the same way. Also counted: the characters that a mode changes where the
reference does not.

The round trip: the reference's traditional text, given as a traditional article
(--traditional: to simplified script, the empty exchange, back to traditional), and the
share of its changed-by-s2t characters that come back as they were.

With --traditional the articles are traditional text written as such (for example the
zh_TW manual pages of manpages-zh, as HTML paragraphs), and only their round trip is
measured: the Han characters of the article text that come back changed, in each mode.

Needs the Debian package opencc (the command). An evaluation tool: nothing in the build
or the tests depends on it.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

MARKUP = re.compile(r"<!--.*?-->|<script\b.*?</script\s*>|<style\b.*?</style\s*>|"
                    r"<[A-Za-z/!?][^>]*>|&(?:[A-Za-z0-9]+|#[0-9]+|#[xX][0-9A-Fa-f]+);",
                    re.S | re.I)


def text_positions(text):
    inside = bytearray(len(text))
    for match in MARKUP.finditer(text):
        for i in range(match.start(), match.end()):
            inside[i] = 1
    return [i for i in range(len(text)) if not inside[i]]


def rewrite(cli, db, article, *flags):
    out = subprocess.run([cli, "rewrite", "--db", db, *flags],
                         input=article.encode("cp936", "xmlcharrefreplace"),
                         capture_output=True, check=True).stdout
    return out.decode("cp936")


def opencc(config, text):
    return subprocess.run(["opencc", "-c", config], input=text.encode(),
                          capture_output=True, check=True).stdout.decode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("articles", nargs="+")
    parser.add_argument("--cli", default="build/bin/qinghe-cli")
    parser.add_argument("--traditional", action="store_true")
    args = parser.parse_args()
    work = tempfile.mkdtemp()
    empty_list = os.path.join(work, "empty.txt")
    db = os.path.join(work, "empty.mdb")
    open(empty_list, "w").close()
    subprocess.run([args.cli, "db", "build", "--synonyms", empty_list, "--out", db], check=True,
                   stderr=subprocess.DEVNULL)
    modes = {"careful": ["--careful"], "normal": []}
    if args.traditional:
        return round_trip(args, db, modes)
    changed = 0
    agree = {m: 0 for m in modes}
    extra = {m: 0 for m in modes}
    trip_changed = 0
    trip_kept = {m: 0 for m in modes}
    skipped = []
    for path in args.articles:
        raw = open(path, encoding="utf-8").read()
        raw = raw.replace("\r", "").replace("\n", " ")
        raw = re.sub(r"<br>", "<br/>", raw)
        # The text as the program sees it: code page 936, references for the rest.
        source = raw.encode("cp936", "xmlcharrefreplace").decode("cp936")
        reference = opencc("s2t", source)
        results = {m: rewrite(args.cli, db, source, "--to-traditional", *f)
                   for m, f in modes.items()}
        if any(len(t) != len(source) for t in [reference, *results.values()]):
            skipped.append(path)
            continue
        positions = text_positions(source)
        for i in positions:
            if reference[i] != source[i]:
                changed += 1
                for m, result in results.items():
                    agree[m] += result[i] == reference[i]
            else:
                for m, result in results.items():
                    extra[m] += result[i] != source[i]
        # The round trip of the reference as a traditional article.
        traditional = reference.encode("cp936", "xmlcharrefreplace").decode("cp936")
        trips = {m: rewrite(args.cli, db, traditional, "--traditional", *f)
                 for m, f in modes.items()}
        if any(len(t) != len(traditional) for t in trips.values()):
            skipped.append(path + " (round trip)")
            continue
        for i in text_positions(traditional):
            if traditional[i] != source[i]:
                trip_changed += 1
                for m, trip in trips.items():
                    trip_kept[m] += trip[i] == traditional[i]
    print(f"{len(args.articles)} articles; characters that opencc -c s2t changes in the "
          f"article text: {changed}")
    for m in modes:
        print(f"  {m:8} agrees on {agree[m]} ({100.0 * agree[m] / max(changed, 1):.2f} %), "
              f"changes {extra[m]} characters that opencc leaves")
    print(f"round trip of the traditional text: {trip_changed} traditional characters")
    for m in modes:
        print(f"  {m:8} keeps {trip_kept[m]} ({100.0 * trip_kept[m] / max(trip_changed, 1):.2f} %)")
    for path in skipped:
        print(f"skipped (lengths differ): {path}", file=sys.stderr)


def round_trip(args, db, modes):
    han = 0
    lost = {m: 0 for m in modes}
    examples = {m: {} for m in modes}
    for path in args.articles:
        raw = open(path, encoding="utf-8").read().replace("\r", "").replace("\n", " ")
        raw = re.sub(r"<br>", "<br/>", raw)
        source = raw.encode("cp936", "xmlcharrefreplace").decode("cp936")
        positions = [i for i in text_positions(source) if "\u4e00" <= source[i] <= "\u9fff"]
        han += len(positions)
        for m, flags in modes.items():
            trip = rewrite(args.cli, db, source, "--traditional", *flags)
            if len(trip) != len(source):
                print(f"skipped (lengths differ): {path} ({m})", file=sys.stderr)
                continue
            for i in positions:
                if trip[i] != source[i]:
                    lost[m] += 1
                    key = source[i] + "→" + trip[i]
                    examples[m][key] = examples[m].get(key, 0) + 1
    print(f"{len(args.articles)} traditional articles, {han} Han characters of article text")
    for m in modes:
        top = sorted(examples[m].items(), key=lambda kv: -kv[1])[:12]
        print(f"  {m:8} round trip changes {lost[m]} ({100.0 * lost[m] / max(han, 1):.3f} %): " +
              " ".join(f"{k} {v}" for k, v in top))


if __name__ == "__main__":
    main()
