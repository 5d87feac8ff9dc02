#pragma once
// The window menu's template dialogs: the gallery "New from template" picks
// a template from, and the name "Save as template" asks for.

#include "Templates.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tovrell {

// "TemplateGallery": the templates as thumbnails with their titles in the
// list "templateList" (the first one chosen), "okButton" and
// "cancelButton"; Enter or a double-click on a template takes it. The
// thumbnails are drawn once the gallery is open.
class TTemplateGallery : public QDialog {
  Q_OBJECT
 public:
  // The thumbnails' size: the envelope fits a square this large.
  static constexpr int ThumbnailSize = 192;

  TTemplateGallery(const QList<TTemplate>& templates, QWidget* parent);

  // The file of the template chosen; empty when none is.
  QString chosenPath() const;

  // Every template shows its own thumbnail, where until then it showed a
  // blank one.
  bool thumbnailsDrawn() const;

 private:
  void drawNextThumbnail();

  QListWidget* list_ = nullptr;
  QPushButton* ok_ = nullptr;
  qreal ratio_ = 1;
  int drawn_ = 0;
};

// "TemplateNameDialog": the name in "templateNameEdit", why it cannot be
// used in "templateNameNote", and "okButton", which only takes a name that
// can be used, and "cancelButton".
class TTemplateNameDialog : public QDialog {
  Q_OBJECT
 public:
  // Opens with `proposed` in the name box.
  TTemplateNameDialog(const QString& proposed, QWidget* parent);

  // The name typed, without the spaces around it.
  QString name() const;

 private:
  void check();

  QLineEdit* edit_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// Asks over `parent` whether the user's template `name` is to be replaced
// (the box "ReplaceTemplateBox", buttons "replaceButton" and "cancelButton");
// true to replace it.
bool AskReplaceTemplate(QWidget* parent, const QString& name);

}  // namespace tovrell
