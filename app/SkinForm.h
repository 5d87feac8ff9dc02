#pragma once
// Our own window frame: a caption bar with the title, the window menu at its
// left end, and minimise, roll-up and close buttons; the window is dragged by
// the caption and keeps its size. Roll-up shrinks the window to the caption
// bar and back.

#include <QWidget>

class QLabel;
class QMenu;
class QAction;
class QToolButton;

namespace tovrell {

class TSkinCaptionBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int Height = 24;

  // `client` is the area below the bar, hidden while the window is rolled up.
  TSkinCaptionBar(QWidget* window, QWidget* client);

  bool rolledUp() const { return rolledUp_; }
  void setRolledUp(bool rolledUp);
  void restore();
  void minimise();
  QMenu* windowMenu() const { return menu_; }
  // A command of the window's own, added to the window menu above Close,
  // after the commands added before; `name` is the action's object name.
  QAction* addCommand(const QString& text, const char* name);
  void showWindowMenu();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QToolButton* makeButton(const char* name, const QString& glyph, const QString& tip);
  void updateMenu();

  QWidget* window_ = nullptr;
  QWidget* client_ = nullptr;
  QLabel* title_ = nullptr;
  QToolButton* menuButton_ = nullptr;
  QToolButton* rollUpButton_ = nullptr;
  QMenu* menu_ = nullptr;
  QAction* restoreAction_ = nullptr;
  QAction* minimiseAction_ = nullptr;
  QAction* rollUpAction_ = nullptr;
  QAction* closeAction_ = nullptr;
  QAction* closeSeparator_ = nullptr;
  bool hasCommands_ = false;
  bool rolledUp_ = false;
  bool dragging_ = false;
  QPoint dragOffset_;
};

}  // namespace tovrell
