// The real window and other programs under X: a picture pasted from a
// clipboard another program fills, the envelope copied to it and read back
// by another program, and files dragged onto the window from another
// program through XDND.

#include "FileHelpers.h"
#include "PdfTools.h"
#include "ProgramWindow.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

// The letter's picture at the face's top left, on the preview.
constexpr QPoint Corner{117, 110};
constexpr QRgb LetterCorner = qRgb(255, 200, 200);

// A picture of four colours, one for each quarter of the face.
QImage FourColours() {
  QImage image(2, 2, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(255, 0, 0));
  image.setPixel(1, 0, qRgb(0, 255, 0));
  image.setPixel(0, 1, qRgb(0, 0, 255));
  image.setPixel(1, 1, qRgb(0x12, 0x34, 0x56));
  return image;
}

// True when an envelope drawn with FourColours() stretched over its face
// shows each at points of its quarter clear of the letter's texts (the
// preview and the print surface have the face at one place).
bool ShowsFourColours(const QImage& envelope) {
  const QImage colours = FourColours();
  const QPoint points[] = {Corner, {480, 110}, {117, 400}, {480, 400}};
  const QPoint pixels[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i)
    if (envelope.pixel(points[i]) != colours.pixel(pixels[i])) return false;
  return true;
}

// What the clipboard holds as `type`, read by another program.
QByteArray ClipboardAs(const QString& type) {
  QProcess xclip;
  xclip.setProcessEnvironment(XEnvironment());
  xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", type, "-o"});
  EXPECT_TRUE(xclip.waitForFinished(20000));
  EXPECT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();
  return xclip.readAllStandardOutput();
}

// Asked again and again while an owner starts, so no one question may take long.
bool ClipboardOffers(const QString& type) {
  return RunTool(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "TARGETS", "-o"}, 2000)
      .output.split(QLatin1Char('\n'))
      .contains(type);
}

class TransfersE2eTest : public ProgramWindowTest {
 protected:
  QString LetterCopy(const QString& name) {
    const QString path = Scratch(name);
    EXPECT_TRUE(QFile::copy(QStringLiteral(TOVRELL_FIXTURES "/documents/letter.tvl"), path));
    return path;
  }

  QString FourColoursFile() {
    const QString path = Scratch(QStringLiteral("four colours.png"));
    EXPECT_TRUE(FourColours().save(path));
    return path;
  }

  // The letter opened from the command line, as the preview shows it.
  QImage StartWithLetter() {
    Start({LetterCopy(QStringLiteral("letter.tvl"))});
    if (HasFatalFailure()) return {};
    const QImage opened =
        PreviewWhen([](const QImage& preview) { return preview.pixel(Corner) == LetterCorner; });
    EXPECT_EQ(opened.pixel(Corner), LetterCorner) << "the letter did not show";
    return opened;
  }

  // The preview once it is `wanted`; false when it did not become that.
  bool PreviewBecomes(const QImage& wanted) {
    return PreviewWhen([&](const QImage& preview) { return preview == wanted; }) == wanted;
  }
};

