// Which article files a command line names: files as they are, folders as the articles in
// them.
#pragma once

#include <string>
#include <vector>

#include "base/status.h"

namespace qinghe {

// One article file and the name of its result in the output folder.
struct ArticleInput {
  std::string file;  // "-" for standard input
  std::string name;  // a file name, or a relative path for a file found in a subfolder
};

// The inputs that `paths` name, in their order: a file (or "-") as it is, named by its
// file name ("stdin.html" for standard input); a folder as its article files (.html, .htm
// and .txt in any letter case; hidden ones, whose names start with ".", left out), sorted
// by path and named by their paths below the folder. Only with `recursive` are subfolders
// searched (hidden ones and `out_dir` left out; links to folders are not followed). A
// folder that cannot be read, or holds no article file, is an error that names it.
Result<std::vector<ArticleInput>> ExpandArticleInputs(const std::vector<std::string>& paths,
                                                      bool recursive, const std::string& out_dir);

// True when `path` names a folder (so that it needs an output folder).
bool IsFolder(const std::string& path);

}  // namespace qinghe
