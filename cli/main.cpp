// qinghe-cli: the rewriting engine on files and folders, without the window.
#include <iostream>
#include <string>

#include "commands.h"
#include "qinghe_version.h"

namespace {

using qinghe::cli::Args;
using qinghe::cli::CommandUsage;

// Runs `command` (its arguments in `args`), or prints its usage when asked for help.
int RunCommand(const std::string& command, const Args& args) {
  if (qinghe::cli::AsksForHelp(args)) {
    std::cout << CommandUsage(command);
    return 0;
  }
  if (command == "convert") return qinghe::cli::RunConvert(args);
  if (command == "rewrite") return qinghe::cli::RunRewrite(args);
  if (command == "links") return qinghe::cli::RunLinks(args);
  return qinghe::cli::RunDbBuild(args);
}

}  // namespace

int main(int argc, char** argv) {
  Args args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << qinghe::cli::kToolUsage;
    return 2;
  }
  std::string command = args.front();
  args.erase(args.begin());
  if (command == "db") {
    if (args.empty() || args.front() == "-h" || args.front() == "--help") {
      (args.empty() ? std::cerr : std::cout) << CommandUsage("db");
      return args.empty() ? 2 : 0;
    }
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
    std::cout << usage;
    return 0;
  }
  if (command == "--version") {
    std::cout << "qinghe-cli " << qinghe::kVersion << "\n";
    return 0;
  }
  if (CommandUsage(command) == nullptr || command == "db") {
    std::cerr << "qinghe-cli: unknown command '" << qinghe::cli::EscapeControls(command)
              << "' (see qinghe-cli --help)\n";
    return 2;
  }
  return RunCommand(command, args);
}
