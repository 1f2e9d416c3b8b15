// A statistical model of Chinese words: Debian's word trigram model of modern Chinese
// (libime-data-language-model, zh_CN.lm, read by libime), used by the careful exchange to
// compare how usual a place reads before and after an exchange.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qinghe {

// A model file opened once (mapped by the reader, not parsed) and queried by any number of
// threads.
class WordModel {
 public:
  // The model file that Debian installs.
  static constexpr const char* kDefaultPath = "/usr/lib/x86_64-linux-gnu/libime/zh_CN.lm";

  // The model at `path`, or null when it is missing or cannot be read.
  static std::unique_ptr<WordModel> Open(const std::string& path);
  ~WordModel();

  // The log10 probability of the UTF-8 words in this order, without sentence marks; a word
  // the model does not know costs the reader's fixed penalty.
  float Score(const std::vector<std::string_view>& utf8_words) const;

 private:
  struct Model;
  explicit WordModel(std::unique_ptr<Model> model);
  std::unique_ptr<Model> model_;
};

}  // namespace qinghe
