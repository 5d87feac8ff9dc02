/*
 * Keeps two records of recently used documents: a short list in the user's settings, and on XDG
 * desktops a shared XBEL file. RememberRecentDocument rewrites the settings list first, then
 * passes the same full path and a TRecentUse to AddToRecentlyUsed, so trouble with the shared file
 * cannot lose the menu entry. AddToRecentlyUsed builds the complete new XML in memory, through
 * NewList or UpdatedList, before it writes, so a parse error leaves the old file alone. Paths go
 * through FullPath before they are stored or compared, because matching is done on text.
 */
#include "RecentDocuments.h"

#include "FileWriter.h"
#include "OsPath.h"
#include "UserSettings.h"

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include "RegisterFileTypeXdg.h"
#define TOVRELL_XDG_RECENT 1
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace tovrell {

namespace {

const QString RecentKey = QStringLiteral("recentDocuments");

#ifdef Q_OS_WIN
// Decides whether two spellings that differ only in case count as one document, both in the
// settings list and in bookmark hrefs.
constexpr Qt::CaseSensitivity PathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity PathCase = Qt::CaseSensitive;
#endif

// Works on the text and the current directory alone, so the file need not exist and symbolic links
// are not resolved. "/home/u/a/../b" becomes "/home/u/b".
QString FullPath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

bool Exists(const QString& path) { return QFileInfo(path).isFile(); }

// XML identifies a namespace by this exact text, not by its prefix, so the comparisons below hold
// whatever prefix a file uses.
const QString BookmarkNamespace = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString MimeNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");

QString Stamp(const QDateTime& when) { return when.toUTC().toString(Qt::ISODateWithMs); }

bool NamesDocument(QStringView href, const QString& document) {
  const QUrl url(href.toString());
  return url.isLocalFile() && QDir::cleanPath(url.toLocalFile()).compare(document, PathCase) == 0;
}

void WriteApplication(QXmlStreamWriter& out, const TRecentUse& use, int count) {
  out.writeEmptyElement(BookmarkNamespace, QStringLiteral("application"));
  out.writeAttribute(QStringLiteral("name"), use.Application);
  out.writeAttribute(QStringLiteral("exec"), use.Exec);
  out.writeAttribute(QStringLiteral("modified"), Stamp(use.When));
  out.writeAttribute(QStringLiteral("count"), QString::number(count));
}

// Writes the whole nesting for a bookmark that has no applications yet, with a first count of 1.
// The three closing calls end applications, metadata and info in that order.
void WriteInfo(QXmlStreamWriter& out, const TRecentUse& use) {
  out.writeStartElement(QStringLiteral("info"));
  out.writeStartElement(QStringLiteral("metadata"));
  out.writeAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
  out.writeEmptyElement(MimeNamespace, QStringLiteral("mime-type"));
  out.writeAttribute(QStringLiteral("type"), use.MimeType);
  out.writeStartElement(BookmarkNamespace, QStringLiteral("applications"));
  WriteApplication(out, use, 1);
  out.writeEndElement();
  out.writeEndElement();
  out.writeEndElement();
}

void WriteBookmark(QXmlStreamWriter& out, const QString& document, const TRecentUse& use) {
  const QString stamp = Stamp(use.When);
  out.writeStartElement(QStringLiteral("bookmark"));
  out.writeAttribute(QStringLiteral("href"), QUrl::fromLocalFile(document).toString(QUrl::FullyEncoded));
  out.writeAttribute(QStringLiteral("added"), stamp);
  out.writeAttribute(QStringLiteral("modified"), stamp);
  out.writeAttribute(QStringLiteral("visited"), stamp);
  WriteInfo(out, use);
  out.writeEndElement();
}

QByteArray NewList(const QString& document, const TRecentUse& use) {
  QByteArray bytes;
  QXmlStreamWriter out(&bytes);
  out.setAutoFormatting(true);
  out.writeStartDocument();
  out.writeStartElement(QStringLiteral("xbel"));
  out.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
  // Declared on the root, before any child is written, so that the bookmark's elements can use
  // these prefixes without declaring them again.
  out.writeNamespace(BookmarkNamespace, QStringLiteral("bookmark"));
  out.writeNamespace(MimeNamespace, QStringLiteral("mime"));
  WriteBookmark(out, document, use);
  out.writeEndElement();
  out.writeEndDocument();
  return bytes;
}

// The list as it was, token by token, with the document's bookmark brought
// up to date or added at the end. Only what belongs to this program changes.
QByteArray UpdatedList(const QByteArray& old, const QString& document, const TRecentUse& use) {
  QByteArray bytes;
  QXmlStreamWriter out(&bytes);
  QXmlStreamReader in(old);
  const QString stamp = Stamp(use.When);
  // Root is 1, its bookmarks are 2. It rises at a start tag and falls only after the end tag has
  // been examined, so both tags of an element see the same depth.
  int depth = 0;
  bool found = false;    // the document's bookmark
  bool inOurs = false;   // inside it
  bool counted = false;  // this program's use of it is written
  while (!in.atEnd()) {
    in.readNext();
    if (in.hasError()) break;
    if (in.isStartElement()) {
      ++depth;
      if (depth == 1) {
        // Throwing here is enough to protect a foreign file, since the caller writes only what
        // this function returns.
        if (in.name() != QLatin1String("xbel") || !in.namespaceUri().isEmpty())
          throw std::runtime_error("not a list of bookmarks");
        // The start tag stays open after this call, which is what lets writeNamespace below still
        // add declarations to it.
        out.writeCurrentToken(in);
        // What is added must be able to name its namespaces the usual way.
        for (const QString& uri : {BookmarkNamespace, MimeNamespace}) {
          bool declared = false;
          for (const QXmlStreamNamespaceDeclaration& d : in.namespaceDeclarations())
            declared = declared || d.namespaceUri() == uri;
          if (!declared)
            out.writeNamespace(
                uri, uri == BookmarkNamespace ? QStringLiteral("bookmark") : QStringLiteral("mime"));
        }
        continue;
      }
      // Only the first matching child of the root is updated; once `found` is set, later ones are
      // copied unchanged.
      if (depth == 2 && !found && in.name() == QLatin1String("bookmark") &&
          NamesDocument(in.attributes().value(QLatin1String("href")), document)) {
        found = inOurs = true;
        // Rebuilt by hand rather than copied, because a copied token would bring the old times
        // along and the new ones would then be duplicate attributes. An existing "added" is kept,
        // so the first use stays on record.
        out.writeStartElement(in.namespaceUri().toString(), in.name().toString());
        for (const QXmlStreamNamespaceDeclaration& d : in.namespaceDeclarations())
          out.writeNamespace(d.namespaceUri().toString(), d.prefix().toString());
        for (const QXmlStreamAttribute& attribute : in.attributes())
          if (attribute.name() != QLatin1String("modified") && attribute.name() != QLatin1String("visited"))
            out.writeAttribute(attribute);
        if (!in.attributes().hasAttribute(QLatin1String("added")))
          out.writeAttribute(QStringLiteral("added"), stamp);
        out.writeAttribute(QStringLiteral("modified"), stamp);
        out.writeAttribute(QStringLiteral("visited"), stamp);
        continue;
      }
      if (inOurs && in.namespaceUri() == BookmarkNamespace && in.name() == QLatin1String("application") &&
          in.attributes().value(QLatin1String("name")) == use.Application) {
        counted = true;
        // toInt gives 0 for a missing or unreadable count, and the max below lifts negatives to 0:
        // "4" becomes 5, while "" and "-3" both become 1.
        const int count = in.attributes().value(QLatin1String("count")).toInt();
        out.writeStartElement(BookmarkNamespace, QStringLiteral("application"));
        for (const QXmlStreamAttribute& attribute : in.attributes())
          if (attribute.name() != QLatin1String("exec") && attribute.name() != QLatin1String("modified") &&
              attribute.name() != QLatin1String("count"))
            out.writeAttribute(attribute);
        out.writeAttribute(QStringLiteral("exec"), use.Exec);
        out.writeAttribute(QStringLiteral("modified"), stamp);
        out.writeAttribute(QStringLiteral("count"), QString::number(std::max(count, 0) + 1));
        continue;
      }
      out.writeCurrentToken(in);
      continue;
    }
    if (in.isEndElement()) {
      // Reached at the closing tag of applications with this program not seen: its entry goes in
      // just before that tag, which the common writeCurrentToken below then writes.
      if (inOurs && !counted && in.namespaceUri() == BookmarkNamespace &&
          in.name() == QLatin1String("applications")) {
        WriteApplication(out, use, 1);
        counted = true;
      } else if (inOurs && depth == 2) {
        // The bookmark is closing and no applications element took the entry, so a full info block
        // is added.
        if (!counted) WriteInfo(out, use);
        inOurs = false;
      } else if (depth == 1 && !found) {
        // The root is closing without a match, so the new bookmark becomes its last child.
        WriteBookmark(out, document, use);
      }
      --depth;
    }
    out.writeCurrentToken(in);
  }
  // Covers malformed and truncated input alike; the partial `bytes` are dropped with the
  // exception.
  if (in.hasError()) throw std::runtime_error(in.errorString().toStdString());
  return bytes;
}

}  // namespace

QStringList RecentDocuments() {
  QStringList shown;
  for (const QString& path : UserSettings().value(RecentKey).toStringList()) {
    if (shown.size() == RecentDocumentCount) break;
    // One not there now is left out of the menu; the store forgets it when
    // the next document is remembered.
    if (!path.isEmpty() && Exists(path)) shown.append(path);
  }
  return shown;
}

void RememberRecentDocument(const QString& path) {
  const QString document = FullPath(path);
  QSettings settings = UserSettings();
  // The new document goes in first without an existence check. Earlier entries follow in order,
  // minus its own old entry and files now gone, so at a limit of 8 at most 7 of them survive.
  QStringList list{document};
  for (const QString& earlier : settings.value(RecentKey).toStringList())
    if (list.size() < RecentDocumentCount && earlier.compare(document, PathCase) != 0 && Exists(earlier))
      list.append(earlier);
  settings.setValue(RecentKey, list);

  const std::filesystem::path xbel = RecentlyUsedFile();
  if (xbel.empty()) return;
  try {
#ifdef TOVRELL_XDG_RECENT
    AddToRecentlyUsed(
        xbel, document,
        {QString::fromLatin1(TovrellMimeType.data(), qsizetype(TovrellMimeType.size())),
         QStringLiteral("Tovrell"), QStringLiteral("'tovrell %u'"), QDateTime::currentDateTimeUtc()});
#endif
  } catch (const std::exception&) {
    // Another program's list that cannot be read stays as it is, and the
    // document was opened or saved all the same.
  }
}

void AddToRecentlyUsed(const std::filesystem::path& xbel, const QString& document, const TRecentUse& use) {
  QByteArray old;
  QFile file(FromPath(xbel));
  if (file.exists()) {
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    old = file.readAll();
    file.close();
  }
  const QString path = FullPath(document);
  // A file holding only whitespace has no root to extend, so it is treated like a missing one.
  const QByteArray bytes = old.trimmed().isEmpty() ? NewList(path, use) : UpdatedList(old, path, use);
  // A failure here is not raised at this point; the write that follows needs the directory and is
  // the step that reports.
  std::error_code ignored;
  std::filesystem::create_directories(xbel.parent_path(), ignored);
  WriteFileAtomically(xbel, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::filesystem::path RecentlyUsedFile() {
#ifdef TOVRELL_XDG_RECENT
  // An environment that yields no data folder turns into an empty path, which
  // RememberRecentDocument takes as having no shared list.
  try {
    return XdgFoldersFromEnvironment().DataHome / "recently-used.xbel";
  } catch (const std::exception&) {
    return {};
  }
#else
  return {};
#endif
}

}  // namespace tovrell
