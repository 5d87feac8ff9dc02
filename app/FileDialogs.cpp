#include "FileDialogs.h"

#include "ModalDialog.h"
#include "PictureFile.h"
#include "PicturePreload.h"
#include "UserSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPushButton>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShowEvent>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

namespace tovrell {

namespace {

const QString DocumentSuffix = QStringLiteral("tvl");

// A preview larger than this is scaled down to it; a smaller one is shown at
// its own size.
constexpr QSize PreviewBox{1024, 1024};

struct Settings {
  const char* component;
  const char* title;
  const char* filter;
  // What a save dialog gives a name typed without it; null for the open dialogs.
  const char* suffix = nullptr;
};

Settings settingsFor(FileDialogKind kind) {
  switch (kind) {
    case FileDialogKind::OpenDocument:
      return {"bsSkinOpenDialog1", QT_TRANSLATE_NOOP("tovrell::TFileDialogComponent", "Open file"),
              DocumentFilter};
    case FileDialogKind::SaveDocument:
      return {"bsSkinSaveDialog1", QT_TRANSLATE_NOOP("tovrell::TFileDialogComponent", "Save file"),
              DocumentFilter, "tvl"};
    case FileDialogKind::SavePdf:
      return {"PdfDialog",
              //: English: Export PDF
              QT_TRANSLATE_NOOP("tovrell::TFileDialogComponent", "Экспорт в PDF"), "PDF|*.pdf", "pdf"};
    case FileDialogKind::OpenMergeData:
      return {"MergeDataDialog",
              //: English: Mail merge data
              QT_TRANSLATE_NOOP("tovrell::TFileDialogComponent", "Данные для рассылки"),
              //: English: All address data|*.csv;*.tsv;*.txt;*.vcf;*.ods;*.xlsx;*.xls|Spreadsheet data (CSV)|*.csv;*.tsv;*.txt|Contacts (vCard)|*.vcf|Spreadsheets (ODS, XLSX, XLS)|*.ods;*.xlsx;*.xls
              QT_TRANSLATE_NOOP("tovrell::TFileDialogComponent",
                                "Все данные адресов|*.csv;*.tsv;*.txt;*.vcf;*.ods;*.xlsx;*.xls|"
                                "Данные таблицы (CSV)|*.csv;*.tsv;*.txt|Контакты (vCard)|*.vcf|"
                                "Таблицы (ODS, XLSX, XLS)|*.ods;*.xlsx;*.xls")};
    case FileDialogKind::OpenPicture: break;
  }
  return {"bsSkinOpenPictureDialog1", QT_TRANSLATE_NOOP("tovrell::TFileDialogComponent", "Open picture"),
          PictureFilter};
}

bool IsSaveDialog(FileDialogKind kind) { return settingsFor(kind).suffix != nullptr; }

// Where a file dialog's size and Qt's own state of it (the list's columns,
// its view, the places visited) are kept between runs, by component.
QString SizeKey(const QString& component) { return QStringLiteral("FileDialogs/%1/Size").arg(component); }
QString StateKey(const QString& component) { return QStringLiteral("FileDialogs/%1/State").arg(component); }

// Qt's file dialog with the component's rules: the save dialog's extension
// rule, and the picture dialog's preview beside the file list. It opens at
// the size it had when last closed, and the first time at one that shows
// every column of the list whole beside the preview.
class TFileDialogWindow final : public QFileDialog {
 public:
  TFileDialogWindow(QWidget* parent, const DialogRequest& request, const TFileDialogComponent& component)
      : QFileDialog(parent, request.title, request.folder), component_(component) {
    setObjectName(request.component);
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(IsSaveDialog(request.kind) ? AcceptSave : AcceptOpen);
    setFileMode(request.mustExist ? ExistingFile : AnyFile);
    if (IsSaveDialog(request.kind)) setOption(QFileDialog::DontConfirmOverwrite);
    setNameFilters(request.nameFilters);
    selectNameFilter(request.selectedNameFilter);
    nameEdit_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (request.preview) addPreview();
    const QSettings settings = UserSettings();
    const QSize remembered = settings.value(SizeKey(request.component)).toSize();
    // The state brings back the folder it was closed in: the request's folder
    // is set again after it.
    if (remembered.isValid() && restoreState(settings.value(StateKey(request.component)).toByteArray())) {
      resize(remembered);
      setDirectory(request.folder);
      fitted_ = true;
    } else {
      widenColumns(request.nameFilters);
    }
    if (!request.fileName.isEmpty()) {
      selectFile(request.fileName);
      showPreview(QDir(request.folder).filePath(request.fileName));
    }
  }

