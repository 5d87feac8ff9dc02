#include "SkinControls.h"

#include "BlockText.h"
#include "CodePage.h"
#include "Document.h"
#include "Skin.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionSlider>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTextBlock>
#include <QToolTip>

namespace tovrell {

void SetTag(QObject* control, int tag) { control->setProperty("Tag", tag); }

int TagOf(const QObject* control) { return control ? control->property("Tag").toInt() : 0; }

TSkinSpeedButton::TSkinSpeedButton(QWidget* parent) : QToolButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TSkinSpeedButton::setRepeating(bool repeating) {
  // QAbstractButton already repeats only while the pointer is over the button
  // and clicks once more on release over it; only the timing needs setting.
  setAutoRepeat(repeating);
  setAutoRepeatDelay(100);
  setAutoRepeatInterval(100);
}

void TSkinSpeedButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  // Sixty-four buttons in a handful of sizes and states: each panel is drawn
  // through the style sheet once and copied after that.
  const qreal ratio = devicePixelRatio();
  const QString key = QStringLiteral("tovrell-panel-%1x%2-%3-%4")
                          .arg(option.rect.width())
                          .arg(option.rect.height())
                          .arg(static_cast<int>(option.state))
                          .arg(ratio);
  QPixmap panel;
  if (!QPixmapCache::find(key, &panel)) {
    panel = QPixmap(option.rect.size() * ratio);
    panel.setDevicePixelRatio(ratio);
    panel.fill(Qt::transparent);
    QPainter onPanel(&panel);
    QStyleOptionToolButton atOrigin = option;
    atOrigin.rect.moveTopLeft(QPoint(0, 0));
    style()->drawPrimitive(QStyle::PE_PanelButtonTool, &atOrigin, &onPanel, this);
    onPanel.end();
    QPixmapCache::insert(key, panel);
  }
  painter.drawPixmap(option.rect.topLeft(), panel);

