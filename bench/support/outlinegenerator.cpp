/*
 * Generates deterministic outline text from a seeded random stream: depth-0 project lines ending
 * in a colon, with tab-indented tasks, notes and occasional blank lines beneath, some carrying up
 * to two tags. generate and words draw every choice from m_random in a fixed order, so changing
 * the number or order of draws changes all later text for a given seed. Lines are joined with
 * newlines and the result ends in one.
 */
#include "outlinegenerator.h"

#include <QStringList>
#include <algorithm>

namespace {

const char* const wordList[] = {
    "call", "email", "review", "draft", "plan", "budget", "meeting", "notes", "garden", "kitchen", "invoice",
    "report", "client", "design", "sketch", "backup", "server", "update", "travel", "ticket", "hotel", "dentist",
    "groceries", "milk", "bread", "library", "return", "books", "renew", "license", "taxes", "receipts",
    "photos", "album", "printer", "cable", "monitor"};
const char* const tagList[] = {"@today", "@done", "@due(2024-05-01)", "@priority(2)", "@waiting",
                               "@start(2024-04-15 09:30)", "@flag"};
constexpr int wordCount = int(std::size(wordList));
constexpr int tagCount = int(std::size(tagList));

} // namespace

QString OutlineGenerator::words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QString::fromLatin1(wordList[m_random.below(wordCount)]));
    return list.join(QLatin1Char(' '));
}

QString OutlineGenerator::generate(int count)
{
    QString out;
    // The 56 characters a line is only an estimate to avoid regrowth.
    out.reserve(qsizetype(count) * 56);
    int depth = 0;
    for (int i = 0; i < count; ++i) {
        // The first line and about one in 40 start a new project at depth 0; other lines move the
        // depth by -1, 0 or +1, clamped to 1..5, so the line after a project is always at depth 1.
        if (i == 0 || m_random.below(40) == 0)
            depth = 0;
        else
            depth = std::max(1, std::min(5, depth + m_random.below(3) - 1));
        // The roll is drawn even for project lines, which keeps the draw sequence the same in
        // every branch.
        const double roll = m_random.next();
        QString text;
        if (depth == 0) {
            const int n = 2 + m_random.below(3);
            text = words(n) + QLatin1Char(' ') + QString::number(i) + QLatin1Char(':');
        } else if (roll < 0.02) {
            // a blank line
        } else if (roll < 0.7) {
            const int n = 3 + m_random.below(6);
            text = QStringLiteral("- ") + words(n);
        } else {
            const int n = 4 + m_random.below(8);
            text = words(n) + QLatin1Char('.');
        }
        // The tag draws happen only on non-empty lines, so blank lines consume fewer random
        // numbers and stay untagged.
        if (!text.isEmpty() && m_random.next() < 0.35)
            text += QLatin1Char(' ') + QString::fromLatin1(tagList[m_random.below(tagCount)]);
        if (!text.isEmpty() && m_random.next() < 0.1)
            text += QLatin1Char(' ') + QString::fromLatin1(tagList[m_random.below(tagCount)]);
        if (i > 0)
            out += QLatin1Char('\n');
        out += QString(depth, QLatin1Char('\t')) + text;
    }
    out += QLatin1Char('\n');
    return out;
}
