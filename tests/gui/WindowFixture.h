#pragma once
// A shown main window; its error boxes are answered and their texts kept.

#include "DialogAnswers.h"
#include "QStringPrinting.h"
#include "Unit2.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tovrell;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs.collectErrors(errors);
    form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  void TearDown() override {
    form.reset();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
  }

  TTextBlock& block(int k) { return form->Document.Blocks[k]; }
  QImage preview() const { return form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  void click(int buttonNumber) {
    TSkinSpeedButton* button = form->SpeedButton(buttonNumber);
    ASSERT_NE(button, nullptr) << buttonNumber;
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // Horizontal extent [first, last] of dark pixels in rows [top, bottom) inside
  // the face, or {-1, -1} when there are none.
  static std::pair<int, int> InkColumns(const QImage& image, int top, int bottom) {
    int first = -1;
    int last = -1;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
      for (int x = 58; x < 539; ++x)
        if (qGray(image.pixel(x, y)) < 128) {
          if (first < 0 || x < first) first = x;
          last = std::max(last, x);
        }
    return {first, last};
  }

  // First and last row with dark pixels inside the face, between columns 58 and 538.
  static std::pair<int, int> InkRows(const QImage& image, int top, int bottom) {
    int first = -1;
    int last = -1;
    for (int y = std::max(top, 102); y < std::min(bottom, 614); ++y)
      for (int x = 58; x < 539; ++x)
        if (qGray(image.pixel(x, y)) < 128) {
          if (first < 0) first = y;
          last = y;
          break;
        }
    return {first, last};
  }

  // Types `text` key by key, as a keyboard layout would deliver it (Qt Test's
  // own helper knows ASCII only).
  static void TypeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      const qsizetype length = text.at(i).isHighSurrogate() ? 2 : 1;
      const QString key = text.mid(i, length);
      i += length - 1;
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
      QApplication::sendEvent(widget, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, key);
      QApplication::sendEvent(widget, &release);
    }
  }

  QStringList errors;
  test_support::DialogAnswers dialogs;
  std::unique_ptr<TForm1> form;
};
