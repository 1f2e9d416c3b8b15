// Generated word lists and articles for the synonym exchange's benchmarks, shared by
// exchange_bench and the exchange_inputs tool that writes them to files for whole-process
// runs of qinghe-cli.
#pragma once

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "codepage/cp936.h"
#include "engine/synonyms.h"

namespace qinghe {

// The pairs of assets/synonyms.txt, in code page 936.
inline std::vector<SynonymPair> ShippedPairs() {
  std::ifstream in(QINGHE_SOURCE_DIR "/assets/synonyms.txt");
  std::vector<SynonymPair> pairs;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    auto a = Utf8ToGbk(line.substr(0, tab));
    auto b = Utf8ToGbk(line.substr(tab + 1));
    if (a && b) pairs.emplace_back(*a, *b);
  }
  return pairs;
}

// A random character of the first level of GB 2312 (lead 0xB0..0xD7), or of the second
// level (lead 0xD8..0xF7); D7FA..D7FE, which hold no character, are drawn again.
inline std::string RandomHanzi(std::mt19937& random, bool second_level = false) {
  std::uniform_int_distribution<int> lead(second_level ? 0xD8 : 0xB0, second_level ? 0xF7 : 0xD7);
  std::uniform_int_distribution<int> trail(0xA1, 0xFE);
  int l = 0, t = 0;
  do {
    l = lead(random);
    t = trail(random);
  } while (l == 0xD7 && t > 0xF9);
  return {static_cast<char>(l), static_cast<char>(t)};
}

inline std::string RandomWord(std::mt19937& random, int characters, bool second_level = false) {
  std::string word;
  for (int i = 0; i < characters; ++i) word += RandomHanzi(random, second_level);
  return word;
}

inline std::vector<SynonymPair> WordList(std::size_t rows) {
  std::vector<SynonymPair> pairs = ShippedPairs();
  std::mt19937 random(1);
  std::uniform_int_distribution<int> length(2, 3);
  while (pairs.size() < rows) {
    std::string a, b;
    for (int i = length(random); i > 0; --i) a += RandomHanzi(random);
    for (int i = length(random); i > 0; --i) b += RandomHanzi(random);
    pairs.emplace_back(a, b);
  }
  pairs.resize(rows);
  // Shipped and generated rows mixed, as in a list that grew over time.
  std::shuffle(pairs.begin(), pairs.end(), random);
  return pairs;
}

inline std::string Article(std::size_t bytes) {
  const std::vector<SynonymPair> words = ShippedPairs();
  std::mt19937 random(2);
  std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
  std::uniform_int_distribution<int> filler(0, 3);
  std::string article = "<p>";
  while (article.size() < bytes) {
    const SynonymPair& pair = words[pick(random)];
    article += (pick(random) % 2) ? pair.first : pair.second;
    for (int i = filler(random); i > 0; --i) article += RandomHanzi(random);
    const std::size_t r = pick(random) % 16;
    if (r == 0) article += "\xA1\xA3</p>\r\n<p>";  // 。
    if (r == 1) article += "\xA3\xAC";             // ，
  }
  return article + "</p>";
}

// The shipped pairs topped up with generated ones, `single_percent` of which have a
// one-character second word. The first words of generated pairs come from the second
// level of GB 2312 and the one-character words from the first, as do the articles'
// other characters: each row turns the article's characters into words that no
// one-character row looks for, so the text grows by a bounded factor (about 2.5) instead
// of every written character being expanded again by a later row.
inline std::vector<SynonymPair> SingleCharacterList(std::size_t rows, int single_percent) {
  std::vector<SynonymPair> pairs = ShippedPairs();
  std::mt19937 random(4);
  std::uniform_int_distribution<int> length(2, 3), percent(0, 99);
  while (pairs.size() < rows) {
    std::string a = RandomWord(random, length(random), true);
    std::string b =
        percent(random) < single_percent ? RandomHanzi(random) : RandomWord(random, length(random));
    pairs.emplace_back(std::move(a), std::move(b));
  }
  pairs.resize(rows);
  std::shuffle(pairs.begin(), pairs.end(), random);
  return pairs;
}

// About 30% words of the list and 70% runs of one to three first-level characters. With
// `ascii`, a "<br>" after every hundred words; without, not one ASCII byte.
inline std::string HanArticle(std::size_t bytes, const std::vector<SynonymPair>& pairs,
                              bool ascii) {
  std::mt19937 random(6);
  std::uniform_int_distribution<std::size_t> pick(0, pairs.size() - 1);
  std::uniform_int_distribution<int> percent(0, 99), length(1, 3);
  std::string article;
  for (int words = 1; article.size() < bytes; ++words) {
    if (percent(random) < 30) {
      const SynonymPair& pair = pairs[pick(random)];
      article += percent(random) < 50 ? pair.first : pair.second;
    } else {
      article += RandomWord(random, length(random));
    }
    if (ascii && words % 100 == 0) article += "<br>";
  }
  return article;
}

}  // namespace qinghe
