// The eight text-checking switches of the editor view, in the order they are applied, observed
// and compared. Grammar checking and data detection have no counterpart here: they are kept, so
// the user's choice survives, but change nothing (hasEffect() is false). Spelling and automatic
// correction use SpellChecker; quotes, dashes and text replacement use TextSubstitutions; smart
// copy and paste is the text view's own.
#pragma once

#include <QList>
#include <QString>
#include <array>

enum class TextCheckingSwitch {
    SpellingAsYouType,
    GrammarWithSpelling,
    SpellingCorrection,
    SmartCopyPaste,
    SmartQuotes,
    SmartDashes,
    DataDetection,
    TextReplacement,
};

class TextCheckingSwitches {
public:
    static constexpr std::array<TextCheckingSwitch, 8> all{
        TextCheckingSwitch::SpellingAsYouType, TextCheckingSwitch::GrammarWithSpelling,
        TextCheckingSwitch::SpellingCorrection, TextCheckingSwitch::SmartCopyPaste,
        TextCheckingSwitch::SmartQuotes, TextCheckingSwitch::SmartDashes,
        TextCheckingSwitch::DataDetection, TextCheckingSwitch::TextReplacement,
    };

    // The switch's name as the view's property ("continuousSpellCheckingEnabled"), and the switch
    // of a name (false when there is none).
    static QString name(TextCheckingSwitch which);
    static bool fromName(const QString& name, TextCheckingSwitch* which);
    static bool hasEffect(TextCheckingSwitch which);

    // Every switch starts off.
    bool value(TextCheckingSwitch which) const { return m_values[index(which)]; }
    void setValue(TextCheckingSwitch which, bool on) { m_values[index(which)] = on; }

    // The switches whose values differ from `other`'s, in table order.
    QList<TextCheckingSwitch> differences(const TextCheckingSwitches& other) const;

    friend bool operator==(const TextCheckingSwitches&, const TextCheckingSwitches&) = default;

private:
    static constexpr std::size_t index(TextCheckingSwitch which) { return static_cast<std::size_t>(which); }
    std::array<bool, 8> m_values{};
};

