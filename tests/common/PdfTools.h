#pragma once
// What poppler's tools read back from a PDF: its page count, a page's text
// and a page's pixels.

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

namespace test_support {

inline QString PdfPageText(const QString& pdf, int page) {
  QProcess p;
  p.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-layout", pdf, "-"});
  EXPECT_TRUE(p.waitForFinished(60000));
  return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The page at 150 dots per inch, through `prefix`.png.
inline QImage PdfPageImage(const QString& pdf, int page, const QString& prefix) {
  QProcess p;
  p.start("pdftoppm", {"-r", "150", "-png", "-singlefile", "-f", QString::number(page), "-l",
                       QString::number(page), pdf, prefix});
  EXPECT_TRUE(p.waitForFinished(60000)) << p.readAllStandardError().toStdString();
  return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

// -1 when the file is no PDF poppler can read.
inline int PdfPages(const QString& pdf) {
  QProcess p;
  p.start("pdfinfo", {pdf});
  p.waitForFinished(60000);
  const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(p.readAllStandardOutput());
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace test_support
