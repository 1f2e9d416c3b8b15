#!/usr/bin/python3
"""Measures how much qinghe-cli rewrite changes real Chinese prose, and how cleanly.

Usage (from the repository root, after building qinghe-cli):
    git show HEAD:assets/synonyms.txt > /tmp/before.txt
    /usr/bin/python3 tools/measure_rewrites.py --list /tmp/before.txt --list assets/synonyms.txt
    /usr/bin/python3 tools/measure_rewrites.py --db build/bin/rizevor.mdb -- --careful

The prose is the paragraphs (<p> elements, <pre> blocks left out, each distinct paragraph
once) of documentation in simplified Chinese that no one on this project wrote: with
--corpus debian (the default) three Debian documentation packages, debian-reference-zh-cn,
debian-faq-zh-cn and maint-guide-zh-cn, about 138,000 Han characters in all; with
--corpus libreoffice the how-to guides of libreoffice-help-zh-cn, which the word list's
review never read, about 120,000 Han characters; with --corpus all both (--han-limit caps
each choice, 140,000 Han characters unless given). The markup is stripped; each paragraph is
written as HTML text (with &lt; &gt; &amp;) in code page 936, one paragraph a line
with CR LF, and the whole corpus goes through one `qinghe-cli rewrite`, which turns each
CR LF into <BR>. Characters that code page 936 cannot write become '?'.

For each measured word database the script prints:
  - the share of the corpus's Han characters that the rewrite changed: each paragraph is
    aligned with its result character by character (difflib, no junk heuristic), and a
    Han character of the original counts as changed when it lies in a stretch that the
    alignment does not keep;
  - the number of replacements: each changed stretch of the alignment is traced back to
    the words of the list (--list) that made it, a run of list words of the original each
    followed in the result by a word that its pairs lead to. So 执行 → 履行, where the
    alignment keeps 行, is the word 执行, and 应该考虑 → 应当斟酌 is two replacements. A
    stretch that no such run explains is widened to the shortest list word that covers it
    within the unchanged characters around it, or judged as it is;
  - the share of replacements that begin or end inside a word as jieba (the Debian package
    python3-jieba) segments the original paragraph.
With --top N it also lists the N most frequent replacements (original → result), and the
N most frequent of those that cut a word, with the jieba words they touch. With --sample
FILE it writes a uniform random sample of --sample-size replacements (fixed --seed), each
as the original word and its replacement with the sentence before and after (the word
between 【 and 】), for a reader to judge without seeing the list's review; with
--paragraph-sample FILE a uniform random sample of --paragraph-sample-size changed
paragraphs of at least 30 Han characters, before and after.

Options after `--` go to `qinghe-cli rewrite` unchanged, so the careful mode (--careful)
is measured the same way. Options that reorder paragraphs or
sentences (--reverse, --shuffle) would spoil the alignment and are refused.

Needs: the Debian packages named above and python3-jieba (for /usr/bin/python3). It is an
evaluation tool: nothing in the build or the tests depends on it.
"""

import argparse
import collections
import difflib
import glob
import html
import html.parser
import logging
import os
import re
import subprocess
import sys
import tempfile

CORPORA = {
    "debian": (
        ("debian-reference-zh-cn", "/usr/share/debian-reference/*.zh-cn.html"),
        ("debian-faq-zh-cn", "/usr/share/doc/debian/FAQ/zh-cn/*.zh-cn.html"),
        ("maint-guide-zh-cn", "/usr/share/doc/maint-guide-zh-cn/html/*.zh-cn.html"),
    ),
    # The how-to guides of the LibreOffice help for ordinary users (Writer, Calc, Impress,
    # Draw, Math and the shared ones), prose that the word list's review never read.
    "libreoffice": (
        ("libreoffice-help-zh-cn", "/usr/share/libreoffice/help/zh-CN/text/*/guide/*.html"),
    ),
}
CORPORA["all"] = CORPORA["debian"] + CORPORA["libreoffice"]
HAN = re.compile(r"[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff]")
REFUSED = {"--reverse", "--shuffle", "-o"}


