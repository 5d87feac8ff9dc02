// The window's document commands (open, save, picture) and the two routines
// that move a document between its file and the window.

#include "Unit2.h"

#include "BitmapFile.h"
#include "Cp1251Text.h"
#include "DocumentFile.h"
#include "FileDialogs.h"
#include "OsPath.h"

#include <filesystem>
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

}  // namespace

void TForm1::OpenSave(const QString& fileName) {
  const TLoadingScope loading(Document.Loading);
  // The whole file is read and checked first: a bad file changes nothing.
  TDocumentContents contents = ReadDocumentFile(tovrell::ToPath(fileName));
  Document.Blocks = contents.Blocks;
  // Setting a text programmatically bypasses the editors' input checks, and
  // their change notifications leave the blocks alone while Loading is set,
  // so each block keeps the file's exact bytes whatever the editor makes of them.
  for (int k = 1; k < BlockCount; ++k) {
    if (TSkinEdit* editor = FindEditor(k)) {
      editor->setText(tovrell::FromCp1251(Document.Blocks[k].Text));
      editor->setCursorPosition(0);  // show a long text from its start
    }
  }
  // The memo breaks its lines at CR LF (and at a lone CR or LF).
  bsSkinMemo1->setPlainText(tovrell::FromCp1251(Document.Blocks[BlockCount].Text));
  Document.Picture = std::move(contents.Picture);
  RepaintPreview();
  Document.PictureLoaded = true;
}

void TForm1::WriteDocument(const QString& fileName) {
  // The picture is held at 24 bits already, so it is written as it stands.
  WriteDocumentFile(tovrell::ToPath(fileName), Document.Blocks, Document.Picture);
}

void TForm1::bsSkinSpeedButton61Click(QObject*) {
  if (bsSkinOpenDialog1->execute(this)) OpenSave(bsSkinOpenDialog1->fileName());
  RepaintPreview();
}

void TForm1::bsSkinSpeedButton62Click(QObject*) {
  if (bsSkinSaveDialog1->execute(this)) WriteDocument(bsSkinSaveDialog1->fileName());
}

void TForm1::bsSkinSpeedButton63Click(QObject*) {
  // A failed load ends the command here, leaving Picture and PictureLoaded as they were.
  if (bsSkinOpenPictureDialog1->execute(this))
    Document.Picture = LoadBitmapFile(bsSkinOpenPictureDialog1->fileName());
  if (bsSkinOpenPictureDialog1->fileName().isEmpty()) return;
  Document.PictureLoaded = true;
  RepaintPreview();
}

}  // namespace tovrell
