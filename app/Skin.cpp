/*
 * Gives the application its dark look and supplies its icons. ApplySkin sets the style, palette,
 * font and style sheet on the running application. Glyph and ProgramIcon build icons from raw
 * pixel resources, both through ResourcePixels, which checks the size header and yields a null
 * pixmap for anything that does not fit; the callers skip such pixmaps, so a bad resource gives an
 * icon with fewer images, or none, instead of an error. Glyph also shares a cache across calls,
 * which is emptied when the application object goes away.
 */
#include "Skin.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QResource>
#include <QPixmap>
#include <QPalette>
#include <QStyleFactory>

#include <cstring>

namespace tovrell {

namespace {

// Covers what the style draws from the palette rather than from the style sheet. Several colours
// appear in both places as separate literals, such as the window's 2b2e33, so a change of shade
// has to be made in both.
QPalette DarkPalette() {
  QPalette palette;
  const QColor window(0x2b, 0x2e, 0x33);
  const QColor base(0x1c, 0x1e, 0x22);
  const QColor text(0xe4, 0xe6, 0xea);
  const QColor button(0x3a, 0x3e, 0x45);
  const QColor highlight(0x3d, 0x7b, 0xd9);
  const QColor disabledText(0x7a, 0x7e, 0x86);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::ToolTipBase, base);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, disabledText);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, button);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Highlight, highlight);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, highlight.lighter(130));
  // The bevel shades are derived from the button colour by percentage, so they follow it when it
  // changes. Its brightest channel is 69: lighter(150) brings that to about 103, darker(130) to
  // about 53 and darker(180) to about 38.
  palette.setColor(QPalette::Light, button.lighter(150));
  palette.setColor(QPalette::Midlight, button.lighter(120));
  palette.setColor(QPalette::Mid, button.darker(130));
  palette.setColor(QPalette::Dark, button.darker(180));
  palette.setColor(QPalette::Shadow, Qt::black);
  // The calls above name no colour group and so set the disabled colours too. These overrides must
  // come after them, or they would be overwritten.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, disabledText);
  palette.setColor(QPalette::Disabled, QPalette::Button, window);
  return palette;
}

// The window's own scroll bars draw their arrows from the glyphs themselves
// (TSkinScrollBar); images named here are read through every image plugin,
// which only the dialogs' scroll bars pay for, when they first show.
const char* const StyleSheet = R"(
QWidget#ClientArea { background: #2b2e33; }
QWidget#bsBusinessSkinForm1 {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #34506f, stop:1 #22354c);
  border-bottom: 1px solid #14202e;
}
QLabel#CaptionTitle { color: #f2f5f8; font-weight: bold; padding-left: 2px; }
QWidget#bsBusinessSkinForm1 QToolButton {
  background: transparent; border: 1px solid transparent; border-radius: 3px; padding: 0;
}
QWidget#bsBusinessSkinForm1 QToolButton:hover { background: #4a6a8f; border-color: #6d8db2; }
QWidget#bsBusinessSkinForm1 QToolButton:pressed { background: #1b2b3d; }
QWidget#bsBusinessSkinForm1 QToolButton#CloseButton:hover { background: #b03a3a; border-color: #d05a5a; }

TSkinSpeedButton {
  color: #e4e6ea;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a4f57, stop:1 #363a41);
  border: 1px solid #1d2024; border-radius: 3px; padding: 1px;
}
TSkinSpeedButton:hover {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5a616b, stop:1 #424750);
  border-color: #6d8db2;
}
TSkinSpeedButton:pressed {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #26292e, stop:1 #32363c);
  border-color: #3d7bd9;
}

QGroupBox {
  color: #c9d6e6; border: 1px solid #474c54; border-radius: 4px;
  margin-top: 7px; padding-top: 0;
}
QGroupBox::title {
  subcontrol-origin: margin; subcontrol-position: top left; left: 8px; padding: 0 3px;
  font-weight: bold;
}