class ParagraphParser(html.parser.HTMLParser):
    """Collects the text of every <p> element outside <pre>, <script> and <style>."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.paragraphs = []
        self._open = 0
        self._skip = 0
        self._parts = []

    def handle_starttag(self, tag, attrs):
        if tag == "p":
            if self._open:
                self._flush()
            self._open = 1
            self._parts = []
        elif tag in ("pre", "script", "style"):
            self._skip += 1

    def handle_endtag(self, tag):
        if tag == "p" and self._open:
            self._flush()
            self._open = 0
        elif tag in ("pre", "script", "style") and self._skip:
            self._skip -= 1

    def handle_data(self, data):
        if self._open and not self._skip:
            self._parts.append(data)

    def _flush(self):
        text = " ".join("".join(self._parts).split())
        if HAN.search(text):
            self.paragraphs.append(text)
        self._parts = []


def load_corpus(han_limit, corpus="debian"):
    """The paragraphs of CORPORA[corpus] in a fixed order (package, then file name), each
    once (a paragraph repeated on many pages, such as a page footer, counts once), up to
    han_limit Han characters, each as it can be written in code page 936."""
    sources = CORPORA[corpus]
    paragraphs = []
    seen = set()
    han = 0
    used = []
    for package, pattern in sources:
        files = sorted(glob.glob(pattern))
        if not files:
            sys.exit(f"measure_rewrites: no files at {pattern}; "
                     f"apt-get install {' '.join(p for p, _ in sources)}")
        used.append(package)
        for path in files:
            parser = ParagraphParser()
            with open(path, encoding="utf-8") as f:
                parser.feed(f.read())
            for text in parser.paragraphs:
                text = text.encode("gbk", errors="replace").decode("gbk")
                if text in seen:
                    continue
                seen.add(text)
                paragraphs.append(text)
                han += len(HAN.findall(text))
                if han >= han_limit:
                    return paragraphs, used
    return paragraphs, used


def read_list(path, careful):
    """The pairs of a synonym list in the format that qinghe-cli db build reads, as
    {word: set of the words it is paired with}; with `careful`, a rule of the careful mode
    ("@rule") adds its candidates to its word only."""
    partners = collections.defaultdict(set)
    with open(path, encoding="utf-8-sig") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#") or line.startswith("@keep"):
                continue
            if line.startswith("@rule\t"):
                if careful:
                    fields = line.split("\t")
                    partners[fields[1]].update(fields[2].split("|"))
                continue
            a, sep, b = line.partition("\t")
            if not sep:
                a, _, b = line.partition(",")
            a, b = a.strip(), b.strip()
            if a and b:
                partners[a].add(b)
                partners[b].add(a)
    return partners


def reachable(word, partners, memo):
    """The words that rows of the list can turn `word` into, itself included (the normal
    mode applies the rows one after another, so a word may move on along its pairs)."""
    if word not in memo:
        seen, todo = {word}, [word]
        while todo:
            for other in partners.get(todo.pop(), ()):
                if other not in seen:
                    seen.add(other)
                    todo.append(other)
        memo[word] = seen
    return memo[word]


def rewrite(cli, db, extra, paragraphs, workdir):
    article = os.path.join(workdir, "corpus.html")
    with open(article, "wb") as f:
        f.write("\r\n".join(html.escape(p, quote=False) for p in paragraphs).encode("gbk"))
    result = subprocess.run([cli, "rewrite", "--db", db, *extra, article],
                            capture_output=True, check=False)
    if result.returncode != 0:
        sys.exit(f"measure_rewrites: qinghe-cli rewrite failed ({result.returncode}): "
                 f"{result.stderr.decode(errors='replace').strip()}")
    out = result.stdout.decode("gbk", errors="replace").split("<BR>")
    if len(out) != len(paragraphs):
        sys.exit(f"measure_rewrites: {len(paragraphs)} paragraphs in, {len(out)} out")
    return [html.unescape(p) for p in out]


def boundaries(text, jieba):
    cuts = {0, len(text)}
    for _, start, end in jieba.tokenize(text):
        cuts.add(start)
        cuts.add(end)
    return cuts


def cover(original, start, end, words, longest):
    """The shortest list word of the original that covers [start, end), as (start, end),
    or the stretch itself when no word covers it."""
    best = (start, end)
    found = False
    for s in range(max(0, end - longest), start + 1):
        for e in range(max(end, s + 1), min(len(original), s + longest) + 1):
            if original[s:e] in words and (not found or e - s < best[1] - best[0]):
                best, found = (s, e), True
                break
    return best


def exchanged_words(original, result, start, end, ops, partners, longest, memo):
    """The list words of the original that the rewrite exchanged to make the changed
    stretch [start, end), as [(start, end, result start, result end)] from left to
    right: beginning at or before the stretch, a run of list words, each followed in the
    result by a word that its pairs lead to (the longest word first at each place), that
    ends at or after the stretch where the original and the result are aligned again.
    None when there is no such run (the stretch is then judged through cover())."""
    for first in range(max(0, start - longest + 1), start + 1):
        spans, at, to = [], first, to_result(first, ops, False)
        while True:
            if at >= end and to_result(at, ops, True) == to:
                return spans
            step = None
            for e in range(min(len(original), at + longest), at, -1):
                word = original[at:e]
                if word not in partners:
                    continue
                for written in sorted(reachable(word, partners, memo), key=len, reverse=True):
                    if written != word and result.startswith(written, to):
                        step = (e, to + len(written))
                        break
                if step:
                    break
            if step is None:
                break
            spans.append((at, step[0], to, step[1]))
            at, to = step
    return None


def to_result(pos, ops, end):
    """The position in the result that the alignment gives for position pos of the
    original, taking in text inserted at pos when it ends a stretch (end) and when it
    starts one."""
    found = None
    for tag, i1, i2, j1, j2 in ops:
        if i1 <= pos <= i2:
            if tag == "equal":
                j = j1 + pos - i1
            elif end:
                j = j2 if pos == i2 else j1
            else:
                j = j1 if pos == i1 else j2
            if not end:
                return j
            found = j
    return found if found is not None else ops[-1][4]


def measure(paragraphs, results, partners, jieba, places=None):
    """The figures of one rewrite; appends (paragraph, start, end, result start, result
    end) of every replacement to `places` when given."""
    longest = max((len(w) for w in partners), default=1)
    memo = {}
    total_han = changed_han = replacements = cutting = 0
    examples = collections.Counter()
    cut_examples = collections.Counter()
    for number, (original, result) in enumerate(zip(paragraphs, results)):
        total_han += len(HAN.findall(original))
        if original == result:
            continue
        cuts = boundaries(original, jieba)
        ops = difflib.SequenceMatcher(None, original, result, autojunk=False).get_opcodes()
        covered = 0
        for tag, i1, i2, _, _ in ops:
            if tag == "equal":
                continue
            changed_han += len(HAN.findall(original[i1:i2]))
            if i2 <= covered and i1 < covered:
                continue  # inside the word of the previous replacement
            spans = exchanged_words(original, result, max(i1, covered), max(i2, i1 + 1,
                                    covered + 1), ops, partners, longest, memo)
            if spans is None:
                s, e = cover(original, i1, i2, partners, longest)
                spans = [(s, e, to_result(s, ops, False), to_result(e, ops, True))]
            for s, e, j1, j2 in spans:
                if e <= covered:
                    continue
                covered = e
                replacements += 1
                if places is not None:
                    places.append((number, s, e, j1, j2))
                example = (original[s:e], result[j1:j2])
                examples[example] += 1
                if s not in cuts or e not in cuts:
                    cutting += 1
                    lo = max(c for c in cuts if c <= s)
                    hi = min(c for c in cuts if c >= e)
                    cut_examples[example + (original[lo:hi],)] += 1
    return total_han, changed_han, replacements, cutting, examples, cut_examples


SENTENCE_END = "。！？；!?"


def sentence_around(text, start, end):
    """The sentence of `text` that holds [start, end), with the stretch between 【 and 】."""
    lo = max((text.rfind(c, 0, start) for c in SENTENCE_END), default=-1) + 1
    hi = min((i for i in (text.find(c, end) for c in SENTENCE_END) if i >= 0),
             default=len(text) - 1) + 1
    return f"{text[lo:start]}【{text[start:end]}】{text[end:hi]}".strip()


def write_sample(path, count, seed, places, paragraphs, results, label):
    """A uniform random sample of `count` replacements (random.Random(seed)), each with its
    sentence before and after, as plain text for a reader who judges them."""
    import random
    chosen = sorted(random.Random(seed).sample(range(len(places)), min(count, len(places))))
    with open(path, "w", encoding="utf-8") as out:
        out.write(f"# {len(chosen)} of {len(places)} replacements ({label}), chosen uniformly "
                  f"at random (seed {seed}).\n# For each: natural / awkward / wrong / cuts a "
                  f"word.\n\n")
        for n, k in enumerate(chosen, 1):
            number, s, e, j1, j2 = places[k]
            original, result = paragraphs[number], results[number]
            out.write(f"{n}. {original[s:e]} → {result[j1:j2]}\n")
            out.write(f"   原文：{sentence_around(original, s, e)}\n")
            out.write(f"   改后：{sentence_around(result, j1, j2)}\n\n")


def write_paragraph_sample(path, count, seed, paragraphs, results, label):
    """A uniform random sample of `count` paragraphs that the rewrite changed and that hold
    at least 30 Han characters, each before and after, for a reader who judges them."""
    import random
    changed = [i for i, (a, b) in enumerate(zip(paragraphs, results))
               if a != b and len(HAN.findall(a)) >= 30]
    chosen = sorted(random.Random(seed).sample(changed, min(count, len(changed))))
    with open(path, "w", encoding="utf-8") as out:
        out.write(f"# {len(chosen)} of {len(changed)} changed paragraphs ({label}), chosen "
                  f"uniformly at random (seed {seed}).\n# For each: reads naturally / "
                  f"noticeable / clearly damaged.\n\n")
        for n, i in enumerate(chosen, 1):
            out.write(f"{n}.\n   原文：{paragraphs[i]}\n   改后：{results[i]}\n\n")


def build_db(cli, synonyms, workdir, n):
    db = os.path.join(workdir, f"list{n}.mdb")
    result = subprocess.run([cli, "db", "build", "--synonyms", synonyms, "--out", db,
                             "--force"], capture_output=True, check=False)
    if result.returncode != 0:
        sys.exit(f"measure_rewrites: db build failed for {synonyms}: "
                 f"{result.stderr.decode(errors='replace').strip()}")
    return db


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", default="build/bin/qinghe-cli", help="the qinghe-cli binary")
    parser.add_argument("--list", action="append", default=[],
                        help="a synonym list to measure (a database is built from it); "
                             "may be given several times; default assets/synonyms.txt")
    parser.add_argument("--db", help="measure this word database instead of one built from "
                                     "the list (only with at most one --list, whose words "
                                     "are used to widen replacements)")
    parser.add_argument("--han-limit", type=int, default=140000,
                        help="stop adding paragraphs after this many Han characters")
    parser.add_argument("--top", type=int, default=0, metavar="N",
                        help="also list the N most frequent replacements")
    parser.add_argument("--sample", metavar="FILE",
                        help="write a uniform random sample of replacements with their "
                             "sentences to FILE (with several lists, FILE.1, FILE.2, ...)")
    parser.add_argument("--sample-size", type=int, default=100, metavar="N")
    parser.add_argument("--paragraph-sample", metavar="FILE",
                        help="write a uniform random sample of changed paragraphs (at least "
                             "30 Han characters) before and after to FILE")
    parser.add_argument("--paragraph-sample-size", type=int, default=30, metavar="N")
    parser.add_argument("--corpus", choices=sorted(CORPORA), default="debian",
                        help="the prose to rewrite (default: debian)")
    parser.add_argument("--seed", type=int, default=19, help="the sample's random seed")
    parser.add_argument("extra", nargs="*", help="options for qinghe-cli rewrite (after --)")
    args = parser.parse_args()
    refused = REFUSED.intersection(args.extra)
    if refused:
        parser.error(f"{', '.join(sorted(refused))} would spoil the alignment")
    lists = args.list or ["assets/synonyms.txt"]
    if args.db and len(lists) > 1:
        parser.error("--db takes at most one --list")
    try:
        import jieba
    except ImportError:
        sys.exit("measure_rewrites: needs jieba (apt-get install python3-jieba; run with "
                 "/usr/bin/python3)")
    jieba.setLogLevel(logging.WARNING)

    paragraphs, packages = load_corpus(args.han_limit, args.corpus)
    print(f"corpus: {len(paragraphs)} paragraphs from {', '.join(packages)}")
    print(f"qinghe-cli rewrite options: {' '.join(args.extra) or '(none)'}")
    with tempfile.TemporaryDirectory() as workdir:
        for n, synonyms in enumerate(lists):
            db = args.db or build_db(args.cli, synonyms, workdir, n)
            results = rewrite(args.cli, db, args.extra, paragraphs, workdir)
            places = []
            total, changed, replacements, cutting, examples, cut_examples = measure(
                paragraphs, results, read_list(synonyms, "--careful" in args.extra), jieba,
                places)
            if args.sample:
                path = args.sample if len(lists) == 1 else f"{args.sample}.{n + 1}"
                mode = "careful mode" if "--careful" in args.extra else "normal mode"
                write_sample(path, args.sample_size, args.seed, places, paragraphs, results,
                             mode)
            if args.paragraph_sample:
                path = (args.paragraph_sample if len(lists) == 1
                        else f"{args.paragraph_sample}.{n + 1}")
                mode = "careful mode" if "--careful" in args.extra else "normal mode"
                write_paragraph_sample(path, args.paragraph_sample_size, args.seed,
                                       paragraphs, results, mode)
            print(f"\n{db if args.db else synonyms}")
            print(f"  Han characters            {total:8}")
            print(f"  Han characters changed    {changed:8}  {100 * changed / total:6.2f} %")
            print(f"  replacements              {replacements:8}")
            share = 100 * cutting / replacements if replacements else 0.0
            print(f"  cutting a jieba word      {cutting:8}  {share:6.2f} %")
            if args.top:
                print(f"  most frequent replacements:")
            for (source, target), count in examples.most_common(args.top):
                print(f"    {count:6}  {source} → {target}")
            if args.top:
                print(f"  most frequent replacements that cut a word (the jieba words they touch):")
            for (source, target, words), count in cut_examples.most_common(args.top):
                print(f"    {count:6}  {source} → {target}  ({words})")


if __name__ == "__main__":
    main()
