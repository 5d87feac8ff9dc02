#include "Unit2.h"

#include "FileTypeRegistration.h"
#include "MailMergeDialog.h"
#include "ModalDialog.h"
#include "PrintEnvelope.h"
#include "PrintSetupDialog.h"
#include "RecentDocuments.h"
#include "SaveChangesBox.h"
#include "ScreenPlacement.h"
#include "Skin.h"

#include "BlockText.h"
#include "Cp1251Text.h"
#include "Envelope.h"
#include "OsPath.h"
#include "PageJob.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>

namespace tovrell {

namespace {

using THandler = void (TForm1::*)(QObject*);

// The window's texts, written in Russian; Translated() shows them in the
// interface's language.
QString Translated(const char* text) { return QCoreApplication::translate("tovrell::TForm1", text); }

struct TTopButton {
  int number;
  QRect geometry;
  const char* caption;  // UTF-8
  const char* tip;
  const char* glyph;
  THandler handler;
};

const TTopButton TopButtons[] = {
    {61,
     {8, 8, 73, 32},
     //: English: Open
     QT_TRANSLATE_NOOP("tovrell::TForm1", "Открыть"),
     //: English: Open an envelope from a file
     QT_TRANSLATE_NOOP("tovrell::TForm1", "Открыть конверт из файла"),
     "open",
     &TForm1::bsSkinSpeedButton61Click},
    {62,
     {80, 8, 89, 32},
     //: English: Save
     QT_TRANSLATE_NOOP("tovrell::TForm1", "Сохранить"),
     //: English: Save the envelope to a file
     QT_TRANSLATE_NOOP("tovrell::TForm1", "Сохранить конверт в файл"),
     "save",
     &TForm1::bsSkinSpeedButton62Click},
    {63,
     {168, 8, 73, 32},
     //: English: Picture
     QT_TRANSLATE_NOOP("tovrell::TForm1", "Рисунок"),
     //: English: Put a picture on the face of the envelope
     QT_TRANSLATE_NOOP("tovrell::TForm1", "Поместить рисунок на лицевую сторону конверта"),
     "picture",
     &TForm1::bsSkinSpeedButton63Click},
    {64,
     {240, 8, 73, 32},
     //: English: Print
     QT_TRANSLATE_NOOP("tovrell::TForm1", "Печать"),
     //: English: Print the envelope
     QT_TRANSLATE_NOOP("tovrell::TForm1", "Напечатать конверт"),
     "print",
     &TForm1::bsSkinSpeedButton64Click},
};

// The six buttons every block has, in the column order of TBlockRow::buttons.
struct TButtonKind {
  const char* glyph;
  QSize glyphSize;
  int rowX;   // x in a row of blocks 1 to 9
  int memoY;  // y in the memo's column (x = 272) for block 10
  bool repeats;
  THandler handler;
  const char* tip;  // %1 is the block's number
};

// The buttons show only glyphs, so their tooltips (and the names screen
// readers announce) say what each does and to which block.
const TButtonKind ButtonKinds[] = {
    {"up",
     {19, 12},
     136,
     224,
     true,
     &TForm1::bsSkinSpeedButton5Click,
     //: English: Move block %1 up
     QT_TRANSLATE_NOOP("tovrell::TForm1", "Поднять блок %1")},
    {"down",
     {19, 12},
     160,
     248,
     true,
     &TForm1::bsSkinSpeedButton6Click,
     //: English: Move block %1 down
     QT_TRANSLATE_NOOP("tovrell::TForm1", "Опустить блок %1")},
    {"align-left",
     {22, 22},
     192,
     280,
     false,
     &TForm1::bsSkinSpeedButton2Click,
     //: English: Align block %1 left
     QT_TRANSLATE_NOOP("tovrell::TForm1", "Выровнять блок %1 по левому краю")},
    {"align-center",
     {22, 22},
     216,
     304,
     false,
     &TForm1::bsSkinSpeedButton3Click,
     //: English: Centre block %1
     QT_TRANSLATE_NOOP("tovrell::TForm1", "Выровнять блок %1 по центру")},
    {"align-right",
     {22, 22},
     240,
     328,
     false,
     &TForm1::bsSkinSpeedButton4Click,
     //: English: Align block %1 right
     QT_TRANSLATE_NOOP("tovrell::TForm1", "Выровнять блок %1 по правому краю")},
    {"font",
     {21, 21},
     272,
     360,
     false,
     &TForm1::bsSkinSpeedButton1Click,
     //: English: Font of block %1
     QT_TRANSLATE_NOOP("tovrell::TForm1", "Шрифт блока %1")},
};

constexpr int MemoColumnX = 272;
constexpr int MemoBlock = 10;

struct TBlockRow {
  int block;
  int groupBox;                // 1 or 2
  int y;                       // row y; the memo's row has its own column instead
  std::array<int, 6> buttons;  // bsSkinSpeedButton numbers: Up, Down, Left, Centre, Right, Font
};

const TBlockRow BlockRows[] = {
    {1, 1, 32, {5, 6, 2, 3, 4, 1}},        {2, 1, 64, {8, 7, 11, 10, 9, 12}},
    {3, 1, 96, {14, 13, 17, 16, 15, 18}},  {4, 2, 32, {23, 24, 20, 21, 22, 19}},
    {5, 2, 64, {26, 25, 29, 28, 27, 30}},  {6, 2, 96, {32, 31, 35, 34, 33, 36}},
    {7, 2, 128, {50, 49, 53, 52, 51, 54}}, {8, 2, 160, {47, 48, 44, 45, 46, 43}},
    {9, 2, 192, {41, 42, 38, 39, 40, 37}}, {10, 2, 0, {55, 56, 57, 58, 59, 60}},
};

constexpr QSize EditorSize{121, 23};
constexpr QSize BlockButtonSize{25, 25};

// A control's tooltip and the name screen readers announce for it.
void Describe(QWidget* control, const QString& text) {
  control->setToolTip(text);
  control->setAccessibleName(text);
}

// The keys of the window's history. The editors would take them for their own
// undo, which knows one editor only and none of the other changes.
const QList<QKeySequence> UndoKeys = {QKeySequence(Qt::CTRL | Qt::Key_Z)};
const QList<QKeySequence> RedoKeys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                      QKeySequence(Qt::CTRL | Qt::Key_Y)};

// Ctrl with these keys: open, save, print.
struct TCommandKey {
  Qt::Key key;
  int button;
};
const TCommandKey CommandKeys[] = {{Qt::Key_O, 61}, {Qt::Key_S, 62}, {Qt::Key_P, 64}};

// Typing in block k's editor is burst k (TEditHistory::ChangeBlock); the
// clicks of one press of Up or Down are one burst.
constexpr int HeldButtonBurst = -1;

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Tovrell"));
  CreateControls();
  CreateShortcuts();
  move(PlaceOnScreen(QRect(InitialPosition, size())));
  Guarded([this] { FormCreate(); });
}

