#include "documents/documentscriptingobject.h"

#include "documents/outlinedocument.h"
#include "outlineeditor/outlineeditor.h"
#include "vetch/vetchscriptcontext.h"

#include <QDBusError>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStringDecoder>

Q_LOGGING_CATEGORY(lcScripting, "quillet.scripting")

DocumentScriptingObject::DocumentScriptingObject(OutlineDocument* document, DocumentEditorLookup editor, QObject* parent)
    : QObject(parent)
    , m_document(document)
    , m_editor(std::move(editor))
{
}

void DocumentScriptingObject::fail(const QString& name, const QString& message) const
{
    if (calledFromDBus())
        sendErrorReply(name, message);
    else
        qCWarning(lcScripting).noquote() << name << message;
}

bool DocumentScriptingObject::hasDocument() const
{
    if (m_document && !m_document->isClosed())
        return true;
    fail(ErrorName::noDocument, QStringLiteral("the document is closed"));
    return false;
}

QString DocumentScriptingObject::textContents() const
{
    if (!hasDocument())
        return {};
    QString error;
    const std::optional<QByteArray> data = m_document->dataOfType(m_document->fileType(), &error);
    if (!data) {
        fail(ErrorName::textContents, error);
        return {};
    }
    // A byte-order mark is part of the text a save writes: it stays, as U+FEFF.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(*data);
}

void DocumentScriptingObject::setTextContents(const QString& text)
{
    if (!hasDocument())
        return;
    const Outline& outline = m_document->outline();
    const std::optional<QList<ItemType>> items =
        outline.deserializeItems(text, {{QStringLiteral("type"), m_document->fileType()}});
    if (!items) {
        fail(ErrorName::textContents, QStringLiteral("the text could not be read as an outline"));
        return;
    }
    // One undo step: the old items go and the new ones come in their place. (Replacing the
    // outline's serialization would be a load, which clears the undo history.)
    outline.groupUndo([&] {
        const ItemType root = outline.root();
        for (const ItemType& child : root.children())
            child.removeFromParent();
        root.appendChildren(*items);
    });
}

QString DocumentScriptingObject::displayName() const
{
    return hasDocument() ? m_document->displayName() : QString();
}

QString DocumentScriptingObject::filePath() const
{
    return hasDocument() ? m_document->filePath() : QString();
}

QString DocumentScriptingObject::jsonText(const QVariant& value)
{
    // QJsonDocument writes only arrays and objects: the value is written as the one element of
    // an array, whose brackets are then dropped.
    const QByteArray array = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString DocumentScriptingObject::EvaluateScript(const QString& script, const QString& optionsJson)
{
    std::optional<QVariant> options;
    if (!optionsJson.trimmed().isEmpty()) {
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(optionsJson.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            fail(QDBusError::errorString(QDBusError::InvalidArgs),
                 QStringLiteral("the options are not JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset));
            return {};
        }
        if (!parsed.isObject()) {
            fail(QDBusError::errorString(QDBusError::InvalidArgs), QStringLiteral("the options are not a JSON object"));
            return {};
        }
        options = QVariant::fromValue(parsed.object());
    }
    if (!hasDocument())
        return {};
    const std::shared_ptr<OutlineEditorType> editor = m_editor ? m_editor() : nullptr;
    if (!editor) {
        fail(ErrorName::noEditor, QStringLiteral("the document \"%1\" has no editor open").arg(m_document->displayName()));
        return {};
    }

    // The editor script catches a failing script, reports it and answers no value: the reports
    // made during the call tell a failure from a script that answered undefined.
    auto* concrete = dynamic_cast<OutlineEditor*>(editor.get());
    VetchScriptContext* context = concrete ? &concrete->scriptContext()
                                           : (VetchOutline::hasSharedContext() ? VetchOutline::sharedContext() : nullptr);
    QList<ScriptError> reports;
    QMetaObject::Connection listening;
    if (context)
        listening = connect(context, &VetchScriptContext::scriptErrorReported, this,
                            [&reports](const ScriptError& error) { reports.append(error); });
    const std::optional<QVariant> value = editor->evaluateScript(script, options);
    disconnect(listening);

    if (value)
        return jsonText(*value);
    if (!reports.isEmpty()) {
        fail(ErrorName::scriptFailed, reports.last().message);
        return {};
    }
    return {};
}
