/*
 * Checks spelling through Enchant with one dictionary, chosen by the constructor as the first
 * candidate language the broker can supply. misspelledRanges works line by line: TextScan finds
 * each line's tags and links, QTextBoundaryFinder splits the line into segments, and each
 * checkable segment that is not in a tag or link goes to isMisspelled. correction combines
 * isMisspelled and suggestions, and keeps the best suggestion only when isOneEditAway accepts it.
 */
#include "platform/textchecking/spellchecker.h"

#include "platform/textchecking/logging.h"
#include "platform/textchecking/textscan.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextBoundaryFinder>
#include <QThread>
#include <enchant.h>

struct SpellChecker::Enchant {
    EnchantBroker* broker = nullptr;
    EnchantDict* dict = nullptr;
    QString language;

    ~Enchant()
    {
        // The dictionary goes back through its broker before the broker is freed; dict is set only
        // after a broker exists.
        if (dict)
            enchant_broker_free_dict(broker, dict);
        if (broker)
            enchant_broker_free(broker);
    }
};

namespace {

void assertMainThread()
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
}

// A word as Enchant gets it: UTF-8, with the curly apostrophe made straight.
QByteArray enchantWord(const QString& word)
{
    QString straight = word;
    straight.replace(QChar(0x2019), QLatin1Char('\''));
    return straight.toUtf8();
}

// Whether a word found by the boundary finder is one to check (see the header).
bool isCheckable(QStringView word)
{
    bool hasLetter = false;
    bool hasLower = false;
    int letters = 0;
    for (const QChar c : word) {
        if (c.isDigit())
            return false;
        if (c.isLetter()) {
            hasLetter = true;
            ++letters;
            // A letter with no case counts as lower case here, so words in caseless scripts are
            // still checked.
            hasLower = hasLower || !c.isUpper();
        }
    }
    // "I" passes because letters < 2; "NASA" has four capitals and no lower-case letter, so it is
    // skipped. Space or punctuation segments have no letter and are skipped.
    return hasLetter && (hasLower || letters < 2);
}

// Optimal string alignment distance of at most one: one insertion, deletion, substitution or
// swap of neighbours.
bool isOneEditAway(QStringView a, QStringView b)
{
    // Rejecting equal words also ensures that the equal-size scan below meets a difference before
    // it reaches the end.
    if (a == b)
        return false;
    if (a.size() == b.size()) {
        qsizetype first = 0;
        while (a[first] == b[first])
            ++first;
        // Substitution: everything after the first difference matches. Swap, e.g. "teh" and "the":
        // they differ first at 1, the tails "h" and "e" differ, but the letters at 1 and 2 are
        // crossed and both remainders are empty, so the result is true.
        if (a.sliced(first + 1) == b.sliced(first + 1))
            return true;
        return first + 1 < a.size() && a[first] == b[first + 1] && a[first + 1] == b[first]
            && a.sliced(first + 2) == b.sliced(first + 2);
    }
    const QStringView longer = a.size() > b.size() ? a : b;
    const QStringView shorter = a.size() > b.size() ? b : a;
    if (longer.size() != shorter.size() + 1)
        return false;
    qsizetype first = 0;
    while (first < shorter.size() && longer[first] == shorter[first])
        ++first;
    // One character added or dropped: "wrd" and "word" differ first at 1, and "rd" equals "rd".
    return longer.sliced(first + 1) == shorter.sliced(first);
}

} // namespace

SpellChecker::SpellChecker() : SpellChecker(userLanguages()) { }

SpellChecker::SpellChecker(const QStringList& languages) : m_enchant(std::make_unique<Enchant>())
{
    assertMainThread();
    m_enchant->broker = enchant_broker_init();
    if (m_enchant->broker) {
        // Probes each language before requesting it, and stops at the first dictionary obtained,
        // so later languages are never loaded.
        for (const QString& language : languages) {
            const QByteArray tag = language.toUtf8();
            if (!enchant_broker_dict_exists(m_enchant->broker, tag.constData()))
                continue;
            m_enchant->dict = enchant_broker_request_dict(m_enchant->broker, tag.constData());
            if (m_enchant->dict) {
                m_enchant->language = language;
                break;
            }
        }
    }
    if (!m_enchant->dict)
        qCWarning(lcTextChecking).noquote() << "spelling is not checked: Enchant has no dictionary for"
                                            << languages.join(QStringLiteral(", "));
}

SpellChecker::~SpellChecker() = default;

SpellChecker& SpellChecker::shared()
{
    assertMainThread();
    // Built on the first call, after the main-thread check.
    static SpellChecker checker;
    return checker;
}

