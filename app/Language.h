#pragma once
// The interface's language. Its texts are written in Russian (with a few
// English dialog titles among them) and shown as written on a Russian desktop
// and where no language is set; any other desktop language gets its own
// translation when the program carries one, and English otherwise.

#include <QStringList>

class QCoreApplication;

namespace tovrell {

// The languages the desktop asks for, most wanted first, as locale names
// ("de_AT", "en_US", "C"). On Unix the environment decides as it does for
// every desktop program: LANGUAGE (a colon-separated list) unless the locale
// is C, then LC_ALL, LC_MESSAGES, LANG; elsewhere the system's UI languages.
QStringList DesktopLanguages();
// The same rule over given values (empty for unset); testable without
// touching the process's environment.
QStringList DesktopLanguages(const QString& language, const QString& lcAll, const QString& lcMessages,
                             const QString& lang);

// What to load for a desktop: the program's translation (empty for the
// texts as written) and Qt's own, for its dialogs and buttons (empty for
// none: Qt's texts are English as written).
struct TLanguageChoice {
  QString program;
  QString qt;
  bool operator==(const TLanguageChoice&) const = default;
};

// The choice for `desktop` among `translations` (language names such as
// "en", "de", "pt_BR"). The desktop's languages are tried in order, as
// gettext does: Russian means the texts as written, a language the program
// has a translation for means that one; a desktop that names only languages
// without a translation gets English, one that names none the texts as written.
TLanguageChoice InterfaceLanguage(const QStringList& desktop, const QStringList& translations);

// The translations the program carries.
QStringList AvailableTranslations();

// Installs the program's translation for the desktop's language, and Qt's
// own for its dialogs; returns the choice.
TLanguageChoice InstallTranslations(QCoreApplication& app);

}  // namespace tovrell
