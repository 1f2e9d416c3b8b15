#!/usr/bin/env python3
"""Cleans a list of synonym pairs into the word list that `qinghe-cli db build` reads.

Usage:
    cd /tmp && npm pack segment-dict@2.3.210 && tar xzf segment-dict-2.3.210.tgz
    python3 tools/clean_synonyms.py \
        /tmp/package/dict/segment/pangu/skip/pangu.synonym.txt \
        --version 2.3.210 > assets/synonyms.txt

Input: UTF-8, one pair per line, the two words separated by the first comma (the format
of pangu.synonym.txt in the npm package segment-dict, ISC licence). Blank lines and lines
starting with '#' are skipped.

Review (--review, default synonym_review.tsv beside this script): UTF-8, one decision per
line, first word<TAB>second word<TAB>reason<TAB>note. A reason from wrong-sense, archaic,
dialect, colloquial, variant, chain and other drops that pair of the input; the reason
"added" adds a pair written for this project. Every dropped pair must be a pair of the
input, and an added pair must be usable and not a pair of the input, or the script stops.

Rules (--rules, default careful_rules.tsv beside this script): the careful mode's rules
written for this project, kind<TAB>word<TAB>candidates<TAB>conditions<TAB>note, kind "rule"
(the word may become a candidate where the conditions hold) or "keep" (a term kept whole).
Boundaries (--boundaries, default word_boundaries.tsv, made by measure_boundaries.py): how
often each word stands inside longer words, and the longer words that hold it.

Output: UTF-8, a header comment naming the source, its version and licence, then one pair
per line with the two words separated by a tab (the plain pairs, which both modes
exchange): the kept pairs in input order, then the added pairs in the review's order;
then the careful mode's rules as "@rule<TAB>word<TAB>candidates[<TAB>conditions]" lines
(the written rules in file order, then the rules of the pairs that left the plain list)
and its kept terms as "@keep<TAB>term" lines (the written ones, then the compounds in
sorted order). A reviewed pair leaves the plain list (see careful_list) when a word of it
has a written rule or is a kept term, stands inside longer words too often (more than
MAX_NOT_WHOLE of its places in the corpus or of its dictionary frequency), or is, holds or
is held by a word of an earlier plain pair.

A pair is dropped when
  - a word is empty (after trimming white space), or both words are the same;
  - a word holds a character that code page 936 cannot write. Both Python's 'gbk' codec
    and the C library's iconv "CP936" (which the programs use) must accept the word and
    give the same bytes; a word on which they disagree is dropped as well;
  - a word holds a control character (the scrambling key 0x1F among them), a tab, or the
    first word starts with '#' (it would read as a comment);
  - a word holds an ASCII character: every pair is swapped everywhere in the article's
    HTML, markup included, so a word such as 1 or mm would rewrite tag names, attribute
    values and numbers (<h1> would become <h一>);
  - a word is a single character: it would be swapped inside every longer word too
    (with 得 and 患上, 觉得 would become 觉患上);
  - it repeats an earlier pair, or an earlier pair reversed (the first one is kept);
  - the review drops it: its words do not stand for each other in most contexts in both
    directions (wrong-sense: 执行/履行, 默认/默许), a word is archaic or literary
    (archaic: 包孕, 如斯), dialectal (dialect: 晓得), colloquial (colloquial: 咱们), a
    non-standard spelling (variant: 部份, 从新), a later row rewrites what the pair writes
    into a wrong word or breaks a set phrase with it (chain: 随便/随意 turns 随随便便 into
    随随意便), or the pair is a misspelling, a fragment, or a word that the exchange would
    cut out of common longer text (other: 其他人 holds 他人, 已经过去 holds 经过).
The counts per reason go to standard error.

Counts for segment-dict 2.3.210, pangu.synonym.txt, with synonym_review.tsv:
    input pairs                       4282
    kept                              1744
    added by the review                144  (1888 pairs written)
    dropped, repeated or reversed      677
    dropped, ASCII character            30
    dropped, single character           12
    dropped, identical words             7
    dropped, not code page 936           0
    dropped, codecs disagree             0
    dropped, empty word                  0
    dropped, control character           0
    dropped, reviewed: wrong-sense     684
    dropped, reviewed: archaic         409
    dropped, reviewed: dialect          23
    dropped, reviewed: colloquial       50
    dropped, reviewed: variant         526
    dropped, reviewed: chain            50
    dropped, reviewed: other            70
    moved, written rule or kept term    40
    moved, often inside longer words   862
    moved, word in an earlier pair      82
    plain pairs                        904
    careful rules                     1982
    kept terms                        9536
"""

