// Reading and writing a document with a 6000 x 4000 picture, each beside the
// least work that does the same job: one read() of the file's bytes into new
// memory, one write() plus fsync of the same bytes. Both run in every
// iteration, alternately first, and the ratio is printed beside them; the
// peak memory of a read is measured in a forked process.
//
// The files go to $TOVRELL_BENCH_DIR, or the system's temporary folder.

#include "DocumentFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start) {
  return std::chrono::duration<double>(TClock::now() - start).count();
}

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

double ReadRatio = 0;
double WriteRatio = 0;
double PeakRatio = 0;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void ReadPlain(const fs::path& path, std::size_t size) {
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  Check(fd >= 0, "open");
  Check(read(fd, buffer.get(), size) == static_cast<ssize_t>(size), "read");
  close(fd);
  benchmark::DoNotOptimize(buffer.get());
}

void WritePlain(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  Check(fd >= 0, "open");
  Check(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write");
  Check(fsync(fd) == 0, "fsync");
  close(fd);
}

// Runs ours and the baseline once each per iteration, taking turns at going
// first so that neither always meets the warmer cache. Reports our time per
// iteration and returns the ratio of the totals.
template <class Ours, class Baseline>
double AgainstBaseline(benchmark::State& state, Ours ours, Baseline baseline) {
  double oursTotal = 0;
  double baselineTotal = 0;
  bool ourTurnFirst = false;
  for (auto _ : state) {
    double mine = 0;
    for (int turn = 0; turn < 2; ++turn) {
      const auto start = TClock::now();
      if ((turn == 0) == ourTurnFirst) {
        ours();
        mine = SecondsSince(start);
      } else {
        baseline();
        baselineTotal += SecondsSince(start);
      }
    }
    oursTotal += mine;
    ourTurnFirst = !ourTurnFirst;
    state.SetIterationTime(mine);
  }
  const double ratio = oursTotal / baselineTotal;
  state.counters["baseline_ms"] = baselineTotal * 1e3 / static_cast<double>(state.iterations());
  state.counters["ratio"] = ratio;
  return ratio;
}

void BM_ReadDocument(benchmark::State& state) {
  TBenchFiles& files = Files();
  ReadRatio = AgainstBaseline(
      state,
      [&] {
        TDocument doc;
        ReadDocument(files.Document, doc);
        benchmark::DoNotOptimize(doc.Picture.Pixels.data());
      },
      [&] { ReadPlain(files.Document, files.FileBytes.size()); });
}
BENCHMARK(BM_ReadDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WriteDocument(benchmark::State& state) {
  TBenchFiles& files = Files();
  WritePlain(files.Plain, files.FileBytes);
  WriteRatio = AgainstBaseline(
      state, [&] { WriteDocumentFile(files.Document, files.Doc.Blocks, files.Doc.Picture); },
      [&] { WritePlain(files.Plain, files.FileBytes); });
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
  if (ReadRatio > 0) std::printf("  read  / one read()          = %.2f (target <= 1.5)\n", ReadRatio);
  if (WriteRatio > 0) std::printf("  write / one write() + fsync = %.2f (target <= 1.5)\n", WriteRatio);
  if (PeakRatio > 0) std::printf("  peak memory raise / picture = %.2f (target <= 1.1)\n", PeakRatio);
  return 0;
}
