// Reading and writing a document with a 6000 x 4000 picture, each beside the
// least this machine needs for the same job, measured in the same run: the
// file's bytes into fresh memory (read() into a huge-page buffer, or a
// populated mapping copied into one, whichever is faster), and a write() of
// the same bytes from such a buffer plus fsync. Every iteration runs all of
// them, in turn first, and the summary compares medians. The peak memory of
// a read is measured in a forked process.
//
// The files go to $TOVRELL_BENCH_DIR, or the system's temporary folder.

#include "DocumentFile.h"
#include "Floors.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tovrell;

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t PictureWidth = 6000;
constexpr std::int32_t PictureHeight = 4000;

using namespace tovrell::bench;

struct TBenchFiles {
  fs::path Folder;
  fs::path Document;  // read by the reading benchmarks, replaced by the writing one
  fs::path Plain;     // written by the writing baseline
  TDocument Doc;
  std::vector<std::uint8_t> FileBytes;  // the document's file as one buffer

  TBenchFiles() {
    const char* chosen = std::getenv("TOVRELL_BENCH_DIR");
    std::string pattern =
        ((chosen ? fs::path(chosen) : fs::temp_directory_path()) / "tovrell-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
    Folder = pattern;
    Document = Folder / "document.tvl";
    Plain = Folder / "plain.bin";

    InitialiseDocument(Doc, DefaultFontRecord());
    Doc.Picture.Width = PictureWidth;
    Doc.Picture.Height = PictureHeight;
    Doc.Picture.Pixels.resize(Doc.Picture.byteCount());
    std::uint32_t state = 12345;
    for (auto& byte : Doc.Picture.Pixels) {
      state = state * 1664525u + 1013904223u;
      byte = static_cast<std::uint8_t>(state >> 24);
    }
    WriteDocumentFile(Document, Doc.Blocks, Doc.Picture);
    const tovrell::THeadBytes head = tovrell::EncodeDocumentHead(Doc.Blocks, Doc.Picture);
    FileBytes.assign(head.begin(), head.end());
    FileBytes.insert(FileBytes.end(), Doc.Picture.Pixels.begin(), Doc.Picture.Pixels.end());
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

TTimes ReadTimes, ReadFloorHuge, ReadFloorMapped;
TTimes WriteTimes, WriteFloor;
double PeakRatio = 0;

void WritePlain(const fs::path& path, const THugePageBuffer& bytes, std::size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  Check(fd >= 0, "open");
  Check(write(fd, bytes.data(), size) == static_cast<ssize_t>(size), "write");
  Check(fsync(fd) == 0, "fsync");
  close(fd);
}

// Runs every job once per iteration, a different one first each time so
// that none always meets the warmest cache, and records each one's time.
// The benchmark's own time is the first job's.
struct TJob {
  std::function<void()> Run;
  TTimes* Times;
};

void Alternate(benchmark::State& state, const std::vector<TJob>& jobs) {
  std::size_t first = 0;
  for (auto _ : state) {
    double mine = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      const std::size_t job = (first + i) % jobs.size();
      const auto start = TClock::now();
      jobs[job].Run();
      const double ms = MillisecondsSince(start);
      jobs[job].Times->add(ms);
      if (job == 0) mine = ms;
    }
    first = (first + 1) % jobs.size();
    state.SetIterationTime(mine / 1e3);
  }
}

void BM_ReadDocument(benchmark::State& state) {
  TBenchFiles& files = Files();
  const std::size_t size = files.FileBytes.size();
  Alternate(state, {{[&] {
                       TDocument doc;
                       ReadDocument(files.Document, doc);
                       benchmark::DoNotOptimize(doc.Picture.Pixels.data());
                     },
                     &ReadTimes},
                    {[&] { ReadIntoHugePages(files.Document, size); }, &ReadFloorHuge},
                    {[&] { MapAndCopy(files.Document, size); }, &ReadFloorMapped}});
}
BENCHMARK(BM_ReadDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WriteDocument(benchmark::State& state) {
  TBenchFiles& files = Files();
  const std::size_t size = files.FileBytes.size();
  THugePageBuffer source(size);
  std::memcpy(source.data(), files.FileBytes.data(), size);
  WritePlain(files.Plain, source, size);
  Alternate(state,
            {{[&] { WriteDocumentFile(files.Document, files.Doc.Blocks, files.Doc.Picture); }, &WriteTimes},
             {[&] { WritePlain(files.Plain, source, size); }, &WriteFloor}});
}
BENCHMARK(BM_WriteDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The raise of the peak resident size while one document is read, in a
// forked process whose peak starts at its size when forked.
void BM_ReadPeakMemory(benchmark::State& state) {
  TBenchFiles& files = Files();
  long raiseKiB = 0;
  for (auto _ : state) {
    int channel[2];
    Check(pipe(channel) == 0, "pipe");
    const pid_t child = fork();
    Check(child >= 0, "fork");
    if (child == 0) {
      rusage before{};
      getrusage(RUSAGE_SELF, &before);
      TDocument doc;
      ReadDocument(files.Document, doc);
      benchmark::DoNotOptimize(doc.Picture.Pixels.data());
      rusage after{};
      getrusage(RUSAGE_SELF, &after);
      const long raise = after.ru_maxrss - before.ru_maxrss;
      _exit(write(channel[1], &raise, sizeof raise) == sizeof raise ? 0 : 1);
    }
    close(channel[1]);
    Check(read(channel[0], &raiseKiB, sizeof raiseKiB) == sizeof raiseKiB, "read");
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
  }
  const double pictureBytes = static_cast<double>(files.Doc.Picture.Pixels.size());
  PeakRatio = static_cast<double>(raiseKiB) * 1024.0 / pictureBytes;
  state.counters["raise_MiB"] = static_cast<double>(raiseKiB) / 1024.0;
  state.counters["picture_MiB"] = pictureBytes / (1024.0 * 1024.0);
  state.counters["ratio"] = PeakRatio;
}
BENCHMARK(BM_ReadPeakMemory)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Files();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nDocument with a %d x %d picture (%zu bytes):\n", PictureWidth, PictureHeight,
              Files().FileBytes.size());
  const bool hugeFaster = ReadFloorHuge.median() <= ReadFloorMapped.median();
  PrintFigure("read", ReadTimes, "read() into huge pages", ReadFloorHuge, 1.5);
  PrintFigure("read", ReadTimes, "mmap populate + copy", ReadFloorMapped, 1.5);
  std::printf("  floor of the read: %s\n", hugeFaster ? "read() into huge pages" : "mmap populate + copy");
  PrintFigure("write", WriteTimes, "write() + fsync", WriteFloor, 1.5);
  if (PeakRatio > 0) std::printf("  peak memory raise / picture = %.2f (target <= 1.1)\n", PeakRatio);
  return 0;
}
