/*
 * Builds the gallery of templates, the prompt for a new template's name and the question before
 * one is replaced. Both dialogs wire their widgets in the constructor, and the caller runs them
 * modally, then reads the answer through chosenPath() or name(). The gallery stores each file's
 * path in its list item, which serves both the choice and the drawing of thumbnails, one row per
 * timer shot. The name prompt puts its text through TemplateNameFault() at each change and again
 * at the click on OK.
 */
#include "TemplateDialogs.h"

#include "Envelope.h"
#include "ModalDialog.h"
#include "OsPath.h"
#include "Thumbnail.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace tovrell {

namespace {

constexpr int PathRole = Qt::UserRole;

// The image is allocated in device pixels and then tagged with the ratio, so a 100 by 50 box at
// ratio 2 holds 200 by 100 pixels yet still lays out as 100 by 50. The fill is needed because a
// new QImage starts with undefined pixels.
QPixmap BlankThumbnail(QSize box, qreal ratio) {
  QImage image(box * ratio, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setDevicePixelRatio(ratio);
  return QPixmap::fromImage(image);
}

// A template's thumbnail, or a blank one where its file cannot be read: the
// gallery still lists it, and choosing it says what is wrong with it.
QPixmap ThumbnailOf(const QString& path, QSize box, qreal ratio) {
  // Device pixels again: 192 at a ratio of 1.5 asks for a drawing of 288.
  const int size = qRound(TTemplateGallery::ThumbnailSize * ratio);
  QImage image;
  try {
    image = RenderThumbnail(ToPath(path), size);
  } catch (const std::exception&) {
    return BlankThumbnail(box, ratio);
  }
  image.setDevicePixelRatio(ratio);
  return QPixmap::fromImage(image);
}

}  // namespace

TTemplateGallery::TTemplateGallery(const QList<TTemplate>& templates, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TemplateGallery"));
  //: English: New from template
  setWindowTitle(tr("Создать по образцу"));
  setModal(true);

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("templateList"));
  list_->setViewMode(QListView::IconMode);
  list_->setMovement(QListView::Static);
  list_->setResizeMode(QListView::Adjust);
  list_->setWrapping(true);
  list_->setWordWrap(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The envelope's outline is taller than wide: its thumbnail fits the square.
  const QSize icon = PreviewSurfaceSize.scaled(ThumbnailSize, ThumbnailSize, Qt::KeepAspectRatio);
  list_->setIconSize(icon);
  const int lineHeight = list_->fontMetrics().height();
  // Each cell is 192 + 24 = 216 wide, and leaves room under the icon for three lines of a wrapped
  // title.
  list_->setGridSize(QSize(ThumbnailSize + 24, icon.height() + 3 * lineHeight + 12));
  // Kept for the thumbnails drawn later, so that they match the blank ones in scale. Without a
  // parent the application's ratio stands in.
  ratio_ = parent ? parent->devicePixelRatioF() : qGuiApp->devicePixelRatio();
  const QIcon blank(BlankThumbnail(icon, ratio_));
  for (const TTemplate& shown : templates) {
    // Giving the list as parent appends the item and hands over its ownership. Rows therefore
    // follow the order of `templates`.
    auto* item = new QListWidgetItem(blank, shown.Title, list_);
    item->setData(PathRole, shown.Path);
    item->setToolTip(QDir::toNativeSeparators(shown.Path));
  }
  // A thumbnail takes a drawing of the whole envelope: the gallery opens at
  // once and draws them one at a time as the window has nothing else to do,
  // however many templates there are.
  QTimer::singleShot(0, this, &TTemplateGallery::drawNextThumbnail);
  if (list_->count() > 0) list_->setCurrentRow(0);
  // Four to a row, two rows in view; more scroll.
  list_->setMinimumSize(list_->gridSize().width() * 4 + 2 * list_->frameWidth() + 24,
                        list_->gridSize().height() * 2 + 2 * list_->frameWidth());

  //: English: OK
  ok_ = new QPushButton(tr("OK"), this);
  ok_->setObjectName(QStringLiteral("okButton"));
  ok_->setDefault(true);
  //: English: Cancel
  auto* cancel = new QPushButton(tr("Отмена"), this);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(buttons);

  const auto chosen = [this] { ok_->setEnabled(list_->currentItem() != nullptr); };
  // Called once by hand because the current row was set before the signal is connected. With no
  // templates this leaves OK disabled.
  chosen();
  connect(list_, &QListWidget::currentItemChanged, this, chosen);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  list_->setFocus();
}

// Counts rows attempted, so one left blank by an unreadable file counts too. An empty list is done
// from the start, 0 >= 0.
bool TTemplateGallery::thumbnailsDrawn() const { return drawn_ >= list_->count(); }

void TTemplateGallery::drawNextThumbnail() {
  if (thumbnailsDrawn()) return;
  // The counter moves on before the drawing, so no row is taken twice. With three templates the
  // shots take rows 0, 1 and 2, and the third sets no further timer.
  QListWidgetItem* item = list_->item(drawn_++);
  item->setIcon(QIcon(ThumbnailOf(item->data(PathRole).toString(), list_->iconSize(), ratio_)));
  if (!thumbnailsDrawn()) QTimer::singleShot(0, this, &TTemplateGallery::drawNextThumbnail);
}

QString TTemplateGallery::chosenPath() const {
  const QListWidgetItem* item = list_->currentItem();
  return item ? item->data(PathRole).toString() : QString();
}

TTemplateNameDialog::TTemplateNameDialog(const QString& proposed, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TemplateNameDialog"));
  //: English: Save as template
  setWindowTitle(tr("Сохранить как образец"));
  setModal(true);

  //: English: Template name:
  auto* label = new QLabel(tr("Имя образца:"), this);
  edit_ = new QLineEdit(proposed, this);
  edit_->setObjectName(QStringLiteral("templateNameEdit"));
  label->setBuddy(edit_);
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("templateNameNote"));
  note_->setWordWrap(true);

