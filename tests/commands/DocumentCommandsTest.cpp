#include "CommandsFixture.h"

namespace {

const QString Letter = Fixture(QStringLiteral("documents/letter.tvl"));

TDocumentContents ReadFixture(const QString& path) {
  return ReadDocumentFile(std::filesystem::path(path.toStdString()));
}

TDocument AsDocument(TDocumentContents contents) {
  TDocument doc;
  doc.Blocks = contents.Blocks;
  doc.Picture = std::move(contents.Picture);
  doc.PictureLoaded = true;
  return doc;
}

// Dark pixels in rows [top, bottom), across the whole surface.
int InkIn(const QImage& image, int top, int bottom) {
  int ink = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 128;
  return ink;
}

}  // namespace

TEST_F(CommandsTest, OpenShowsTheWholeDocumentInTheEditorsTheMemoAndThePreview) {
  const TDocumentContents file = ReadFixture(Letter);
  PaintCounter counter(form->PaintBox1);
  open(Letter);

  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].component, "bsSkinOpenDialog1");
  EXPECT_TRUE(SameBlocks(form->Document.Blocks, file.Blocks));
  EXPECT_TRUE(SamePicture(form->Document.Picture, file.Picture));
  EXPECT_TRUE(form->Document.PictureLoaded);
  EXPECT_FALSE(form->Document.Loading);
  // The read repaints, and the command once more after it.
  EXPECT_EQ(counter.paints, 2);

  const QStringList expected = {
      QString::fromUtf8("ООО «Ромашка»"),
      QString::fromUtf8("Москва"),
      QStringLiteral("Top 40, above the face"),
      QString::fromUtf8("ул. Ленина, д. 1"),
      QString(40, QLatin1Char('W')) + QString(215, QLatin1Char('i')),
      QStringLiteral("Top 700, below the face"),
      QString(),
      QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("b"),  // 0x98 has no character in the code page
      QString::fromUtf8("Иванову И. И."),
      QString::fromUtf8("Первая строка\nВторая\n\nЧетвёртая"),
  };
  EXPECT_EQ(shownTexts(), expected);
  EXPECT_EQ(form->MemoLines(), (QStringList{QString::fromUtf8("Первая строка"), QString::fromUtf8("Вторая"),
                                            QString(), QString::fromUtf8("Четвёртая")}));
  // A long text is shown from its start.
  EXPECT_EQ(form->FindEditor(5)->cursorPosition(), 0);

  // The preview is the file's envelope: fonts, alignments, positions and picture.
  const TDocument doc = AsDocument(file);
  const QImage shown = preview();
  EXPECT_EQ(shown, Rendered(doc));
  // The picture's 4 x 2 pixels stretched over the face, away from the texts.
  const QRgb top[] = {qRgb(255, 200, 200), qRgb(200, 255, 200), qRgb(200, 200, 255), qRgb(255, 255, 160)};
  const QRgb bottom[] = {qRgb(160, 255, 255), qRgb(255, 160, 255), qRgb(230, 230, 230), qRgb(255, 220, 170)};
  for (int i = 0; i < 4; ++i) {
    const int x = PictureArea.x() + PictureArea.width() * (2 * i + 1) / 8;
    EXPECT_EQ(shown.pixel(x, 110), top[i]) << i;
    EXPECT_EQ(shown.pixel(x, 600), bottom[i]) << i;
  }
  // Blocks above and below the face are drawn where the file puts them.
  EXPECT_GT(InkIn(shown, 40, 56), InkIn(Rendered(TDocument{}), 40, 56) + 50);
  EXPECT_GT(InkIn(shown, 700, 716), 50);
}

TEST_F(CommandsTest, SavingAnOpenedDocumentGivesBackTheFileByteForByteAndTheSamePreview) {
  discardChanges();  // the edits are meant to be dropped
  open(Letter);
  const QImage opened = preview();
  const QStringList texts = shownTexts();

  save(scratch(QStringLiteral("copy.tvl")));
  EXPECT_EQ(FileBytes(scratch(QStringLiteral("copy.tvl"))), FileBytes(Letter));
  EXPECT_TRUE(form->Document.PictureLoaded);

  // Change the document, then read the copy back.
  QTest::keyClicks(form->FindEditor(1), QStringLiteral("changed"));
  click(4);
  ASSERT_NE(preview(), opened);
  open(scratch(QStringLiteral("copy.tvl")));
  EXPECT_EQ(preview(), opened);
  EXPECT_EQ(shownTexts(), texts);
  EXPECT_TRUE(SameBlocks(form->Document.Blocks, ReadFixture(Letter).Blocks));
}

