/*
 * Fills a document's fields from each row of a data file and sends the results to a PDF, a print
 * job, documents of their own, or pages and documents together. MergeCommand first settles the
 * options, then loads the document and has TMergeData check the rows, so that faults show before
 * any output is made. It then walks the good rows with one reused page document, adding pages to
 * the job and saving documents as it goes. The job is finished after the last row. With --columns
 * it takes a shorter path that reads the data and prints its column names.
 */
#include "MergeCommand.h"

#include "DocumentFile.h"
#include "Envelope.h"
#include "PageJob.h"
#include "Errors.h"
#include "MailMerge.h"
#include "MergeData.h"
#include "OsFile.h"
#include "PrintCommands.h"

#include <QElapsedTimer>
#include <QMarginsF>
#include <QPageLayout>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace tovrell {

const char* const MergeUsage =
    "DOC.tvl DATA OUT.pdf|--print [--page SIZE] [--scale fit|actual] [--offset X,Y] [--tvl "
    "'DIR/envelope-{n}.tvl'] [--rows FIRST-LAST] "
    "[--printer NAME] [--exact-pixels] [--encoding utf-8|windows-1251] [--separator ,|;|tab] [--sheet NAME] "
    "[--skip-bad] [--quiet] | --columns DATA [--encoding ...] [--separator ...] [--sheet NAME]";
const char* const MergeSummary =
    "one envelope per row of DATA (CSV or TSV with a header row naming the columns, contacts in a .vcf, or "
    "a spreadsheet: .ods, .xlsx or .xls, its first sheet or --sheet NAME, the first row naming the columns), "
    "the document's {Column} fields filled in ({{ and }} are braces) in any script: a PDF with a page per "
    "row (placed as a print places it, with --scale and --offset as for print, drawn sharp with its texts "
    "kept as text), a document per row ({n} is the row's number; only rows Windows-1251 can hold), or one "
    "print job (sharp, or with --exact-pixels each envelope's print image); rows are counted from 1 under "
    "the header; the whole merge is checked first, --skip-bad leaves out the rows that fail; --columns lists "
    "the columns a data file offers, one per line";

namespace {

// Shared by the merge and by --columns, so both read a data file in the same way. Options not
// given keep the defaults of TDataOptions.
TDataOptions DataOptionsOf(const CommandArguments& args) {
  TDataOptions options;
  if (args.has(QStringLiteral("--encoding"))) {
    try {
      options.csv.encoding = CsvEncodingNamed(args.bytesOf("--encoding"));
    } catch (const ECsvError& e) {
      // A name the reader does not know is a mistake on the command line, so it becomes wrong
      // usage, with exit code 2, and not a failure of the data.
      throw UsageError(e.what());
    }
  }
  if (args.has(QStringLiteral("--separator"))) {
    const std::string separator = args.bytesOf("--separator");
    // The word is accepted beside the character itself, which is awkward to type in a shell.
    if (separator == "tab" || separator == "\t")
      options.csv.separator = '\t';
    else if (separator == "," || separator == ";")
      options.csv.separator = separator[0];
    else
      throw UsageError("--separator takes , ; or tab, not " + separator);
  }
  options.sheet = args.bytesOf("--sheet");
  return options;
}

// A line on standard error saying how far the merge is, redrawn in place;
// only where someone watches a terminal.
class TProgress {
 public:
  // Without a terminal nothing is drawn, which keeps the carriage returns out of redirected logs.
  TProgress(std::size_t total, bool quiet) : total_(total), shown_(!quiet && isatty(STDERR_FILENO)) {
    clock_.start();
  }
  // Ends the redrawn line, so that what follows starts on its own. When an exception leaves the
  // merge, this runs before main prints the error.
  ~TProgress() {
    if (shown_ && drawn_) std::fputs("\n", stderr);
  }
  // A copy would end the same line a second time.
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  // Takes the number of rows finished so far, which must not exceed the total, as the subtraction
  // below is unsigned. It draws at most once in 200 ms, except that the last row is drawn whatever
  // the time.
  void done(std::size_t rows) {
    if (!shown_ || (rows < total_ && clock_.elapsed() < lastMs_ + 200)) return;
    lastMs_ = clock_.elapsed();
    const double seconds = static_cast<double>(lastMs_) / 1000.0;
    // No time may have passed at the first row, hence the guards against dividing by zero. With
    // 500 of 2000 rows done in 2000 ms, the rate is 250 rows/s and 6 s are left.
    const double rate = seconds > 0 ? static_cast<double>(rows) / seconds : 0.0;
    const double left = rate > 0 ? static_cast<double>(total_ - rows) / rate : 0.0;
    // The trailing spaces cover the end of a longer line drawn before.
    std::fprintf(stderr, "\r%zu of %zu rows, %.0f rows/s, %.0f s left   ", rows, total_, rate, left);
    std::fflush(stderr);
    drawn_ = true;
  }

