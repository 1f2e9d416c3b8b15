#!/usr/bin/python3
"""Measures how often each word of the synonym source stands as a whole word in real text.

Usage (from the repository root):
    /usr/bin/python3 tools/measure_boundaries.py \\
        /tmp/package/dict/segment/pangu/skip/pangu.synonym.txt > tools/word_boundaries.tsv

The corpus is all the Chinese text of the LibreOffice help in simplified Chinese
(/usr/share/libreoffice/help/zh-CN, Debian package libreoffice-help-zh-cn) and of
debian-reference-zh-cn (/usr/share/debian-reference/*.zh-cn.html): the text of every
HTML file (tags, scripts and styles left out), in file-name order; then the Han text of the
simplified Chinese manual pages (/usr/share/man/zh_CN, package manpages-zh). jieba (the Debian
package python3-jieba, default dictionary, HMM on) segments each stretch of Han text.

For every word of the source pairs (split at the first comma), of the pairs that
synonym_review.tsv adds and of the rules in careful_rules.tsv, it writes one line
    word<TAB>occurrences<TAB>whole<TAB>compounds
where occurrences counts every place where the word's characters stand in the corpus
(overlapping places included), whole the places where jieba gives exactly that word, and
compounds lists, most frequent first, up to 12 longer jieba words that hold the word and
occur at least twice, as word:count separated by spaces; then two counts of jieba's
dictionary, whose frequencies come from a large corpus: the word's own frequency and the
sum of the frequencies of the longer dictionary words that hold it (比如说 holds 比如),
and those longer dictionary words whose frequency is at least MIN_DICTIONARY, sorted and
separated by spaces.
clean_synonyms.py reads this
file: a word whose share of places that are not whole words is high is unsafe in a plain
pair (the normal mode exchanges it everywhere), and the compounds become terms that the
careful mode keeps whole.

This is an evaluation of installed documents; it needs the packages named above and is
not run by the build. The output is committed, so the word list can be regenerated
without them.
"""

import collections
import gzip
import glob
import html.parser
import logging
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from clean_synonyms import read_pairs, read_review, read_rules, DEFAULT_REVIEW, DEFAULT_RULES  # noqa: E402

SOURCES = ("/usr/share/libreoffice/help/zh-CN/**/*.html", "/usr/share/debian-reference/*.zh-cn.html")
MANPAGES = "/usr/share/man/zh_CN/man*/*.gz"
MIN_DICTIONARY = 3
HAN_RUN = re.compile(r"[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff]+")


class TextParser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []
        self._skip = 0

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "style"):
            self._skip += 1

    def handle_endtag(self, tag):
        if tag in ("script", "style") and self._skip:
            self._skip -= 1

    def handle_data(self, data):
        if not self._skip:
            self.parts.append(data)


def corpus_runs():
    for pattern in SOURCES:
        files = sorted(glob.glob(pattern, recursive=True))
        if not files:
            sys.exit(f"measure_boundaries: no files at {pattern}")
        for path in files:
            parser = TextParser()
            with open(path, encoding="utf-8", errors="replace") as f:
                parser.feed(f.read())
            yield from HAN_RUN.findall("".join(parser.parts))
    for path in sorted(glob.glob(MANPAGES)):
        with gzip.open(path, "rt", encoding="utf-8", errors="replace") as f:
            yield from HAN_RUN.findall(f.read())


def main():
    import jieba
    jieba.setLogLevel(logging.WARNING)
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    words = set()
    for a, b in read_pairs(sys.argv[1]):
        words.update((a, b))
    _, added = read_review(DEFAULT_REVIEW)
    for a, b in added:
        words.update((a, b))
    for rule in read_rules(DEFAULT_RULES):
        words.add(rule[1])
    words = {w for w in words if len(w) > 1 and HAN_RUN.fullmatch(w)}
    lengths = sorted({len(w) for w in words})
    occurrences = collections.Counter()
    whole = collections.Counter()
    compounds = collections.defaultdict(collections.Counter)
    han = 0
    for run in corpus_runs():
        han += len(run)
        for i in range(len(run)):
            for n in lengths:
                if i + n > len(run):
                    break
                if run[i:i + n] in words:
                    occurrences[run[i:i + n]] += 1
        for token in jieba.cut(run):
            if token in words:
                whole[token] += 1
            elif len(token) > 2:
                for n in lengths:
                    if n >= len(token):
                        break
                    for i in range(len(token) - n + 1):
                        if token[i:i + n] in words:
                            compounds[token[i:i + n]][token] += 1
    # The frequencies of jieba's dictionary (counted on a large corpus): each word's own,
    # and the sum of those of the longer dictionary words that hold it.
    own = collections.Counter()
    held = collections.Counter()
    in_dictionary = collections.defaultdict(list)
    with open(jieba.get_dict_file().name if hasattr(jieba, "get_dict_file") else
              os.path.join(os.path.dirname(jieba.__file__), "dict.txt"), encoding="utf-8") as f:
        for line in f:
            entry, count = line.split()[:2]
            if entry in words:
                own[entry] += int(count)
            for n in lengths:
                if n >= len(entry):
                    break
                for i in range(len(entry) - n + 1):
                    if entry[i:i + n] in words:
                        held[entry[i:i + n]] += int(count)
                        if int(count) >= MIN_DICTIONARY and entry not in words:
                            in_dictionary[entry[i:i + n]].append(entry)
    out = sys.stdout
    out.write(f"# corpus: {han} Han characters\n")
    out.write("# word\toccurrences\twhole\tcompounds\tdictionary\theld\tdictionary compounds (made by "
              "tools/measure_boundaries.py)\n")
    for word in sorted(words):
        common = [f"{t}:{c}" for t, c in compounds[word].most_common(12) if c >= 2]
        out.write(f"{word}\t{occurrences[word]}\t{whole[word]}\t{' '.join(common)}\t"
                  f"{own[word]}\t{held[word]}\t{' '.join(sorted(set(in_dictionary[word])))}\n")


if __name__ == "__main__":
    main()
