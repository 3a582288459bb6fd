// The one converter between script values and Qt values, both ways.
//
//   script                      Qt
//   undefined, null, (empty)    invalid QVariant       (invalid -> undefined; nullptr -> null)
//   string                      QString                (QByteArray is read as UTF-8, QChar, QUrl as text)
//   number                      qint64 when integral and within +-2^53, else double (NaN, infinities)
//   Boolean                     bool
//   array                       QVariantList           (QStringList too), element by element
//   Date                        QDateTime in UTC, ms   (QDate: midnight UTC)
//   other objects               QVariantMap of their enumerable properties, nested
//   functions, symbols          invalid QVariant
//   any value                   QVariant::fromValue(ScriptValue) passes through unchanged
//   a registered type           what its registered conversion makes, in maps and lists too
//                               (the outline handles register items: vetch/outline/item.cpp)
//
// An object met again inside itself (a cycle) converts to an invalid QVariant at that point.
#pragma once

#include "vetch/scriptvalue.h"

#include <QMetaType>
#include <functional>

class VetchScriptContext;

class ScriptConverter {
public:
    static QVariant toVariant(const ScriptValue& value);
    static QVariantMap toMap(const ScriptValue& object);
    static ScriptValue fromVariant(VetchScriptContext& context, const QVariant& value);

    // How fromVariant converts a Qt type that the engine does not know: a layer above registers
    // its handle types once, before their first conversion (a later registration of the same
    // type replaces the earlier one). Main thread only.
    using Conversion = std::function<ScriptValue(VetchScriptContext& context, const QVariant& value)>;
    static void registerConversion(QMetaType type, Conversion conversion);
};
