#pragma once
// The print preview of the window menu: the page a print makes on the
// current printer, paper and placement, drawn by the same code as the print.

#include <QDialog>
#include <QImage>

namespace tovrell {

class TPrintPreviewDialog : public QDialog {
  Q_OBJECT
 public:
  // `page`: the whole sheet at PreviewResolution; `description` says which
  // printer and paper it is.
  TPrintPreviewDialog(const QImage& page, const QString& description, QWidget* parent);

  // Fine enough that the envelope is never drawn smaller than its print
  // image on common paper, where single-pixel lines would be lost.
  static constexpr int PreviewResolution = 150;

  const QImage& page() const { return page_; }

 private:
  QImage page_;
};

}  // namespace tovrell