TEST_F(TransfersE2eTest, APictureAnotherProgramPutOnTheClipboardIsPastedAndTheEnvelopeCopiedBackToIt) {
  const QImage opened = StartWithLetter();
  ASSERT_FALSE(HasFailure());

  // Another program owns the clipboard, and serves it until another owner takes it.
  QProcess xclip;
  xclip.setProcessEnvironment(XEnvironment());
  xclip.start(QStringLiteral("xclip"),
              {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", FourColoursFile()});
  const auto stopXclip = qScopeGuard([&] { StopProgram(xclip); });
  ASSERT_TRUE(WaitUntil([] { return ClipboardOffers(QStringLiteral("image/png")); }))
      << "xclip did not take the clipboard";

  // Ctrl+V over the envelope, which the click gives the keyboard.
  Click(OnPreview(300, 300));
  Xdotool({"key", "ctrl+v"});
  const QImage pasted = PreviewWhen(ShowsFourColours);
  ASSERT_TRUE(ShowsFourColours(pasted))
      << "the picture was not pasted; windows shown: " << VisibleWindowsOf(program_.processId()).size();
  // One step: one undo gives the letter's picture back, redo the pasted one.
  Xdotool({"key", "ctrl+z"});
  EXPECT_TRUE(PreviewBecomes(opened)) << "one undo did not take the paste back";
  Xdotool({"key", "ctrl+shift+z"});
  EXPECT_TRUE(PreviewBecomes(pasted)) << "redo did not paste again";

  // Saved under a new name, which the copied page takes for its title.
  Xdotool({"key", "ctrl+s"});
  ASSERT_NO_FATAL_FAILURE(
      AnswerFileDialog(program_.processId(), QStringLiteral("Save file"), Scratch(QStringLiteral("saved"))));
  const QString saved = Scratch(QStringLiteral("saved.tvl"));
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(saved); }));

  // Copying the envelope takes the clipboard from xclip, which then ends.
  ASSERT_NO_FATAL_FAILURE(ChooseFromWindowMenu(MenuCommand::CopyEnvelope));
  ASSERT_TRUE(xclip.waitForFinished(20000)) << "xclip kept the clipboard";
  EXPECT_EQ(xclip.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(xclip.exitCode(), 0);

  // Another program reads the print image, as the command-line tool draws the saved document.
  const QImage copied = QImage::fromData(ClipboardAs(QStringLiteral("image/png")), "PNG");
  ASSERT_FALSE(copied.isNull()) << "no PNG on the clipboard";
  const QString rendered = Scratch(QStringLiteral("rendered.png"));
  RunChecked(QStringLiteral(TOVRELL_CLI), {"render", saved, rendered, "--surface", "print"});
  EXPECT_EQ(copied.size(), QSize(598, 1101));
  EXPECT_TRUE(copied.convertToFormat(QImage::Format_RGB32) ==
              QImage(rendered).convertToFormat(QImage::Format_RGB32))
      << "the copied envelope is not the print image";
  EXPECT_TRUE(ShowsFourColours(copied.convertToFormat(QImage::Format_RGB32)));
  const QJsonObject picture =
      QJsonDocument::fromJson(RunChecked(QStringLiteral(TOVRELL_CLI), {"dump", saved}).toUtf8())
          .object()
          .value(QStringLiteral("picture"))
          .toObject();
  EXPECT_EQ(picture.value(QStringLiteral("width")).toInt(), 2);
  EXPECT_EQ(picture.value(QStringLiteral("height")).toInt(), 2);

  // And the page a PDF export makes of it.
  const QByteArray pdf = ClipboardAs(QStringLiteral("application/pdf"));
  ASSERT_TRUE(pdf.startsWith("%PDF")) << pdf.left(16).toStdString();
  const QString page = WriteFile(QStringLiteral("copied.pdf"), pdf);
  EXPECT_EQ(test_support::PdfPages(page), 1);
  EXPECT_EQ(test_support::PdfInfo(page, QStringLiteral("Title")), QStringLiteral("saved"));
  EXPECT_TRUE(test_support::PdfPageText(page, 1).contains(QStringLiteral("Ромашка")));
}

TEST_F(TransfersE2eTest, ADroppedPictureIsOneUndoStepAndARefusedDropChangesNothing) {
  const QImage opened = StartWithLetter();
  ASSERT_FALSE(HasFailure());
  const QString picture = FourColoursFile();
  const QString folder = Scratch(QStringLiteral("a folder"));
  ASSERT_TRUE(QDir().mkpath(folder));

  const DragAnswer answer = DropOnPreview({QUrl::fromLocalFile(picture)});
  ASSERT_TRUE(answer.accepted);
  EXPECT_TRUE(answer.dropped);
  EXPECT_TRUE(answer.finished);
  const QImage dropped = PreviewWhen(ShowsFourColours);
  ASSERT_TRUE(ShowsFourColours(dropped)) << "the dropped picture did not show";
  Focus();
  Xdotool({"key", "ctrl+z"});
  ASSERT_TRUE(PreviewBecomes(opened)) << "one undo did not take the drop back";

  const struct {
    const char* name;
    QList<QUrl> urls;
  } refused[] = {
      {"a folder", {QUrl::fromLocalFile(folder)}},
      {"two files",
       {QUrl::fromLocalFile(picture), QUrl::fromLocalFile(Scratch(QStringLiteral("letter.tvl")))}},
      {"a web address", {QUrl(QStringLiteral("https://example.org/four%20colours.png"))}},
      {"another machine's file", {QUrl(QStringLiteral("file://elsewhere.example") + picture)}},
  };
  for (const auto& [name, urls] : refused) {
    SCOPED_TRACE(name);
    const DragAnswer refusal = DropOnPreview(urls);
    EXPECT_TRUE(refusal.answered) << "the window did not answer the drag";
    EXPECT_FALSE(refusal.accepted);
    EXPECT_FALSE(refusal.dropped);
    EXPECT_TRUE(Preview() == opened);
    EXPECT_EQ(VisibleWindowsOf(program_.processId()).size(), 1);
  }
  // Redo is there still: nothing changed the document since the undo.
  Focus();
  Xdotool({"key", "ctrl+shift+z"});
  EXPECT_TRUE(PreviewBecomes(dropped));
}

