#pragma once
// The window's three file dialogs: open a document, save it, open a picture.
// Each is a component that lives as long as the window, remembers the last
// file confirmed in it and shows Qt's own (non-native) file dialog, so it
// takes the application's style and behaves the same on every desktop.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;
class QWidget;

namespace tovrell {

class TPicturePreload;
struct TPicture;

// Filters in the form "Caption|*.a;*.b|Caption|*.c": caption and pattern
// pairs, all separated by vertical bars.
inline constexpr char DocumentFilter[] = "Tovrell|*.tvl";
// The captions are translated; the document filter is the program's name.
inline constexpr char PictureFilter[] = QT_TRANSLATE_NOOP(
    "tovrell::TFileDialogComponent",
    "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
    "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");

// The formats the picture dialog lists beyond those of PictureFilter.
inline constexpr char PictureFormatsFilter[] =
    "PNG|*.png|JPEG|*.jpg;*.jpeg;*.jpe|GIF|*.gif|WebP|*.webp|TIFF|*.tif;*.tiff|SVG|*.svg;*.svgz";

// The picture dialog's name filters: every picture the program loads first,
// then PictureFilter's as they always were, then one per further format.
QStringList PictureNameFilters();

// Caption|pattern pairs as Qt's name filters: "Tovrell (*.tvl)",
// "All (*.bmp *.ico *.emf *.wmf)". A caption that already ends in its
// patterns in parentheses is not given them twice.
QStringList NameFiltersFromPairs(const QString& pairs);

// The save dialog's rule: a name whose extension is not .tvl, in any case,
// gets ".tvl" appended (letter -> letter.tvl, letter.TVL stays,
// letter.txt -> letter.txt.tvl).
QString WithDocumentExtension(const QString& name);
// The same rule for another extension ("pdf").
QString WithExtension(const QString& name, const QString& suffix);

// The one local file a drag carries (a file or folder path), or empty for
// remote addresses (another machine's file among them) and for several files
// at once (which of them would be meant is anyone's guess).
QString DraggedFile(const QMimeData* data);

// Where a dialog opens before any file was chosen in it: the program's own
// folder, or the user's documents folder where the program's folder cannot
// be written (an installed program).
QString InitialDialogFolder(const QString& programFolder);
QString InitialDialogFolder();

// The dialogs of the window's buttons, then those of the window menu's
// commands: the PDF an export writes, the data of a mail merge.
enum class FileDialogKind { OpenDocument, SaveDocument, OpenPicture, SavePdf, OpenMergeData };

// What a dialog shows when it opens.
struct DialogRequest {
  FileDialogKind kind = FileDialogKind::OpenDocument;
  QString component;  // the component's name, e.g. "bsSkinOpenDialog1"
  QString title;
  QString folder;    // the folder it lists
  QString fileName;  // the name filled in, without folder
  QStringList nameFilters;
  QString selectedNameFilter;
  bool mustExist = true;
  bool preview = false;
};

class TFileDialogComponent : public QObject {
  Q_OBJECT

 public:
  // The component named bsSkinOpenDialog1, bsSkinSaveDialog1,
  // bsSkinOpenPictureDialog1, PdfDialog or MergeDataDialog, by kind.
  explicit TFileDialogComponent(FileDialogKind kind, QObject* parent = nullptr);
  ~TFileDialogComponent() override;

  // Shows the dialog modal over `parent` (the component's parent widget if
  // null), named after the component. True when a file was confirmed;
  // fileName() then holds it.
  bool execute(QWidget* parent = nullptr);

  // The last file confirmed, as a full path; empty before any. A cancelled
  // dialog keeps it.
  QString fileName() const { return fileName_; }
  void setFileName(const QString& path);
  // Forgets the last file's name but not its folder: the dialog opens there
  // next with no name filled in, as for a document that has none.
  void forgetName();

  FileDialogKind kind() const { return kind_; }
  DialogRequest request() const;

  // The full path a name typed in `folder` stands for once the dialog's own
  // rules are applied, or nothing while the dialog would stay open.
  std::optional<QString> acceptedPath(const QString& typed, const QString& folder) const;

  // Decodes the picture in fileName(), reusing what the dialog decoded while
  // the file was highlighted if it has not changed since; may run on any
  // thread, also after this component is gone. Throws the loader's errors.
  std::function<TPicture()> pictureDecoder() const;

  // The picture dialog's background decoding; null for the document dialogs.
  TPicturePreload* preload() const { return preload_.get(); }

 private:
  const FileDialogKind kind_;
  QString fileName_;
  QString folder_;  // where the dialog opens while no file is remembered; empty: the initial folder
  std::unique_ptr<TPicturePreload> preload_;
};

}  // namespace tovrell