  QString chosen() const { return chosen_; }

  void rememberSize() const {
    QSettings settings = UserSettings();
    settings.setValue(SizeKey(objectName()), size());
    settings.setValue(StateKey(objectName()), saveState());
  }

  // The name box decides: the component's rules turn it into the chosen
  // path (for the save dialog: the extension rule, and an existing file is
  // replaced without a question). A folder's name opens the folder.
  void accept() override {
    const QString folder = directory().absolutePath();
    const QString typed = nameEdit_ ? nameEdit_->text() : selectedFiles().value(0);
    if (!typed.trimmed().isEmpty()) {
      const QFileInfo asTyped(QDir(folder).absoluteFilePath(typed));
      if (asTyped.isDir()) {
        setDirectory(asTyped.absoluteFilePath());
        if (nameEdit_) nameEdit_->clear();
        return;
      }
      if (const auto path = component_.acceptedPath(typed, folder)) {
        chosen_ = *path;
        QDialog::accept();
        return;
      }
      // Said here rather than by Qt, whose own box would not be a dialog
      // the program runs; Qt's words, so Qt's translations serve.
      if (!IsSaveDialog(component_.kind())) {
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        QFileDialog::tr("%1\nFile not found.\nPlease verify the correct file name was given.")
                            .arg(asTyped.fileName()),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("FileNotFoundBox"));
        box.button(QMessageBox::Ok)->setObjectName(QStringLiteral("okButton"));
        tovrell::ExecModal(box);
      }
      return;
    }
    // An empty name keeps the save dialog open; an open dialog takes the
    // file highlighted in the list, if any.
    if (IsSaveDialog(component_.kind())) return;
    const QStringList files = selectedFiles();
    QFileDialog::accept();
    if (result() == Accepted && !files.isEmpty()) chosen_ = files[0];
  }

 protected:
  // The list's columns are only laid out once the dialog shows; it grows
  // here, before it is placed and drawn, until they fit.
  void showEvent(QShowEvent* event) override {
    if (!fitted_ && !event->spontaneous()) {
      fitted_ = true;
      if (auto* list = findChild<QTreeView*>(QStringLiteral("treeView")); list && list->isVisibleTo(this)) {
        for (int pass = 0; pass < 3; ++pass) {
          const int wanted = list->header()->length() + list->verticalScrollBar()->sizeHint().width();
          const int missing = wanted - list->viewport()->width();
          if (missing <= 0) break;
          resize(width() + missing, height());
        }
      }
    }
    QFileDialog::showEvent(event);
  }

 private:
  // Each column at least as wide as the longest entry it usually holds: the
  // type names of the files the dialog offers, a large size, a late date.
  void widenColumns(const QStringList& nameFilters) {
    auto* list = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) return;
    const QFontMetrics metrics(list->font());
    const QLocale locale = QLocale::system();
    int typeWidth = metrics.horizontalAdvance(QFileDialog::tr("Folder"));
    static const QRegularExpression patterns(QStringLiteral("\\(([^()]*)\\)$"));
    for (const QString& filter : nameFilters)
      for (const QString& pattern :
           patterns.match(filter).captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(pattern, QMimeDatabase::MatchExtension);
        typeWidth = std::max(typeWidth, metrics.horizontalAdvance(type.comment()));
      }
    const int widths[] = {
        metrics.averageCharWidth() * 32,
        metrics.horizontalAdvance(locale.formattedDataSize(999'990'000'000)),
        typeWidth,
        metrics.horizontalAdvance(
            locale.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat)),
    };
    // Room for the cell's margins and the sort indicator.
    const int padding = 3 * metrics.averageCharWidth();
    QHeaderView* header = list->header();
    for (int column = 0; column < std::min<int>(header->count(), std::size(widths)); ++column)
      header->resizeSection(column, std::max({header->sectionSize(column), header->sectionSizeHint(column),
                                              widths[column] + padding}));
  }

