// One compiled style sheet. It assembles the LESS text (the application's base sheet, then the
// chosen sheet, with the user's font size filled in), has the editor script compile it by
// constructing the script export "StyleSheet", and answers two questions: the key path of an
// element, and the computed style of a key path, converted once per key path and kept for the
// sheet's life. A sheet never changes: restyling builds a new one and hands it to the holders
// (stylesheetholder.h).
//
// A sheet that does not compile still works: the script answers with its own copy of the base
// sheet, and error() tells what went wrong and where, in the user's file. A file that cannot be
// read is an error too: the base sheet alone is compiled, and error() names the file.
//
// Main thread only, like every script call.
#pragma once

#include "style/computedstyle.h"
#include "vetch/scriptvalue.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <unordered_map>

class VetchScriptContext;

// Where a style sheet failed to compile.
struct StyleSheetError {
    QString message;
    QUrl file;      // the sheet the line is counted in: the chosen sheet, or the base sheet
    int line = 0;   // from 1 in `file`; 0 when the compiler did not say
    int column = 0; // from 1; 0 when unknown

    // "Name.less:12:4: message", shortened to what is known.
    QString toString() const;
};

class StyleSheet {
public:
    // The names the host calls on the script style sheet ("error" is null or undefined unless
    // the text failed to compile). The contract tests check each on a live sheet.
    struct ScriptMember {
        static inline const QString error = QStringLiteral("error");
        static inline const QString getComputedStyleKeyPathForElement = QStringLiteral("getComputedStyleKeyPathForElement");
        static inline const QString getComputedStyleForKeyPath = QStringLiteral("getComputedStyleForKeyPath");
    };

    static inline const QString UserFontSizePlaceholder = QStringLiteral("$USER_FONT_SIZE");
    static constexpr int MinimumUserFontSize = 8;

    // Builds the sheet for `source` (the default sheet when none is given) in `context`, whose
    // exports must hold "StyleSheet". Never fails for a bad or unreadable file: either leaves
    // error() set (and logged) and the sheet answers with the base sheet.
    StyleSheet(const std::optional<QUrl>& source, VetchScriptContext& context);
    static std::shared_ptr<StyleSheet> create(const std::optional<QUrl>& source, VetchScriptContext& context);

    StyleSheet(const StyleSheet&) = delete;
    StyleSheet& operator=(const StyleSheet&) = delete;

    // The script style sheet, handed to the script editor as its style sheet.
    const ScriptValue& jsStyleSheet() const { return m_jsStyleSheet; }
    // The file the sheet was built from; watched for changes by the window.
    const QUrl& source() const { return m_source; }
    // The text handed to the compiler.
    const QString& lessText() const { return m_lessText; }
    // Why the chosen file could not be read, or the compile error of the sheet's text, when it
    // had one; the sheet then answers with the base sheet.
    const std::optional<StyleSheetError>& error() const { return m_error; }

    // The key path of an element: "window", "sidebar", "searchbar" or a script element (the
    // script editor's "editorStyleElement"). One script call each time.
    QString computedStyleKeyPath(const ScriptValue& element) const;
    QString computedStyleKeyPath(const QString& elementName) const;

    // The converted computed style of a key path: one script call and one conversion the first
    // time, the cached style after that (an empty style too). The reference stays valid as long
    // as the sheet.
    const ComputedStyle& computedStyle(const QString& keyPath) const;

    // The ".less" files of the user's "StyleSheets" folder (created when missing), sorted by
    // name; hidden files and other extensions are passed over. Empty when the folder cannot be
    // found or read.
    static QList<QUrl> styleSheetURLs();
    // The sheet to use when none is given: the user default "DefaultStyleSheetURL" when its file
    // exists, else "Light.less" of the folder, else the base sheet.
    static QUrl defaultStyleSheetURL();
    // The application's resource "base-stylesheet.less" (the program stops when it is missing)
    // and its text (empty when unreadable), read once per process.
    static const QUrl& baseStyleSheetURL();
    static const QString& baseStyleSheetSource();

    // The user default "BUserFontSizeDefaultsKey", raised to 8 (also when it is unset or not a
    // number) and kept at most 1000.
    static int userFontSize();

private:
    void readError();

    QUrl m_source;
    QString m_lessText;
    ScriptValue m_jsStyleSheet;
    std::optional<StyleSheetError> m_error;
    int m_userTextFirstLine = 0; // the line of lessText where the chosen sheet begins; 0: base only
    mutable std::unordered_map<QString, ComputedStyle> m_styleKeysToStyles;
};