TEST_F(CommandsTest, EditingAfterOpeningChangesOnlyTheEditedBlockInTheSavedFile) {
  open(Letter);
  QLineEdit* editor = form->FindEditor(8);
  editor->setFocus();
  editor->end(false);
  QTest::keyClicks(editor, QStringLiteral("c"));
  // The byte without a character survives the trip through the editor.
  EXPECT_EQ(block(8).Text.view(),
            "a\x98"
            "bc");
  // A text at the full 255 characters takes no more.
  QTest::keyClicks(form->FindEditor(5), QStringLiteral("W"));
  EXPECT_EQ(block(5).Text.Length, 255);

  save(scratch(QStringLiteral("edited.tvl")));
  QByteArray expected = FileBytes(Letter);
  const qsizetype text8 = 540 * 7 + 284;
  expected[text8] = 4;
  expected[text8 + 4] = 'c';
  EXPECT_EQ(FileBytes(scratch(QStringLiteral("edited.tvl"))), expected);
}

TEST_F(CommandsTest, TextsTheEditorsCouldNotTakeKeepTheFilesBytes) {
  // Line breaks a single-line editor cannot show, lone CR and LF in the memo,
  // control characters and a 255-byte memo text.
  TDocument doc;
  InitialiseDocument(doc, DefaultFontRecord());
  SetText(doc.Blocks[1], "two\r\nlines");
  SetText(doc.Blocks[2], std::string("tab\there\0nul", 12));
  SetText(doc.Blocks[10], "one\ntwo\rthree\r\n" + std::string(255 - 15, 'x'));
  const std::filesystem::path written = scratch(QStringLiteral("odd.tvl")).toStdString();
  WriteDocumentFile(written, doc.Blocks, doc.Picture);

  open(scratch(QStringLiteral("odd.tvl")));
  EXPECT_TRUE(SameBlocks(form->Document.Blocks, doc.Blocks));
  EXPECT_EQ(form->FindEditor(1)->text(), QStringLiteral("two\r\nlines"));
  EXPECT_EQ(form->FindEditor(2)->text(), QString::fromLatin1("tab\there\0nul", 12));
  EXPECT_EQ(form->MemoLines().mid(0, 3), (QStringList{"one", "two", "three"}));

  save(scratch(QStringLiteral("again.tvl")));
  EXPECT_EQ(FileBytes(scratch(QStringLiteral("again.tvl"))), FileBytes(scratch(QStringLiteral("odd.tvl"))));

  // Typing at the end of a single-line text from a file keeps its line break as it was.
  form->FindEditor(1)->end(false);
  QTest::keyClicks(form->FindEditor(1), QStringLiteral("!"));
  EXPECT_EQ(form->Document.Blocks[1].Text.view(), "two\r\nlines!");
}

TEST_F(CommandsTest, SaveGivesTheNameTheDocumentExtensionAndReplacesAnExistingFile) {
  const struct {
    const char* typed;
    const char* saved;
  } cases[] = {{"letter", "letter.tvl"}, {"letter.TVL", "letter.TVL"}, {"letter.txt", "letter.txt.tvl"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    QTemporaryDir folder;
    save(folder.filePath(QString::fromLatin1(c.typed)));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QString::fromLatin1(c.saved)});
    EXPECT_EQ(FileBytes(folder.filePath(QString::fromLatin1(c.saved))).size(), 5408);
  }

  // Saved again under the same name after an edit: replaced without a question.
  QTest::keyClicks(form->FindEditor(3), QStringLiteral("new"));
  save(scratch(QStringLiteral("letter")));
  save(scratch(QStringLiteral("letter")));
  TDocumentContents saved = ReadFixture(scratch(QStringLiteral("letter.tvl")));
  EXPECT_EQ(saved.Blocks[3].Text.view(), "new");
  EXPECT_EQ(FileBytes(scratch(QStringLiteral("letter.tvl"))).size(), 5408);
  // The save dialog proposes the last name saved, not the document opened.
  EXPECT_EQ(requests.back().fileName, QStringLiteral("letter.tvl"));
}

