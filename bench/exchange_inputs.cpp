// Writes the generated inputs of the exchange benchmarks to standard output, for runs of
// the whole qinghe-cli process:
//   exchange_inputs list ROWS SINGLE_PERCENT          word pairs, UTF-8, word TAB word
//   exchange_inputs han-article KB ASCII ROWS SINGLE_PERCENT
//                                                     an article for that list, code page 936
//   exchange_inputs article KB                        an article of the shipped words
#include "bench/exchange_inputs.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  using namespace qinghe;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto number = [&](std::size_t i) { return std::stoul(args.at(i)); };
  try {
    if (args.size() == 3 && args[0] == "list") {
      for (const auto& [a, b] : SingleCharacterList(number(1), static_cast<int>(number(2)))) {
        std::cout << GbkToUtf8(a).value() << '\t' << GbkToUtf8(b).value() << '\n';
      }
    } else if (args.size() == 5 && args[0] == "han-article") {
      std::cout << HanArticle(number(1) * 1024,
                              SingleCharacterList(number(3), static_cast<int>(number(4))),
                              number(2) != 0);
    } else if (args.size() == 2 && args[0] == "article") {
      std::cout << Article(number(1) * 1024);
    } else {
      std::cerr << "usage: exchange_inputs list ROWS SINGLE_PERCENT | han-article KB ASCII ROWS "
                   "SINGLE_PERCENT | article KB\n";
      return 2;
    }
  } catch (const std::exception& e) {
    std::cerr << "exchange_inputs: " << e.what() << "\n";
    return 2;
  }
  return std::cout ? 0 : 1;
}
