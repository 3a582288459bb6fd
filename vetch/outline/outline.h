// An outline as the host sees it: a handle on the script outline object, with typed calls
// under the script's member names. Copies are handles on the same outline. The outline itself
// lives in the script context; Vetch::makeOutline (below) makes new ones.
#pragma once

#include "vetch/outline/changekind.h"
#include "vetch/disposable.h"
#include "vetch/outline/item.h"
#include "vetch/scriptvalue.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QIODevice;

class VetchScriptContext;

class Outline {
public:
    explicit Outline(ScriptValue jsOutline);

    // The names the members below call on the script outline. The contract tests check each
    // on a live outline.
    struct ScriptMember {
        static inline const QString root = QStringLiteral("root");
        static inline const QString getItemForID = QStringLiteral("getItemForID");
        static inline const QString evaluateItemPath = QStringLiteral("evaluateItemPath");
        static inline const QString createItem = QStringLiteral("createItem");
        static inline const QString cloneItem = QStringLiteral("cloneItem");
        static inline const QString cloneItems = QStringLiteral("cloneItems");
        static inline const QString groupUndo = QStringLiteral("groupUndo");
        static inline const QString groupChanges = QStringLiteral("groupChanges");
        static inline const QString updateChangeCount = QStringLiteral("updateChangeCount");
        static inline const QString onDidUpdateChangeCount = QStringLiteral("onDidUpdateChangeCount");
        static inline const QString onDidChange = QStringLiteral("onDidChange");
        static inline const QString metadataText = QStringLiteral("metadataText");
        static inline const QString serialize = QStringLiteral("serialize");
        static inline const QString serializePieces = QStringLiteral("serializePieces");
        static inline const QString replaceContentsWithSerialization = QStringLiteral("replaceContentsWithSerialization");
        static inline const QString serializeItems = QStringLiteral("serializeItems");
        static inline const QString deserializeItems = QStringLiteral("deserializeItems");
    };

    const ScriptValue& jsOutline() const { return m_outline; } // the script outline object
    bool operator==(const Outline& other) const { return m_outline.strictEquals(other.m_outline); }
    bool operator!=(const Outline& other) const { return !(*this == other); }
    bool contains(const ItemType& item) const; // the item belongs to this outline (in place or not)

    ItemType root() const; // id "Vetch"
    std::optional<ItemType> itemForID(const QString& id) const;
    QList<ItemType> evaluateItemPath(const QString& path) const; // in outline order

    // New detached items: inserted nowhere until a caller inserts them.
    ItemType createItem(const QString& text) const; // the text is one line
    enum class CloneDepth { Shallow, Deep }; // Deep copies the branch
    ItemType cloneItem(const ItemType& item, CloneDepth depth) const;
    QList<ItemType> cloneItems(const QList<ItemType>& items, CloneDepth depth) const;

    // Both run fn at once. groupUndo makes one undo step of its changes (groups nest);
    // groupChanges sends one change notification for them when it returns.
    void groupUndo(const std::function<void()>& fn) const;
    void groupChanges(const std::function<void()>& fn) const;

    void updateChangeCount(ChangeKind kind) const;
    // fn(kind) after every change of the change count, until the subscription is disposed.
    Disposable observeChangeCount(std::function<void(ChangeKind)> fn) const;
    // fn() after every change group, until the subscription is disposed.
    Disposable onDidChange(std::function<void()> fn) const;

    QString metadataText() const;
    void setMetadataText(const QString& text) const;

    // Options: {} or {"type": a document or pasteboard type name}. The serializing calls
    // answer none when the script failed (the failure is reported), never a made-up text.
    std::optional<QString> serialize(const QVariantMap& options = {}) const;
    // Replaces every item: a load or revert (no change kind, undo cleared). False when the
    // script failed.
    bool replaceContentsWithSerialization(const QString& text, const QVariantMap& options = {}) const;
    // The same from a document's bytes as its file holds them: UTF-8 handed to the script with
    // no QString between, a leading byte-order mark included. Answers why it failed, none when
    // loaded: bytes that are not UTF-8 are refused, naming the first that is not (the outline
    // is left as it was); a script failure is reported and answered too.
    std::optional<QString> replaceContentsWithUtf8(QByteArrayView utf8, const QVariantMap& options = {}) const;
    // The same from a device read to its end a piece at a time (a file need not be held whole).
    std::optional<QString> replaceContentsWithUtf8(QIODevice& device, const QVariantMap& options = {}) const;
    // Writes what serialize() answers to a device as UTF-8, piece by piece as the script gives
    // it (a large changed document is never joined into one string). Answers why it failed,
    // none when written.
    std::optional<QString> writeSerialization(QIODevice& device) const;
    std::optional<QString> serializeItems(const QList<ItemType>& items, const QVariantMap& options = {}) const;
    // New detached items with their branches; none when the script answered none.
    std::optional<QList<ItemType>> deserializeItems(const QString& text, const QVariantMap& options = {}) const;

private:
    VetchScriptContext* context() const; // reports and answers nullptr when there is none
    Disposable subscribe(const QString& method, const QString& name,
                         std::function<void(const QList<ScriptValue>&)> fn) const;

    ScriptValue m_outline;
};

// Outlines travel between the host's parts as this handle.
using OutlineType = Outline;

namespace Vetch {

// A new outline in the context, of the runtime type (kept by the outline) and with the text's
// items; absent arguments reach the script as undefined. Stops the program when the script
// makes none.
Outline makeOutline(VetchScriptContext& context, const std::optional<QString>& type = std::nullopt,
                    const std::optional<QString>& text = std::nullopt);

// Runs the kinds of query a person starts with over a made-up outline, so that the engine has
// compiled the query evaluator before the first real query. Called once, when idle; a script
// error is reported, not thrown.
void warmUpItemPaths(VetchScriptContext& context);

// Reads ahead, for about budgetMs, what a first query on the outline will need (the columns of
// the tags most of its lines carry). True while there is more to read: the caller calls it
// again in a later idle turn. A script error is reported, and ends it.
bool readAheadItemPaths(VetchScriptContext& context, const Outline& outline, int budgetMs);

} // namespace Vetch
