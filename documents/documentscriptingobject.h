// One open document as a D-Bus object (interface org.quillet.Quillet.Document): a method that
// evaluates a script in the document's editor, and the document's whole text, name and file as
// properties. ScriptingService registers one for each document; errors are answered as D-Bus
// errors with a message (names below), never as an empty success.
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class OutlineDocument;
class OutlineEditorType;

// The editor that scripts of a document address (its front window's), or null while it has none.
using DocumentEditorLookup = std::function<std::shared_ptr<OutlineEditorType>()>;

class DocumentScriptingObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quillet.Quillet.Document")
    Q_PROPERTY(QString TextContents READ textContents WRITE setTextContents)
    Q_PROPERTY(QString DisplayName READ displayName)
    Q_PROPERTY(QString FilePath READ filePath)
public:
    static inline const QString interfaceName = QStringLiteral("org.quillet.Quillet.Document");
    struct ErrorName {
        static inline const QString scriptFailed = QStringLiteral("org.quillet.Quillet.Error.ScriptFailed");
        static inline const QString noEditor = QStringLiteral("org.quillet.Quillet.Error.NoEditor");
        static inline const QString noDocument = QStringLiteral("org.quillet.Quillet.Error.NoDocument");
        static inline const QString textContents = QStringLiteral("org.quillet.Quillet.Error.TextContents");
    };

    DocumentScriptingObject(OutlineDocument* document, DocumentEditorLookup editor, QObject* parent = nullptr);

    OutlineDocument* document() const { return m_document; }

    // The text a save would write (the document's data of its own type, as UTF-8).
    QString textContents() const;
    // Replaces every item with those the text describes, as one undoable change: the document
    // becomes edited through the outline's change count, and Undo brings the old items back.
    // The file's own form (line breaks, final newline, byte-order mark) stays the document's.
    void setTextContents(const QString& text);
    QString displayName() const;
    QString filePath() const; // empty while the document was never saved

    // The JSON text of one value, scalars included ("3", "\"a\"", "null").
    static QString jsonText(const QVariant& value);

public slots:
    // Runs the script in the document's editor: a function expression is called with the editor
    // and the options. The options are the JSON text of an object, or empty for none; the answer
    // is the JSON text of the script's value, or empty when the script answered undefined.
    QString EvaluateScript(const QString& script, const QString& optionsJson);

private:
    // Answers the D-Bus caller with an error when there is one; outside a D-Bus call the error
    // goes to the log.
    void fail(const QString& name, const QString& message) const;
    bool hasDocument() const;

    QPointer<OutlineDocument> m_document;
    DocumentEditorLookup m_editor;
};
