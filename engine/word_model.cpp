/*
 * Hides libime's language model behind a private struct: Open loads it from a path, giving null
 * for an empty path or any thrown std::exception, and Score rates words from the model's null
 * state.
 */
#include "engine/word_model.h"

#include <libime/core/languagemodel.h>

#include <exception>

namespace qinghe {

struct WordModel::Model {
  explicit Model(const char* path) : lm(path) {}
  libime::LanguageModel lm;
};

WordModel::WordModel(std::unique_ptr<Model> model) : model_(std::move(model)) {}
WordModel::~WordModel() = default;

std::unique_ptr<WordModel> WordModel::Open(const std::string& path) {
  if (path.empty()) return nullptr;
  try {
    // The WordModel constructor is private, so std::make_unique cannot call it and the object is
    // made with new here.
    return std::unique_ptr<WordModel>(new WordModel(std::make_unique<Model>(path.c_str())));
  } catch (const std::exception&) {
    return nullptr;
  }
}

float WordModel::Score(const std::vector<std::string_view>& utf8_words) const {
  return model_->lm.wordsScore(model_->lm.nullState(), utf8_words);
}

}  // namespace qinghe
