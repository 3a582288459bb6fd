// A QSettings file format that keeps value types: the settings file is JSON, and a value
// reads back with the type it was stored with (an integer as an integer, a Boolean as a
// Boolean, a date as a date), which the plain INI format does not do.
#pragma once

#include <QJsonValue>
#include <QSettings>
#include <QVariant>
#include <optional>

QSettings::Format jsonSettingsFormat();

// The JSON form of a value, or nothing when the value cannot be kept (a non-finite number,
// an unknown type). Lists and maps nest.
std::optional<QJsonValue> encodeSettingsValue(const QVariant& value);
QVariant decodeSettingsValue(const QJsonValue& json);
