/*
 * Steps through the rows of a data file merged into the document's blocks, and prints or exports
 * those that merge. openData builds the TMergeData and starts a timer; on its ticks checkSome
 * checks rows in short slices, so events are handled in between. showRow merges one row and passes
 * it to the preview through showMerged_. Printing and export first pass requireRows, then share
 * mergeInto and runRows. The methods meet in data_, null while no file is open, and row_, counted
 * from 1, with 0 for no row shown; showCounts brings the controls in line with both.
 */
#include "MailMergeDialog.h"

#include "ErrorBox.h"
#include "FileDialogs.h"
#include "ModalDialog.h"
#include "PrintEnvelope.h"
#include "PrintSetupDialog.h"

#include "Envelope.h"
#include "ExceptionText.h"
#include "PageJob.h"
#include "MergeData.h"
#include "OsPath.h"
#include "Printing.h"

#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <exception>

namespace tovrell {

namespace {

// How long the window's thread gives a slice of checking or output before it
// looks at the events again: short enough that the window keeps up.
constexpr qint64 SliceMs = 30;
// Rows checked between two looks at the clock.
constexpr std::size_t CheckStep = 64;

// Qt's spin box and progress dialog count in int, so a larger row count is capped at INT_MAX
// instead of wrapping to a negative number.
int AsCount(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, INT_MAX)); }

// A column named City becomes {City}. The list shows the field in this form, and copying takes the
// item's text unchanged, so the braces have to be part of it.
QString FieldOf(const std::string& column) {
  return QStringLiteral("{%1}").arg(QString::fromStdString(column));
}

}  // namespace