TForm1::~TForm1() {
  disconnect(focusWatch_);
  DropBackgroundOpen();
}

void TForm1::CreateControls() {
  ClientArea = new QWidget(this);
  ClientArea->setObjectName(QStringLiteral("ClientArea"));
  ClientArea->setAttribute(Qt::WA_StyledBackground);
  ClientArea->setGeometry(QRect(QPoint(0, TSkinCaptionBar::Height), ClientSize));
  bsBusinessSkinForm1 = new TSkinCaptionBar(this, ClientArea);
  bsBusinessSkinForm1->setGeometry(0, 0, ClientSize.width(), TSkinCaptionBar::Height);
  setFixedSize(ClientSize.width(), TSkinCaptionBar::Height + ClientSize.height());
  //: English: New from template…
  connect(bsBusinessSkinForm1->addCommand(tr("Создать по образцу…"), "NewFromTemplateAction"),
          &QAction::triggered, this, [this] { Guarded([this] { NewFromTemplate(); }); });
  //: English: Save as template…
  connect(bsBusinessSkinForm1->addCommand(tr("Сохранить как образец…"), "SaveAsTemplateAction"),
          &QAction::triggered, this, [this] { Guarded([this] { SaveAsTemplate(); }); });
  //: English: Recent documents
  recentAction_ = bsBusinessSkinForm1->addCommand(tr("Последние документы"), "RecentDocumentsAction");
  RecentMenu = new QMenu(this);
  RecentMenu->setObjectName(QStringLiteral("RecentDocumentsMenu"));
  recentAction_->setMenu(RecentMenu);
  // Another window may have added to the list since: it is read each time.
  connect(bsBusinessSkinForm1->windowMenu(), &QMenu::aboutToShow, this, [this] { UpdateRecentMenu(); });
  UpdateRecentMenu();
  //: English: Paste picture
  connect(bsBusinessSkinForm1->addCommand(tr("Вставить рисунок"), "PastePictureAction"), &QAction::triggered,
          this, [this] { Guarded([this] { PastePicture(); }); });
  //: English: Copy envelope
  connect(bsBusinessSkinForm1->addCommand(tr("Копировать конверт"), "CopyEnvelopeAction"),
          &QAction::triggered, this, [this] { Guarded([this] { CopyEnvelope(); }); });
  //: English: Page setup…
  connect(bsBusinessSkinForm1->addCommand(tr("Параметры страницы…"), "PageSetupAction"), &QAction::triggered,
          this, [this] { Guarded([this] { ShowPageSetup(); }); });
  //: English: Print preview…
  connect(bsBusinessSkinForm1->addCommand(tr("Предварительный просмотр…"), "PrintPreviewAction"),
          &QAction::triggered, this, [this] { Guarded([this] { ShowPrintPreview(); }); });
  //: English: Export PDF…
  connect(bsBusinessSkinForm1->addCommand(tr("Экспорт в PDF…"), "ExportPdfAction"), &QAction::triggered, this,
          [this] { Guarded([this] { ExportPdf(); }); });
  //: English: Mail merge…
  connect(bsBusinessSkinForm1->addCommand(tr("Рассылка…"), "MailMergeAction"), &QAction::triggered, this,
          [this] { Guarded([this] { ShowMailMerge(); }); });

  auto makeButton = [this](QWidget* parent, int number, const QRect& geometry) {
    auto* button = new TSkinSpeedButton(parent);
    button->setObjectName(QStringLiteral("bsSkinSpeedButton%1").arg(number));
    button->setGeometry(geometry);
    speedButtons_[static_cast<std::size_t>(number)] = button;
    return button;
  };

  for (const TTopButton& top : TopButtons) {
    TSkinSpeedButton* button = makeButton(ClientArea, top.number, top.geometry);
    button->setText(Translated(top.caption));
    // Screen readers announce the caption; the tooltip says what it does.
    button->setToolTip(Translated(top.tip));
    button->setIcon(Glyph(QString::fromLatin1(top.glyph)));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ConnectButton(button, top.handler);
  }
  // The captions were laid out for a narrow 8-point face: they share the
  // largest size at which each, in the interface's language, fits beside its
  // glyph in the layout's width.
  QFont captionFont = speedButtons_[static_cast<std::size_t>(TopButtons[0].number)]->font();
  for (int pixels = 11; pixels >= 8; --pixels) {
    captionFont.setPixelSize(pixels);
    if (std::all_of(std::begin(TopButtons), std::end(TopButtons), [&](const TTopButton& top) {
          return speedButtons_[static_cast<std::size_t>(top.number)]->captionFits(captionFont);
        }))
      break;
  }
  for (const TTopButton& top : TopButtons)
    speedButtons_[static_cast<std::size_t>(top.number)]->setFont(captionFont);

  //: English: Heading
  bsSkinGroupBox1 = new QGroupBox(tr("Заголовок"), ClientArea);
  bsSkinGroupBox1->setObjectName(QStringLiteral("bsSkinGroupBox1"));
  bsSkinGroupBox1->setGeometry(8, 50, 305, 129);
  //: English: Text
  bsSkinGroupBox2 = new QGroupBox(tr("Текст"), ClientArea);
  bsSkinGroupBox2->setObjectName(QStringLiteral("bsSkinGroupBox2"));
  bsSkinGroupBox2->setGeometry(8, 186, 305, 393);

  for (const TBlockRow& row : BlockRows) {
    QGroupBox* box = row.groupBox == 1 ? bsSkinGroupBox1 : bsSkinGroupBox2;
    if (row.block == MemoBlock) {
      bsSkinMemo1 = new TSkinMemo(box);
      bsSkinMemo1->setObjectName(QStringLiteral("bsSkinMemo1"));
      bsSkinMemo1->setGeometry(8, 224, 241, 161);
      SetTag(bsSkinMemo1, row.block);
      // The name screen readers announce for the editor.
      //: English: Block %1
      bsSkinMemo1->setAccessibleName(tr("Блок %1").arg(row.block));
      bsSkinMemo1->setStoredText(&Document.Blocks[row.block].Text);
      connect(bsSkinMemo1, &QPlainTextEdit::textChanged, this,
              [this] { Guarded([this] { bsSkinEdit1Change(bsSkinMemo1); }); });
      bsSkinMemo1->installEventFilter(this);
    } else {
      auto* editor = new TSkinEdit(box);
      editor->setObjectName(QStringLiteral("bsSkinEdit%1").arg(row.block));
      editor->setGeometry(QRect(QPoint(8, row.y), EditorSize));
      SetTag(editor, row.block);
      editor->setAccessibleName(tr("Блок %1").arg(row.block));
      editors_[static_cast<std::size_t>(row.block)] = editor;
      connect(editor, &QLineEdit::textChanged, this,
              [this, editor] { Guarded([this, editor] { bsSkinEdit1Change(editor); }); });
      editor->installEventFilter(this);
    }
    for (std::size_t kind = 0; kind < std::size(ButtonKinds); ++kind) {
      const TButtonKind& kindRow = ButtonKinds[kind];
      const QPoint at =
          row.block == MemoBlock ? QPoint(MemoColumnX, kindRow.memoY) : QPoint(kindRow.rowX, row.y);
      TSkinSpeedButton* button = makeButton(box, row.buttons[kind], QRect(at, BlockButtonSize));
      button->setIcon(Glyph(QString::fromLatin1(kindRow.glyph)));
      button->setIconSize(kindRow.glyphSize);
      button->setRepeating(kindRow.repeats);
      SetTag(button, row.block);
      Describe(button, Translated(kindRow.tip).arg(row.block));
      ConnectButton(button, kindRow.handler);
    }
  }

  bsSkinScrollBar1 = new TSkinScrollBar(ClientArea);
  bsSkinScrollBar1->setObjectName(QStringLiteral("bsSkinScrollBar1"));
  bsSkinScrollBar1->setGeometry(256, 409, 19, 161);
  //: English: Scroll the text of block %1
  bsSkinScrollBar1->setAccessibleName(tr("Прокрутка текста блока %1").arg(MemoBlock));
  bsSkinMemo1->setScrollBar(bsSkinScrollBar1);

  bsSkinScrollBox1 = new TSkinScrollBox(ClientArea);
  bsSkinScrollBox1->setObjectName(QStringLiteral("bsSkinScrollBox1"));
  bsSkinScrollBox1->setGeometry(320, 8, 604, 571);
  //: English: Envelope preview
  bsSkinScrollBox1->setAccessibleName(tr("Предварительный просмотр конверта"));
  PaintBox1 = new TPaintBox;
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->setFixedSize(PreviewSurfaceSize);
  //: English: Envelope
  PaintBox1->setAccessibleName(tr("Конверт"));
  PaintBox1->OnPaint = [this](QPainter& canvas) { PaintGuarded(canvas); };
  bsSkinScrollBox1->setContent(PaintBox1);

  // Placed over the scroll box's right edge (920, not 924), as the layout table gives it.
  bsSkinScrollBar2 = new TSkinScrollBar(ClientArea);
  bsSkinScrollBar2->setObjectName(QStringLiteral("bsSkinScrollBar2"));
  bsSkinScrollBar2->setGeometry(920, 8, 19, 571);
  //: English: Scroll the envelope preview
  bsSkinScrollBar2->setAccessibleName(tr("Прокрутка просмотра конверта"));
  bsSkinScrollBar2->setTableRange(0, PreviewSurfaceSize.height() - 1, 569, 1, 1);
  bsSkinScrollBox1->setScrollBar(bsSkinScrollBar2);

  bsSkinFontDialog1 = new TSkinFontDialog(this);
  bsSkinOpenDialog1 = new TFileDialogComponent(FileDialogKind::OpenDocument, this);
  bsSkinSaveDialog1 = new TFileDialogComponent(FileDialogKind::SaveDocument, this);
  bsSkinOpenPictureDialog1 = new TFileDialogComponent(FileDialogKind::OpenPicture, this);
  PdfDialog = new TFileDialogComponent(FileDialogKind::SavePdf, this);
  MergeDataDialog = new TFileDialogComponent(FileDialogKind::OpenMergeData, this);

  QWidget* previous = editors_[1];
  for (int k = 2; k < MemoBlock; ++k) {
    setTabOrder(previous, editors_[static_cast<std::size_t>(k)]);
    previous = editors_[static_cast<std::size_t>(k)];
  }
  setTabOrder(previous, bsSkinMemo1);
  CreateTransfers();
}

