/*
 * Describes each text-checking switch in a table indexed by the enum's value: the view's property
 * name for it, and whether it changes anything. A compile-time check ties the table to
 * TextCheckingSwitches::all, so name() and hasEffect() can subscript it directly with index().
 */
#include "platform/textchecking/textcheckingswitches.h"

namespace {

struct SwitchInfo {
    TextCheckingSwitch which;
    const char* name;
    bool hasEffect;
};

// In table order.
constexpr std::array<SwitchInfo, 8> switchInfo{{
    {TextCheckingSwitch::SpellingAsYouType, "continuousSpellCheckingEnabled", true},
    {TextCheckingSwitch::GrammarWithSpelling, "grammarCheckingEnabled", false},
    {TextCheckingSwitch::SpellingCorrection, "automaticSpellingCorrectionEnabled", true},
    {TextCheckingSwitch::SmartCopyPaste, "smartInsertDeleteEnabled", true},
    {TextCheckingSwitch::SmartQuotes, "automaticQuoteSubstitutionEnabled", true},
    {TextCheckingSwitch::SmartDashes, "automaticDashSubstitutionEnabled", true},
    {TextCheckingSwitch::DataDetection, "automaticDataDetectionEnabled", false},
    {TextCheckingSwitch::TextReplacement, "automaticTextReplacementEnabled", true},
}};

// Requires both that row i holds all[i] and that the switch's enum value is i. Reordering the
// enum, all or the table breaks the build.
constexpr bool inTableOrder()
{
    for (std::size_t i = 0; i < switchInfo.size(); ++i)
        if (switchInfo[i].which != TextCheckingSwitches::all[i] || static_cast<std::size_t>(switchInfo[i].which) != i)
            return false;
    return true;
}
static_assert(inTableOrder(), "switchInfo follows TextCheckingSwitches::all");

} // namespace

QString TextCheckingSwitches::name(TextCheckingSwitch which)
{
    return QString::fromLatin1(switchInfo[index(which)].name);
}

bool TextCheckingSwitches::fromName(const QString& name, TextCheckingSwitch* which)
{
    for (const SwitchInfo& info : switchInfo) {
        // The match is exact and case-sensitive. When no name matches, *which is left unchanged.
        if (name == QLatin1String(info.name)) {
            *which = info.which;
            return true;
        }
    }
    return false;
}

bool TextCheckingSwitches::hasEffect(TextCheckingSwitch which)
{
    return switchInfo[index(which)].hasEffect;
}

QList<TextCheckingSwitch> TextCheckingSwitches::differences(const TextCheckingSwitches& other) const
{
    QList<TextCheckingSwitch> found;
    // Walking all keeps the result in table order.
    for (TextCheckingSwitch which : all)
        if (value(which) != other.value(which))
            found.append(which);
    return found;
}