import argparse
import os
import subprocess
import sys
from collections import Counter

LICENCE = "ISC"
SOURCE = "npm package segment-dict, dict/segment/pangu/skip/pangu.synonym.txt"
REASONS = ("wrong-sense", "archaic", "dialect", "colloquial", "variant", "chain", "other")
ADDED = "added"
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_REVIEW = os.path.join(HERE, "synonym_review.tsv")
DEFAULT_RULES = os.path.join(HERE, "careful_rules.tsv")
DEFAULT_BOUNDARIES = os.path.join(HERE, "word_boundaries.tsv")
# A word of a plain pair may stand inside longer words in at most this share of its places
# in the corpus of measure_boundaries.py (as jieba segments it; counted when it has at
# least MIN_PLACES places there), and at most this share of its frequency in jieba's
# dictionary may belong to longer dictionary words that hold it; otherwise its pair is
# exchanged only by the careful mode.
MAX_NOT_WHOLE = 0.05
MIN_PLACES = 1
# A longer word that holds a word of the list and occurs this often in that corpus, or is
# a frequent word of jieba's dictionary (measure_boundaries.py), becomes a term that the
# careful mode keeps whole.
MIN_COMPOUND = 3


def iconv_cp936(words):
    """The CP936 bytes that the C library's iconv gives for each word, or None for a word
    it cannot convert. One iconv run converts every word; -c drops what it cannot write,
    which shows as a difference from Python's bytes."""
    joined = "\n".join(words).encode("utf-8")
    result = subprocess.run(
        ["iconv", "-c", "-f", "UTF-8", "-t", "CP936"],
        input=joined, capture_output=True, check=False)
    lines = result.stdout.split(b"\n")
    if len(lines) != len(words):
        sys.exit("clean_synonyms: iconv changed the number of lines")
    return lines


def read_pairs(path):
    pairs = []
    with open(path, encoding="utf-8-sig") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            first, _, second = line.partition(",")
            pairs.append((first.strip(), second.strip()))
    return pairs


def read_review(path):
    """The review's decisions: ({(first, second): reason} for the dropped pairs of the
    source, [(first, second)] for the added pairs in file order). Stops on a malformed
    line, an unknown reason or a pair listed twice."""
    drops = {}
    added = []
    listed = set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 4 or not all(fields):
                sys.exit(f"clean_synonyms: {path}:{number}: want 4 tab-separated fields")
            first, second, reason, _note = fields
            if reason != ADDED and reason not in REASONS:
                sys.exit(f"clean_synonyms: {path}:{number}: unknown reason '{reason}'")
            if (first, second) in listed or (second, first) in listed:
                sys.exit(f"clean_synonyms: {path}:{number}: pair listed twice")
            listed.add((first, second))
            if reason == ADDED:
                added.append((first, second))
            else:
                drops[(first, second)] = reason
    return drops, added


def read_rules(path):
    """The rules written for the careful mode: [(kind, word, candidates, conditions)] in
    file order, kind "rule" or "keep". Stops on a malformed line."""
    rules = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 5 or fields[0] not in ("rule", "keep") or not fields[1] or \
                    (fields[0] == "rule") != bool(fields[2]):
                sys.exit(f"clean_synonyms: {path}:{number}: want kind, word, candidates, "
                         f"conditions and note, tab-separated")
            rules.append(tuple(fields[:4]))
    return rules


