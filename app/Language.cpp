/*
 * Chooses the interface language from what the desktop asks for and loads the matching
 * translations. InstallTranslations ties the steps together: DesktopLanguages yields cleaned
 * locale names in order of preference, AvailableTranslations lists the catalogues in the
 * resources, and InterfaceLanguage matches one against the other using only its arguments. The
 * program's texts and Qt's are chosen separately, because a language may need a catalogue for one
 * and none for the other.
 */
#include "Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tovrell {

namespace {

// Where CMake puts the compiled translations among the resources.
const QString TranslationsFolder = QStringLiteral(":/translations");
// Both the file filter and the name passed to load() start with this, and AvailableTranslations
// strips it by its length.
const QString ProgramCatalogue = QStringLiteral("tovrell_");
// The language the interface's texts are written in.
const QString SourceLanguage = QStringLiteral("ru");

// "de_AT.UTF-8@euro" -> "de_AT"; "pt-BR" (the system's form elsewhere) -> "pt_BR".
QString LocaleName(QString name) {
  name = name.trimmed();
  for (const QChar cut : {QLatin1Char('@'), QLatin1Char('.')})
    if (const qsizetype at = name.indexOf(cut); at >= 0) name.truncate(at);
  name.replace(QLatin1Char('-'), QLatin1Char('_'));
  return name;
}

// Expects a name already cleaned by LocaleName: "C.UTF-8" only matches once it has been cut to
// "C".
bool NamesNoLanguage(const QString& locale) {
  return locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX");
}

QString FirstSet(std::initializer_list<const QString*> values) {
  for (const QString* value : values)
    if (!value->isEmpty()) return *value;
  return {};
}

}  // namespace

QStringList DesktopLanguages(const QString& language, const QString& lcAll, const QString& lcMessages,
                             const QString& lang) {
  const QString locale = FirstSet({&lcAll, &lcMessages, &lang});
  // A C locale is a request for untranslated programs, whatever LANGUAGE says.
  if (NamesNoLanguage(LocaleName(locale))) return {};
  QStringList languages;
  for (const QString& entry : language.split(QLatin1Char(':'), Qt::SkipEmptyParts))
    languages.append(LocaleName(entry));
  // The locale comes after LANGUAGE's entries as the last resort: LANGUAGE "de:fr" with LANG
  // "en_US.UTF-8" gives de, fr, en_US.
  languages.append(LocaleName(locale));
  return languages;
}

QStringList DesktopLanguages() {
#ifdef Q_OS_UNIX
  const auto env = [](const char* name) { return qEnvironmentVariable(name); };
  return DesktopLanguages(env("LANGUAGE"), env("LC_ALL"), env("LC_MESSAGES"), env("LANG"));
#else
  QStringList languages;
  for (const QString& name : QLocale::system().uiLanguages()) languages.append(LocaleName(name));
  return languages;
#endif
}

// Each wanted name is tried whole, then as its bare language, before the next one gets a turn:
// "pt_BR" matches a "pt_BR" catalogue first and "pt" otherwise.
TLanguageChoice InterfaceLanguage(const QStringList& desktop, const QStringList& translations) {
  bool namesLanguage = false;
  for (const QString& entry : desktop) {
    const QString name = LocaleName(entry);
    if (NamesNoLanguage(name)) continue;
    namesLanguage = true;
    const QString language = name.section(QLatin1Char('_'), 0, 0).toLower();
    // Russian needs no catalogue for the program, but Qt's own texts still have to be translated.
    if (language == SourceLanguage) return {QString(), SourceLanguage};
    for (const QString& candidate : {name, language})
      if (translations.contains(candidate)) return {candidate, candidate};
  }
  if (!namesLanguage) return {};
  return {QStringLiteral("en"), QString()};
}

QStringList AvailableTranslations() {
  QStringList languages;
  const QStringList files =
      QDir(TranslationsFolder).entryList({ProgramCatalogue + QStringLiteral("*.qm")}, QDir::Files);
  // "tovrell_pt_BR.qm" loses its prefix and the three characters of ".qm", leaving "pt_BR".
  for (const QString& file : files) languages.append(file.mid(ProgramCatalogue.size()).chopped(3));
  return languages;
}

TLanguageChoice InstallTranslations(QCoreApplication& app) {
  const TLanguageChoice choice = InterfaceLanguage(DesktopLanguages(), AvailableTranslations());
  // Parented to the application, so they live as long as it does.
  if (!choice.program.isEmpty()) {
    auto* program = new QTranslator(&app);
    if (program->load(ProgramCatalogue + choice.program, TranslationsFolder))
      QCoreApplication::installTranslator(program);
  }
  if (!choice.qt.isEmpty()) {
    auto* qt = new QTranslator(&app);
    // Qt's translations are optional on a system; without them its dialogs stay English.
    if (qt->load(QStringLiteral("qtbase_") + choice.qt, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(qt);
  }
  return choice;
}

}  // namespace tovrell
