#include "PrintPreviewDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tovrell {

TPrintPreviewDialog::TPrintPreviewDialog(const QImage& page, const QString& description, QWidget* parent)
    : QDialog(parent), page_(page) {
  setObjectName(QStringLiteral("PrintPreviewDialog"));
  //: English: Print preview
  setWindowTitle(tr("Предварительный просмотр"));
  setModal(true);

  // The whole sheet in at most three quarters of the screen's height; smooth,
  // so thin lines stay visible when the sheet is shown smaller.
  const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  const int height = std::min(page.height(), screen ? screen->availableGeometry().height() * 3 / 4 : 800);
  auto* sheet = new QLabel(this);
  sheet->setObjectName(QStringLiteral("pagePreview"));
  sheet->setFrameShape(QFrame::Box);
  sheet->setPixmap(QPixmap::fromImage(page.scaledToHeight(height, Qt::SmoothTransformation)));
  auto* about = new QLabel(description, this);
  about->setObjectName(QStringLiteral("pageDescription"));
  //: English: Close
  auto* close = new QPushButton(tr("Закрыть"), this);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(about, 1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(sheet, 0, Qt::AlignHCenter);
  layout->addLayout(buttons);
}

}  // namespace tovrell