void TForm1::CreateShortcuts() {
  const auto add = [this](const QList<QKeySequence>& keys, auto action) {
    auto* shortcut = new QShortcut(this);
    shortcut->setKeys(keys);
    connect(shortcut, &QShortcut::activated, this, action);
  };
  // The same commands as the buttons, run the way a click runs them.
  for (const TCommandKey& command : CommandKeys)
    add({QKeySequence(Qt::CTRL | command.key)},
        [this, button = command.button] { SpeedButton(button)->click(); });
  add(UndoKeys, [this] { Guarded([this] { Undo(); }); });
  add(RedoKeys, [this] { Guarded([this] { Redo(); }); });
  // A typing burst ends when the focus goes elsewhere.
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this] { History.EndBurst(); });
}

void TForm1::ConnectButton(TSkinSpeedButton* button, THandler handler) {
  // A held button clicks while it is down; its last click, at the release,
  // ends the step, and so does a new press when it was let go elsewhere.
  button->installEventFilter(this);
  connect(button, &QAbstractButton::clicked, this, [this, button, handler] {
    Guarded([&] { (this->*handler)(button); });
    if (!button->isDown()) History.EndBurst();
  });
}

QStringList TForm1::MemoLines() const { return MemoLinesFromText(Document.Blocks[MemoBlock].Text); }
TEnvelopeTexts TForm1::Texts() const { return EnvelopeTextsOf(Document.Blocks); }

