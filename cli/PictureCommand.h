#pragma once
// Giving a document its picture from the command line:
//   set DOC.tvl --picture FILE   the picture in FILE, of any format the window loads
//   set DOC.tvl --picture none   no picture

#include "CommandLine.h"

namespace tovrell {

int SetCommand(const CommandArguments& args);

}  // namespace tovrell
