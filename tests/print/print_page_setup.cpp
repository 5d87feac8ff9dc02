// The window's page setup, print preview and remembered print setup, through
// a real spooler: a private scheduler with two PDF queues, TovrellPDF (the
// default, the whole A4 page printable) and TovrellPDF2 (A4 with margins of
// 18 points left and right, 36 top and bottom).

#include "PrintTestSupport.h"

#include "DialogAnswers.h"
#include "Envelope.h"
#include "PageSetupDialog.h"
#include "PrintEnvelope.h"
#include "PrintPreviewDialog.h"
#include "PrintSettings.h"
#include "PrintSetupDialog.h"
#include "Printing.h"
#include "Unit2.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace tovrell;

namespace {

using test_support::ControlOf;
using test_support::DialogAnswers;
using test_support::PressCancel;
using test_support::PressOk;

// The spooler's renderer puts the edges of the enlarged text up to a point
// off; at this resolution ExpectImageOnPage allows a little more than that,
// and a misplaced envelope is still off by many points.
constexpr int Dpi = 150;
// Offsets are kept in millimetres and the expected rectangles in points: 10 mm are 28.35 points.
constexpr double PointsPerMm = 72 / 25.4;
const QRectF A4FullPage(0, 0, 595, 842);
// The print image at 96 pixels to the inch, in points.
const QSizeF ActualSizePt(598 * 0.75, 1101 * 0.75);

// The keys under which the dialogs' handlers are registered and their appearances counted.
const QString PrintSetup = QStringLiteral("bsSkinSmallPrintDialog1");
const QString PageSetup = QStringLiteral("PageSetupDialog");
const QString Preview = QStringLiteral("PrintPreviewDialog");

// Where the envelope lands on a sheet whose printable area is `printablePt`.
QRectF Placed(const QRectF& printablePt, const TPagePlacement& placement) {
  // Works out the expected place apart from the printing code: fitted or centred on the printable
  // area first, then moved by the offset, with no limit at the edge of the sheet.
  QRectF rect;
  if (placement.Scale == TPrintScale::Fit) {
    rect = EnvelopeOnPrintableArea(printablePt);
  } else {
    rect = QRectF(QPointF(), ActualSizePt);
    // The size has to be set before this, as moveCenter only shifts the rectangle. On a full A4
    // page the left edge becomes 297.5 - 224.25 = 73.25 points.
    rect.moveCenter(printablePt.center());
  }
  return rect.translated(placement.OffsetMm * PointsPerMm);
}

// Gives each test a window with the known document and no remembered setup. A handler has to be
// registered before the click or action that opens its dialog, because it runs before that call
// returns. Error boxes end up in errors, which a test that expects none checks at its end.
class PageSetupThroughSpooler : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_SANDBOX();
    // Checked before the two indexes below, which would be out of range with fewer queues.
    ASSERT_EQ(Sandbox().Queues.size(), 2);
    first = Sandbox().Queues[0];
    second = Sandbox().Queues[1];
    // Done before the window is made, so that no setup stored by an earlier test reaches it.
    ForgetPrintSetup();
    dialogs.collectErrors(errors);
    form = std::make_unique<TForm1>();
    form->Document.Blocks = MakeTestDocument().Blocks;
    form->show();
  }

  // ASSERT_NE leaves only this function, so after a missing action the calling test still goes on.
  void Trigger(const char* action) {
    auto* command = form->findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(command, nullptr) << action;
    command->trigger();
  }

  // Sets the placement and quality in the page setup and confirms them.
  void SetPlacement(const TPagePlacement& placement, TPrintQuality quality = TPrintQuality::ExactPixels) {
    // The handler refers to this call's arguments, so it is meant for the dialog opened below. A
    // test that opens the page setup again registers a handler of its own first.
    dialogs.on(PageSetup, [&](QDialog& dialog) {
      Show(dialog, placement);
      test_support::Click(
          dialog, quality == TPrintQuality::Sharp ? QStringLiteral("sharp") : QStringLiteral("exactPixels"));
      PressOk(dialog);
    });
    // The count runs on through the whole test, so the check is for one more and not for one.
    const int before = dialogs.shown(PageSetup);
    Trigger("PageSetupAction");
    ASSERT_EQ(dialogs.shown(PageSetup), before + 1);
  }

  // Fills in the controls without confirming, so the caller decides between OK and Cancel.
  static void Show(QDialog& dialog, const TPagePlacement& placement) {
    test_support::Click(dialog, placement.Scale == TPrintScale::Actual ? QStringLiteral("actualSize")
                                                                       : QStringLiteral("fitToPage"));
    ControlOf<QDoubleSpinBox>(dialog, QStringLiteral("offsetRight"))->setValue(placement.OffsetMm.x());
    ControlOf<QDoubleSpinBox>(dialog, QStringLiteral("offsetDown"))->setValue(placement.OffsetMm.y());
  }

  // Looks at one button only: whenever sharp is not checked, the answer is ExactPixels.
  static TPrintQuality ShownQuality(QDialog& dialog) {
    return ControlOf<QRadioButton>(dialog, QStringLiteral("sharp"))->isChecked() ? TPrintQuality::Sharp
                                                                                 : TPrintQuality::ExactPixels;
  }

  // The reverse of Show, so that a placement set in one dialog can be compared with what a later
  // one displays.
  static TPagePlacement Shown(QDialog& dialog) {
    return {ControlOf<QRadioButton>(dialog, QStringLiteral("actualSize"))->isChecked() ? TPrintScale::Actual
                                                                                       : TPrintScale::Fit,
            QPointF(ControlOf<QDoubleSpinBox>(dialog, QStringLiteral("offsetRight"))->value(),
                    ControlOf<QDoubleSpinBox>(dialog, QStringLiteral("offsetDown"))->value())};
  }

  // Prints with the print button, confirming the print setup, and returns the PDF's page.
  QImage PrintOn(const QString& queue) {
    // Listed before the click, since the new PDF is recognized by its absence from this list.
    const QStringList before = PdfsOf(queue);
    dialogs.on(PrintSetup, [](QDialog& dialog) { PressOk(dialog); });
    QTest::mouseClick(form->SpeedButton(64), Qt::LeftButton);
    const QStringList pdfs = WaitForNewPdfs(queue, before);
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded and a
    // null image returned.
    if (pdfs.size() != 1) {
      ADD_FAILURE() << pdfs.size() << " PDFs in " << queue.toStdString();
      return {};
    }
    return RasterizePdf(pdfs.first(), Dpi);
  }

  // Uses the window's own document and texts, so the expected image follows what the window would
  // print.
  QImage PrintImage() const { return RenderEnvelope(form->Document, PrintSurfaceSize, form->Texts()); }

  DialogAnswers dialogs;
  QStringList errors;
  QString first, second;
  // Tests assign a new window to get one that starts from the stored setup. The new one is
  // constructed before the old one is destroyed.
  std::unique_ptr<TForm1> form;
};