void TForm1::RepaintPreview() { PaintBox1->repaint(); }

TSkinEdit* TForm1::FindEditor(int block) const {
  return findChild<TSkinEdit*>(QString::asprintf("bsSkinEdit%d", block));
}

TSkinSpeedButton* TForm1::SpeedButton(int n) const {
  return n >= 1 && n <= 64 ? speedButtons_[static_cast<std::size_t>(n)] : nullptr;
}

void TForm1::FormCreate() {
  InitialiseDocument(Document, DefaultFontRecord());
  RegisterDocumentType();

  // Qt paints every widget through an off-screen buffer, so the scroll box
  // and the preview are double buffered already. The window covers itself
  // (caption bar and client area), so nothing is erased before a repaint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  PaintBox1->setAttribute(Qt::WA_OpaquePaintEvent);
  RepaintPreview();
}

void TForm1::FormShow() {
  Document.Picture = TPicture{};
  // The question about work left unsaved comes once the window is up, and
  // the document named on the command line opens after it.
  if (OfferRecoveryAtStart)
    QMetaObject::invokeMethod(
        this,
        [this] {
          Guarded([this] { OfferLeftRecovery(); });
          Guarded([this] { OpenArgument(); });
        },
        Qt::QueuedConnection);
  else
    OpenArgument();
  RepaintPreview();
}

