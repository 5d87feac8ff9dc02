/*
 * Gives a window its own title bar: a window menu, the title, buttons to minimise, roll up and
 * close, and dragging by the bar. Buttons, menu entries and shortcuts lead to the same few actions
 * on window_, and rolling up hides client_ so that only the bar remains. rolledUp_ decides the
 * window's height, the look of the roll-up button and which menu entries are enabled, so it
 * changes only through setRolledUp.
 */
#include "SkinForm.h"

#include "Skin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyleOption>
#include <QToolButton>
#include <QWindow>

namespace tovrell {

TSkinCaptionBar::TSkinCaptionBar(QWidget* window, QWidget* client)
    : QWidget(window), window_(window), client_(client) {
  setObjectName(QStringLiteral("bsBusinessSkinForm1"));
  // Lets the style sheet give this plain widget a background; paintEvent below does the drawing.
  setAttribute(Qt::WA_StyledBackground);
  setFixedHeight(Height);

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("WindowMenu"));
  restoreAction_ = menu_->addAction(tr("Restore"), this, &TSkinCaptionBar::restore);
  minimiseAction_ = menu_->addAction(tr("Minimise"), this, &TSkinCaptionBar::minimise);
  rollUpAction_ = menu_->addAction(tr("Roll up"), this, [this] { setRolledUp(true); });
  // Kept as the place before which addCommand inserts, so that Close stays last.
  closeSeparator_ = menu_->addSeparator();
  // The key is only named here: the window's own shortcut below does the closing.
  closeAction_ = menu_->addAction(tr("Close\tAlt+F4"), window_, &QWidget::close);
  connect(menu_, &QMenu::aboutToShow, this, &TSkinCaptionBar::updateMenu);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  menuButton_ = makeButton("WindowMenuButton", QStringLiteral("window-menu"), tr("Window menu"));
  connect(menuButton_, &QToolButton::clicked, this, &TSkinCaptionBar::showWindowMenu);
  layout->addWidget(menuButton_);
  title_ = new QLabel(window_->windowTitle(), this);
  title_->setObjectName(QStringLiteral("CaptionTitle"));
  // Presses on the title reach the bar itself, so the window can be dragged by its title too.
  title_->setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(window_, &QWidget::windowTitleChanged, title_, &QLabel::setText);
  layout->addWidget(title_, 1);
  auto* minimiseButton = makeButton("MinimiseButton", QStringLiteral("caption-minimise"), tr("Minimise"));
  connect(minimiseButton, &QToolButton::clicked, this, &TSkinCaptionBar::minimise);
  layout->addWidget(minimiseButton);
  rollUpButton_ = makeButton("RollUpButton", QStringLiteral("caption-rollup"), tr("Roll up"));
  connect(rollUpButton_, &QToolButton::clicked, this, [this] { setRolledUp(!rolledUp_); });
  layout->addWidget(rollUpButton_);
  auto* closeButton = makeButton("CloseButton", QStringLiteral("caption-close"), tr("Close"));
  connect(closeButton, &QToolButton::clicked, window_, &QWidget::close);
  layout->addWidget(closeButton);

  // Window-wide keys of a frame: Alt+Space opens the window menu, Alt+F4 closes.
  auto* menuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), window_);
  connect(menuKey, &QShortcut::activated, this, &TSkinCaptionBar::showWindowMenu);
  auto* closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), window_);
  connect(closeKey, &QShortcut::activated, window_, &QWidget::close);
}

QToolButton* TSkinCaptionBar::makeButton(const char* name, const QString& glyph, const QString& tip) {
  auto* button = new QToolButton(this);
  button->setObjectName(QString::fromLatin1(name));
  // A click on the bar leaves the keyboard focus in the control being edited.
  button->setFocusPolicy(Qt::NoFocus);
  button->setIcon(Glyph(glyph));
  button->setIconSize(QSize(14, 14));
  button->setFixedSize(20, 20);
  button->setToolTip(tip);
  // The button shows only an icon, so the tip also serves as its name for screen readers.
  button->setAccessibleName(tip);
  return button;
}

// The first call adds a separator, giving Restore, Minimise, Roll up, a line, the command, a line,
// Close; later commands follow in order of calling. The menu owns the action, and the caller
// connects it.
QAction* TSkinCaptionBar::addCommand(const QString& text, const char* name) {
  // The window's commands make a group of their own between the frame's.
  if (!hasCommands_) menu_->insertSeparator(closeSeparator_);
  hasCommands_ = true;
  auto* action = new QAction(text, menu_);
  action->setObjectName(QString::fromLatin1(name));
  menu_->insertAction(closeSeparator_, action);
  return action;
}

// Runs just before the menu opens, so the entries match the window's state at that moment. A
// rolled-up window, for example, offers Restore and Minimise but not Roll up.
void TSkinCaptionBar::updateMenu() {
  const bool minimised = window_->isMinimized();
  restoreAction_->setEnabled(rolledUp_ || minimised);
  minimiseAction_->setEnabled(!minimised);
  rollUpAction_->setEnabled(!rolledUp_ && !minimised);
}

void TSkinCaptionBar::setRolledUp(bool rolledUp) {
  if (rolledUp == rolledUp_) return;
  rolledUp_ = rolledUp;
  const int width = window_->width();
  client_->setVisible(!rolledUp);
  // The way back relies on the hidden client keeping its height: a client 400 high shrinks the
  // window to Height and later brings it back to Height + 400. The fixed size also keeps the
  // window from being resized by its edges.
  window_->setFixedSize(width, rolledUp ? Height : Height + client_->height());
  rollUpButton_->setIcon(
      Glyph(rolledUp ? QStringLiteral("caption-rolldown") : QStringLiteral("caption-rollup")));
  // The tip and the accessible name change with the icon, as they tell what the next click does.
  rollUpButton_->setToolTip(rolledUp ? tr("Restore") : tr("Roll up"));
  rollUpButton_->setAccessibleName(rollUpButton_->toolTip());
}

// Undoes both states at once: a window minimised while rolled up comes back at full height.
void TSkinCaptionBar::restore() {
  if (window_->isMinimized()) window_->showNormal();
  setRolledUp(false);
}

void TSkinCaptionBar::minimise() { window_->showMinimized(); }

void TSkinCaptionBar::showWindowMenu() { menu_->popup(mapToGlobal(QPoint(0, height()))); }

// dragging_ is set only when the system move could not start; otherwise the window manager handles
// the drag and mouseMoveEvent has nothing to do.
void TSkinCaptionBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // Let the window manager move the window where it can; without one
  // (a bare X server) the window follows the pointer itself.
  if (QWindow* handle = window_->windowHandle(); handle && handle->startSystemMove()) return;
  dragging_ = true;
  // Holds the grabbed point still under the pointer. With the frame at (300, 200) and a press at
  // (310, 205) the offset is (10, 5), so a pointer at (350, 225) puts the window at (340, 220).
  dragOffset_ = event->globalPosition().toPoint() - window_->frameGeometry().topLeft();
}

void TSkinCaptionBar::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) window_->move(event->globalPosition().toPoint() - dragOffset_);
}

void TSkinCaptionBar::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

// A QWidget subclass gets its style sheet background only if it draws PE_Widget itself.
void TSkinCaptionBar::paintEvent(QPaintEvent*) {
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

}  // namespace tovrell
