#pragma once
// What poppler's tools read back from a PDF: its page count, a page's text
// and pixels, its information, its images and fonts.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include "Document.h"

#include <gtest/gtest.h>

#include <random>

namespace test_support {

// A picture of noise: any lossy encoding would change its pixels.
inline tovrell::TPicture NoisePicture(int width, int height, unsigned seed = 7) {
  tovrell::TPicture picture;
  picture.Width = width;
  picture.Height = height;
  std::mt19937 random(seed);
  picture.Pixels.reserve(picture.byteCount());
  for (std::size_t i = 0; i < picture.byteCount(); ++i)
    picture.Pixels.push_back(static_cast<std::uint8_t>(random()));
  return picture;
}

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

// A field of pdfinfo's ("Title", "Creator", ...), or an empty text.
inline QString PdfInfo(const QString& pdf, const QString& field) {
  QProcess p;
  p.start("pdfinfo", {pdf});
  p.waitForFinished(60000);
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("(?m)^%1:\\s*(.*)$").arg(QRegularExpression::escape(field)))
          .match(QString::fromUtf8(p.readAllStandardOutput()));
  return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// The rows of `pdfimages -list` or `pdffonts` under their heading lines, as
// columns.
inline QList<QStringList> PopplerTable(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  EXPECT_TRUE(p.waitForFinished(60000));
  QList<QStringList> rows;
  const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  for (qsizetype i = 2; i < lines.size(); ++i) rows.append(lines[i].simplified().split(u' '));
  return rows;
}

// Each image of the PDF once, as an image object holds it: its size, how it
// is encoded ("image" for the lossless kinds, "jpeg", ...) and the filter
// its dictionary names.
struct PdfImage {
  int Width = 0, Height = 0;
  QString Encoding, Filter;
};
inline QList<PdfImage> PdfImages(const QString& pdf) {
  QList<PdfImage> images;
  QSet<QString> objects;
  for (const QStringList& row : PopplerTable("pdfimages", {"-list", pdf})) {
    // page num type width height color comp bpc enc interp object ID ...
    if (row.size() < 12 || objects.contains(row[10])) continue;
    objects.insert(row[10]);
    images.append({row[3].toInt(), row[4].toInt(), row[8], {}});
  }
  // The filters, from the image dictionaries themselves.
  QFile file(pdf);
  file.open(QIODevice::ReadOnly);
  const QByteArray bytes = file.readAll();
  qsizetype next = 0;
  for (PdfImage& image : images) {
    const qsizetype at = bytes.indexOf("/Subtype /Image", next);
    if (at < 0) break;
    const qsizetype end = bytes.indexOf("stream", at);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("/Filter\\s*/(\\w+)"))
                                          .match(QString::fromLatin1(bytes.mid(at, end - at)));
    image.Filter = m.hasMatch() ? m.captured(1) : QString();
    next = end;
  }
  return images;
}

// The pixels of every image on the PDF's first page as pdfimages takes them
// out, through files named `prefix`-NNN.png.
inline QList<QImage> PdfImagePixels(const QString& pdf, const QString& prefix) {
  const auto name = [&](int n) {
    return QStringLiteral("%1-%2.png").arg(prefix).arg(n, 3, 10, QLatin1Char('0'));
  };
  for (int n = 0; QFile::exists(name(n)); ++n) QFile::remove(name(n));
  QProcess p;
  p.start("pdfimages", {"-png", "-f", "1", "-l", "1", pdf, prefix});
  EXPECT_TRUE(p.waitForFinished(60000));
  QList<QImage> images;
  for (int n = 0; QFile::exists(name(n)); ++n)
    images.append(QImage(name(n)).convertToFormat(QImage::Format_RGB32));
  return images;
}

// Checks that the PDF holds no image but `picture` (none for a null one):
// once, however many pages show it, at its own size, compressed without
// loss, with every pixel as it is.
inline void ExpectOnlyThePicture(const QString& pdf, const QImage& picture, const QString& prefix) {
  const QList<PdfImage> images = PdfImages(pdf);
  if (picture.isNull()) {
    EXPECT_TRUE(images.isEmpty()) << images.size() << " images";
    return;
  }
  ASSERT_EQ(images.size(), 1) << "the picture alone, once";
  EXPECT_EQ(QSize(images[0].Width, images[0].Height), picture.size());
  EXPECT_EQ(images[0].Encoding, QStringLiteral("image")) << "not JPEG";
  EXPECT_EQ(images[0].Filter, QStringLiteral("FlateDecode"));
  const QList<QImage> pixels = PdfImagePixels(pdf, prefix);
  ASSERT_EQ(pixels.size(), 1);
  EXPECT_TRUE(pixels[0] == picture.convertToFormat(QImage::Format_RGB32)) << "every pixel as it is";
}

// The faces the PDF's texts are drawn in: each embedded, and with a
// Unicode map, so the texts can be searched and copied.
inline void ExpectFontsEmbeddedWithUnicode(const QString& pdf) {
  const QList<QStringList> fonts = PopplerTable("pdffonts", {pdf});
  EXPECT_FALSE(fonts.isEmpty());
  for (const QStringList& font : fonts) {
    // name type... encoding emb sub uni object ID: the flags count from the end.
    ASSERT_GE(font.size(), 6);
    EXPECT_EQ(font[font.size() - 5], QStringLiteral("yes")) << font.join(u' ').toStdString() << ": embedded";
    EXPECT_EQ(font[font.size() - 3], QStringLiteral("yes")) << font.join(u' ').toStdString() << ": Unicode";
  }
}

}  // namespace test_support
