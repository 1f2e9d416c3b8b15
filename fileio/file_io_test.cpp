// Whole-file reads and atomic writes on a real file system.
#include "fileio/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testsupport/temp_dir_test.h"

namespace qinghe {
namespace {

using FileIoTest = TempDirTest;

// Reads the file back in binary mode, so the bytes are compared exactly as written, with no
// newline translation.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(FileIoTest, ReadsRegularFilesAndRefusesTheRestWithAReason) {
  const std::string file = dir_ + "/a.html";
  // The content is built with an explicit length of 4, so it holds a zero byte in the middle; the
  // equality check proves the read is not cut off at that byte.
  std::ofstream(file, std::ios::binary) << std::string("ab\0c", 4);
  const std::string fifo = dir_ + "/fifo";
  // No process ever opens this FIFO for writing, so a read of it would wait; the test can only
  // finish if ReadWholeFile refuses it without waiting.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  const Result<std::string> content = ReadWholeFile(file);
  ASSERT_TRUE(content.ok());
  EXPECT_EQ(*content, std::string("ab\0c", 4));

  struct Case {
    std::string path, message;
    ErrorCode code;
  };
  // A missing file gives the system's own reason text, while a directory and a FIFO get the
  // function's own lower-case wording. The atomic write test below instead expects the system's
  // "Is a directory".
  const std::vector<Case> cases = {
      {dir_ + "/missing.html", dir_ + "/missing.html: No such file or directory",
       ErrorCode::kNotFound},
      {dir_, dir_ + ": is a directory", ErrorCode::kInvalid},
      // A FIFO would block the read for ever: refused at once.
      {fifo, fifo + ": not a regular file", ErrorCode::kInvalid},
  };
  for (const Case& c : cases) {
    const Result<std::string> result = ReadWholeFile(c.path);
    ASSERT_FALSE(result.ok()) << c.path;
    EXPECT_EQ(result.status().message(), c.message);
    EXPECT_EQ(result.status().code(), c.code) << c.path;
  }
}

TEST_F(FileIoTest, AtomicWriteReplacesOnlyWhenAskedAndKeepsTheMode) {
  const std::string file = dir_ + "/out.html";
  ASSERT_TRUE(WriteFileAtomically(file, "first", false).ok());
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  // Without `overwrite` the existing file is refused before anything is written, so the content
  // stays "first".
  const Status refused = WriteFileAtomically(file, "second", false);
  EXPECT_EQ(refused.message(), file + ": exists (use --force to replace it)");
  EXPECT_EQ(Slurp(file), "first");

  // The mode is changed first, so that the later mode check can tell a kept mode from a fresh
  // 0644.
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  ASSERT_TRUE(WriteFileAtomically(file, "second", true).ok());
  EXPECT_EQ(Slurp(file), "second");
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(FileIoTest, AFailedWriteNamesTheFileAndLeavesNoTemporaryFile) {
  std::ofstream(dir_ + "/plain") << "x";
  std::filesystem::create_directory(dir_ + "/folder");
  struct Case {
    std::string path, reason;
  };
  // A missing parent gives ENOENT and a parent that is a regular file gives ENOTDIR. A target that
  // is a folder gives EISDIR, and the folder is left in place.
  const std::vector<Case> cases = {
      {dir_ + "/missing/out.html", "No such file or directory"},
      {dir_ + "/plain/out.html", "Not a directory"},
      {dir_ + "/folder", "Is a directory"},  // the rename fails; the folder stays
  };
  for (const Case& c : cases) {
    const Status status = WriteFileAtomically(c.path, "new", true);
    EXPECT_EQ(status.message(), c.path + ": " + c.reason);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/folder"));
  EXPECT_EQ(Slurp(dir_ + "/plain"), "x");
  // Only "plain" and "folder" remain, so none of the failed writes left a temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);  // plain, folder
}

// A save through a symbolic link replaces the link's target and keeps the link; a chain
// of links and a relative link lead to the same place.
TEST_F(FileIoTest, AtomicWriteGoesThroughSymbolicLinks) {
  namespace fs = std::filesystem;
  fs::create_directory(dir_ + "/real");
  std::ofstream(dir_ + "/real/article.html") << "old";
  // A relative link target resolves against the link's own directory, so "real/article.html"
  // reaches the real file from dir_.
  fs::create_symlink("real/article.html", dir_ + "/link.html");
  // An absolute link to the first link makes a chain of two.
  fs::create_symlink(dir_ + "/link.html", dir_ + "/link_to_link.html");
  for (const char* link : {"/link.html", "/link_to_link.html"}) {
    const std::string text = std::string("new through ") + link;
    ASSERT_TRUE(WriteFileAtomically(dir_ + link, text, true).ok()) << link;
    EXPECT_TRUE(fs::is_symlink(dir_ + link)) << link;
    EXPECT_EQ(Slurp(dir_ + "/real/article.html"), text);
  }
  // The stored link text is still relative, so the link was left alone rather than recreated.
  EXPECT_EQ(fs::read_symlink(dir_ + "/link.html"), "real/article.html");
  // A link to a file not there yet: the file is made where the link points.
  fs::create_symlink("real/new.html", dir_ + "/dangling.html");
  ASSERT_TRUE(WriteFileAtomically(dir_ + "/dangling.html", "made", true).ok());
  EXPECT_TRUE(fs::is_symlink(dir_ + "/dangling.html"));
  EXPECT_EQ(Slurp(dir_ + "/real/new.html"), "made");
  // Only article.html and new.html remain in "real", so no temporary file was left beside the
  // target.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ + "/real"), {}), 2);
}

// A read-only file is refused, also for root, who could replace it; the file stays.
TEST_F(FileIoTest, AtomicWriteRefusesAReadOnlyFile) {
  const std::string file = dir_ + "/read_only.html";
  std::ofstream(file) << "kept";
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  const Status status = WriteFileAtomically(file, "new", true);
  EXPECT_EQ(status.message(), file + ": Permission denied");
  EXPECT_EQ(Slurp(file), "kept");
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  // The directory count shows that the refusal created no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(FileIoTest, OnlyUnlockedTemporaryFilesOfTheTargetAreStale) {
  const std::string target = dir_ + "/words.mdb";
  std::ofstream(target) << "database";
  struct Case {
    std::string name;
    bool stale;
  };
  // The stale pattern is a dot, the target's name, a dot, then exactly six letters or digits. Five
  // or seven characters, a hyphen, a missing leading dot or another target's name do not match.
  // "dir123" and "sym123" match the pattern but are not regular files, and "locked" matches but is
  // held, so 2 are removed.
  const std::vector<Case> cases = {
      {".words.mdb.a1B2c3", true},  {".words.mdb.ZZZZZZ", true},
      {".words.mdb.locked", false},  // held by a writer, below
      {".words.mdb.a1B2c", false},  {".words.mdb.a1B2c34", false},
      {".words.mdb.a1-2c3", false}, {"words.mdb.a1B2c3", false},
      {".other.mdb.a1B2c3", false}, {".words.mdb.dir123", false},  // a folder
      {".words.mdb.sym123", false},                                // a symbolic link
  };
  for (const Case& c : cases) {
    const std::string path = dir_ + "/" + c.name;
    if (c.name == ".words.mdb.dir123") {
      std::filesystem::create_directory(path);
    } else if (c.name == ".words.mdb.sym123") {
      std::filesystem::create_symlink(target, path);
    } else {
      std::ofstream(path) << "x";
    }
  }
  const int writer = open((dir_ + "/.words.mdb.locked").c_str(), O_RDONLY);
  // flock locks belong to the open file description, so this lock conflicts with the function's
  // own attempt even within the same process. A read-only descriptor is enough to take it.
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  EXPECT_EQ(RemoveStaleTemporaryFiles(target), 2);
  // Closing the descriptor releases the lock, but only after the count has been checked.
  close(writer);
  for (const Case& c : cases) {
    // symlink_status checks the link itself, so a removed link is not mistaken for its target
    // still existing.
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(dir_ + "/" + c.name)),
              !c.stale)
        << c.name;
  }
  // The link "sym123" pointed at the target, yet the target was not touched through it.
  EXPECT_EQ(Slurp(target), "database");
}

TEST_F(FileIoTest, MakeDirectoriesCreatesParentsAndRefusesAFile) {
  EXPECT_TRUE(MakeDirectories(dir_ + "/a/b/c").ok());
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/a/b/c"));
  // A directory that already exists is no error.
  EXPECT_TRUE(MakeDirectories(dir_ + "/a").ok());
  std::ofstream(dir_ + "/file") << "x";
  const Status status = MakeDirectories(dir_ + "/file");
  EXPECT_FALSE(status.ok());
  // Only the prefix is checked, because the reason after it is the system's wording.
  EXPECT_TRUE(status.message().starts_with(dir_ + "/file: ")) << status.message();
}

}  // namespace
}  // namespace qinghe
