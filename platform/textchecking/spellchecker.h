// Spelling over Enchant: one broker and one dictionary in the user's language, made and used on
// the main thread. When Enchant has no dictionary for any of the languages tried, the checker
// is unavailable: it says so once (a "quillet.textchecking" warning) and finds nothing misspelt.
//
// Words are found with QTextBoundaryFinder. Not checked: tags ("@due(…)"), links and mail
// addresses, words with a digit, and words of two or more letters all in capitals (acronyms).
// A curly apostrophe in a word is checked as a straight one, so smart quotes spell the same.
#pragma once

#include "platform/textchecking/textcheckrange.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class SpellChecker {
public:
    // The checker in the user's language (userLanguages()).
    SpellChecker();
    // The checker in the first of `languages` that Enchant has a dictionary for (Enchant tags
    // such as "en_US"), with no other fallback.
    explicit SpellChecker(const QStringList& languages);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // The process's checker in the user's language, made on first use; every editor view shares
    // it, so a word learnt or ignored in one view counts in all of them.
    static SpellChecker& shared();

    // The languages tried for a locale name, best first: "de_DE.UTF-8" gives "de_DE", "de",
    // "en_US", "en". A "C", "POSIX" or empty locale gives "en_US", "en".
    static QStringList languagesForLocale(const QString& locale);
    // languagesForLocale of the user's locale: LC_ALL, LC_MESSAGES or LANG, the first set, else
    // QLocale::system().
    static QStringList userLanguages();

    bool isAvailable() const;
    // The dictionary's language ("en_US"), empty when unavailable.
    QString language() const;

    // The misspelt words of `text`, in order.
    QList<TextCheckRange> misspelledRanges(const QString& text) const;
    // The misspelt words of `text` that intersect `range` (a word partly inside counts whole);
    // tags and links are found on the whole lines the range touches.
    QList<TextCheckRange> misspelledRanges(const QString& text, TextCheckRange range) const;
    // Whether one word is misspelt (false when unavailable, or for an empty word).
    bool isMisspelled(const QString& word) const;
    // At most `maxCount` replacements for a word, best first.
    QStringList suggestions(const QString& word, int maxCount = 8) const;
    // The replacement automatic correction makes for a misspelt word: the best suggestion when it
    // is one edit away (a letter added, dropped, changed, or two letters swapped).
    std::optional<QString> correction(const QString& word) const;

    // Adds a word to the user's personal word list (kept across launches, per language).
    void learnWord(const QString& word);
    // Accepts a word until the process ends.
    void ignoreWord(const QString& word);

private:
    void addWord(const QString& word, bool forTheSession);

    struct Enchant;
    std::unique_ptr<Enchant> m_enchant;
};
