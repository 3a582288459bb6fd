/*
 * Builds a StyleSheet from the base sheet's text plus an optional chosen file, hands the joined
 * text to the script's "StyleSheet" constructor, then reads any compile error back from the script
 * object. Errors are kept as StyleSheetError values that carry the file and the line within that
 * file, and they are logged under "quillet.style". Key paths and computed styles are asked of the
 * script object. Computed styles are converted once per key path and kept in a mutable cache. The
 * static helpers find the sheets folder, the default sheet, the bundled base sheet and the user's
 * font size.
 */
#include "style/stylesheet.h"

#include "services/defaultskeys.h"
#include "services/folders.h"
#include "services/userdefaults.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcStyle, "quillet.style")

namespace {

// The file's text, or why it cannot be read.
struct FileText {
    QString text;
    QString error;
};

// A non-local URL or a file that fails to open gives an empty text and the reason; otherwise the
// whole file is decoded as UTF-8.
FileText readUtf8(const QUrl& url)
{
    if (!url.isLocalFile())
        return {{}, QStringLiteral("only local files can be read")};
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("the file cannot be read: %1").arg(file.errorString())};
    return {QString::fromUtf8(file.readAll()), {}};
}

void logError(const StyleSheetError& error)
{
    qCWarning(lcStyle, "Style sheet error: %s", qPrintable(error.toString()));
}

bool sameFile(const QUrl& a, const QUrl& b)
{
    // Compares after removing "." and ".." segments, so "/a/./b.less" and "/a/c/../b.less" name
    // the same file.
    return a.adjusted(QUrl::NormalizePathSegments) == b.adjusted(QUrl::NormalizePathSegments);
}

} // namespace

QString StyleSheetError::toString() const
{
    QString where = file.isLocalFile() ? QFileInfo(file.toLocalFile()).fileName() : file.toString();
    if (line > 0) {
        where += QLatin1Char(':') + QString::number(line);
        if (column > 0)
            where += QLatin1Char(':') + QString::number(column);
    }
    return where.isEmpty() ? message : where + QStringLiteral(": ") + message;
}

StyleSheet::StyleSheet(const std::optional<QUrl>& source, VetchScriptContext& context)
    : m_source(source ? *source : defaultStyleSheetURL())
{
    m_lessText = baseStyleSheetSource();
    // The chosen text is added only when it is not the base sheet itself, so the base text is
    // never joined to a copy of itself.
    if (!sameFile(m_source, baseStyleSheetURL())) {
        const FileText chosen = readUtf8(m_source);
        if (chosen.error.isEmpty()) {
            m_userTextFirstLine = int(m_lessText.count(u'\n')) + 3;
            m_lessText += QStringLiteral("\n\n") + chosen.text;
        } else {
            // The base sheet stands in, and the user learns why theirs does not.
            m_error = StyleSheetError{chosen.error, m_source};
            logError(*m_error);
        }
    }
    // Replaced after joining, so the placeholder is filled in the base text and the chosen text
    // alike.
    m_lessText.replace(UserFontSizePlaceholder, QString::number(userFontSize()));

    m_jsStyleSheet = context.jsExport(QStringLiteral("StyleSheet")).construct({context.string(m_lessText)});
    if (!m_jsStyleSheet.isObject())
        qFatal("The editor script's \"StyleSheet\" constructor gave no style sheet object");
    // Runs last, so a compile error replaces a read error stored above.
    readError();
}

std::shared_ptr<StyleSheet> StyleSheet::create(const std::optional<QUrl>& source, VetchScriptContext& context)
{
    return std::make_shared<StyleSheet>(source, context);
}

// The script counts the error's line in the whole text; the user wants it in their own file.
void StyleSheet::readError()
{
    const ScriptValue error = m_jsStyleSheet.property(ScriptMember::error);
    if (!error.isObject())
        return;
    StyleSheetError found;
    found.message = error.property(QStringLiteral("message")).toString();
    const ScriptValue line = error.property(QStringLiteral("line"));
    const ScriptValue column = error.property(QStringLiteral("column"));
    // Negative or non-number lines read as 0, and a column is kept only with a known line.
    found.line = line.isNumber() ? std::max(0, line.toInt()) : 0;
    found.column = found.line > 0 && column.isNumber() ? std::max(0, column.toInt()) : 0;
    found.file = m_source;
    if (m_userTextFirstLine > 0 && found.line > 0) {
        if (found.line >= m_userTextFirstLine)
            found.line -= m_userTextFirstLine - 1;
        else
            found.file = baseStyleSheetURL();
    }
    m_error = found;
    logError(found);
}