// The last step opens a file, which calls showMerged_ and stops checker_. So the callback must be
// usable during construction, and every control and the timer must exist before that call.
TMailMergeDialog::TMailMergeDialog(const TDocument& doc, QString title, TFileDialogComponent& dataDialog,
                                   TFileDialogComponent& pdfDialog, TShowMerged showMerged, QWidget* window)
    : QDialog(window),
      doc_(doc),
      title_(std::move(title)),
      dataDialog_(dataDialog),
      pdfDialog_(pdfDialog),
      showMerged_(std::move(showMerged)),
      window_(window) {
  setObjectName(QStringLiteral("MailMergeDialog"));
  //: English: Mail merge
  setWindowTitle(tr("Рассылка"));
  setModal(true);

  // Enter belongs to the data box, which opens the file typed into it.
  const auto makeButton = [this](const QString& text, const char* name) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
  };

  //: English: Data:
  auto* dataLabel = new QLabel(tr("Данные:"), this);
  dataEdit_ = new QLineEdit(this);
  dataEdit_->setObjectName(QStringLiteral("dataFileEdit"));
  dataEdit_->setMinimumWidth(360);
  dataLabel->setBuddy(dataEdit_);
  //: English: Choose…
  auto* choose = makeButton(tr("Выбрать…"), "chooseDataButton");
  //: English: Encoding:
  auto* encodingLabel = new QLabel(tr("Кодировка:"), this);
  encoding_ = new QComboBox(this);
  encoding_->setObjectName(QStringLiteral("encodingBox"));
  //: English: Detect
  encoding_->addItem(tr("Определить"), static_cast<int>(TCsvEncoding::Detect));
  encoding_->addItem(QStringLiteral("UTF-8"), static_cast<int>(TCsvEncoding::Utf8));
  encoding_->addItem(QStringLiteral("Windows-1251"), static_cast<int>(TCsvEncoding::Windows1251));
  encodingLabel->setBuddy(encoding_);
  //: English: Separator:
  auto* separatorLabel = new QLabel(tr("Разделитель:"), this);
  separator_ = new QComboBox(this);
  separator_->setObjectName(QStringLiteral("separatorBox"));
  //: English: Detect
  separator_->addItem(tr("Определить"), 0);
  //: English: Comma
  separator_->addItem(tr("Запятая"), static_cast<int>(','));
  //: English: Semicolon
  separator_->addItem(tr("Точка с запятой"), static_cast<int>(';'));
  //: English: Tab
  separator_->addItem(tr("Табуляция"), static_cast<int>('\t'));
  separatorLabel->setBuddy(separator_);
  //: English: Sheet:
  auto* sheetLabel = new QLabel(tr("Лист:"), this);
  sheet_ = new QComboBox(this);
  sheet_->setObjectName(QStringLiteral("sheetBox"));
  sheet_->setMinimumContentsLength(12);
  // Disabled also means that no sheet is asked for: dataOptions reads this box only while it is
  // enabled, and listSheets enables it once it has names to offer.
  sheet_->setEnabled(false);
  sheetLabel->setBuddy(sheet_);
  dataStatus_ = new QLabel(this);
  dataStatus_->setObjectName(QStringLiteral("dataStatus"));
  dataStatus_->setWordWrap(true);

  //: English: Columns: copy a field into a block's text
  auto* columnsLabel = new QLabel(tr("Столбцы: скопируйте поле в текст блока"), this);
  columns_ = new QListWidget(this);
  columns_->setObjectName(QStringLiteral("columnList"));
  //: English: Copy field
  auto* copy = makeButton(tr("Копировать поле"), "copyFieldButton");
  counts_ = new QLabel(this);
  counts_->setObjectName(QStringLiteral("rowCount"));

  //: English: Row:
  auto* rowLabel = new QLabel(tr("Строка:"), this);
  rowBox_ = new QSpinBox(this);
  rowBox_->setObjectName(QStringLiteral("rowBox"));
  // The range 0 to 0 matches row_ being 0; showCounts widens it when there are rows.
  rowBox_->setRange(0, 0);
  rowLabel->setBuddy(rowBox_);
  //: English: ‹ Previous
  previous_ = makeButton(tr("‹ Назад"), "previousRowButton");
  //: English: Next ›
  next_ = makeButton(tr("Вперёд ›"), "nextRowButton");
  rowStatus_ = new QLabel(this);
  rowStatus_->setObjectName(QStringLiteral("rowStatus"));
  rowStatus_->setWordWrap(true);

  //: English: Rows that cannot be merged (they are left out):
  auto* faultsLabel = new QLabel(tr("Строки, которые нельзя объединить (они будут пропущены):"), this);
  faults_ = new QListWidget(this);
  faults_->setObjectName(QStringLiteral("faultList"));

  //: English: Print all…
  print_ = makeButton(tr("Напечатать все…"), "printButton");
  //: English: Export PDF…
  export_ = makeButton(tr("Экспорт в PDF…"), "exportButton");
  //: English: Close
  auto* close = makeButton(tr("Закрыть"), "closeButton");

  auto* dataRow = new QHBoxLayout;
  dataRow->addWidget(dataLabel);
  dataRow->addWidget(dataEdit_, 1);
  dataRow->addWidget(choose);
  auto* readAs = new QHBoxLayout;
  readAs->addWidget(encodingLabel);
  readAs->addWidget(encoding_);
  readAs->addWidget(separatorLabel);
  readAs->addWidget(separator_);
  readAs->addWidget(sheetLabel);
  readAs->addWidget(sheet_);
  readAs->addStretch(1);
  auto* columnButtons = new QHBoxLayout;
  columnButtons->addWidget(copy);
  columnButtons->addWidget(counts_, 1);
  auto* stepping = new QHBoxLayout;
  stepping->addWidget(rowLabel);
  stepping->addWidget(rowBox_);
  stepping->addWidget(previous_);
  stepping->addWidget(next_);
  stepping->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(print_);
  buttons->addWidget(export_);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(dataRow);
  layout->addLayout(readAs);
  layout->addWidget(dataStatus_);
  layout->addWidget(columnsLabel);
  layout->addWidget(columns_, 2);
  layout->addLayout(columnButtons);
  layout->addLayout(stepping);
  layout->addWidget(rowStatus_);
  layout->addWidget(faultsLabel);
  layout->addWidget(faults_, 1);
  layout->addLayout(buttons);

  checker_ = new QTimer(this);
  // An interval of 0 fires on each pass of the event loop, so checking goes on as fast as the
  // window's other events allow.
  checker_->setInterval(0);
  connect(checker_, &QTimer::timeout, this, [this] { RunGuarded(this, [this] { checkSome(); }); });
  connect(dataEdit_, &QLineEdit::returnPressed, this, [this] { openData(dataEdit_->text()); });
  // Read again as the boxes now say.
  for (QComboBox* box : {encoding_, separator_, sheet_})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { openData(dataEdit_->text()); });
  setAcceptDrops(true);
  connect(choose, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { chooseData(); }); });
  const auto copyField = [this] {
    // With no columns listed there is no current item, and the clipboard keeps what it had.
    if (const QListWidgetItem* item = columns_->currentItem())
      QGuiApplication::clipboard()->setText(item->text());
  };
  connect(copy, &QPushButton::clicked, this, copyField);
  connect(columns_, &QListWidget::itemDoubleClicked, this, copyField);
  connect(rowBox_, &QSpinBox::valueChanged, this, [this](int row) {
    if (row != row_) RunGuarded(this, [this, row] { showRow(row); });
  });
  // Stepping goes through the spin box, not straight to showRow: from row 3, setValue(2) emits
  // valueChanged(2), which calls showRow(2), and that sets row_ to 2.
  connect(previous_, &QPushButton::clicked, this, [this] { rowBox_->setValue(row_ - 1); });
  connect(next_, &QPushButton::clicked, this, [this] { rowBox_->setValue(row_ + 1); });
  connect(print_, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { printAll(); }); });
  connect(export_, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { exportPdf(); }); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // The data file of the last merge, open at once: its columns are what the
  // template is being written against.
  openData(dataDialog_.fileName());
}