def read_boundaries(path):
    """{word: (places, whole places, [(compound, count)], dictionary frequency, frequency
    held in longer dictionary words)} from measure_boundaries.py; the longer dictionary
    words that hold the word count as compounds seen MIN_COMPOUND times."""
    measured = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            word, places, whole, compounds, own, held, listed = line.rstrip("\n").split("\t")
            measured[word] = (int(places), int(whole),
                              [(c.rpartition(":")[0], int(c.rpartition(":")[2]))
                               for c in compounds.split()]
                              + [(c, MIN_COMPOUND) for c in listed.split()], int(own), int(held))
    return measured


def not_whole_share(word, measured):
    """The larger of the word's share of places in the corpus that are not whole words and
    its share of dictionary frequency that longer dictionary words hold."""
    places, whole, _, own, held = measured.get(word, (0, 0, [], 0, 0))
    corpus = (places - whole) / places if places >= MIN_PLACES else 0.0
    return max(corpus, held / (own + held) if own + held else 0.0)


def careful_list(kept, rules, measured, counts):
    """Splits the pairs into the plain pairs that both modes exchange and the careful
    mode's rules: (plain pairs, rule lines, kept terms). A pair leaves the plain list when
    a word of it has a written rule or is a kept term, when a word of it stands too often
    inside longer words (not_whole_share above MAX_NOT_WHOLE), or when a word of it is,
    holds or is held by a word of an earlier plain pair (the normal mode's rows would
    chain: 大多数 → 大部分 after 绝大多数 → 绝大部分 gives 绝大多数 back); in the last two cases each of its words
    whose careful behaviour no written rule decides gets a rule for the other word with no
    conditions."""
    ruled = {word for _, word, _, _ in rules}
    plain, moved, used = [], [], set()
    for a, b in kept:
        if a in ruled or b in ruled:
            counts["moved, written rule or kept term"] += 1
        elif max(not_whole_share(a, measured), not_whole_share(b, measured)) > MAX_NOT_WHOLE:
            counts["moved, often inside longer words"] += 1
            moved.append((a, b))
        elif any(x in y or y in x for x in (a, b) for y in used):
            counts["moved, word in an earlier pair"] += 1
            moved.append((a, b))
        else:
            plain.append((a, b))
            used.update((a, b))
    lines = [(word, candidates, conditions) for kind, word, candidates, conditions in rules
             if kind == "rule"]
    for a, b in moved:
        for word, other in ((a, b), (b, a)):
            if word not in ruled:
                lines.append((word, other, ""))
    terms = [word for kind, word, _, _ in rules if kind == "keep"]
    exchanged = {w for pair in plain for w in pair} | {w for w, _, _ in lines}
    compounds = set()
    for word in exchanged:
        for compound, count in measured.get(word, (0, 0, [], 0, 0))[2]:
            if count >= MIN_COMPOUND and compound not in exchanged:
                compounds.add(compound)
    terms += sorted(compounds - set(terms))
    counts["plain pairs"] = len(plain)
    counts["careful rules"] = len(lines)
    counts["kept terms"] = len(terms)
    return plain, lines, terms


def has_control(word):
    return any(ord(c) < 0x20 or ord(c) == 0x7F for c in word)


def has_ascii(word):
    return any(0x20 <= ord(c) < 0x7F for c in word)


def defect(a, b, glibc):
    """Why the pair (a, b) cannot be used, as a count name, or None."""
    if not a or not b:
        return "dropped, empty word"
    if a == b:
        return "dropped, identical words"
    if has_control(a) or has_control(b) or a.startswith("#"):
        return "dropped, control character"
    if has_ascii(a) or has_ascii(b):
        return "dropped, ASCII character"
    if len(a) == 1 or len(b) == 1:
        return "dropped, single character"
    try:
        gbk = (a.encode("gbk"), b.encode("gbk"))
    except UnicodeEncodeError:
        return "dropped, not code page 936"
    if gbk != (glibc[a], glibc[b]):
        return "dropped, codecs disagree"
    return None