 private:
  QElapsedTimer clock_;
  std::size_t total_;
  bool shown_;
  bool drawn_ = false;
  // Far enough in the past for the first call to draw at once: 0 ms is not below -1000 + 200.
  qint64 lastMs_ = -1000;
};

// Replaces each {n}, going on after the inserted number: "out/{n}/envelope-{n}.tvl" for row 12
// gives "out/12/envelope-12.tvl".
std::string DocumentPathFor(const std::string& pattern, std::size_t row) {
  std::string path = pattern;
  const std::string n = std::to_string(row);
  for (std::size_t at = path.find("{n}"); at != std::string::npos; at = path.find("{n}", at + n.size()))
    path.replace(at, 3, n);
  return path;
}

}  // namespace

namespace {

// Standard input can be read just once, so its bytes are kept in memory for the opener. A file is
// opened by its path.
TDataOpener DataOf(const TFileArgument& path) {
  return path == "-" ? DataHeldInMemory(ReadInput(path).toStdString()) : DataFileAt(path);
}

// `merge --columns DATA`: the columns the data offers, one per line, as
// {Column} fields name them.
int ListColumns(const CommandArguments& args) {
  // The command table allows up to three positionals for the merge itself, so the count is checked
  // again here.
  if (args.positionals.size() != 1) throw UsageError("--columns takes the data file alone");
  const TFileArgument& path = args.positionals[0];
  std::optional<TMergeData> data;
  try {
    // No template takes part, so empty blocks stand in for a document's.
    data.emplace(DataOf(path), TBlocks{}, DataOptionsOf(args));
  } catch (const EDataError& e) {
    throw ECannotRead(path, e.what());
  } catch (const EInOutError& e) {
    throw ECannotRead(path, e.what());
  }
  for (const std::string& column : data->columns()) std::printf("%s\n", column.c_str());
  return 0;
}

}  // namespace

