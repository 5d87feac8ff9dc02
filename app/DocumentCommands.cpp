// The window's document commands (open, save, picture, undo, redo), the
// routines that move a document between its file and the window, the
// question that keeps a modified document from being lost, and the work
// brought back from a recovery copy.

#include "Unit2.h"

#include "BackgroundWork.h"
#include "PictureFile.h"
#include "Cp1251Text.h"
#include "DocumentFile.h"
#include "FileDialogs.h"
#include "OsPath.h"
#include "RecentDocuments.h"
#include "RecoveryBox.h"
#include "SaveChangesBox.h"

#include <QDateTime>
#include <QMetaObject>

#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace tovrell {

namespace {

// Loading stays set while the editors are given their texts, and is cleared
// however the read ends, so editing goes on working after a failed read.
class TLoadingScope {
 public:
  explicit TLoadingScope(bool& loading) : loading_(loading) { loading_ = true; }
  ~TLoadingScope() { loading_ = false; }
  TLoadingScope(const TLoadingScope&) = delete;
  TLoadingScope& operator=(const TLoadingScope&) = delete;

 private:
  bool& loading_;
};

// What a finished read hands back to the window.
struct TReadOutcome {
  std::optional<TDocumentContents> contents;
  std::exception_ptr error;
};

}  // namespace

// Shared by the window and the reading thread, which may outlive it: the
// thread reaches the window only through `form`, under the lock, and the
// window clears `form` under the same lock when it no longer wants the result.
struct TBackgroundOpen {
  std::mutex lock;
  TForm1* form = nullptr;
};

void TForm1::OpenSave(const QString& fileName) {
  DropBackgroundOpen();  // the document opened last is the one shown
  // The whole file is read and checked first: a bad file changes nothing.
  const std::filesystem::path path = tovrell::ToPath(fileName);
  ShowDocument(ReadDocumentFile(path), path);
}

void TForm1::OpenInBackground(const std::filesystem::path& path) {
  DropBackgroundOpen();
  auto open = std::make_shared<TBackgroundOpen>();
  open->form = this;
  backgroundOpen_ = open;
  // A pipe may never send a byte, so nothing waits for this thread: it is
  // left to finish (or not) on its own, and its result is dropped if unwanted.
  std::thread([open, path] {
    // Counted until its result is handed over or dropped: a program ending
    // meanwhile skips the clean-up the read could race with.
    const TBackgroundWork counted;
    auto outcome = std::make_shared<TReadOutcome>();
    try {
      outcome->contents = ReadDocumentFile(path);
    } catch (...) {
      outcome->error = std::current_exception();
    }
    const std::lock_guard locked(open->lock);
    if (!open->form) return;
    QMetaObject::invokeMethod(
        open->form,
        [form = open->form, open, outcome, path] {
          if (form->backgroundOpen_ != open) return;
          form->DropBackgroundOpen();
          form->Guarded([form, &outcome, &path] {
            if (outcome->error) std::rethrow_exception(outcome->error);
            // What was typed while the bytes were on their way is work of the
            // user's: it goes only as it would for any other open.
            if (!form->MayCloseDocument()) return;
            form->ShowDocument(std::move(*outcome->contents), path);
            // As the start's own repaint after the read: the picture shows.
            form->RepaintPreview();
          });
        },
        Qt::QueuedConnection);
  }).detach();
}

void TForm1::DropBackgroundOpen() {
  const std::shared_ptr<TBackgroundOpen> open = std::exchange(backgroundOpen_, nullptr);
  if (!open) return;
  const std::lock_guard locked(open->lock);
  open->form = nullptr;
}

void TForm1::ShowDocument(TDocumentContents contents, std::filesystem::path path) {
  ShowContents(std::move(contents));
  History.Clear();
  DocumentPath = std::move(path);
  recovery_->changed(true);
  // A new document from a template has no name to remember.
  if (DocumentPath.empty()) return;
  RememberRecentDocument(FromPath(DocumentPath));
  UpdateRecentMenu();
}

void TForm1::ShowContents(TDocumentContents contents) {
  const TLoadingScope loading(Document.Loading);
  Document.Blocks = contents.Blocks;
  for (int k = 1; k <= BlockCount; ++k) {
    ShowBlockText(k);
    if (TSkinEdit* editor = FindEditor(k)) editor->setCursorPosition(0);  // show a long text from its start
  }
  Document.Picture = std::move(contents.Picture);
  RepaintPreview();
  Document.PictureLoaded = true;
}

