// tvl_try [--nofile] [--fsize BYTES] [--memory BYTES] read PATH
// tvl_try [--nofile] [--fsize BYTES] [--memory BYTES] write PATH WIDTH HEIGHT
//
// Reads a document, or writes a new one with a grey picture of the given
// size, and prints "ok" or the error's text. --nofile leaves the process no
// free file descriptor; --fsize limits the size of files it may write;
// --memory limits the memory it may take.

#include "DocumentFile.h"
#include "Errors.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace tovrell;

int main(int argc, char** argv) {
  int i = 1;
  bool noFiles = false;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    if (std::strcmp(argv[i], "--nofile") == 0) {
      noFiles = true;
    } else if (std::strcmp(argv[i], "--fsize") == 0 && i + 1 < argc) {
      const rlimit limit{std::strtoul(argv[i + 1], nullptr, 10), RLIM_INFINITY};
      ++i;
      // A write beyond the limit then fails with an error instead of a signal.
      std::signal(SIGXFSZ, SIG_IGN);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    } else if (std::strcmp(argv[i], "--memory") == 0 && i + 1 < argc) {
      const rlimit limit{std::strtoul(argv[i + 1], nullptr, 10), RLIM_INFINITY};
      ++i;
      if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    } else {
      return 2;
    }
  }
  if (argc - i < 2) return 2;
  const std::string operation = argv[i];
  const char* path = argv[i + 1];
  TDocument doc;
  InitialiseDocument(doc, DefaultFontRecord());
  if (operation == "write") {
    if (argc - i < 4) return 2;
    doc.Picture.Width = std::atoi(argv[i + 2]);
    doc.Picture.Height = std::atoi(argv[i + 3]);
    doc.Picture.Pixels.assign(doc.Picture.byteCount(), 0x80);
  } else if (operation != "read") {
    return 2;
  }
  if (noFiles) {
    // Standard input, output and error stay the only descriptors: any of them
    // closed by the caller is taken first, so the next open finds no room.
    int fd = -1;
    while ((fd = open("/dev/null", O_RDWR)) >= 0 && fd < 3) {
    }
    if (fd >= 3) close(fd);
    const rlimit limit{3, 3};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
  }
  try {
    if (operation == "read") {
      ReadDocument(path, doc);
    } else {
      WriteDocumentFile(path, doc.Blocks, doc.Picture);
    }
    std::puts("ok");
  } catch (const std::exception& e) {
    // Whatever escapes the reader is shown, so a test sees a failure it
    // did not mean to let through.
    std::printf("%s\n", e.what());
  }
  return 0;
}