int MergeCommand(const CommandArguments& args) {
  if (args.has(QStringLiteral("--columns"))) return ListColumns(args);
  // The table requires one positional for the sake of --columns; a merge needs both the document
  // and the data.
  if (args.positionals.size() < 2) throw UsageError("missing argument");
  const bool print = args.has(QStringLiteral("--print"));
  // A third positional is the one sign of PDF output. --tvl may accompany a PDF or a print job, or
  // stand alone.
  const bool toPdf = args.positionals.size() == 3;
  const std::string tvlPattern = args.bytesOf("--tvl");
  if (print && toPdf) throw UsageError("--print and OUT.pdf exclude each other");
  if (!print && !toPdf && tvlPattern.empty()) throw UsageError("give OUT.pdf, --tvl or --print");
  if (toPdf && !IsPdfPath(QString::fromLocal8Bit(args.positionals[2])))
    throw UsageError("the merged envelopes go to a .pdf file");
  // Without {n} each row would write to the same path, replacing the document before it.
  if (!tvlPattern.empty() && tvlPattern.find("{n}") == std::string::npos)
    throw UsageError("--tvl needs {n} in its pattern, for the row's number");
  if (args.has(QStringLiteral("--printer")) && !print) throw UsageError("--printer goes with --print");
  if (args.has(QStringLiteral("--exact-pixels")) && !print)
    throw UsageError("--exact-pixels goes with --print; a PDF is always sharp");
  const QString title = TitleOf(args.positionals[0]);
  // Opened before the data is read: where printing is left to a helper, the
  // helper runs this whole command from here.
  const TPagePlacement placement = PlacementOf(args);
  // Null unless printing. The job for a PDF is made further down, after the data has passed its
  // checks.
  std::shared_ptr<TPageJob> job = print ? OpenPrintJob("merge", args, placement, title) : nullptr;
  const TPrintQuality quality =
      args.has(QStringLiteral("--exact-pixels")) ? TPrintQuality::ExactPixels : TPrintQuality::Sharp;
  const QPageSize page = PageSizeNamed(args.options.value(QStringLiteral("--page"), QStringLiteral("A4")));
  TRowRange range;
  try {
    if (args.has(QStringLiteral("--rows"))) range = RowRangeNamed(args.bytesOf("--rows"));
  } catch (const EMergeError& e) {
    // The same error type means a fault of the merge when it comes from the data below; here it
    // can come just from the text of --rows.
    throw UsageError(e.what());
  }
  const bool skipBad = args.has(QStringLiteral("--skip-bad"));

  TDocument doc = LoadDocument(args.positionals[0]);
  const TFileArgument& dataPath = args.positionals[1];
  // The data's own faults and the template's concern every row. Until a
  // job is finished it writes nothing; documents are written row by row.
  std::size_t written = 0;
  // Captures the count of written documents by reference, so the message tells the state at the
  // moment of failure. If reading fails after 3 documents, it says that those of the 3 rows before
  // it were written.
  const auto dataError = [&](const std::exception& e, bool reading) {
    const std::string what = reading ? ECannotRead(dataPath, e.what()).what() : dataPath + ": " + e.what();
    return std::runtime_error(
        what + (written > 0 && !tvlPattern.empty()
                    ? "\nthe documents of the " + std::to_string(written) + " rows before it were written"
                    : std::string("\nnothing was written")));
  };
  // Runs a step that reads the data, its failures said as the data's.
  const auto fromData = [&](auto&& step) {
    try {
      step();
    } catch (const EDataError& e) {
      throw dataError(e, true);
    } catch (const EInOutError& e) {
      throw dataError(e, true);
    } catch (const EMergeError& e) {
      throw dataError(e, false);
    }
  };
  std::optional<TMergeData> data;
  fromData([&] {
    // The last argument tells whether documents are wanted, and so whether the rows must also fit
    // into one.
    data.emplace(DataOf(dataPath), doc.Blocks, DataOptionsOf(args), range, !tvlPattern.empty());
    // The largest std::size_t, in effect no limit, so the check covers the rows to be merged
    // before the first is output.
    data->checkRows(static_cast<std::size_t>(-1));
  });
  const auto list = [skipBad](const std::vector<std::string>& faults, std::size_t count, const char* leftOut) {
    for (const std::string& e : faults) std::fprintf(stderr, "%s%s\n", skipBad ? leftOut : "", e.c_str());
    // The count can exceed the messages kept: with 20 messages for 53 faults this prints "... and
    // 33 more".
    if (count > faults.size()) std::fprintf(stderr, "... and %zu more\n", count - faults.size());
  };
  list(data->faults(), data->faultCount(), "left out: ");
  // A row a document cannot hold is still drawn: only its document is left out.
  list(data->storeFaults(), data->storeFaultCount(), "no document: ");
  if ((data->faultCount() > 0 || data->storeFaultCount() > 0) && !skipBad)
    throw std::runtime_error("the merge has faults: nothing was written");
  // At this point a job exists just for printing, so a PDF has to be tested for separately.
  const bool onlyDocuments = !job && !toPdf;
  // With 5 good rows of which none fits a document, --tvl alone stops here, while a PDF or a print
  // job goes on.
  if (data->goodRowCount() == 0 || (onlyDocuments && data->storableRowCount() == 0))
    throw std::runtime_error("no rows to merge: nothing was written");

  // One page document for every row: the picture is shared, never copied.
  TDocument pageDoc;
  // The picture is moved out, so doc must not be used for drawing or saving after this.
  pageDoc.Picture = std::move(doc.Picture);
  pageDoc.PictureLoaded = true;
  // Converted once before the loop, as the picture is the same for each row.
  const QImage picture = PictureAsImage(pageDoc.Picture);

  if (toPdf) {
    const TFileArgument& out = args.positionals[2];
    job =
        std::make_shared<TPageJob>(std::make_unique<TFileDestination>(out, out),
                                   TPageSetup{QPageLayout(page, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)),
                                              PdfDotsPerInch, placement, title});
  }

  // Counts the good rows, including those drawn without a document, to match the calls of done
  // below.
  TProgress progress(data->goodRowCount(), args.has(QStringLiteral("--quiet")));
  std::size_t done = 0;
  // Rows are numbered from 1, which leaves 0 free to ask for the first row and to mark the end. If
  // row 2 of 3 is bad, the loop visits 1 and 3.
  for (std::size_t row = data->nextGoodRow(0); row != 0; row = data->nextGoodRow(row)) {
    TMailMerge::TResult merged;
    // Reading can still fail here although the rows were checked, so the error goes through
    // fromData and tells how many documents exist.
    fromData([&] { merged = data->output(row); });
    pageDoc.Blocks = merged.blocks;
    // The page is drawn from the UTF-8 texts, not from the blocks' Windows-1251 ones, so it can
    // show scripts a document cannot hold.
    if (job) job->addEnvelope(pageDoc, EnvelopeTextsOfUtf8(merged.texts), picture, quality);
    if (!tvlPattern.empty() && data->canStore(row)) {
      WriteDocumentOutput(DocumentPathFor(tvlPattern, row), pageDoc);
      // Counted after the write has succeeded, so a document that failed is not reported as
      // written.
      ++written;
    }
    progress.done(++done);
  }
  // Reached just when each row went through. An exception in the loop skips it and leaves the job
  // unfinished.
  if (job) job->finish();
  return 0;
}

}  // namespace tovrell