void TForm1::OpenArgument() {
  // A double-click on a document starts the program with its path as the
  // first argument; any further arguments are ignored. The window appears
  // at once however long the file takes to read (a pipe may never send).
  if (ProgramArguments.size() > 1 && !ProgramArguments[1].empty()) OpenInBackground(ProgramArguments[1]);
}

void TForm1::FormClose() {
  // Closed after the save question: saved, or given up.
  recovery_->discard();
  DropBackgroundOpen();
  TPicture released;
  std::swap(Document.Picture, released);
}

void TForm1::PaintBox1Paint(QPainter& canvas) {
  if (!merged_) return DrawEnvelope(canvas, PaintBox1->width(), Texts(), Document, previewFont_);
  TDocument merged;
  merged.Blocks = merged_->blocks;
  DrawEnvelope(canvas, PaintBox1->width(), EnvelopeTextsOfUtf8(merged_->texts), merged, previewFont_,
               ShownPicture(Document));
}

void TForm1::ShowMerged(const TMailMerge::TResult* merged) {
  merged_ = merged;
  RepaintPreview();
}

void TForm1::PaintGuarded(QPainter& canvas) {
  try {
    PaintBox1Paint(canvas);
  } catch (...) {
    // A modal box cannot open inside a paint event, and every repaint under
    // it would fail again: show one box once this paint is over.
    if (paintErrorPending_) return;
    paintErrorPending_ = true;
    QTimer::singleShot(0, this, [this, text = ErrorBoxText(std::current_exception())] {
      ShowErrorBox(this, text);
      paintErrorPending_ = false;
    });
  }
}