TEST_F(PageSetupThroughSpooler, EachScaleAndOffsetPrintsWhereThePageSetupPutsIt) {
  // Fitted, the envelope is about 842 points high and 457 wide on a page of 595, so 5 mm (14.2
  // points) to the right keep it whole. At actual size about 8.1 points stay free above and below,
  // and 2.5 mm down use 7.1 of them.
  const TPagePlacement cases[] = {
      {TPrintScale::Fit, {}},
      // A fitted envelope fills the page's height: moved only sideways, so
      // none of it is cut.
      {TPrintScale::Fit, {5, 0}},
      {TPrintScale::Actual, {}},
      {TPrintScale::Actual, {-4, 2.5}},
  };
  for (const TPagePlacement& placement : cases) {
    SCOPED_TRACE(testing::Message() << (placement.Scale == TPrintScale::Actual ? "actual" : "fit") << " "
                                    << placement.OffsetMm.x() << "," << placement.OffsetMm.y());
    SetPlacement(placement);
    const QImage page = PrintOn(first);
    // Centred on the printable area the queue's printer reports, which is a
    // point or so narrower than the sheet.
    const QRectF printable =
        PrintSetupDialogOf(form.get()).printer().pageLayout().paintRect(QPageLayout::Point);
    // The expected place is computed from the printer's own report, so a wrong paper size there is
    // caught here first.
    EXPECT_NEAR(printable.width(), A4FullPage.width(), 3);
    ExpectImageOnPage(page, Dpi, PrintImage(), Placed(printable, placement));
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(PageSetupThroughSpooler, ActualSizeOnAPageTooSmallIsAClearErrorAndPrintsNothing) {
  // The second queue's printable area is 770 points high, the envelope 826.
  StorePrintSetup({second, std::nullopt, {TPrintScale::Actual, {}}});
  // The window from SetUp was made before this setup was stored, so a new one is needed to start
  // with it.
  form = std::make_unique<TForm1>();
  const int jobsBefore = CompletedJobCount();
  dialogs.on(PrintSetup, [](QDialog& dialog) { PressOk(dialog); });
  QTest::mouseClick(form->SpeedButton(64), Qt::LeftButton);
  Trigger("PrintPreviewAction");
  // The error comes instead of the preview, not on top of it.
  EXPECT_EQ(dialogs.shown(Preview), 0);
  // An ASSERT, since the loop below would pass on an empty list. The area in the message is (595 -
  // 36) / 72 × 25.4 = 197.2 mm wide and (842 - 72) / 72 × 25.4 = 271.6 mm high.
  ASSERT_EQ(errors.size(), 2) << "the print and the preview";
  for (const QString& error : errors)
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("The envelope at actual size (158 × 291 mm) does not fit on the "
                                        "printable area of the page (197 × 272 mm)")))
        << error.toStdString();
  EXPECT_EQ(CompletedJobCount(), jobsBefore);
}

