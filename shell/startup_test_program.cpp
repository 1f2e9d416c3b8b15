// The desktop program as the start-up test runs it: each message box writes
// "title<TAB>text" as a line to standard error and closes itself, and no server is asked
// at start-up.
#include <cstdio>

#include "shell/app.h"

int main(int argc, char** argv) {
  qinghe::ProgramHooks hooks;
  hooks.messages = [](const QString& title, const QString& text) {
    std::fprintf(stderr, "%s\t%s\n", title.toUtf8().constData(), text.toUtf8().constData());
  };
  hooks.check_at_start = false;
  return qinghe::RunProgram(argc, argv, hooks);
}
