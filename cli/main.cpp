// qinghe-cli: the rewriting engine on files and folders, without the window.
#include <csignal>
#include <iostream>
#include <new>
#include <string>

#include "cli/commands.h"
#include "fileio/file_io.h"
#include "qinghe_version.h"

namespace {

using qinghe::cli::Args;
using qinghe::cli::CommandUsage;

// Help and version texts on standard output; 1 with the cause when they cannot be written.
int PrintOut(const std::string& text) {
  const qinghe::Status written = qinghe::WriteStandardOutput(text);
  if (written.ok()) return 0;
  std::cerr << "qinghe-cli: " << written.message() << "\n";
  return 1;
}

// Runs `command` (its arguments in `args`), or prints its usage when asked for help.
int RunCommand(const std::string& command, const Args& args) {
  if (qinghe::cli::AsksForHelp(args)) return PrintOut(CommandUsage(command));
  if (command == "convert") return qinghe::cli::RunConvert(args);
  if (command == "rewrite") return qinghe::cli::RunRewrite(args);
  if (command == "links") return qinghe::cli::RunLinks(args);
  return qinghe::cli::RunDbBuild(args);
}

// The tool on its arguments (without the program name); the exit status.
int RunTool(Args args) {
  if (args.empty()) {
    std::cerr << qinghe::cli::kToolUsage;
    return 2;
  }
  std::string command = args.front();
  args.erase(args.begin());
  if (command == "db") {
    if (args.empty()) {
      std::cerr << CommandUsage("db");
      return 2;
    }
    if (args.front() == "-h" || args.front() == "--help") return PrintOut(CommandUsage("db"));
    if (args.front() != "build") {
      std::cerr << "qinghe-cli db: unknown subcommand '"
                << qinghe::cli::EscapeControls(args.front()) << "' (see qinghe-cli db --help)\n";
      return 2;
    }
    command = "db build";
    args.erase(args.begin());
  }
  if (command == "-h" || command == "--help" || command == "help") {
    const std::string topic = args.empty()      ? ""
                              : args.size() > 1 ? args[0] + " " + args[1]
                                                : args[0];
    const char* usage = topic.empty() ? qinghe::cli::kToolUsage : CommandUsage(topic);
    if (usage == nullptr) {
      std::cerr << "qinghe-cli help: no command '" << qinghe::cli::EscapeControls(topic)
                << "' (see qinghe-cli --help)\n";
      return 2;
    }
    return PrintOut(usage);
  }
  if (command == "--version") return PrintOut(std::string("qinghe-cli ") + qinghe::kVersion + "\n");
  if (CommandUsage(command) == nullptr || command == "db") {
    std::cerr << "qinghe-cli: unknown command '" << qinghe::cli::EscapeControls(command)
              << "' (see qinghe-cli --help)\n";
    return 2;
  }
  return RunCommand(command, args);
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that stops early (`qinghe-cli rewrite big.html | head`) ends the program
  // quietly, as it ends cat: the write into the closed pipe raises SIGPIPE, whose default
  // action ends the process. Set here because the parent may have left it ignored, which
  // would turn the closed pipe into a "Broken pipe" error. Every other write error is still
  // named with its cause.
  std::signal(SIGPIPE, SIG_DFL);
  try {
    return RunTool(Args(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    // The file commands catch it for each file; this is what is left (a list, a database).
    std::cerr << "qinghe-cli: out of memory\n";
    return 1;
  }
}
