// The preview against the command line's render of the same document, and
// block 10's stored bytes through the memo.

#include "WindowFixture.h"

#include "DocumentFile.h"
#include "Envelope.h"
#include "DialogAnswers.h"
#include "TestFonts.h"

#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <string>

using namespace tovrell;

namespace {

class PreviewTest : public WindowTest {
 protected:
  QTemporaryDir dir;

  QString write(const TDocument& doc, const QString& name) {
    const QString file = dir.filePath(name);
    WriteDocumentFile(QFile::encodeName(file).toStdString(), doc.Blocks, doc.Picture);
    return file;
  }

  // The document saved and opened in the window.
  QString open(const TDocument& doc, const QString& name = QStringLiteral("doc.tvl")) {
    const QString file = write(doc, name);
    form->OpenSave(file);
    return file;
  }

  // A new document whose memo holds `stored`, opened, with the memo focused
  // and its cursor at `position` (the end when negative).
  TSkinMemo* openMemo(const std::string& stored, int position = -1) {
    TDocument doc = NewDocument();
    SetText(doc.Blocks[10], stored);
    open(doc);
    TSkinMemo* memo = form->bsSkinMemo1;
    memo->setFocus();
    QTextCursor cursor = memo->textCursor();
    if (position < 0)
      cursor.movePosition(QTextCursor::End);
    else
      cursor.setPosition(position);
    memo->setTextCursor(cursor);
    return memo;
  }

  static TDocument NewDocument() {
    TDocument doc;
    InitialiseDocument(doc, DefaultFontRecord());
    return doc;
  }