TEST_F(CommandsTest, OpenAndSaveDialogsRememberTheirFilesSeparately) {
  open(Letter);
  save(scratch(QStringLiteral("mine.tvl")));
  open(Letter);
  save(scratch(QStringLiteral("mine.tvl")));
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].component, "bsSkinSaveDialog1");
  EXPECT_EQ(requests[1].fileName, QString());
  EXPECT_EQ(requests[2].folder, QFileInfo(Letter).absolutePath());
  EXPECT_EQ(requests[2].fileName, QStringLiteral("letter.tvl"));
  EXPECT_EQ(requests[3].folder, dir.path());
  EXPECT_EQ(requests[3].fileName, QStringLiteral("mine.tvl"));
}

TEST_F(CommandsTest, CancelledOpenRepaintsAndChangesNothing) {
  discardChanges();  // the edits are meant to be dropped
  open(Letter);
  QTest::keyClicks(form->FindEditor(2), QStringLiteral("!"));
  const TBlocks blocks = form->Document.Blocks;
  const QStringList texts = shownTexts();
  const QImage before = preview();

  PaintCounter counter(form->PaintBox1);
  command(61, std::nullopt);
  EXPECT_EQ(counter.paints, 1);
  EXPECT_TRUE(SameBlocks(form->Document.Blocks, blocks));
  EXPECT_EQ(shownTexts(), texts);
  EXPECT_EQ(preview(), before);
}

TEST_F(CommandsTest, CancelledSaveWritesNothingAndDoesNotRepaint) {
  PaintCounter counter(form->PaintBox1);
  command(62, std::nullopt);
  EXPECT_EQ(counter.paints, 0);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(CommandsTest, AFailedOpenLeavesDocumentAndEditorsAsTheyWereAndEditingGoesOn) {
  discardChanges();  // the edits are meant to be dropped
  // A document that ends in the middle of its blocks.
  {
    QFile truncated(scratch(QStringLiteral("truncated.tvl")));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    truncated.write(FileBytes(Letter).left(3000));
  }
  open(Letter);
  QTest::keyClicks(form->FindEditor(2), QStringLiteral(" before"));

  const struct {
    QString path;
    const char* error;
    bool throughTheDialog;
  } cases[] = {
      {scratch(QStringLiteral("missing.tvl")), "File not found.", false},
      {scratch(QStringLiteral("no folder/missing.tvl")), "Invalid filename.", false},
      {scratch(QStringLiteral("truncated.tvl")), "Read beyond end of file.", true},
  };
  int typed = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const TBlocks blocks = form->Document.Blocks;
    const TPicture picture = form->Document.Picture;
    const QStringList texts = shownTexts();
    const QImage before = preview();

    PaintCounter counter(form->PaintBox1);
    if (c.throughTheDialog) {
      open(c.path);
    } else {
      // As the document named on the command line is read.
      form->Guarded([&] { form->OpenSave(c.path); });
    }
    EXPECT_EQ(takeErrors(), QStringList{QString::fromLatin1(c.error)});
    // The error ends the command: no repaint after it.
    EXPECT_EQ(counter.paints, 0);
    EXPECT_FALSE(form->Document.Loading);
    EXPECT_TRUE(form->Document.PictureLoaded);
    EXPECT_TRUE(SameBlocks(form->Document.Blocks, blocks));
    EXPECT_TRUE(SamePicture(form->Document.Picture, picture));
    EXPECT_EQ(shownTexts(), texts);
    EXPECT_EQ(preview(), before);

    // Typing still reaches the block and the preview.
    QTest::keyClicks(form->FindEditor(7), QStringLiteral("W"));
    ++typed;
    EXPECT_EQ(block(7).Text.view(), std::string(static_cast<std::size_t>(typed), 'W'));
    EXPECT_NE(preview(), before);
  }
}

TEST_F(CommandsTest, ReadingANewDocumentOverAnEditedOneShowsOnlyTheFile) {
  discardChanges();  // the edits are meant to be dropped
  // Every editor and the memo hold something the file does not.
  for (int k = 1; k <= 9; ++k) QTest::keyClicks(form->FindEditor(k), QStringLiteral("old"));
  form->bsSkinMemo1->setFocus();
  QTest::keyClicks(form->bsSkinMemo1, QStringLiteral("old memo"));
  open(Letter);
  EXPECT_TRUE(SameBlocks(form->Document.Blocks, ReadFixture(Letter).Blocks));
  EXPECT_EQ(form->FindEditor(7)->text(), QString());
  EXPECT_EQ(form->bsSkinMemo1->toPlainText(), QString::fromUtf8("Первая строка\nВторая\n\nЧетвёртая"));
}