// The preview was given a pointer to merged_, so it is put back to the document's own blocks here,
// while the members still exist. The callback must therefore still work when the dialog goes.
TMailMergeDialog::~TMailMergeDialog() { showMerged_(nullptr); }

bool TMailMergeDialog::dataChecked() const { return data_ && data_->checked(); }

void TMailMergeDialog::chooseData() {
  if (dataDialog_.execute(this)) openData(dataDialog_.fileName());
}

// Everything of the former file is dropped before the new one is tried, so a failure leaves no old
// rows behind. An empty path just leaves the dialog without data. Choosing another encoding,
// separator or sheet comes through here too, with the path in the edit box, and checking starts
// over from the first row.
void TMailMergeDialog::openData(const QString& path) {
  checker_->stop();
  data_.reset();
  row_ = 0;
  columns_->clear();
  faults_->clear();
  rowStatus_->clear();
  dataStatus_->clear();
  showMerged_(nullptr);
  dataEdit_->setText(path);
  // Sheets are listed only for a new path. Picking the second sheet reopens the same file, and
  // listing again would put the box back on the first one.
  if (path != sheetsOf_) listSheets(path);
  if (!path.isEmpty()) {
    try {
      data_ = std::make_unique<TMergeData>(ToPath(path), doc_.Blocks, dataOptions());
      // Reached only when the file could be opened, so the file dialog does not take over a path
      // that failed.
      dataDialog_.setFileName(path);
      // Only text data has an encoding and a separator to choose.
      const bool text = data_->options().format == TDataFormat::Csv;
      encoding_->setEnabled(text);
      separator_->setEnabled(text);
      for (const std::string& column : data_->columns()) columns_->addItem(FieldOf(column));
      columns_->setCurrentRow(0);
      checker_->start();
    } catch (...) {
      showDataError(ErrorBoxText(std::current_exception()));
    }
  }
  showCounts();
}

// The boxes carry their values as item data: the semicolon entry holds the character's code, cast
// back to ';' here, and a separator of 0 is the entry for detecting it.
TDataOptions TMailMergeDialog::dataOptions() const {
  TDataOptions options;
  options.csv.encoding = static_cast<TCsvEncoding>(encoding_->currentData().toInt());
  options.csv.separator = static_cast<char>(separator_->currentData().toInt());
  if (sheet_->isEnabled()) options.sheet = sheet_->currentText().toStdString();
  return options;
}

void TMailMergeDialog::listSheets(const QString& path) {
  // Clearing the box and adding its first item both change the current index. Unblocked, that
  // signal would call openData again from within openData.
  const QSignalBlocker quiet(sheet_);
  sheet_->clear();
  sheetsOf_ = path;
  std::vector<std::string> sheets;
  try {
    if (!path.isEmpty()) sheets = SheetNames(TDataLocation{ToPath(path), nullptr});
  } catch (...) {
    // Opening the data says what is wrong with it.
  }
  for (const std::string& sheet : sheets) sheet_->addItem(QString::fromStdString(sheet));
  sheet_->setEnabled(!sheets.empty());
}

