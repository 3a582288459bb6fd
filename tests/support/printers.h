// How test failures print Qt values: a QString as its text in quotes, not as a list of
// characters, and as its plain text when streamed into a failure message. Every test source
// sees these (quillet_test_support puts this header before each one), so that every test of a
// binary prints a value the same way.
#pragma once

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline std::ostream& operator<<(std::ostream& out, const QString& text)
{
    return out << text.toStdString();
}
