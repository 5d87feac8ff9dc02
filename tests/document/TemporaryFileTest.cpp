// The system's temporary file, on Linux and on Windows.

#include "Errors.h"
#include "FileHelpers.h"
#include "OsFile.h"

#include <gtest/gtest.h>

using namespace tovrell;

namespace {

// A temporary file reads back what was written from its start, and is gone
// once closed; where the system offers files without a name, no one can
// see it meanwhile either.
TEST(TemporaryFile, ReadsBackFromItsStartAndLeavesNothing) {
  TTempDir dir;
  {
    TOsFile file = TOsFile::CreateTemporary(dir.path());
    file.write("first, ", 7);
    file.write("second", 6);
#ifndef _WIN32
    EXPECT_TRUE(dir.list().empty());
#endif
    file.rewind();
    char back[32] = {};
    EXPECT_EQ(file.read(back, sizeof back), 13u);
    EXPECT_STREQ(back, "first, second");
    file.rewind();
    EXPECT_EQ(file.read(back, 5), 5u);
  }
  EXPECT_TRUE(dir.list().empty());
  try {
    TOsFile::CreateTemporary(dir / "missing");
    ADD_FAILURE() << "a temporary file in a folder that is not there";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "Invalid filename");
  }
}

}  // namespace
