// The commands of qinghe-cli and what they share. Each command takes its own arguments
// (without the command name), writes results to standard output and errors, one line
// each, to standard error, and returns the process exit status: 0 on success, 1 when some
// input or output failed (a missing file, an unreadable database, a write error), 2 on a
// usage error only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/gbk_text.h"
#include "base/status.h"
#include "codepage/text_encoding.h"
#include "session/article_codec.h"

namespace qinghe::cli {

using Args = std::vector<std::string>;

int RunConvert(const Args& args);
int RunDbBuild(const Args& args);
int RunLinks(const Args& args);
int RunRewrite(const Args& args);

// Usage texts: the whole tool, and each command ("rewrite", "convert", "links", "db",
// "db build").
extern const char* const kToolUsage;
// The usage of `command`, or nullptr for a command that does not exist.
const char* CommandUsage(std::string_view command);

// True when `args` asks for help (-h or --help before any "--").
bool AsksForHelp(const Args& args);

// "qinghe-cli COMMAND: MESSAGE (see qinghe-cli COMMAND --help)" on standard error; 2.
int UsageError(std::string_view command, const std::string& message);
// "qinghe-cli COMMAND: MESSAGE" on standard error, control bytes escaped.
void ReportError(std::string_view command, const Status& status);
// `text` with every control byte written as \xNN, so that a file name cannot move the
// cursor or change the colours of a terminal.
std::string EscapeControls(std::string_view text);

// Parses "gbk" ("cp936"), "utf-8" ("utf8"), "utf-16" ("utf-16le"), "utf-16be" and, for input
// only, "auto" (nothing); false for anything else.
bool ParseEncoding(std::string_view name, bool allow_auto, std::optional<TextEncoding>& encoding);

}  // namespace qinghe::cli