void TForm1::bsSkinEdit1Change(QObject* Sender) {
  if (Document.Loading) return;
  const int k = TagOf(Sender);
  const TTextBlock& block = Document.Blocks[k];
  const auto store = [&](const std::string& bytes) {
    TTextBlock edited = block;
    SetText(edited, bytes);
    ChangeBlock(k, edited, k);
  };
  // The editors refuse whatever a block could not keep, so a text only fails
  // to fit here when it changed without them (an undo that brings back a line
  // break as two bytes where a file had one). The block is then left as it
  // is and the editor goes back to it once the change is over (the editor is
  // still in the middle of it here), rather than the block being cut.
  const auto restore = [&block](auto* editor, auto setText) {
    QTimer::singleShot(
        0, editor, [editor, setText, text = &block.Text] { (editor->*setText)(tovrell::FromCp1251(*text)); });
  };
  if (auto* editor = qobject_cast<QLineEdit*>(Sender)) {
    // A single-line text is stored as it stands: line breaks in it can only
    // come from a file and must not grow into CR CR LF.
    if (const auto bytes = tovrell::EditorTextBytes(editor->text().toStdString()))
      store(*bytes);
    else
      restore(editor, &QLineEdit::setText);
  } else if (auto* memo = qobject_cast<TSkinMemo*>(Sender)) {
    if (const auto bytes = memo->storedBytesFor(memo->editedText()))
      store(*bytes);
    else
      restore(memo, &QPlainTextEdit::setPlainText);
  }
  RepaintPreview();
}

void TForm1::ChangeBlock(int block, const TTextBlock& record, int burst) {
  History.ChangeBlock(Document, block, record, burst);
  recovery_->changed(false);
}

void TForm1::bsSkinSpeedButton1Click(QObject* Sender) {
  TTextBlock block = Document.Blocks[TagOf(Sender)];
  RecordToFont(block.Font, bsSkinFontDialog1->Font);
  if (!bsSkinFontDialog1->Execute()) return;
  FontToRecord(bsSkinFontDialog1->Font, block.Font);
  ChangeBlock(TagOf(Sender), block);
  RepaintPreview();
}

void TForm1::bsSkinSpeedButton2Click(QObject* Sender) {
  TTextBlock block = Document.Blocks[TagOf(Sender)];
  SetAlign(block, AlignLeft);
  ChangeBlock(TagOf(Sender), block);
  RepaintPreview();
}

void TForm1::bsSkinSpeedButton3Click(QObject* Sender) {
  TTextBlock block = Document.Blocks[TagOf(Sender)];
  SetAlign(block, AlignCenter);
  ChangeBlock(TagOf(Sender), block);
  RepaintPreview();
}