QLineEdit, QPlainTextEdit, QTextEdit, QComboBox {
  color: #eceef1; background: #1c1e22; border: 1px solid #4b5058; border-radius: 2px;
  selection-background-color: #3d7bd9; selection-color: white;
}
QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border-color: #3d7bd9; }
QCheckBox::indicator {
  width: 12px; height: 12px; border: 1px solid #7a8089; border-radius: 2px; background: #1c1e22;
}
QCheckBox::indicator:hover { border-color: #6d8db2; }
QCheckBox::indicator:checked { background: #3d7bd9; border-color: #3d7bd9; image: url(:/glyphs/check.png); }
QLineEdit { padding: 0 3px; }

QScrollArea#bsSkinScrollBox1 { background: #1c1e22; border: 1px solid #4b5058; }

QScrollBar:vertical {
  background: #23262b; border: 1px solid #3a3e45; width: 19px; margin: 17px 0 17px 0;
}
QScrollBar::handle:vertical {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #5a616b, stop:1 #474c55);
  border: 1px solid #1d2024; border-radius: 3px; min-height: 16px;
}
QScrollBar::handle:vertical:hover { background: #6a727d; }
QScrollBar::handle:vertical:disabled { background: transparent; border: none; }
QScrollBar::sub-line:vertical, QScrollBar::add-line:vertical {
  background: #3a3e45; border: 1px solid #1d2024; height: 16px; subcontrol-origin: margin;
}
QScrollBar::sub-line:vertical { subcontrol-position: top; }
QScrollBar::add-line:vertical { subcontrol-position: bottom; }
QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical { width: 9px; height: 6px; }
QDialog QScrollBar::up-arrow:vertical { image: url(:/glyphs/arrow-up.png); }
QDialog QScrollBar::down-arrow:vertical { image: url(:/glyphs/arrow-down.png); }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }

QMenu { background: #2f3338; color: #e4e6ea; border: 1px solid #4b5058; }
QMenu::item { padding: 4px 24px 4px 20px; }
QMenu::item:selected { background: #3d7bd9; color: white; }
QMenu::item:disabled { color: #7a7e86; }
QMenu::separator { height: 1px; background: #4b5058; margin: 3px 6px; }

QDialog, QMessageBox { background: #2b2e33; }
QPushButton {
  color: #e4e6ea; min-width: 72px; padding: 3px 10px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a4f57, stop:1 #363a41);
  border: 1px solid #1d2024; border-radius: 3px;
}
QPushButton:hover { border-color: #6d8db2; }
QPushButton:pressed { background: #26292e; }
QPushButton:default { border-color: #3d7bd9; }
QToolTip { color: #e4e6ea; background: #1c1e22; border: 1px solid #4b5058; }
)";

// The sizes the program's icon is drawn at (app/CMakeLists.txt).
constexpr int ProgramIconSizes[] = {16, 24, 32, 48, 64};

// Pixels of the resources as the build drew them (RenderGlyphs.cpp), taken
// where they lie: nothing to decode, and no image plugin is asked about them.
QPixmap ResourcePixels(const QString& path, int scale = 1) {
  const QResource resource(path);
  // A path that does not exist has size 0 and ends here as well. Compressed data is refused
  // because data() would return the packed bytes, not pixels.
  if (resource.compressionAlgorithm() != QResource::NoCompression || resource.size() < 8) return {};
  quint32 size[2];
  // Copied out rather than read through a cast pointer, since resource data need not be aligned
  // for 32-bit access.
  std::memcpy(size, resource.data(), sizeof size);
  // The header must account for every byte: a 16 by 16 image takes 8 + 16 * 16 * 4 = 1032.
  // Widening the first factor to 64 bits keeps a large width and height from wrapping round to a
  // size that happens to match.
  if (resource.size() != 8 + qint64{size[0]} * size[1] * 4) return {};
  // This QImage constructor wraps the bytes without copying them, so they have to stay in place
  // while the image is in use. It also expects each row to start on a 32-bit boundary, which
  // 4-byte pixels ensure.
  QPixmap pixmap = QPixmap::fromImage(QImage(resource.data() + 8, static_cast<int>(size[0]),
                                             static_cast<int>(size[1]), QImage::Format_ARGB32_Premultiplied));
  // With a scale of 2, a pixmap 32 pixels wide is laid out as 16, so QIcon can treat it as the
  // sharper form of the same glyph.
  pixmap.setDevicePixelRatio(scale);
  return pixmap;
}

// The glyph `name` drawn at `scale` times its size.
QPixmap GlyphPixmap(const QString& name, int scale) {
  return ResourcePixels(
      QStringLiteral(":/glyphs/%1%2.argb").arg(name, scale == 1 ? QString() : QStringLiteral("@2x")), scale);
}

}  // namespace

void ApplySkin(QApplication& app) {
  // The application takes ownership of the style. If Fusion cannot be created, the current style
  // stays and the rest of the skin is still applied.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  app.setPalette(DarkPalette());
  // The layout is drawn for a window font 13 pixels high; editors and the
  // memo use a plain sans face.
  QFont font(QStringLiteral("Liberation Sans"));
  // Set in pixels, not points, so the text keeps its proportion to a layout that is itself
  // measured in pixels.
  font.setPixelSize(12);
  app.setFont(font);
  // fromLatin1 maps each byte to one character, so the sheet has to stay plain ASCII; a UTF-8
  // character in it would come out garbled.
  app.setStyleSheet(QString::fromLatin1(StyleSheet));
}

QIcon Glyph(const QString& name) {
  // Loaded once: sixty buttons share eighteen glyphs. Released with the
  // application, whose pixmaps they hold.
  static QHash<QString, QIcon> loaded;
  // The initialiser of a static runs once, on the first call, so the clean-up is registered a
  // single time. Pixmaps must not outlive the application object, and the hash, being static,
  // otherwise would.
  static const bool released = [] {
    qAddPostRoutine([] { loaded.clear(); });
    return true;
  }();
  (void)released;
  auto it = loaded.find(name);
  // The icon is stored even when neither scale loaded, so an unknown name costs one failed lookup
  // and then keeps returning the same empty icon.
  if (it == loaded.end()) {
    QIcon icon;
    for (const int scale : {1, 2})
      if (QPixmap pixmap = GlyphPixmap(name, scale); !pixmap.isNull()) icon.addPixmap(pixmap);
    it = loaded.insert(name, icon);
  }
  // Returned by value, which is cheap as QIcon shares its data, and leaves the caller independent
  // of later changes to the hash.
  return *it;
}

QIcon ProgramIcon() {
  QIcon icon;
  // Each size is added as its own image at scale 1, letting QIcon pick the one nearest to what is
  // asked for. Nothing is cached here, so each call builds the icon anew.
  for (const int size : ProgramIconSizes)
    if (QPixmap pixmap = ResourcePixels(QStringLiteral(":/icons/tovrell-%1.argb").arg(size));
        !pixmap.isNull())
      icon.addPixmap(pixmap);
  return icon;
}

}  // namespace tovrell