  void addPreview() {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid) return;
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("picturePreviewArea"));
    area->setMinimumSize(200, 200);
    area->setAlignment(Qt::AlignCenter);
    preview_ = new QLabel(area);
    preview_->setObjectName(QStringLiteral("picturePreview"));
    preview_->setScaledContents(false);
    area->setWidget(preview_);
    area->setWidgetResizable(false);
    // Row 1 holds the file list; the preview goes to its right. The list
    // takes most of any width the dialog has, as its columns need it.
    const int column = grid->columnCount();
    for (int listColumn = 0; listColumn < column; ++listColumn) grid->setColumnStretch(listColumn, 3);
    grid->setColumnStretch(column, 2);
    grid->addWidget(area, 1, column);
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { showPreview(path); });
    if (TPicturePreload* preload = component_.preload())
      connect(preload, &TPicturePreload::previewReady, this,
              [this](const QString& path, const QImage& image) { previewDecoded(path, image); });
  }

  void showPreview(const QString& path) {
    if (!preview_) return;
    preview_->clear();
    preview_->resize(0, 0);
    highlighted_ = QFileInfo(path).absoluteFilePath();
    if (TPicturePreload* preload = component_.preload(); preload && QFileInfo(path).isFile())
      preload->highlight(path, PreviewBox);
    else
      previewDecoded(highlighted_, {});
  }

  void previewDecoded(const QString& path, const QImage& image) {
    if (path != highlighted_) return;
    // Tells tests which file the preview now stands for, shown or not.
    preview_->setProperty("previewPath", path);
    if (image.isNull()) return;
    // Shown at its own size; the scroll area shows the rest of a large one.
    preview_->setPixmap(QPixmap::fromImage(image));
    preview_->resize(image.size());
  }

  const TFileDialogComponent& component_;
  QLineEdit* nameEdit_ = nullptr;
  QLabel* preview_ = nullptr;
  QString highlighted_;
  QString chosen_;
  bool fitted_ = false;
};

}  // namespace

QStringList PictureNameFilters() {
  const QStringList formats = NameFiltersFromPairs(QString::fromLatin1(PictureFormatsFilter));
  QStringList patterns{QStringLiteral("*.bmp"), QStringLiteral("*.ico")};
  static const QRegularExpression patternsOfFilter(QStringLiteral("\\(([^()]*)\\)$"));
  for (const QString& filter : formats) patterns.append(patternsOfFilter.match(filter).captured(1));
  //: English: All pictures
  const QString all = QCoreApplication::translate("tovrell::TFileDialogComponent", "Все рисунки");
  return QStringList{QStringLiteral("%1 (%2)").arg(all, patterns.join(QLatin1Char(' ')))} +
         NameFiltersFromPairs(QCoreApplication::translate("tovrell::TFileDialogComponent", PictureFilter)) +
         formats;
}

QStringList NameFiltersFromPairs(const QString& pairs) {
  const QStringList parts = pairs.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString caption = parts[i].trimmed();
    const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    // Qt reads the patterns from the parentheses at the end of the caption.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)$"));
    caption.remove(trailingPatterns);
    filters.append(QStringLiteral("%1 (%2)").arg(caption, patterns));
  }
  return filters;
}

