#pragma once
// The mail merge of the window menu: a data file whose header row names the
// columns, its rows stepped through with each merged envelope shown in the
// window's preview (the document itself stays as it is), the rows that
// cannot be merged listed with their reasons, and all the others printed as
// one job or exported to one PDF. Long files are checked, printed and
// exported a slice at a time, so the window and the progress stay live.

#include "DataSource.h"
#include "Document.h"
#include "MailMerge.h"
#include "PageJob.h"

#include <QDialog>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimer;

namespace tovrell {

class TFileDialogComponent;
class TMergeData;

class TMailMergeDialog : public QDialog {
  Q_OBJECT
 public:
  // Puts a merged row's blocks in the window's preview; null puts back the
  // document's own.
  using TShowMerged = std::function<void(const TMailMerge::TResult*)>;

  // `doc` is the window's document, which must outlive the dialog, and
  // `title` its name for the PDFs; `dataDialog` and `pdfDialog` pick the
  // data file and the PDF.
  TMailMergeDialog(const TDocument& doc, QString title, TFileDialogComponent& dataDialog,
                   TFileDialogComponent& pdfDialog, TShowMerged showMerged, QWidget* window);
  ~TMailMergeDialog() override;

  // Reads the header of the data file `path` and starts checking its rows;
  // a file that cannot be used is said in the dialog.
  void openData(const QString& path);
  // Shows data row `row` (from 1) merged in the preview.
  void showRow(int row);
  int currentRow() const { return row_; }
  // All rows are checked.
  bool dataChecked() const;

 protected:
  // A data file dropped on the dialog opens in it.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The encoding, separator and sheet the boxes ask for; detected where they say so.
  TDataOptions dataOptions() const;
  // Lists the sheets of the spreadsheet at `path` in the sheet box, the first
  // chosen; for data of any other kind the box is empty and disabled.
  void listSheets(const QString& path);
  void chooseData();
  void checkSome();
  void showCounts();
  void showDataError(const QString& text);
  // Throws the reason when there is no row to print or export.
  void requireRows() const;
  void printAll();
  void exportPdf();
  // Runs `page` for every row that merges, in slices under a progress dialog
  // that can be cancelled; true when every row was done.
  bool runRows(const QString& label, const std::function<void(const TMailMerge::TResult&)>& page);
  // Every row that merges as a page of `job`, through runRows.
  bool mergeInto(TPageJob& job, const QString& label, TPrintQuality quality);

  const TDocument& doc_;
  QString title_;
  TFileDialogComponent& dataDialog_;
  TFileDialogComponent& pdfDialog_;
  TShowMerged showMerged_;
  QWidget* window_;
  std::unique_ptr<TMergeData> data_;
  TMailMerge::TResult merged_;
  int row_ = 0;

  QLineEdit* dataEdit_ = nullptr;
  QComboBox* sheet_ = nullptr;
  QString sheetsOf_;  // the file whose sheets the sheet box lists
  QLabel* dataStatus_ = nullptr;
  QListWidget* columns_ = nullptr;
  QLabel* counts_ = nullptr;
  QSpinBox* rowBox_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QLabel* rowStatus_ = nullptr;
  QListWidget* faults_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* export_ = nullptr;
  QTimer* checker_ = nullptr;
  QComboBox* encoding_ = nullptr;
  QComboBox* separator_ = nullptr;
};

}  // namespace tovrell
