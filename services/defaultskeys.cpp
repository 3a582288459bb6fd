/*
 * Lists the default value of each preference key as key and value pairs. The table is built once,
 * on the first call, as a function-local static, and callers get a reference to that one copy. The
 * update feed address is joined at compile time from a host macro and a fixed path.
 */
#include "services/defaultskeys.h"

#include "quillet_config.h"

namespace DefaultsKeys {

const std::vector<std::pair<QString, QVariant>>& registeredDefaults()
{
    static const std::vector<std::pair<QString, QVariant>> table = {
        {ShowPreviewBadge, true},
        {UpdateFeedURL, QStringLiteral(QUILLET_UPDATE_HOST "assets/app/Quillet.rss")},
        {IncludeDateWhenTaggingDone, false},
        {RemoveExtraTagsWhenArchivingDone, false},
        {IncludeProjectWhenArchivingDone, false},
        {UserFontSize, 14},
        {MaintainWindowSizeWhenTogglingSidebar, false},
        {MaintainItemPathFilterWhenHoisting, false},
        {MaintainHoistedItemWhenFiltering, false},
        {HideSearchbarWhenEmpty, true},
        {AutocompleteTagsAsYouType, true},
        {AutoformatListsAsYouType, true},
        {AllowDeleteBackwardToUnindentItems, true},
        {CheckSpellingAsYouType, false},
        {CheckGrammarWithSpelling, false},
        {CorrectSpellingAutomatically, true},
        {RemindersAlwaysUseDefaultList, false},
        {RemindersAllowsImportOfCompletedItems, false},
        {SmartCopyPaste, true},
        {SmartQuotes, false},
        {SmartDashes, false},
        {DataDetectors, true},
        {TextReplacement, true},
        {ShowWelcomeText, true},
    };
    return table;
}

} // namespace DefaultsKeys
