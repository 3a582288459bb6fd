// The JSON envelope of script evaluation: options go to the script, and results come back, as a
// JSON object whose one key is "_wrappedValue". JSON errors are written to standard output as
// one line; nothing else is reported.
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace EvaluationEnvelope {

inline const QString Key = QStringLiteral("_wrappedValue");

// {"_wrappedValue": options} as compact JSON; none (and one line of output) when the options
// cannot be written as JSON.
std::optional<QString> wrap(const QVariant& options);
// The "_wrappedValue" of a reply: none for empty text, text that is no JSON (with one line of
// output), JSON that is no object, or an object without the key. A JSON null answers a present
// QVariant holding nullptr.
std::optional<QVariant> unwrap(const QString& reply);

} // namespace EvaluationEnvelope