  QRect area = contentArea();
  if (isDown()) area.translate(1, 1);
  const QSize glyph = iconSize();
  const QString caption = text();
  const int spacing = captionSpacing();
  const int captionWidth = caption.isEmpty() ? 0 : fontMetrics().horizontalAdvance(caption);
  const int x = area.x() + (area.width() - glyph.width() - spacing - captionWidth) / 2;
  const QPixmap pixmap =
      icon().pixmap(glyph, devicePixelRatio(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
  painter.drawPixmap(x, area.y() + (area.height() - glyph.height()) / 2, pixmap);
  if (!caption.isEmpty()) {
    painter.setPen(option.palette.color(QPalette::ButtonText));
    painter.drawText(QRect(x + glyph.width() + spacing, area.y(), captionWidth + 1, area.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, caption);
  }
}

bool TSkinSpeedButton::captionFits(const QFont& font) const {
  // Two pixels clear of the frame each side, and one more for a pressed
  // button's shift.
  constexpr int Margin = 2;
  const int caption = text().isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(text());
  return iconSize().width() + captionSpacing() + caption + 2 * Margin + 1 <= contentArea().width();
}

QValidator::State TBlockTextValidator::validate(QString& input, int&) const {
  return tovrell::EditorTextBytes(input.toStdString()) ? Acceptable : Invalid;
}

namespace {

bool Storable(std::u32string_view character) {
  const QByteArray utf8 =
      QString::fromUcs4(character.data(), static_cast<qsizetype>(character.size())).toUtf8();
  return tovrell::CanStoreInCp1251(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace

QStringList UnstorableCharacters(const QString& text) {
  QStringList left;
  for (const char32_t c : text.toUcs4()) {
    if (Storable(std::u32string_view(&c, 1))) continue;
    const QString character = QString::fromUcs4(&c, 1);
    if (!left.contains(character)) left.append(character);
  }
  return left;
}

QString StorablePart(const QString& text) {
  QString kept;
  for (const char32_t c : text.toUcs4())
    if (Storable(std::u32string_view(&c, 1))) kept += QString::fromUcs4(&c, 1);
  return kept;
}

void ShowUnstorableNote(QWidget* editor, const QStringList& left, bool pasted) {
  QStringList quoted;
  //: English: “%1”
  for (const QString& c : left) quoted << QCoreApplication::translate("tovrell::TSkinEdit", "«%1»").arg(c);
  const QString list = quoted.join(QStringLiteral(", "));
  const QString text =
      pasted
          //: English: %1 cannot be stored in a Tovrell document: the rest was pasted
          ? QCoreApplication::translate("tovrell::TSkinEdit",
                                        "%1 нельзя сохранить в документе Tovrell: вставлено остальное")
                .arg(list)
          //: English: %1 cannot be stored in a Tovrell document
          : QCoreApplication::translate("tovrell::TSkinEdit", "%1 нельзя сохранить в документе Tovrell")
                .arg(list);
  // Below the editor, where the eye is; it goes with the next key or click.
  QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), text, editor);
}

namespace {

// Beeps and names the characters of `typed` the document cannot store;
// true when there were any, and the input is then to be refused.
bool RefusedAsUnstorable(QWidget* editor, const QString& typed) {
  const QStringList left = UnstorableCharacters(typed);
  if (left.isEmpty()) return false;
  QApplication::beep();
  ShowUnstorableNote(editor, left, false);
  return true;
}

}  // namespace

TSkinEdit::TSkinEdit(QWidget* parent) : QLineEdit(parent) {
  // No maxLength: it would cut a long paste to fit; the validator refuses it whole.
  setValidator(new TBlockTextValidator(this));
}

void TSkinEdit::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Paste) {
    pasteStorable();
    event->accept();
    return;
  }
  if (RefusedAsUnstorable(this, event->text())) return event->accept();
  QLineEdit::keyPressEvent(event);
}

void TSkinEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (RefusedAsUnstorable(this, event->commitString())) return event->accept();
  QLineEdit::inputMethodEvent(event);
}

void TSkinEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
    disconnect(paste, &QAction::triggered, nullptr, nullptr);
    connect(paste, &QAction::triggered, this, &TSkinEdit::pasteStorable);
  }
  menu->popup(event->globalPos());
}

void TSkinEdit::pasteStorable() {
  if (isReadOnly()) return;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return;
  // One line, as QLineEdit's own paste makes it.
  QString text = data->text();
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  const QStringList left = UnstorableCharacters(text);
  // insert() goes through the validator: a paste that is too long for the
  // block is refused whole, as before.
  insert(StorablePart(text));
  if (!left.isEmpty()) ShowUnstorableNote(this, left, true);
}

TSkinMemo::TSkinMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(NoWrap);
  setWordWrapMode(QTextOption::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
}

void TSkinMemo::setScrollBar(QScrollBar* bar) {
  bar_ = bar;
  QScrollBar* own = verticalScrollBar();
  connect(own, &QScrollBar::rangeChanged, this, &TSkinMemo::syncScrollBar);
  connect(own, &QScrollBar::valueChanged, bar_, &QScrollBar::setValue);
  connect(bar_, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
  connect(this, &QPlainTextEdit::textChanged, this, &TSkinMemo::syncScrollBar);
  syncScrollBar();
}

void TSkinMemo::syncScrollBar() {
  if (!bar_) return;
  const QScrollBar* own = verticalScrollBar();
  bar_->setRange(own->minimum(), own->maximum());
  bar_->setPageStep(own->pageStep());
  bar_->setValue(own->value());
  // A plain text edit scrolls by lines, so a maximum above zero means more
  // lines than fit.
  bar_->setEnabled(own->maximum() > own->minimum());
}

void TSkinMemo::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  syncScrollBar();
}