  // What `tovrell-cli render` makes of the file on the preview surface.
  QImage cliRender(const QString& file) {
    const QString png = dir.filePath(QStringLiteral("cli.png"));
    QProcess cli;
    cli.start(QStringLiteral(TOVRELL_CLI), {QStringLiteral("render"), file, png});
    EXPECT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    return QImage(png).convertToFormat(QImage::Format_RGB32);
  }
};

void SetFace(TTextBlock& block, const char* face, std::int32_t points) {
  block.Font.Name.assign(face);
  block.Font.Size = points;
}

TEST_F(PreviewTest, PreviewFirstAndRepeatedShowsWhatTheCommandLineRenders) {
  struct Case {
    const char* why;
    const char* face;
    std::string memo;  // Windows-1251
  };
  const Case cases[] = {
      {"Cyrillic from a fallback face", test_support::LatinOnlyFace, "Cross \xCA\xEE\xEC\xF3\r\nline two"},
      {"lone LF and CR in the memo", "DejaVu Sans", "first\nsecond\rthird\r\nfourth"},
      {"non-breaking spaces", "Liberation Serif",
       "no\xA0"
       "break\xA0\xA0here\n\xA0"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TDocument doc = NewDocument();
    for (int k = 1; k <= 10; ++k) SetFace(doc.Blocks[k], c.face, 12 + k);
    SetText(doc.Blocks[1], "To: \xC8\xE2\xE0\xED\xEE\xE2 " + std::to_string(n));
    SetText(doc.Blocks[5], "\xC0\xE4\xF0\xE5\xF1\xA0" + std::to_string(n));
    SetAlign(doc.Blocks[5], AlignRight);
    SetText(doc.Blocks[10], c.memo + std::to_string(n));
    ++n;
    // Hidden, the window does not paint while the document opens: the first
    // grab is the first time these texts are drawn.
    form->hide();
    const QString file = open(doc, QStringLiteral("cross%1.tvl").arg(n));
    const QImage first = preview();
    const QImage again = preview();
    const QImage cli = cliRender(file);
    ASSERT_EQ(cli.size(), first.size());
    EXPECT_TRUE(first == cli);
    EXPECT_TRUE(again == cli);
  }
}

TEST_F(PreviewTest, MemoEditKeepsLoneLineBreaksAndNonBreakingSpaces) {
  TSkinMemo* memo = openMemo(
      "AAAA\nBBBB\rCC\xA0"
      "DD");
  EXPECT_EQ(form->MemoLines(), (QStringList{"AAAA", "BBBB", QString::fromUtf8("CC\u00A0DD")}));
  TypeText(memo, QStringLiteral("E"));
  EXPECT_EQ(block(10).Text.view(),
            "AAAA\nBBBB\rCC\xA0"
            "DDE");
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_EQ(block(10).Text.view(),
            "AAAA\nBBBB\rCC\xA0"
            "DDE\r\n");
  // What the preview draws is what the block keeps.
  EXPECT_EQ(form->MemoLines(), (QStringList{"AAAA", "BBBB", QString::fromUtf8("CC\u00A0DDE")}));
}

TEST_F(PreviewTest, AFullMemoWithLoneLineBreaksIsNeverCut) {
  const std::string full = std::string(127, 'a') + "\n" + std::string(127, 'b');  // 255 bytes
  TSkinMemo* memo = openMemo(full);
  TypeText(memo, QStringLiteral("x"));  // 256 bytes: refused
  EXPECT_EQ(block(10).Text.view(), full);
  QTest::keyClick(memo, Qt::Key_Backspace);
  EXPECT_EQ(block(10).Text.view(), std::string(127, 'a') + "\n" + std::string(126, 'b'));
  TypeText(memo, QStringLiteral("y"));
  EXPECT_EQ(block(10).Text.view(), std::string(127, 'a') + "\n" + std::string(126, 'b') + "y");
}

TEST_F(PreviewTest, AnUndoThatWouldNotFitLeavesTheBlockAsItIs) {
  // 255 bytes, the cursor after the line break.
  TSkinMemo* memo = openMemo(std::string(127, 'a') + "\n" + std::string(127, 'b'), 128);
  QTest::keyClick(memo, Qt::Key_Backspace);
  const std::string joined = std::string(127, 'a') + std::string(127, 'b');
  EXPECT_EQ(block(10).Text.view(), joined);
  // Undone by the memo's own undo (its context menu), the break would come
  // back as CR LF: 256 bytes.
  memo->undo();
  QTest::qWait(10);
  EXPECT_EQ(block(10).Text.view(), joined);
  EXPECT_EQ(memo->editedText(), QString::fromStdString(joined));
}

TEST_F(PreviewTest, AFaceWithALongNamePickedInTheFontDialogIsWhatThePreviewAndThePrintDraw) {
  const QString face = QString::fromLatin1(test_support::LongNamedFace);
  form->FindEditor(4)->setText(QStringLiteral("Mono iiii WWWW"));
  QString sampleFamily;
  test_support::DialogAnswers dialogs;
  dialogs.on(QStringLiteral("bsSkinFontDialog1"), [&](QDialog& dialog) {
    test_support::ControlOf<QComboBox>(dialog, "FaceBox")->setEditText(face);
    test_support::ControlOf<QSpinBox>(dialog, "SizeBox")->setValue(16);
    sampleFamily = QFontInfo(test_support::ControlOf<QLabel>(dialog, "Sample")->font()).family();
    test_support::PressOk(dialog);
  });
  click(19);  // Font of block 4
  EXPECT_EQ(sampleFamily, face);
  EXPECT_EQ(block(4).Font.Name.view(), test_support::LongNamedFace);

  // The test face is DejaVu Sans Mono by another name.
  TDocument same = form->Document;
  same.Blocks[4].Font.Name.assign("DejaVu Sans Mono");
  EXPECT_TRUE(preview() == RenderEnvelope(same, PreviewSurfaceSize, EnvelopeTextsOf(same.Blocks)));
  EXPECT_TRUE(RenderEnvelope(form->Document, PrintSurfaceSize, form->Texts()) ==
              RenderEnvelope(same, PrintSurfaceSize, EnvelopeTextsOf(same.Blocks)));
}

}  // namespace
