#pragma once
// What the printing tests share: the private scheduler started by
// scripts/cups-sandbox, waiting for its jobs, turning their PDFs back into
// pixels, and checking where the envelope landed on the page.

#include "Document.h"
#include "QStringPrinting.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace tovrell;

struct TSandbox {
  bool Available = false;
  QString Reason;  // why the tests cannot use a scheduler
  QStringList Queues;
  QString DefaultQueue;
  QString OutDir;  // one folder per queue below it
  QString Log;
  QString Spool;  // the documents the jobs were sent, as d<job>-<n>
};

// The scheduler named by TOVRELL_CUPS_SANDBOX; its variables are in the
// environment before Qt or CUPS look at it (see main).
const TSandbox& Sandbox();

#define REQUIRE_SANDBOX()                                                     \
  do {                                                                        \
    if (!Sandbox().Available) GTEST_SKIP() << Sandbox().Reason.toStdString(); \
  } while (false)

// The PDFs a queue has written so far.
QStringList PdfsOf(const QString& queue);

// Waits until the scheduler has no job left and returns the PDFs that appeared
// in the queue's folder since `before`.
QStringList WaitForNewPdfs(const QString& queue, const QStringList& before);

// The document the newest job was sent, as the scheduler received it.
QString LastSpooledDocument();

// Number of jobs the scheduler has finished, completed or not.
int CompletedJobCount();

// The page rendered by pdftoppm at `dpi`.
QImage RasterizePdf(const QString& pdf, int dpi);

// The smallest rectangle holding every pixel that passes `test`.
QRect BoundingBox(const QImage& image, const std::function<bool(QRgb)>& test);
bool IsBlack(QRgb pixel);
bool IsRed(QRgb pixel);

// A document with a known text: block 1, "TOVRELL", large, bold and red,
// left-aligned at Top 200, so it is told apart from the black outline.
TDocument MakeTestDocument();

// Checks that the page shows `printImage` stretched over `expectedPt` (in
// points from the page's top left corner): the outline and the known text
// where the image puts them, within a point or so.
void ExpectImageOnPage(const QImage& page, int dpi, const QImage& printImage, const QRectF& expectedPt);

// Checks that two images of one sheet at the same resolution, one drawn by
// the program and one a PDF rasterized by pdftoppm, show the envelope's
// outline and known text in the same places, two pixels apart at most: the
// placement is worked out at each resolution, and pdftoppm smooths what the
// program copies pixel for pixel.
void ExpectSamePage(const QImage& drawn, const QImage& printed);

// tovrell-cli, run with the tests' environment (and so their scheduler).
struct TCliRun {
  int ExitCode = -1;
  QString Output, Errors;
};
bool HaveCli();
// `fileSizeLimit`: the largest file in bytes the tool may write, or none.
TCliRun RunCli(const QStringList& args, qint64 fileSizeLimit = -1);

#define REQUIRE_CLI()                                           \
  do {                                                          \
    if (!HaveCli()) GTEST_SKIP() << "tovrell-cli is not built"; \
  } while (false)

// Saves MakeTestDocument() as a .tvl file in `folder` and returns its path.
QString SaveTestDocument(const QString& folder);

// The rectangle the envelope must take on a page whose printable area is
// `printablePt`, when the area is relatively wider than the envelope (the
// ordinary portrait and landscape pages): its whole height, 598/1101 of it wide.
QRectF EnvelopeOnPrintableArea(const QRectF& printablePt);