QStringList SpellChecker::languagesForLocale(const QString& locale)
{
    QString name = locale;
    // Strips the modifier, then the codeset: "de_DE.UTF-8@euro" becomes "de_DE". "en-GB" becomes
    // "en_GB".
    name.truncate(name.indexOf(QLatin1Char('@')) < 0 ? name.size() : name.indexOf(QLatin1Char('@')));
    name.truncate(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    QStringList languages;
    if (!name.isEmpty() && name != QLatin1String("C") && name != QLatin1String("POSIX")) {
        languages.append(name);
        const QString alone = name.section(QLatin1Char('_'), 0, 0);
        if (alone != name)
            languages.append(alone);
    }
    for (const QString& fallback : {QStringLiteral("en_US"), QStringLiteral("en")})
        if (!languages.contains(fallback))
            languages.append(fallback);
    return languages;
}

QStringList SpellChecker::userLanguages()
{
    // The first non-empty variable decides even when it is "C": LC_ALL=C gives only the English
    // fallbacks, and LANG is never read.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return languagesForLocale(value);
    }
    return languagesForLocale(QLocale::system().name());
}

bool SpellChecker::isAvailable() const
{
    return m_enchant->dict != nullptr;
}

QString SpellChecker::language() const
{
    return m_enchant->language;
}

QList<TextCheckRange> SpellChecker::misspelledRanges(const QString& text) const
{
    return misspelledRanges(text, {0, text.size()});
}

QList<TextCheckRange> SpellChecker::misspelledRanges(const QString& text, TextCheckRange range) const
{
    QList<TextCheckRange> found;
    if (!isAvailable() || text.isEmpty())
        return found;
    // A negative length collapses to an empty range at from.
    const qsizetype from = std::clamp<qsizetype>(range.location, 0, text.size());
    const qsizetype to = std::clamp<qsizetype>(range.end(), from, text.size());
    // Starting at the line's start finds a word that begins before from whole, and detects tags
    // across the full line.
    qsizetype line = TextScan::lineStart(text, from);
    while (line <= to) {
        const qsizetype lineEnd = TextScan::lineEnd(text, line);
        const QString lineText = text.mid(line, lineEnd - line);
        const QList<TextCheckRange> skipped = TextScan::tagsAndLinks(lineText);
        QTextBoundaryFinder words(QTextBoundaryFinder::Word, lineText);
        qsizetype start = 0;
        for (qsizetype end = words.toNextBoundary(); end >= 0; end = words.toNextBoundary()) {
            const TextCheckRange word{line + start, end - start};
            const QStringView wordText = QStringView(lineText).sliced(start, end - start);
            // An empty range acts as a caret: with from == to == 5, a word spanning 3 to 8 counts,
            // and so does one ending at 5.
            const bool touches = word.intersects({from, to - from}) || (from == to && from >= word.location && from <= word.end());
            if (touches && isCheckable(wordText)) {
                const TextCheckRange inLine{start, end - start};
                const bool isSkipped = std::any_of(skipped.begin(), skipped.end(),
                                                   [&](TextCheckRange s) { return s.intersects(inLine); });
                if (!isSkipped && isMisspelled(wordText.toString()))
                    found.append(word);
            }
            start = end;
        }
        // lineEnd is the index of the break character, so "\r\n" gives an empty line in between,
        // which holds no words.
        if (lineEnd >= text.size())
            break;
        line = lineEnd + 1;
    }
    return found;
}

bool SpellChecker::isMisspelled(const QString& word) const
{
    assertMainThread();
    if (!isAvailable() || word.isEmpty())
        return false;
    const QByteArray utf8 = enchantWord(word);
    const int answer = enchant_dict_check(m_enchant->dict, utf8.constData(), utf8.size());
    // Enchant returns 0 for a known word, a positive value for an unknown one and a negative value
    // on error. An error is logged and the word is treated as correct.
    if (answer < 0) {
        const char* error = enchant_dict_get_error(m_enchant->dict);
        qCWarning(lcTextChecking) << "Enchant could not check" << word << ":" << (error ? error : "no reason given");
        return false;
    }
    return answer > 0;
}

QStringList SpellChecker::suggestions(const QString& word, int maxCount) const
{
    assertMainThread();
    QStringList found;
    if (!isAvailable() || word.isEmpty() || maxCount <= 0)
        return found;
    const QByteArray utf8 = enchantWord(word);
    size_t count = 0;
    char** list = enchant_dict_suggest(m_enchant->dict, utf8.constData(), utf8.size(), &count);
    if (!list)
        return found;
    for (size_t i = 0; i < count && found.size() < maxCount; ++i)
        found.append(QString::fromUtf8(list[i]));
    enchant_dict_free_string_list(m_enchant->dict, list);
    return found;
}

std::optional<QString> SpellChecker::correction(const QString& word) const
{
    if (!isMisspelled(word))
        return std::nullopt;
    // Only the first suggestion is tried.
    const QStringList best = suggestions(word, 1);
    if (best.isEmpty() || !isOneEditAway(word, best.first()))
        return std::nullopt;
    return best.first();
}

void SpellChecker::learnWord(const QString& word)
{
    addWord(word, false);
}

void SpellChecker::ignoreWord(const QString& word)
{
    addWord(word, true);
}

void SpellChecker::addWord(const QString& word, bool forTheSession)
{
    assertMainThread();
    if (!isAvailable() || word.isEmpty())
        return;
    // The session list lasts while the dictionary does; enchant_dict_add writes to the personal
    // word list.
    const QByteArray utf8 = enchantWord(word);
    (forTheSession ? enchant_dict_add_to_session : enchant_dict_add)(m_enchant->dict, utf8.constData(), utf8.size());
}
