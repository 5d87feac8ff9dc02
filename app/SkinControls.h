#pragma once
// The skinned controls of the window: plain Qt widgets with the few habits the
// window relies on (a Tag, no focus for buttons and bars, refused input that a
// block could not store, scroll bars that live beside what they scroll).

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QValidator>

#include <functional>
#include <optional>
#include <string>

class QPainter;

namespace tovrell {

struct TShortString;

// Every control that edits a block carries the block's number as "Tag".
void SetTag(QObject* control, int tag);
int TagOf(const QObject* control);

// A button that acts when released over it; Up and Down repeat while held.
class TSkinSpeedButton : public QToolButton {
  Q_OBJECT
 public:
  explicit TSkinSpeedButton(QWidget* parent = nullptr);
  // Nothing at the press, a step 100 ms after it and every 100 ms while held
  // over the button, one more on release over it.
  void setRepeating(bool repeating);

  // True when glyph and caption, drawn in `font`, leave a margin inside the
  // button's frame on either side.
  bool captionFits(const QFont& font) const;

 protected:
  // Glyph and caption drawn side by side with tight margins, so the captions
  // fit the narrow buttons of the layout.
  void paintEvent(QPaintEvent* event) override;

 private:
  // The area inside the frame, and the gap between glyph and caption.
  QRect contentArea() const { return rect().adjusted(2, 2, -2, -2); }
  int captionSpacing() const { return text().isEmpty() ? 0 : 2; }
};

// Refuses any edit whose result a block could not store.
class TBlockTextValidator : public QValidator {
  Q_OBJECT
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// The characters of `text` a document cannot store (Windows-1251 has no
// place for them), each once, in the order they first appear.
QStringList UnstorableCharacters(const QString& text);
// `text` without them.
QString StorablePart(const QString& text);
// Says at `editor`, in a note beside it, that `left` could not be stored:
// what was typed was refused, or (`pasted`) the rest of a paste went in.
void ShowUnstorableNote(QWidget* editor, const QStringList& left, bool pasted);

class TSkinEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TSkinEdit(QWidget* parent = nullptr);

 protected:
  // A character the document cannot store is refused with a note, never
  // dropped silently; a paste keeps the rest.
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  // Its Paste pastes as Ctrl+V does.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void pasteStorable();
};

// Without word wrap; its vertical scroll bar is a separate control beside it.
class TSkinMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TSkinMemo(QWidget* parent = nullptr);
  void setScrollBar(QScrollBar* bar);
  QScrollBar* scrollBar() const { return bar_; }
  // The block text the memo edits: its stored bytes decide what an edit
  // stores (see MemoTextBytes). Without one the memo counts as empty.
  void setStoredText(const TShortString* stored) { stored_ = stored; }
  // The memo's text with '\n' between lines and every other character as it is.
  QString editedText() const;
  // The bytes the block stores once the memo reads `text`, or nothing when
  // the block could not keep them whole.
  std::optional<std::string> storedBytesFor(const QString& text) const;
  // True when typing or pasting `inserted` over the selection keeps the text storable.
  bool acceptsInsertion(const QString& inserted) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void syncScrollBar();
  QScrollBar* bar_ = nullptr;
  const TShortString* stored_ = nullptr;
};

// A scroll bar with the settings of the window's tables: positions Min..Max
// of which PageSize are visible at once, SmallChange per arrow click and
// LargeChange per click in the trough.
class TSkinScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  explicit TSkinScrollBar(QWidget* parent = nullptr);
  void setTableRange(int min, int max, int pageSize, int smallChange, int largeChange);
  int tableMax() const { return tableMax_; }
  int largeChange() const { return largeChange_; }

 protected:
  // Its arrows are drawn from the glyphs here: as a style sheet's images they
  // would be read through every image plugin before the window's first paint.
  void paintEvent(QPaintEvent* event) override;

 private:
  int tableMax_ = 100;
  int largeChange_ = 1;
};

// Holds the preview; its own scroll bars stay hidden and the separate bar
// (and the mouse wheel) scroll it.
class TSkinScrollBox : public QScrollArea {
  Q_OBJECT
 public:
  explicit TSkinScrollBox(QWidget* parent = nullptr);
  void setScrollBar(QScrollBar* bar);
  // Holds `content`; a wheel turn anywhere over it scrolls the box.
  void setContent(QWidget* content);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Paints through a callback and covers every pixel itself.
class TPaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit TPaintBox(QWidget* parent = nullptr);
  std::function<void(QPainter&)> OnPaint;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tovrell
