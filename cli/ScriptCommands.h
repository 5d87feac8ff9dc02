#pragma once
// Making documents without the window:
//   set DOC.tvl [-o OUT.tvl] CHANGE...      changes given as options
//   apply DOC.tvl CHANGES.json [-o OUT.tvl]  changes as JSON of dump's shape
// Every change is checked with the window's editing rules before anything is
// written; one that fails names its block and leaves every file as it was.

#include "CommandLine.h"

#include <string>

namespace tovrell {

int SetCommand(const CommandArguments& args);
int ApplyCommand(const CommandArguments& args);

// The picture file a document takes, as a script names it.
TPicture ReadPictureFile(const std::string& path);

extern const char* const SetUsage;
extern const char* const SetSummary;
extern const char* const ApplySummary;

}  // namespace tovrell
