// A file manager asks tovrell-cli for thumbnails of large documents too: the
// whole run of "thumbnail" on a document with a 6000 x 4000 picture, beside
// its floor measured in the same run, the same tool drawing an empty
// document ("render"): starting the tool and writing a PNG, with nothing to
// read or scale. The two take turns, a different one first each iteration,
// so a busy machine slows both alike; the summary compares medians.
//
// The files go to $TOVRELL_BENCH_DIR, or the system's temporary folder.

#include "DocumentFile.h"
#include "Floors.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace tovrell;
using namespace tovrell::bench;

namespace fs = std::filesystem;

namespace {

struct TBenchFiles {
  fs::path Folder;
  fs::path Large;
  fs::path Empty;

  TBenchFiles() {
    const char* chosen = std::getenv("TOVRELL_BENCH_DIR");
    std::string pattern =
        ((chosen ? fs::path(chosen) : fs::temp_directory_path()) / "tovrell-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
    Folder = pattern;
    Large = Folder / "large.tvl";
    Empty = Folder / "empty.tvl";

    TDocument doc;
    InitialiseDocument(doc, DefaultFontRecord());
    WriteDocumentFile(Empty, doc.Blocks, doc.Picture);
    doc.Picture.Width = 6000;
    doc.Picture.Height = 4000;
    doc.Picture.Pixels.assign(doc.Picture.byteCount(), 0x5A);
    WriteDocumentFile(Large, doc.Blocks, doc.Picture);
  }
  ~TBenchFiles() {
    std::error_code ec;
    fs::remove_all(Folder, ec);
  }
};

TBenchFiles& Files() {
  static TBenchFiles files;
  return files;
}

// Runs tovrell-cli with `arguments` to its end; throws unless it succeeded.
void RunCli(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::string program = TOVRELL_CLI;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  Check(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0, "posix_spawn");
  int status = 0;
  Check(waitpid(child, &status, 0) == child, "waitpid");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("tovrell-cli " + arguments.front() + " failed");
}

TTimes ThumbnailTimes, EmptyRenderTimes;

void BM_ThumbnailOfALargeDocument(benchmark::State& state) {
  TBenchFiles& files = Files();
  const std::string large = files.Large.string(), empty = files.Empty.string();
  const std::string thumbnail = (files.Folder / "large.png").string();
  const std::string render = (files.Folder / "empty.png").string();
  bool thumbnailFirst = true;
  for (auto _ : state) {
    double mine = 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool ofThumbnail = (turn == 0) == thumbnailFirst;
      const auto start = TClock::now();
      if (ofThumbnail)
        RunCli({"thumbnail", large, thumbnail, "256"});
      else
        RunCli({"render", empty, render});
      const double ms = MillisecondsSince(start);
      (ofThumbnail ? ThumbnailTimes : EmptyRenderTimes).add(ms);
      if (ofThumbnail) mine = ms;
    }
    thumbnailFirst = !thumbnailFirst;
    state.SetIterationTime(mine / 1e3);
  }
}
BENCHMARK(BM_ThumbnailOfALargeDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  // The tool draws without a display, as a file manager's thumbnailer runs it.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Files();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\ntovrell-cli, whole runs:\n");
  PrintFigure("thumbnail 6000 x 4000, 256", ThumbnailTimes, "render of an empty document", EmptyRenderTimes,
              1.5);
  return 0;
}