QString StyleSheet::computedStyleKeyPath(const ScriptValue& element) const
{
    const ScriptValue keyPath = m_jsStyleSheet.invoke(ScriptMember::getComputedStyleKeyPathForElement, {element});
    // An absent result ends the program rather than giving an empty key path.
    if (keyPath.isAbsent())
        qFatal("The script style sheet gave no key path for an element");
    return keyPath.toString();
}

QString StyleSheet::computedStyleKeyPath(const QString& elementName) const
{
    VetchScriptContext* context = m_jsStyleSheet.context();
    if (!context)
        qFatal("The style sheet's script context is gone");
    return computedStyleKeyPath(context->string(elementName));
}

const ComputedStyle& StyleSheet::computedStyle(const QString& keyPath) const
{
    const auto cached = m_styleKeysToStyles.find(keyPath);
    if (cached != m_styleKeysToStyles.end())
        return cached->second;
    VetchScriptContext* context = m_jsStyleSheet.context();
    std::optional<ScriptValue> answer;
    // Without a context no script call is made, and whatever the conversion makes of no answer is
    // cached like any other style.
    if (context)
        answer = m_jsStyleSheet.invoke(ScriptMember::getComputedStyleForKeyPath, {context->string(keyPath)});
    // std::unordered_map keeps references to its elements valid across later insertions, so the
    // returned reference survives further lookups.
    return m_styleKeysToStyles.emplace(keyPath, ComputedStyle::fromScriptValue(answer)).first->second;
}

QList<QUrl> StyleSheet::styleSheetURLs()
{
    const FolderLookup folder = urlForApplicationsStyleSheetsDirectory(CreateFolder::Yes);
    if (!folder.ok())
        return {};
    // Files only: a folder named "x.less" is no sheet. Without QDir::Hidden, dot files stay out.
    const QFileInfoList entries = QDir(folder.path).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    QList<QUrl> sheets;
    for (const QFileInfo& entry : entries) {
        // suffix() is the text after the last dot, compared with case: "a.b.less" counts, "a.LESS"
        // does not.
        if (entry.suffix() == QLatin1String("less"))
            sheets.append(QUrl::fromLocalFile(entry.absoluteFilePath()));
    }
    return sheets;
}

QUrl StyleSheet::defaultStyleSheetURL()
{
    QUrl chosen = userDefaults().urlForKey(DefaultsKeys::DefaultStyleSheetURL);
    // A stored plain absolute path such as "/home/u/Dark.less" has no scheme, so it is turned into
    // a file URL before the check.
    if (chosen.scheme().isEmpty() && QDir::isAbsolutePath(chosen.path()))
        chosen = QUrl::fromLocalFile(chosen.path());
    // Only an existing regular file is taken; otherwise the search falls through to "Light.less"
    // and then to the base sheet.
    if (chosen.isLocalFile() && QFileInfo(chosen.toLocalFile()).isFile())
        return chosen;
    for (const QUrl& url : styleSheetURLs()) {
        if (url.fileName() == QLatin1String("Light.less"))
            return url;
    }
    return baseStyleSheetURL();
}

const QUrl& StyleSheet::baseStyleSheetURL()
{
    // Initialized once, on the first call; a missing resource stops the program there.
    static const QUrl url = [] {
        const QString path = resourcePath(QStringLiteral("base-stylesheet"), QStringLiteral("less"));
        if (path.isEmpty())
            qFatal("The application's resource \"base-stylesheet.less\" is missing");
        return QUrl::fromLocalFile(path);
    }();
    return url;
}

const QString& StyleSheet::baseStyleSheetSource()
{
    // A read error is dropped here, leaving the base text empty.
    static const QString text = readUtf8(baseStyleSheetURL()).text;
    return text;
}

int StyleSheet::userFontSize()
{
    // integerForKey reads a missing value or one that is not a number as 0.
    return std::clamp(userDefaults().integerForKey(DefaultsKeys::UserFontSize), MinimumUserFontSize, 1000);
}
