/*
 * Turns command-line paths into ArticleInput entries in argument order. A path that is not a
 * folder passes through with its file name. A folder goes to FolderArticles, which walks it with a
 * recursive directory iterator. Descent stops at every subfolder unless recursive, and always at
 * hidden folders and the output folder. Each folder's finds are sorted by path before being
 * appended. The first folder that fails stops the whole expansion.
 */
#include "session/article_inputs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qinghe {
namespace {

namespace fs = std::filesystem;

bool IsHidden(const fs::path& path) { return path.filename().string().starts_with('.'); }

bool IsArticleFile(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
    // Only ASCII letters are lowered, so ".HTML" and ".Htm" match while other bytes stay as they
    // are.
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return extension == ".html" || extension == ".htm" || extension == ".txt";
}

// The article files of `folder`, with their names below it.
Result<std::vector<ArticleInput>> FolderArticles(const std::string& folder, bool recursive,
                                                 const std::string& out_dir) {
  std::error_code ec;
  const fs::path root(folder);
  std::error_code out_ec;
  // Canonical forms are compared, so different spellings of the output folder still match a
  // subfolder found in the walk.
  const fs::path out = out_dir.empty() ? fs::path() : fs::weakly_canonical(out_dir, out_ec);
  std::vector<ArticleInput> found;
  // With directory_options::none, links to folders are not entered. Iteration errors land in ec,
  // end the loop and become the I/O error below.
  fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::error_code type_ec;
    if (entry.is_directory(type_ec)) {
      const bool output = !out.empty() && fs::weakly_canonical(entry.path(), type_ec) == out;
      // Disabling recursion still visits the folder's own entries. Only its contents are skipped,
      // so without recursive just the top level's files are taken.
      if (!recursive || IsHidden(entry.path()) || output) it.disable_recursion_pending();
      continue;
    }
    if (IsHidden(entry.path()) || !IsArticleFile(entry.path())) continue;
    // The name is relative to the folder given: root "a" and file "a/b/c.html" give "b/c.html".
    found.push_back({entry.path().string(), entry.path().lexically_relative(root).string()});
  }
  if (ec) return Status(ErrorCode::kIoError, folder + ": " + ec.message());
  if (found.empty()) {
    return Status(ErrorCode::kNotFound, folder + ": holds no .html, .htm or .txt file" +
                                            (recursive ? "" : " (-r searches its subfolders too)"));
  }
  // Sorting by full path keeps the order of a folder's files the same from run to run.
  std::sort(found.begin(), found.end(),
            [](const ArticleInput& a, const ArticleInput& b) { return a.file < b.file; });
  return found;
}

}  // namespace

bool IsFolder(const std::string& path) {
  std::error_code ec;
  // "-" always means standard input, even where a folder of that name exists.
  return path != "-" && fs::is_directory(path, ec);
}

Result<std::vector<ArticleInput>> ExpandArticleInputs(const std::vector<std::string>& paths,
                                                      bool recursive, const std::string& out_dir) {
  std::vector<ArticleInput> inputs;
  for (const std::string& path : paths) {
    if (!IsFolder(path)) {
      // Plain files are not checked here; a missing one fails when it is read.
      inputs.push_back({path, path == "-" ? "stdin.html" : fs::path(path).filename().string()});
      continue;
    }
    Result<std::vector<ArticleInput>> found = FolderArticles(path, recursive, out_dir);
    if (!found.ok()) return found.status();
    for (ArticleInput& input : *found) inputs.push_back(std::move(input));
  }
  return inputs;
}

}  // namespace qinghe
