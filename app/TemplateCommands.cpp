// The window menu's template commands: a new document from a template, and
// the document saved as one of the user's templates.

#include "Unit2.h"

#include "DocumentFile.h"
#include "FileDialogs.h"
#include "ModalDialog.h"
#include "OsPath.h"
#include "TemplateDialogs.h"
#include "Templates.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <utility>

namespace tovrell {

void TForm1::NewFromTemplate() {
  TTemplateGallery gallery(AvailableTemplates(), this);
  if (ExecModal(gallery) != QDialog::Accepted) return;
  const QString chosen = gallery.chosenPath();
  if (chosen.isEmpty()) return;
  // Read before the question, so a template that cannot be read costs the
  // user no answer and leaves the document as it is.
  TDocumentContents contents = ReadDocumentFile(ToPath(chosen));
  if (!MayCloseDocument()) return;
  DropBackgroundOpen();  // the document shown last is the one that stays
  ShowDocument(std::move(contents), {});
  // Saved, it is given a name of its own, not that of the document saved last.
  bsSkinSaveDialog1->forgetName();
  RepaintPreview();
}

void TForm1::SaveAsTemplate() {
  // Where there is no home to keep it in, nothing is asked.
  const QDir folder(UserTemplateFolder());
  QString name;
  QString path;
  for (;;) {
    TTemplateNameDialog ask(name, this);
    if (ExecModal(ask) != QDialog::Accepted) return;
    name = ask.name();
    // The dialog takes no other, but the file's name is made from it here.
    if (TemplateNameFault(name) != TTemplateNameFault::None) return;
    path = folder.filePath(WithDocumentExtension(name));
    if (!QFileInfo::exists(path) || AskReplaceTemplate(this, name)) break;
  }
  const std::filesystem::path file = ToPath(path);
  // A folder that cannot be made fails the write, which says why.
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  WriteDocumentFile(file, Document.Blocks, Document.Picture);
}

}  // namespace tovrell