void TForm1::bsSkinSpeedButton4Click(QObject* Sender) {
  TTextBlock block = Document.Blocks[TagOf(Sender)];
  SetAlign(block, AlignRight);
  ChangeBlock(TagOf(Sender), block);
  RepaintPreview();
}

void TForm1::bsSkinSpeedButton5Click(QObject* Sender) {
  TTextBlock block = Document.Blocks[TagOf(Sender)];
  MoveUp(block);
  ChangeBlock(TagOf(Sender), block, HeldButtonBurst);
  RepaintPreview();
}

void TForm1::bsSkinSpeedButton6Click(QObject* Sender) {
  TTextBlock block = Document.Blocks[TagOf(Sender)];
  MoveDown(block);
  ChangeBlock(TagOf(Sender), block, HeldButtonBurst);
  RepaintPreview();
}

// Open, save and picture are in DocumentCommands.cpp.
void TForm1::bsSkinSpeedButton64Click(QObject*) {
  // Made on first use: building a printer asks the spooler, which a start
  // should not wait for.
  if (!bsSkinSmallPrintDialog1) bsSkinSmallPrintDialog1 = &PrintSetupDialogOf(this);
  PrintEnvelope(this, Document, Texts(), *bsSkinSmallPrintDialog1, DocumentTitle(DocumentPath));
}

void TForm1::ShowPageSetup() {
  if (!bsSkinSmallPrintDialog1) bsSkinSmallPrintDialog1 = &PrintSetupDialogOf(this);
  tovrell::ShowPageSetup(this);
}

void TForm1::ShowPrintPreview() {
  if (!bsSkinSmallPrintDialog1) bsSkinSmallPrintDialog1 = &PrintSetupDialogOf(this);
  tovrell::ShowPrintPreview(this, Document, Texts());
}

void TForm1::ExportPdf() {
  if (!PdfDialog->execute(this)) return;
  WriteEnvelopePdf(Document, Texts(), ExportPageOf(this, DocumentTitle(DocumentPath)),
                   TPrintQuality::Sharp, ToPath(PdfDialog->fileName()), PdfDialog->fileName().toStdString());
}

void TForm1::ShowMailMerge(const QString& data) {
  // Stepping through the rows shows them in the preview, so the editors
  // cannot change the blocks meanwhile: the dialog is modal.
  TMailMergeDialog dialog(
      Document, DocumentTitle(DocumentPath), *MergeDataDialog, *PdfDialog,
      [this](const TMailMerge::TResult* merged) { ShowMerged(merged); }, this);
  if (!data.isEmpty()) dialog.openData(data);
  // The preview it steps through stays in view.
  PlaceBesideWhenShown(dialog, *this);
  ExecModal(dialog);
}

void TForm1::UpdateRecentMenu() {
  RecentMenu->clear();
  const QStringList documents = RecentDocuments();
  for (int i = 0; i < documents.size(); ++i) {
    QString shown = QDir::toNativeSeparators(documents[i]);
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    QAction* entry = RecentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
    entry->setObjectName(QStringLiteral("RecentDocument%1").arg(i + 1));
    entry->setData(documents[i]);
    connect(entry, &QAction::triggered, this,
            [this, path = documents[i]] { Guarded([this, &path] { OpenRecent(path); }); });
  }
  recentAction_->setEnabled(!documents.isEmpty());
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_ || event->spontaneous()) return;
  shown_ = true;
  Guarded([this] { FormShow(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
  bool mayClose = false;
  Guarded([&] { mayClose = MayCloseDocument(); });
  if (!mayClose) {
    event->ignore();
    return;
  }
  Guarded([this] { FormClose(); });
  event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) History.EndBurst();
  // Left unaccepted, the override lets the window's shortcut have the key.
  if (event->type() == QEvent::ShortcutOverride) {
    const QKeySequence key(static_cast<QKeyEvent*>(event)->keyCombination());
    if (UndoKeys.contains(key) || RedoKeys.contains(key)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tovrell
