#pragma once
// The font dialog: face, character set, colour, size in points, the four
// styles and a sample. It edits a copy; Font changes only when confirmed.
// Its controls are made when it is first shown: listing the faces and
// loading the buttons' icons would otherwise delay the window's start.

#include "LiveFont.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace tovrell {

class TSkinFontDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TSkinFontDialog(QWidget* parent = nullptr);

  TFont Font;

  // Shows the dialog with a copy of Font; true and Font replaced when confirmed.
  bool Execute();

  // The font as the controls show it now (Font before the first showing).
  TFont editedFont() const;

  void accept() override;

 private:
  void build();
  void load(const TFont& font);
  void selectData(QComboBox* box, int value, const QString& otherText);
  void pickOtherColour();
  void updateSample();

  QComboBox* face_ = nullptr;
  QComboBox* charset_ = nullptr;
  QComboBox* color_ = nullptr;
  QSpinBox* size_ = nullptr;
  QCheckBox* bold_ = nullptr;
  QCheckBox* italic_ = nullptr;
  QCheckBox* underline_ = nullptr;
  QCheckBox* strikeOut_ = nullptr;
  QLabel* sample_ = nullptr;
  int lastColour_ = 0;
};

}  // namespace tovrell