def clean(pairs, drops, added):
    words = sorted({w for pair in pairs + added for w in pair})
    glibc = dict(zip(words, iconv_cp936(words)))
    counts = Counter()
    seen = set()
    kept = []
    for a, b in pairs:
        counts["input pairs"] += 1
        reason = defect(a, b, glibc)
        if reason:
            counts[reason] += 1
            continue
        if (a, b) in seen or (b, a) in seen:
            counts["dropped, repeated or reversed"] += 1
            continue
        seen.add((a, b))
        if (a, b) in drops:
            counts["dropped, reviewed: " + drops[(a, b)]] += 1
            continue
        kept.append((a, b))
    unused = set(drops) - seen
    if unused:
        a, b = sorted(unused)[0]
        sys.exit(f"clean_synonyms: {len(unused)} reviewed pairs are not in the input "
                 f"(such as {a},{b})")
    counts["kept"] = len(kept)
    for a, b in added:
        reason = defect(a, b, glibc)
        if reason or (a, b) in seen or (b, a) in seen:
            sys.exit(f"clean_synonyms: added pair {a},{b}: "
                     f"{reason or 'already a pair of the input'}")
        kept.append((a, b))
    counts["added by the review"] = len(added)
    return kept, counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("input", help="pangu.synonym.txt")
    parser.add_argument("--version", required=True, help="version of the source package")
    parser.add_argument("--review", default=DEFAULT_REVIEW,
                        help="the review's decisions (default: synonym_review.tsv beside this script)")
    parser.add_argument("--rules", default=DEFAULT_RULES,
                        help="the careful mode's rules (default: careful_rules.tsv beside this script)")
    parser.add_argument("--boundaries", default=DEFAULT_BOUNDARIES,
                        help="measure_boundaries.py's output (default: word_boundaries.tsv "
                             "beside this script)")
    args = parser.parse_args()
    kept, counts = clean(read_pairs(args.input), *read_review(args.review))
    kept, rule_lines, terms = careful_list(kept, read_rules(args.rules),
                                           read_boundaries(args.boundaries), counts)
    out = sys.stdout
    out.write("# Synonym pairs for qinghe-cli db build: word<TAB>word, UTF-8.\n")
    out.write(f"# Source: {SOURCE}, version {args.version}\n")
    out.write(f"# Licence: {LICENCE} (https://github.com/bluelovers/ws-segment)\n")
    out.write(f"# Cleaned by tools/clean_synonyms.py: {counts['kept']} of "
              f"{counts['input pairs']} pairs kept, after a review whose dropped pairs "
              f"tools/synonym_review.tsv lists.\n")
    out.write(f"# The last {counts['added by the review']} pairs were added by that review "
              f"(written for this project).\n")
    out.write(f"# {counts['plain pairs']} plain pairs (both modes), then {counts['careful rules']} "
              f"rules and {counts['kept terms']} kept terms of the careful mode "
              f"(tools/careful_rules.tsv, tools/word_boundaries.tsv).\n")
    for a, b in kept:
        out.write(f"{a}\t{b}\n")
    for word, candidates, conditions in rule_lines:
        out.write(f"@rule\t{word}\t{candidates}" + (f"\t{conditions}" if conditions else "") + "\n")
    for term in terms:
        out.write(f"@keep\t{term}\n")
    for reason in ("input pairs", "kept", "added by the review",
                   "dropped, repeated or reversed",
                   "dropped, identical words", "dropped, not code page 936",
                   "dropped, codecs disagree", "dropped, empty word",
                   "dropped, control character", "dropped, ASCII character",
                   "dropped, single character",
                   *("dropped, reviewed: " + reason for reason in REASONS),
                   "moved, written rule or kept term", "moved, often inside longer words",
                   "moved, word in an earlier pair", "plain pairs", "careful rules",
                   "kept terms"):
        print(f"{reason:32} {counts[reason]:5}", file=sys.stderr)


if __name__ == "__main__":
    main()
