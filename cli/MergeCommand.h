#pragma once
// Mail merge: one envelope per data row, the document's {Column} fields
// filled from the row.
//   merge DOC.tvl DATA.csv OUT.pdf [--page SIZE] [--tvl PATTERN] [--rows A-B]
//   merge DOC.tvl DATA.csv --print [--printer NAME] [--exact-pixels]
// The whole merge is checked before any output is written; rows are read
// twice from the data file (once to check, once to write) and never held, so
// memory does not grow with their number.

#include "CommandLine.h"

namespace tovrell {

int MergeCommand(const CommandArguments& args);

extern const char* const MergeUsage;
extern const char* const MergeSummary;

}  // namespace tovrell