QString DraggedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  // Drag sources may name this machine in the address; Qt would read that
  // as a network share ("//localhost/..."), which is no path here.
  QUrl url = urls.front();
  const QString host = url.host();
  if (!host.isEmpty()) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0 &&
        host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
      return {};
    url.setHost(QString());
  }
  return url.toLocalFile();
}

QString WithDocumentExtension(const QString& name) { return WithExtension(name, DocumentSuffix); }

QString WithExtension(const QString& name, const QString& suffix) {
  if (QFileInfo(name).suffix().compare(suffix, Qt::CaseInsensitive) == 0) return name;
  return name + QLatin1Char('.') + suffix;
}

QString InitialDialogFolder(const QString& programFolder) {
  const QFileInfo program(programFolder);
  if (program.isDir() && program.isWritable()) return program.absoluteFilePath();
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

QString InitialDialogFolder() { return InitialDialogFolder(QCoreApplication::applicationDirPath()); }

TFileDialogComponent::TFileDialogComponent(FileDialogKind kind, QObject* parent)
    : QObject(parent), kind_(kind) {
  setObjectName(QString::fromLatin1(settingsFor(kind).component));
  if (kind == FileDialogKind::OpenPicture) preload_ = std::make_unique<TPicturePreload>();
}

TFileDialogComponent::~TFileDialogComponent() = default;

std::function<TPicture()> TFileDialogComponent::pictureDecoder() const {
  return [take = preload_ ? preload_->taker(fileName_) : nullptr, path = fileName_] {
    if (take)
      if (std::optional<TPicture> decoded = take()) return std::move(*decoded);
    return LoadPictureFile(path);
  };
}

void TFileDialogComponent::setFileName(const QString& path) {
  fileName_ = path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  folder_.clear();
}

void TFileDialogComponent::forgetName() {
  if (!fileName_.isEmpty()) folder_ = QFileInfo(fileName_).absolutePath();
  fileName_.clear();
}

DialogRequest TFileDialogComponent::request() const {
  const Settings settings = settingsFor(kind_);
  DialogRequest r;
  r.kind = kind_;
  r.component = QString::fromLatin1(settings.component);
  r.title = tr(settings.title);
  if (fileName_.isEmpty()) {
    r.folder = folder_.isEmpty() ? InitialDialogFolder() : folder_;
  } else {
    const QFileInfo remembered(fileName_);
    r.folder = remembered.absolutePath();
    r.fileName = remembered.fileName();
  }
  r.nameFilters =
      kind_ == FileDialogKind::OpenPicture ? PictureNameFilters() : NameFiltersFromPairs(tr(settings.filter));
  r.selectedNameFilter = r.nameFilters.value(0);
  r.mustExist = !IsSaveDialog(kind_);
  r.preview = kind_ == FileDialogKind::OpenPicture;
  return r;
}

std::optional<QString> TFileDialogComponent::acceptedPath(const QString& typed, const QString& folder) const {
  if (typed.trimmed().isEmpty()) return std::nullopt;
  QFileInfo path(QDir(folder).absoluteFilePath(typed));
  if (const char* suffix = settingsFor(kind_).suffix)
    path.setFile(path.absolutePath() + QLatin1Char('/') +
                 WithExtension(path.fileName(), QString::fromLatin1(suffix)));
  if (path.isDir()) return std::nullopt;
  if (!IsSaveDialog(kind_) && !path.isFile()) return std::nullopt;
  return QDir::cleanPath(path.absoluteFilePath());
}

bool TFileDialogComponent::execute(QWidget* parent) {
  if (!parent) parent = qobject_cast<QWidget*>(this->parent());
  const DialogRequest r = request();
  TFileDialogWindow dialog(parent, r, *this);
  const int result = tovrell::ExecModal(dialog);
  dialog.rememberSize();
  if (result != QDialog::Accepted) return false;
  const auto path = acceptedPath(dialog.chosen(), r.folder);
  if (!path) return false;
  fileName_ = *path;
  return true;
}

}  // namespace tovrell