TEST_F(PageSetupThroughSpooler, ThePreviewShowsThePageThePrintMakesInItsQuality) {
  // An offset of -6 mm is 17 points, so on the second queue the left edge moves from the 18-point
  // margin to about 1 point from the edge of the sheet.
  const struct {
    QString queue;
    TPagePlacement placement;
    TPrintQuality quality;
  } cases[] = {
      {Sandbox().Queues.value(0), {TPrintScale::Actual, {3, 4}}, TPrintQuality::Sharp},
      // Margins, and an offset past them.
      {Sandbox().Queues.value(1), {TPrintScale::Fit, {-6, 0}}, TPrintQuality::ExactPixels},
      {Sandbox().Queues.value(1), {TPrintScale::Fit, {-6, 0}}, TPrintQuality::Sharp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queue.toStdString());
    SCOPED_TRACE(c.quality == TPrintQuality::Sharp ? "sharp" : "exact pixels");
    StorePrintSetup({c.queue, std::nullopt, c.placement, c.quality});
    form = std::make_unique<TForm1>();
    form->Document.Blocks = MakeTestDocument().Blocks;
    QImage preview;
    QString description;
    // The page and the text are copied out while the dialog is open. The cast relies on the dialog
    // of this name being a TPrintPreviewDialog.
    dialogs.on(Preview, [&](QDialog& dialog) {
      preview = static_cast<TPrintPreviewDialog&>(dialog).page();
      description = ControlOf<QLabel>(dialog, QStringLiteral("pageDescription"))->text();
      test_support::Click(dialog, QStringLiteral("closeButton"));
    });
    const int previews = dialogs.shown(Preview);
    Trigger("PrintPreviewAction");
    ASSERT_EQ(dialogs.shown(Preview), previews + 1);
    EXPECT_TRUE(description.startsWith(c.queue)) << description.toStdString();
    EXPECT_TRUE(description.endsWith(c.quality == TPrintQuality::Sharp ? QStringLiteral("Чётко")
                                                                       : QStringLiteral("Как на экране")))
        << description.toStdString();
    // Compared at the preview's own resolution.
    const QStringList before = PdfsOf(c.queue);
    dialogs.on(PrintSetup, [](QDialog& dialog) { PressOk(dialog); });
    QTest::mouseClick(form->SpeedButton(64), Qt::LeftButton);
    const QStringList pdfs = WaitForNewPdfs(c.queue, before);
    ASSERT_EQ(pdfs.size(), 1);
    ExpectSamePage(preview, RasterizePdf(pdfs.first(), TPrintPreviewDialog::PreviewResolution));
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(PageSetupThroughSpooler, ThePrintSetupIsRememberedAcrossARestart) {
  // Registered first, because the properties open from within the print setup's handler, while
  // that dialog is still open.
  dialogs.on(QStringLiteral("printerProperties"), [](QDialog& properties) {
    test_support::Click(properties, "landscape");
    PressOk(properties);
  });
  dialogs.on(PrintSetup, [&](QDialog& dialog) {
    auto* list = ControlOf<QListWidget>(dialog, QStringLiteral("printerList"));
    // value(0) gives a null pointer if the queue is not listed, so a missing entry does not stop
    // the test inside the handler.
    list->setCurrentItem(list->findItems(second, Qt::MatchExactly).value(0));
    test_support::Click(dialog, "propertiesButton");
    PressOk(dialog);
  });
  const QStringList before = PdfsOf(second);
  QTest::mouseClick(form->SpeedButton(64), Qt::LeftButton);
  // The chosen queue has to be used for this print already, before a new window is asked about it.
  EXPECT_EQ(WaitForNewPdfs(second, before).size(), 1);
  const TPagePlacement placement{TPrintScale::Actual, {2.5, -1.5}};
  SetPlacement(placement, TPrintQuality::Sharp);

  // A new window, as after a restart, finds all of it set up.
  form = std::make_unique<TForm1>();
  TPagePlacement shown;
  // Starts as the opposite of what is expected, as orientation does below, so a handler that never
  // runs cannot pass.
  TPrintQuality shownQuality = TPrintQuality::ExactPixels;
  dialogs.on(PageSetup, [&](QDialog& dialog) {
    shown = Shown(dialog);
    shownQuality = ShownQuality(dialog);
    PressCancel(dialog);
  });
  Trigger("PageSetupAction");
  EXPECT_EQ(shown, placement);
  EXPECT_EQ(shownQuality, TPrintQuality::Sharp);
  QString printer;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  dialogs.on(PrintSetup, [&](QDialog& dialog) {
    auto* list = ControlOf<QListWidget>(dialog, QStringLiteral("printerList"));
    // Without a current item the name stays empty and the comparison below fails, instead of a
    // null pointer being followed.
    printer = list->currentItem() ? list->currentItem()->text() : QString();
    orientation = static_cast<TPrintSetupDialog&>(dialog).printer().pageLayout().orientation();
    // The dialog is opened only to be read, so it is cancelled and nothing prints.
    PressCancel(dialog);
  });
  QTest::mouseClick(form->SpeedButton(64), Qt::LeftButton);
  EXPECT_EQ(printer, second);
  EXPECT_EQ(orientation, QPageLayout::Landscape);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();

  // What was cancelled is not kept.
  dialogs.on(PageSetup, [&](QDialog& dialog) {
    Show(dialog, {TPrintScale::Fit, {9, 9}});
    PressCancel(dialog);
  });
  Trigger("PageSetupAction");
  // Read from the store and not from the window, so this is what the next start would find: the
  // earlier placement, not the 9 mm offsets just cancelled.
  EXPECT_EQ(LoadPrintSetup().Placement, placement);
  EXPECT_EQ(LoadPrintSetup().Quality, TPrintQuality::Sharp);
}

TEST_F(PageSetupThroughSpooler, TheTestPagePrintsTheCalibrationMarkAsShownWithoutKeepingIt) {
  const TPagePlacement tried{TPrintScale::Actual, {10, 0}};
  const QStringList before = PdfsOf(first);
  // The test page is printed from the values in the open dialog, before anything is confirmed;
  // Cancel then has to discard them.
  dialogs.on(PageSetup, [&](QDialog& dialog) {
    Show(dialog, tried);
    test_support::Click(dialog, "testPageButton");
    PressCancel(dialog);
  });
  Trigger("PageSetupAction");
  const QStringList pdfs = WaitForNewPdfs(first, before);
  ASSERT_EQ(pdfs.size(), 1);
  // The mark's border is the envelope's edge.
  const QRect border = BoundingBox(RasterizePdf(pdfs.first(), Dpi), IsBlack);
  // On a full A4 page the left edge would be at 73.25 + 28.35 = 101.6 points, or 211.7 pixels at
  // 150 dots per inch.
  const QRectF expected =
      Placed(PrintSetupDialogOf(form.get()).printer().pageLayout().paintRect(QPageLayout::Point), tried);
  const double toRaster = Dpi / 72.0;
  // Three pixels are 1.44 points at this resolution.
  EXPECT_NEAR(border.left(), expected.left() * toRaster, 3);
  EXPECT_NEAR(border.top(), expected.top() * toRaster, 3);
  // QRect::right() is the last pixel inside, left + width - 1, while QRectF::right() is the edge
  // itself, so 1 is added before comparing. The same goes for bottom().
  EXPECT_NEAR(border.right() + 1, expected.right() * toRaster, 3);
  EXPECT_NEAR(border.bottom() + 1, expected.bottom() * toRaster, 3);
  // SetUp cleared the remembered setup, so the default placement is what the window had before the
  // 10 mm were tried.
  EXPECT_EQ(PrintSetupDialogOf(form.get()).placement(), TPagePlacement{});
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

}  // namespace
