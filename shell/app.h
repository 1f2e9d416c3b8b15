// Start and end of the desktop program.
#pragma once

#include "shell/main_window.h"
#include "shell/message_box.h"

namespace qinghe {

// Where the online services go: the build's hosts, or those that the environment variables
// QINGHE_UPDATE_HOST and QINGHE_HELP_HOST name; a value that is no host is not used, and a
// line on standard error says so.
OnlineSettings OnlineSettingsFromEnvironment();

// Lets the engine handle the window's waiting events during long work, and ends
// cancellable work there when the user asked for it (cancellable_work.h). Needs the
// application object.
void InstallShellHooks();

// What a test build of the program changes in it: `messages`, when not empty, receives
// every message box, which then closes itself (message_box.h); without `check_at_start`
// the program asks no server at start-up.
struct ProgramHooks {
  MessageBoxObserver messages;
  bool check_at_start = true;
};

// The whole program: creates the application and the main window, runs the window-created
// sequence and the event loop, and returns the exit status: 0 when the window was closed,
// 1 when the database could not be opened (after telling the user, and writing the
// reason to standard error). Running as root, it
// switches off the browser engine's sandbox, which cannot run as root.
int RunProgram(int argc, char** argv, const ProgramHooks& hooks = {});

}  // namespace qinghe
