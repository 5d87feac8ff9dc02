#include "Templates.h"

#include "FileDialogs.h"

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include "RegisterFileTypeXdg.h"
#include "OsPath.h"
#define TOVRELL_XDG_TEMPLATES 1
#endif

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace tovrell {

namespace {

// The shipped templates, in the order the gallery shows them, by file name.
struct TShippedTitle {
  const char* name;
  const char* title;
};
const TShippedTitle ShippedTitles[] = {
    //: English: Russian Post envelope
    {"russian-post", QT_TRANSLATE_NOOP("tovrell::Templates", "Конверт Почты России")},
    //: English: Business letter
    {"business-letter", QT_TRANSLATE_NOOP("tovrell::Templates", "Деловое письмо")},
    //: English: Invitation
    {"invitation", QT_TRANSLATE_NOOP("tovrell::Templates", "Приглашение")},
    //: English: Greeting card
    {"greeting-card", QT_TRANSLATE_NOOP("tovrell::Templates", "Поздравительная открытка")},
};

// The longest name a file may have on the usual file systems, in bytes.
constexpr qsizetype MaxFileNameBytes = 255;

QString NameOf(const QFileInfo& file) { return file.completeBaseName(); }

// The templates in `folder`, by title.
QList<TTemplate> TemplatesIn(const QString& folder, bool shipped) {
  QList<TTemplate> found;
  if (folder.isEmpty()) return found;
  // Files only: a pipe or a device named like a template would stop the
  // gallery waiting for bytes.
  const QFileInfoList files =
      QDir(folder).entryInfoList({QStringLiteral("*.tvl")}, QDir::Files | QDir::Readable);
  for (const QFileInfo& file : files) {
    if (!file.isFile()) continue;
    found.append({NameOf(file), NameOf(file), QDir::cleanPath(file.absoluteFilePath()), shipped});
  }
  QCollator collator;
  collator.setNumericMode(true);
  std::sort(found.begin(), found.end(),
            [&](const TTemplate& a, const TTemplate& b) { return collator.compare(a.Title, b.Title) < 0; });
  return found;
}

bool IsControl(char32_t c) { return QChar::category(c) == QChar::Other_Control; }

}  // namespace

QString ShippedTemplateFolder(const QString& programFolder) {
  for (const QString& folder : {programFolder + QStringLiteral("/templates"),
                                programFolder + QStringLiteral("/" TOVRELL_TEMPLATES_FROM_BINDIR)})
    if (QFileInfo(folder).isDir()) return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  return {};
}

QString ShippedTemplateFolder() { return ShippedTemplateFolder(QCoreApplication::applicationDirPath()); }

QString UserTemplateFolder() {
#ifdef TOVRELL_XDG_TEMPLATES
  return FromPath(XdgFoldersFromEnvironment().DataHome / "tovrell" / "templates");
#else
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty()) throw std::runtime_error("Cannot find the home folder");
  return data + QStringLiteral("/tovrell/templates");
#endif
}

QList<TTemplate> AvailableTemplates() {
  QList<TTemplate> shipped = TemplatesIn(ShippedTemplateFolder(), true);
  QList<TTemplate> all;
  for (const TShippedTitle& known : ShippedTitles) {
    const auto it = std::find_if(shipped.begin(), shipped.end(),
                                 [&](const TTemplate& t) { return t.Name == QLatin1String(known.name); });
    if (it == shipped.end()) continue;
    all.append({it->Name, QCoreApplication::translate("tovrell::Templates", known.title), it->Path, true});
    shipped.erase(it);
  }
  all += shipped;
  try {
    all += TemplatesIn(UserTemplateFolder(), false);
  } catch (const std::exception&) {
    // Without a home there are no templates of the user's to list.
  }
  return all;
}

TTemplateNameFault TemplateNameFault(const QString& name) {
  if (name.isEmpty()) return TTemplateNameFault::Empty;
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
    return TTemplateNameFault::PathSeparator;
  // "." and ".." would name folders; any other leading dot hides the file,
  // and the gallery would never show it.
  if (name.startsWith(QLatin1Char('.'))) return TTemplateNameFault::LeadingDot;
  const QList<uint> characters = name.toUcs4();
  if (std::any_of(characters.begin(), characters.end(), [](uint c) { return IsControl(char32_t(c)); }))
    return TTemplateNameFault::ControlCharacter;
  if (QFile::encodeName(WithDocumentExtension(name)).size() > MaxFileNameBytes)
    return TTemplateNameFault::TooLong;
  return TTemplateNameFault::None;
}

QString TemplateNameFaultText(TTemplateNameFault fault) {
  switch (fault) {
    case TTemplateNameFault::None: break;
    case TTemplateNameFault::Empty:
      //: English: Type a name for the template.
      return QCoreApplication::translate("tovrell::Templates", "Введите имя образца.");
    case TTemplateNameFault::PathSeparator:
      //: English: A name cannot hold “/” or “\”.
      return QCoreApplication::translate("tovrell::Templates", "Имя не может содержать «/» или «\\».");
    case TTemplateNameFault::LeadingDot:
      //: English: A name cannot start with a dot.
      return QCoreApplication::translate("tovrell::Templates", "Имя не может начинаться с точки.");
    case TTemplateNameFault::ControlCharacter:
      //: English: A name cannot hold control characters.
      return QCoreApplication::translate("tovrell::Templates", "Имя не может содержать управляющие символы.");
    case TTemplateNameFault::TooLong:
      //: English: The name is too long.
      return QCoreApplication::translate("tovrell::Templates", "Имя слишком длинное.");
  }
  return {};
}

}  // namespace tovrell