void TMailMergeDialog::dragEnterEvent(QDragEnterEvent* event) {
  if (!DraggedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMailMergeDialog::dropEvent(QDropEvent* event) {
  const QString path = DraggedFile(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  openData(path);
}

// Ends the reading of the file, whether it failed on opening, while checking or when a row was
// merged. data_ and row_ are reset before showCounts, which then empties the count and disables
// both stepping buttons.
void TMailMergeDialog::showDataError(const QString& text) {
  checker_->stop();
  data_.reset();
  row_ = 0;
  showMerged_(nullptr);
  dataStatus_->setText(text);
  showCounts();
}

void TMailMergeDialog::checkSome() {
  if (!data_) return checker_->stop();
  QElapsedTimer slice;
  slice.start();
  // Remembers how many faults are already in the list, so that only new ones are added: with 5
  // before the slice and 8 after it, items 5 to 7 are appended.
  const std::size_t listed = data_->faults().size();
  try {
    // The rows are checked before the clock is read, so each tick gets at least one step of
    // CheckStep rows done, however slow they are.
    while (!data_->checkRows(CheckStep) && slice.elapsed() < SliceMs) {
    }
  } catch (...) {
    return showDataError(ErrorBoxText(std::current_exception()));
  }
  for (std::size_t i = listed; i < data_->faults().size(); ++i)
    faults_->addItem(QString::fromStdString(data_->faults()[i]));
  if (data_->checked()) {
    checker_->stop();
    // The list stops somewhere; what it leaves out is counted.
    if (const std::size_t more = data_->faultCount() - data_->faults().size(); more > 0)
      //: English: … and %1 more
      faults_->addItem(tr("… и ещё %1").arg(more));
  }
  showCounts();
  // Shows the first row as soon as there is one, without waiting for the check to end. The call is
  // needed because showCounts has already moved the box to 1 with its signals blocked; the test of
  // row_ keeps a row picked meanwhile.
  if (row_ == 0 && data_->rowCount() > 0) showRow(1);
}

void TMailMergeDialog::showCounts() {
  const std::size_t rows = data_ ? data_->rowCount() : 0;
  const std::size_t bad = data_ ? data_->badRowCount() : 0;
  QString text;
  if (data_) {
    //: English: Rows: %1
    text = tr("Строк: %1").arg(rows);
    //: English: , checking…
    if (!data_->checked()) text += tr(", проверка…");
    //: English: , cannot be merged: %1
    if (bad > 0) text += tr(", нельзя объединить: %1").arg(bad);
  }
  counts_->setText(text);
  // Going from 0..0 to 1..120 moves the value to 1 by itself, which would call showRow in the
  // middle of this update.
  rowBox_->blockSignals(true);
  rowBox_->setRange(rows > 0 ? 1 : 0, AsCount(rows));
  rowBox_->setValue(row_);
  rowBox_->blockSignals(false);
  previous_->setEnabled(row_ > 1);
  next_->setEnabled(row_ > 0 && static_cast<std::size_t>(row_) < rows);
}

// Also guards what follows: runRows uses data_ without testing it, so printing and export must
// call this first.
void TMailMergeDialog::requireRows() const {
  if (!data_)
    //: English: Choose a data file first: its rows make the envelopes
    throw std::runtime_error(
        tr("Сначала выберите файл данных: по его строкам делаются конверты").toStdString());
  if (!data_->checked())
    //: English: The rows are still being checked; try again in a moment
    throw std::runtime_error(tr("Строки ещё проверяются, попробуйте чуть позже").toStdString());
  if (data_->goodRowCount() == 0)
    //: English: No row of the data can be merged
    throw std::runtime_error(tr("Ни одну строку данных нельзя объединить").toStdString());
}

void TMailMergeDialog::showRow(int row) {
  if (!data_ || row < 1 || static_cast<std::size_t>(row) > data_->rowCount()) return;
  // Set before the merge, so a row that cannot be merged still becomes the current one and
  // stepping can go on past it.
  row_ = row;
  TMailMerge::TResult merged;
  try {
    // Two kinds of failure are kept apart: an exception means the data can no longer be read and
    // closes it, while errors in the result concern this row alone and are shown as its status.
    merged = data_->row(static_cast<std::size_t>(row));
  } catch (...) {
    return showDataError(ErrorBoxText(std::current_exception()));
  }
  if (merged.errors.empty()) {
    // Kept in a member because showMerged_ receives a pointer, which has to stay valid after this
    // method returns.
    merged_ = std::move(merged);
    rowStatus_->clear();
    showMerged_(&merged_);
  } else {
    QStringList reasons;
    for (const std::string& reason : merged.errors) reasons << QString::fromStdString(reason);
    rowStatus_->setText(reasons.join(QLatin1Char('\n')));
    showMerged_(nullptr);
  }
  showCounts();
}

bool TMailMergeDialog::runRows(const QString& label,
                               const std::function<void(const TMailMerge::TResult&)>& page) {
  QProgressDialog progress(label, QString(), 0, AsCount(data_->goodRowCount()), this);
  progress.setObjectName(QStringLiteral("MergeProgress"));
  progress.setWindowTitle(windowTitle());
  //: English: Cancel
  auto* cancel = new QPushButton(tr("Отмена"), &progress);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  progress.setCancelButton(cancel);
  // The dialog would otherwise reset and hide itself on reaching its maximum; here the slice that
  // finds no further row ends it with accept.
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setMinimumDuration(0);

  // Row 0 marks the end, as rows count from 1. With rows 1 to 5 and row 3 faulty, the loop takes
  // 1, 2, 4 and 5, then gets 0 with done at 4.
  std::size_t row = data_->nextGoodRow(0);
  int done = 0;
  bool cancelled = false;
  bool busy = false;
  // An exception must not pass through Qt's event loop, so the slice stores it, closes the dialog,
  // and it is thrown again once the modal loop has returned.
  std::exception_ptr failure;
  QTimer slices;
  slices.setInterval(0);
  connect(&progress, &QProgressDialog::canceled, &slices, [&] {
    cancelled = true;
    slices.stop();
  });
  connect(&slices, &QTimer::timeout, &progress, [&] {
    // Showing the progress lets events in, this timer's among them.
    if (busy) return;
    busy = true;
    try {
      QElapsedTimer slice;
      slice.start();
      for (; !cancelled && row != 0 && slice.elapsed() < SliceMs; row = data_->nextGoodRow(row)) {
        page(data_->output(row));
        ++done;
      }
      if (!cancelled) progress.setValue(done);
      // cancelled is tested again because setValue can let the click on Cancel in.
      if (!cancelled && row == 0) {
        slices.stop();
        progress.accept();
      }
    } catch (...) {
      failure = std::current_exception();
      slices.stop();
      progress.reject();
    }
    busy = false;
  });
  slices.start();
  tovrell::ExecModal(progress);
  slices.stop();
  if (failure) std::rethrow_exception(failure);
  // The row is tested as well as the flag: a dialog closed without the canceled signal, with rows
  // left, must not count as done.
  return !cancelled && row == 0;
}

void TMailMergeDialog::printAll() {
  requireRows();
  TPrintSetupDialog& setup = PrintSetupDialogOf(window_);
  if (!ConfirmPrintSetup(this, setup)) return;
  const std::unique_ptr<TPageJob> job = StartPrintJob(setup.printer(), setup.placement(), title_);
  // A job that is not finished prints nothing.
  //: English: Printing the envelopes…
  if (mergeInto(*job, tr("Печать конвертов…"), setup.quality())) job->finish();
}

void TMailMergeDialog::exportPdf() {
  // Comes before the file is asked for, so nobody picks a name for an export that has no rows.
  requireRows();
  if (!pdfDialog_.execute(this)) return;
  const QString file = pdfDialog_.fileName();
  TPageJob job(std::make_unique<TFileDestination>(ToPath(file), file.toStdString()),
               ExportPageOf(window_, title_));
  // Until it is finished the job holds the pages itself: a cancelled export
  // leaves nothing.
  //: English: Exporting the envelopes to PDF…
  if (mergeInto(job, tr("Экспорт конвертов в PDF…"), TPrintQuality::Sharp)) job.finish();
}

bool TMailMergeDialog::mergeInto(TPageJob& job, const QString& label, TPrintQuality quality) {
  // Fetched once and used for all pages, since only blocks and texts differ from row to row. The
  // page document is likewise reused, with its Blocks replaced each time.
  const QImage picture = ShownPicture(doc_);
  TDocument page;
  return runRows(label, [&](const TMailMerge::TResult& merged) {
    page.Blocks = merged.blocks;
    job.addEnvelope(page, EnvelopeTextsOfUtf8(merged.texts), picture, quality);
  });
}

}  // namespace tovrell