QString TSkinMemo::editedText() const {
  // The raw text keeps every character as typed (a non-breaking space stays
  // one); only the line breaks are made plain.
  QString text = document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

std::optional<std::string> TSkinMemo::storedBytesFor(const QString& text) const {
  return tovrell::MemoTextBytes(stored_ ? stored_->view() : std::string_view(), text.toStdString());
}

bool TSkinMemo::acceptsInsertion(const QString& inserted) const {
  // Every kind of line break an insertion may carry becomes one break.
  QString added = inserted;
  added.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  added.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  added.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  added.replace(QChar::LineSeparator, QLatin1Char('\n'));
  const QTextCursor cursor = textCursor();
  const QString text = editedText();
  const QString result = text.left(cursor.selectionStart()) + added + text.mid(cursor.selectionEnd());
  return storedBytesFor(result).has_value();
}

void TSkinMemo::keyPressEvent(QKeyEvent* event) {
  QString inserted;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    inserted = QStringLiteral("\n");
  } else if (!event->text().isEmpty() && event->text().front().isPrint() &&
             !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
    inserted = event->text();
  }
  if (!inserted.isEmpty() && !acceptsInsertion(inserted)) {
    // Too long, or not storable, which is said.
    if (!RefusedAsUnstorable(this, inserted)) QApplication::beep();
    return event->accept();
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TSkinMemo::inputMethodEvent(QInputMethodEvent* event) {
  if (!event->commitString().isEmpty() && !acceptsInsertion(event->commitString())) {
    if (!RefusedAsUnstorable(this, event->commitString())) QApplication::beep();
    return event->accept();
  }
  QPlainTextEdit::inputMethodEvent(event);
}

void TSkinMemo::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return QPlainTextEdit::insertFromMimeData(source);
  // What the document can store goes in; what it cannot is said.
  const QStringList left = UnstorableCharacters(source->text());
  const QString kept = StorablePart(source->text());
  if (!acceptsInsertion(kept)) {
    QApplication::beep();
    return;
  }
  insertPlainText(kept);
  if (!left.isEmpty()) ShowUnstorableNote(this, left, true);
}

TSkinScrollBar::TSkinScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
    // The page step sizes the thumb; a click in the trough moves by LargeChange.
    if (action == SliderPageStepAdd) setSliderPosition(value() + largeChange_);
    if (action == SliderPageStepSub) setSliderPosition(value() - largeChange_);
  });
}

void TSkinScrollBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  QStyleOptionSlider option;
  initStyleOption(&option);
  QPainter painter(this);
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  for (const auto& [control, glyph] : {std::pair{QStyle::SC_ScrollBarSubLine, "arrow-up"},
                                       std::pair{QStyle::SC_ScrollBarAddLine, "arrow-down"}})
    Glyph(QString::fromLatin1(glyph))
        .paint(&painter, style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this),
               Qt::AlignCenter, mode);
}

void TSkinScrollBar::setTableRange(int min, int max, int pageSize, int smallChange, int largeChange) {
  tableMax_ = max;
  largeChange_ = largeChange;
  setRange(min, std::max(min, max - pageSize + 1));
  setPageStep(pageSize);
  setSingleStep(smallChange);
}

TSkinScrollBox::TSkinScrollBox(QWidget* parent) : QScrollArea(parent) {
  setFocusPolicy(Qt::NoFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(false);
  setFrameShape(QFrame::Box);
  setLineWidth(1);
  verticalScrollBar()->setSingleStep(20);
}

void TSkinScrollBox::setScrollBar(QScrollBar* bar) {
  QScrollBar* own = verticalScrollBar();
  connect(own, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
  connect(bar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
}

void TSkinScrollBox::setContent(QWidget* content) {
  setWidget(content);
  content->installEventFilter(this);
}

bool TSkinScrollBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget() && event->type() == QEvent::Wheel) {
    QApplication::sendEvent(verticalScrollBar(), event);
    return true;
  }
  return QScrollArea::eventFilter(watched, event);
}

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {
  // The preview covers all of itself, so nothing needs erasing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void TPaintBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (OnPaint) OnPaint(painter);
}

}  // namespace tovrell