TEST_F(TransfersE2eTest, ADroppedDocumentOpensOnceTheQuestionAboutTheTypedWorkIsAnswered) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Block 7's editor: group box 2 at (8, 186), editor at (8, 128).
  Click(At(76, 186 + 128 + 11));
  Xdotool({"type", "--delay", "20", "Hello"});
  const QString letter = LetterCopy(QStringLiteral("письмо №2.tvl"));

  // Cancelled, the typed work stays: the next drop asks again.
  ASSERT_TRUE(DropOnPreview({QUrl::fromLocalFile(letter)}).accepted);
  ASSERT_FALSE(WaitForQuestion().isEmpty()) << "no question before the dropped document";
  Xdotool({"key", "Escape"});
  ASSERT_TRUE(WaitUntil([&] { return VisibleWindowsOf(program_.processId()).size() == 1; }));

  ASSERT_TRUE(DropOnPreview({QUrl::fromLocalFile(letter)}).accepted);
  ASSERT_FALSE(WaitForQuestion().isEmpty()) << "no question after the cancelled one";
  Xdotool({"key", "Return"});
  ASSERT_NO_FATAL_FAILURE(
      AnswerFileDialog(program_.processId(), QStringLiteral("Save file"), Scratch(QStringLiteral("typed"))));
  const QImage shown =
      PreviewWhen([](const QImage& preview) { return preview.pixel(Corner) == LetterCorner; });
  EXPECT_EQ(shown.pixel(Corner), LetterCorner) << "the dropped document did not open";

  const QByteArray typed = FileBytes(Scratch(QStringLiteral("typed.tvl")));
  const qsizetype text7 = 540 * 6 + 284;
  ASSERT_GT(typed.size(), text7 + 6);
  EXPECT_EQ(typed[text7], 5);
  EXPECT_EQ(typed.mid(text7 + 1, 5), "Hello");
  // Opened as it is on disk, nothing to save.
  ASSERT_NO_FATAL_FAILURE(Quit());
}

TEST_F(TransfersE2eTest, ADroppedDataFileOpensTheMailMergeWithIt) {
  const QString data = WriteFile(QStringLiteral("people.csv"), "Name\nAl\n");
  ASSERT_NO_FATAL_FAILURE(Start());
  // A field in block 1 (group box 1 at (8, 50), editor at (8, 32)); Tab takes
  // the focus on once every key is in, and the field shows.
  Click(At(76, 93));
  Xdotool({"type", "--delay", "20", "{Name}"});
  Xdotool({"key", "Tab"});
  const auto width = [](const Ink& ink) { return ink.top == -1 ? -1 : ink.right - ink.left; };
  const auto block1 = [&](const QImage& preview) { return width(InkInRows(preview, 130, 175)); };
  const int field = block1(PreviewWhen([&](const QImage& preview) { return block1(preview) > 0; }));
  ASSERT_GT(field, 0) << "the field did not show";

  ASSERT_TRUE(DropOnPreview({QUrl::fromLocalFile(data)}).accepted);
  const QString dialog = WaitForWindow(QStringLiteral("(Рассылка|Mail merge)"));
  ASSERT_FALSE(dialog.isEmpty()) << "the merge dialog did not show";
  // Where the screen has no room beside the window it covers the preview.
  Xdotool({"windowmove", "--sync", dialog, "950", "0"});
  // Row 1 of the dropped data in the preview: "Al" is narrower than the field.
  const int row1 = block1(
      PreviewWhen([&](const QImage& preview) { return block1(preview) > 0 && block1(preview) < field; }));
  EXPECT_GT(row1, 0);
  EXPECT_LT(row1, field) << "row 1 of the dropped data is not in the preview";

  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == dialog; })) << "the merge dialog has no focus";
  Xdotool({"key", "Escape"});
  EXPECT_TRUE(WaitUntil([] { return !WindowShown(QStringLiteral("(Рассылка|Mail merge)")); }));
  EXPECT_EQ(block1(PreviewWhen([&](const QImage& preview) { return block1(preview) == field; })), field);
}

}  // namespace