void TForm1::OfferLeftRecovery() {
  for (TLeftRecovery& left : FindLeftRecoveries(recovery_->root())) {
    const QDateTime saved = QDateTime::fromMSecsSinceEpoch(left.record().SavedAt);
    switch (AskRecovery(this, saved, FromPath(left.record().Document))) {
      case RecoveryAnswer::Recover:
        // The window holds one document: the other copies wait for a later start.
        return ShowRecovered(std::move(left));
      case RecoveryAnswer::Delete: left.remove(); break;
      case RecoveryAnswer::Later: break;
    }
  }
}

void TForm1::ShowRecovered(TLeftRecovery left) {
  TDocumentContents contents = left.read();
  if (!MayCloseDocument()) return;
  DropBackgroundOpen();
  ShowContents(std::move(contents));
  History.Clear();
  // In no file, even when it has a name: modified until it is saved.
  History.MarkUnsaved();
  DocumentPath = left.record().Document;
  recovery_->adopt(std::move(left));
  RepaintPreview();
}

void TForm1::ShowBlockText(int block) {
  // Setting a text programmatically bypasses the editors' input checks, and
  // their change notifications leave the blocks alone while Loading is set,
  // so each block keeps its exact bytes whatever the editor makes of them.
  if (TSkinEdit* editor = FindEditor(block))
    editor->setText(tovrell::FromCp1251(Document.Blocks[block].Text));
  else if (block == BlockCount)
    // The memo breaks its lines at CR LF (and at a lone CR or LF).
    bsSkinMemo1->setPlainText(tovrell::FromCp1251(Document.Blocks[block].Text));
}

void TForm1::WriteDocument(const QString& fileName) {
  // The picture is held at 24 bits already, so it is written as it stands.
  std::filesystem::path path = tovrell::ToPath(fileName);
  WriteDocumentFile(path, Document.Blocks, Document.Picture);
  History.MarkSaved();
  DocumentPath = std::move(path);
  recovery_->changed(false);
  RememberRecentDocument(FromPath(DocumentPath));
  UpdateRecentMenu();
}

bool TForm1::SaveThroughDialog() {
  if (!bsSkinSaveDialog1->execute(this)) return false;
  WriteDocument(bsSkinSaveDialog1->fileName());
  return true;
}

bool TForm1::MayCloseDocument() {
  if (!History.Modified()) return true;
  switch (AskSaveChanges(this)) {
    case SaveChangesAnswer::Save: return SaveThroughDialog();
    case SaveChangesAnswer::Discard: return true;
    case SaveChangesAnswer::Cancel: break;
  }
  return false;
}

void TForm1::Undo() { ShowUndone(History.Undo(Document)); }

void TForm1::Redo() { ShowUndone(History.Redo(Document)); }

void TForm1::ShowUndone(std::optional<int> touched) {
  if (!touched) return;
  if (*touched != PictureStep) {
    const TLoadingScope loading(Document.Loading);
    ShowBlockText(*touched);
  }
  recovery_->changed(*touched == PictureStep);
  RepaintPreview();
}

void TForm1::bsSkinSpeedButton61Click(QObject*) {
  if (!MayCloseDocument()) return;
  if (bsSkinOpenDialog1->execute(this)) OpenSave(bsSkinOpenDialog1->fileName());
  RepaintPreview();
}

void TForm1::OpenRecent(const QString& path) {
  if (!MayCloseDocument()) return;
  OpenSave(path);
  RepaintPreview();
}

void TForm1::bsSkinSpeedButton62Click(QObject*) { SaveThroughDialog(); }

void TForm1::bsSkinSpeedButton63Click(QObject*) {
  // A failed load ends the command here, leaving Picture and PictureLoaded as
  // they were; so does a decode the user stopped waiting for.
  if (bsSkinOpenPictureDialog1->execute(this) && !ChangePicture(bsSkinOpenPictureDialog1->pictureDecoder()))
    return;
  if (bsSkinOpenPictureDialog1->fileName().isEmpty()) return;
  Document.PictureLoaded = true;
  RepaintPreview();
}

bool TForm1::ChangePicture(std::function<TPicture()> decode) {
  std::optional<TPicture> picture = WaitForPicture(this, std::move(decode));
  if (!picture) return false;
  History.ChangePicture(Document, std::move(*picture));
  recovery_->changed(true);
  return true;
}

}  // namespace tovrell