  //: English: OK
  ok_ = new QPushButton(tr("OK"), this);
  ok_->setObjectName(QStringLiteral("okButton"));
  ok_->setDefault(true);
  //: English: Cancel
  auto* cancel = new QPushButton(tr("Отмена"), this);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(edit_);
  layout->addWidget(note_);
  layout->addLayout(buttons);
  edit_->setMinimumWidth(edit_->fontMetrics().averageCharWidth() * 40);

  // The first check is made directly, since the proposed text was set before textChanged is
  // connected. It needs note_ and ok_ to exist already.
  check();
  connect(edit_, &QLineEdit::textChanged, this, &TTemplateNameDialog::check);
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (TemplateNameFault(name()) == TTemplateNameFault::None) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  edit_->selectAll();
  edit_->setFocus();
}

// The checks and the caller share this trimmed form: "  Letter " gives "Letter", and spaces alone
// count as an empty name.
QString TTemplateNameDialog::name() const { return edit_->text().trimmed(); }

void TTemplateNameDialog::check() {
  const TTemplateNameFault fault = TemplateNameFault(name());
  // An empty name still disables OK, although the note stays blank for it.
  ok_->setEnabled(fault == TTemplateNameFault::None);
  // Nothing typed yet is no fault to point out.
  note_->setText(fault == TTemplateNameFault::Empty ? QString() : TemplateNameFaultText(fault));
}

bool AskReplaceTemplate(QWidget* parent, const QString& name) {
  //: English: There is a template called “%1” already. Replace it?
  QMessageBox box(QMessageBox::Question, QStringLiteral("Tovrell"),
                  TTemplateNameDialog::tr("Образец «%1» уже есть. Заменить его?").arg(name),
                  QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("ReplaceTemplateBox"));
  //: English: Replace
  QPushButton* replace = box.addButton(TTemplateNameDialog::tr("Заменить"), QMessageBox::AcceptRole);
  replace->setObjectName(QStringLiteral("replaceButton"));
  //: English: Cancel
  QPushButton* cancel = box.addButton(TTemplateNameDialog::tr("Отмена"), QMessageBox::RejectRole);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  // Cancel answers both Enter and Escape, so replacing a file takes a deliberate choice.
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  ExecModal(box);
  // Any end other than the Replace button gives false, on which SaveAsTemplate() asks for a name
  // again with this one filled in.
  return box.clickedButton() == replace;
}

}  // namespace tovrell
