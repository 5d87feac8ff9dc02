#pragma once
// The main window: nine editors and the memo for the ten blocks, their move,
// alignment and font buttons, the four document buttons, and the preview.
// Every handler runs inside the error guard (ErrorBox.h).

#include "Document.h"
#include "DocumentCodec.h"
#include "EditHistory.h"
#include "Envelope.h"
#include "ErrorBox.h"
#include "FileDialogs.h"
#include "LiveFont.h"
#include "MailMerge.h"
#include "RecoveryKeeper.h"
#include "SkinControls.h"
#include "SkinFontDialog.h"
#include "SkinForm.h"

#include <QGroupBox>
#include <QMenu>
#include <QStringList>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tovrell {

class TPrintSetupDialog;
struct TBackgroundOpen;

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  static constexpr QSize ClientSize{945, 585};
  static constexpr QPoint InitialPosition{506, 206};

  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The one document: Blocks, Picture, PictureLoaded and Loading.
  TDocument Document;
  // Undo and redo over every change of Document, and whether it changed since
  // it was last opened or saved.
  TEditHistory History;
  // The program's command line as the entry point received it (ArgumentPaths);
  // FormShow opens the document named by its first argument, without waiting
  // for its bytes.
  std::vector<std::filesystem::path> ProgramArguments;
  // The file the document was last opened from or saved to; empty for a
  // document never stored (a new one, or one made from a template). Its name
  // titles the PDFs made of the document.
  std::filesystem::path DocumentPath;
  // Set by the program's start: FormShow then offers the recovery copies that
  // programs no longer running left, before the document named on the
  // command line opens.
  bool OfferRecoveryAtStart = false;

  // Block 10's lines as the preview and the print draw them, from its stored bytes.
  QStringList MemoLines() const;
  // The document's ten texts as the preview and the print draw them.
  TEnvelopeTexts Texts() const;
  // An immediate, synchronous repaint of the preview.
  void RepaintPreview();
  // Editor of block 1..9, found by its name "bsSkinEdit%d" like the document
  // reader does; nullptr for any other number.
  TSkinEdit* FindEditor(int block) const;
  // bsSkinSpeedButton<n>, 1..64.
  TSkinSpeedButton* SpeedButton(int n) const;
  // Runs `action` in the guard every handler runs in; false when it failed.
  template <class Action>
  bool Guarded(Action&& action) {
    return RunGuarded(this, std::forward<Action>(action));
  }

  // The document file routines used by the open and save commands and by the
  // document named on the command line; they are defined with those commands.
  void OpenSave(const QString& fileName);
  void WriteDocument(const QString& fileName);
  // Reads the document on a thread of its own and opens it once its bytes are
  // in, unless another document was opened or the window closed meanwhile.
  void OpenInBackground(const std::filesystem::path& path);
  // The save command: the save dialog, then the file. True when it saved.
  bool SaveThroughDialog();
  // Before the document is closed or replaced: true when it may go, because
  // it is unmodified, or the user had it saved, or chose not to save it.
  bool MayCloseDocument();
  // Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y: the history's undo and redo, shown.
  void Undo();
  void Redo();

  // Handlers, named after the control and the event they answer; Sender is
  // the control that raised the event.
  void FormCreate();
  void FormShow();
  void FormClose();
  void PaintBox1Paint(QPainter& canvas);
  void bsSkinEdit1Change(QObject* Sender);
  void bsSkinSpeedButton1Click(QObject* Sender);  // font
  void bsSkinSpeedButton2Click(QObject* Sender);  // align left
  void bsSkinSpeedButton3Click(QObject* Sender);  // centre
  void bsSkinSpeedButton4Click(QObject* Sender);  // align right
  void bsSkinSpeedButton5Click(QObject* Sender);  // up
  void bsSkinSpeedButton6Click(QObject* Sender);  // down
  // The document commands: open, save, picture, print.
  void bsSkinSpeedButton61Click(QObject* Sender);
  void bsSkinSpeedButton62Click(QObject* Sender);
  void bsSkinSpeedButton63Click(QObject* Sender);
  void bsSkinSpeedButton64Click(QObject* Sender);
  // The window menu's printing commands.
  void ShowPageSetup();
  void ShowPrintPreview();
  // The window menu's outputs: the envelope as a PDF page, and the mail merge,
  // with the data file `data` open in it when one is given.
  void ExportPdf();
  void ShowMailMerge(const QString& data = {});
  // Gives the document the picture `decode` makes, decoded as the picture
  // command decodes (WaitForPicture), as one step of the history; false when
  // the user stopped waiting and nothing changed.
  bool ChangePicture(std::function<TPicture()> decode);
  // A file dropped on the window: a document is opened (after the save
  // question), a data file (.csv, .tsv, .txt) is opened in the mail merge,
  // anything else is loaded as the picture.
  void OpenDropped(const QString& path);
  // Ctrl+V over the preview and the window menu's "Paste picture": the
  // clipboard's image becomes the picture.
  void PastePicture();
  // The window menu's "Copy envelope": the envelope as an image of the print
  // surface and as a PDF page on the clipboard.
  void CopyEnvelope();
  // The window menu's templates. "New from template" shows the gallery; the
  // template chosen is read, and after the save question it is shown as a
  // new document: no name, unmodified, a fresh history. "Save as template"
  // asks for a name and writes the document into the user's templates; the
  // document keeps its own name and modified state.
  void NewFromTemplate();
  void SaveAsTemplate();
  // The window menu's recent documents, read again from the user's list.
  void UpdateRecentMenu();
  // A recent document chosen: opened as the open command opens one.
  void OpenRecent(const QString& path);
  // The preview shows `merged` (a merged row: its blocks and their texts, in
  // any script) over the document's picture until called with null; the
  // document itself is not changed.
  void ShowMerged(const TMailMerge::TResult* merged);
  // Asks about each recovery copy left by a program that is no longer
  // running, newest first, until one is recovered: that one's work becomes
  // the document, modified, and its copy the window's. The others stay.
  void OfferLeftRecovery();

  TSkinCaptionBar* bsBusinessSkinForm1 = nullptr;
  QWidget* ClientArea = nullptr;  // the window's client area below the caption bar
  QGroupBox* bsSkinGroupBox1 = nullptr;
  QGroupBox* bsSkinGroupBox2 = nullptr;
  TSkinMemo* bsSkinMemo1 = nullptr;
  TSkinScrollBar* bsSkinScrollBar1 = nullptr;
  TSkinScrollBox* bsSkinScrollBox1 = nullptr;
  TPaintBox* PaintBox1 = nullptr;
  TSkinScrollBar* bsSkinScrollBar2 = nullptr;
  TSkinFontDialog* bsSkinFontDialog1 = nullptr;
  TFileDialogComponent* bsSkinOpenDialog1 = nullptr;
  TFileDialogComponent* bsSkinSaveDialog1 = nullptr;
  TFileDialogComponent* bsSkinOpenPictureDialog1 = nullptr;
  TPrintSetupDialog* bsSkinSmallPrintDialog1 = nullptr;
  TFileDialogComponent* PdfDialog = nullptr;
  TFileDialogComponent* MergeDataDialog = nullptr;
  QMenu* RecentMenu = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  void CreateShortcuts();
  void ConnectButton(TSkinSpeedButton* button, void (TForm1::*handler)(QObject*));
  void PaintGuarded(QPainter& canvas);
  // Shows `contents` as the document stored at `path`; an empty path shows
  // it as a new document, which is never listed among the recent ones.
  void ShowDocument(TDocumentContents contents, std::filesystem::path path);
  // Gives the document and the editors `contents`; the history is the caller's.
  void ShowContents(TDocumentContents contents);
  void ShowRecovered(TLeftRecovery left);
  void OpenArgument();
  // Gives block `block` the record `record` as a step of the history.
  void ChangeBlock(int block, const TTextBlock& record, int burst = 0);
  // Gives block `block`'s editor the block's text; Loading must be set.
  void ShowBlockText(int block);
  void ShowUndone(std::optional<int> touched);
  void DropBackgroundOpen();
  // Takes a drag of one local file (true), wherever on the window it is.
  bool AcceptFileDrag(QDropEvent* event);
  // Files dropped anywhere on the window, and the preview's paste key.
  void CreateTransfers();

  std::array<TSkinSpeedButton*, 65> speedButtons_{};  // by number, [0] unused
  std::array<TSkinEdit*, 10> editors_{};              // by block, [0] unused
  // The preview surface's font: it carries over from block to block and from
  // one paint to the next, as a canvas font does.
  TFont previewFont_;
  bool shown_ = false;
  bool paintErrorPending_ = false;
  // The read started by OpenInBackground that may still open its document;
  // any other open, and closing the window, drops it.
  std::shared_ptr<TBackgroundOpen> backgroundOpen_;
  const TMailMerge::TResult* merged_ = nullptr;
  QAction* recentAction_ = nullptr;  // the window menu's entry that holds RecentMenu
  // The application's focus signal outlives this class's part of the window:
  // cut before the children, whose destruction moves the focus, are destroyed.
  QMetaObject::Connection focusWatch_;
  // Declared after the document, the history and the path, which it reads
  // until it goes.
  std::unique_ptr<TRecoveryKeeper> recovery_ =
      std::make_unique<TRecoveryKeeper>(Document, History, DocumentPath, RecoveryFolder());
};

}  // namespace tovrell
