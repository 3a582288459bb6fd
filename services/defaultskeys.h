// The user-defaults keys of the application. Keys with a registered default are listed in
// registeredDefaults() in registration order; the others have none.
#pragma once

#include <QString>
#include <QVariantMap>
#include <utility>
#include <vector>

namespace DefaultsKeys {

// Each key is an inline variable, so every file that includes this header shares one QString per
// key. The stored string is what the settings file holds: renaming a constant is harmless, but
// changing its string leaves values saved under the old string unread.
inline const QString ShowPreviewBadge = QStringLiteral("ShowPreviewBadge");
inline const QString UpdateFeedURL = QStringLiteral("UpdateFeedURL");
// From here on the stored strings carry a leading "B" that the constant names lack, so search the
// settings file by the string, not by the constant's name.
inline const QString IncludeDateWhenTaggingDone = QStringLiteral("BIncludeDateWhenTaggingDone");
inline const QString RemoveExtraTagsWhenArchivingDone = QStringLiteral("BRemoveExtraTagsWhenArchivingDone");
inline const QString IncludeProjectWhenArchivingDone = QStringLiteral("BIncludeProjectWhenArchivingDone");
// The stored string here differs from the constant's name by more than the prefix.
inline const QString UserFontSize = QStringLiteral("BUserFontSizeDefaultsKey");
inline const QString MaintainWindowSizeWhenTogglingSidebar = QStringLiteral("BMaintainWindowSizeWhenTogglingSidebar");
inline const QString MaintainItemPathFilterWhenHoisting = QStringLiteral("BMaintainItemPathFilterWhenHoisting");
inline const QString MaintainHoistedItemWhenFiltering = QStringLiteral("BMaintainHoistedItemWhenFiltering");
inline const QString HideSearchbarWhenEmpty = QStringLiteral("BHideSearchbarWhenEmpty");
inline const QString AutocompleteTagsAsYouType = QStringLiteral("BAutocompleteTagsAsYouType");
inline const QString AutoformatListsAsYouType = QStringLiteral("BAutoformatListsAsYouType");
inline const QString AllowDeleteBackwardToUnindentItems = QStringLiteral("BAllowDeleteBackwardToUnindentItems");
inline const QString CheckSpellingAsYouType = QStringLiteral("BCheckSpellingAsYouType");
inline const QString CheckGrammarWithSpelling = QStringLiteral("BCheckGrammarWithSpelling");
inline const QString CorrectSpellingAutomatically = QStringLiteral("BCorrectSpellingAutomatically");
inline const QString RemindersAlwaysUseDefaultList = QStringLiteral("BRemindersAlwaysUseDefaultList");
inline const QString RemindersAllowsImportOfCompletedItems = QStringLiteral("BRemindersAllowsImportOfCompletedItems");
inline const QString SmartCopyPaste = QStringLiteral("BSmartCopyPaste");
inline const QString SmartQuotes = QStringLiteral("BSmartQuotes");
inline const QString SmartDashes = QStringLiteral("BSmartDashes");
inline const QString DataDetectors = QStringLiteral("BDataDetectors");
inline const QString TextReplacement = QStringLiteral("BTextReplacement");
inline const QString ShowWelcomeText = QStringLiteral("BShowWelcomeText");

// Keys without a registered default.
inline const QString LastRunVersion = QStringLiteral("BLastRunVersion");
// Stored without a prefix, like the first two keys. It has no registered default, so a read finds
// nothing until something writes it, and readers must supply their own fallback.
inline const QString DefaultStyleSheetURL = QStringLiteral("DefaultStyleSheetURL");

// The 24 registered defaults, in registration order.
const std::vector<std::pair<QString, QVariant>>& registeredDefaults();

} // namespace DefaultsKeys
