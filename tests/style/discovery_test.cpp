// Finding the user's sheets and the default one on a real folder, the process-wide default sheet,
// and handing a sheet down a view-controller tree.
#include "styletest.h"

#include "platform/viewcontroller.h"
#include "style/stylesheet.h"
#include "style/stylesheetholder.h"
#include "style/vetcheditor.h"

#include <QFileInfo>

namespace {

QStringList fileNames(const QList<QUrl>& urls)
{
    QStringList names;
    for (const QUrl& url : urls)
        names.append(url.fileName());
    return names;
}

} // namespace

using StyleSheetDiscoveryTest = StyleTest;

TEST_F(StyleSheetDiscoveryTest, ListsOnlyVisibleLessFiles)
{
    // The folder is made on the first look.
    EXPECT_TRUE(StyleSheet::styleSheetURLs().isEmpty());
    EXPECT_TRUE(QFileInfo(styleSheetsFolder()).isDir());

    for (const char* name : {"Upper.LESS", ".hidden.less", "notes.txt", "Solarized.less", "Light.less", "Dark.less"})
        writeFile(styleSheetsFolder() + QLatin1Char('/') + QLatin1String(name), "editor { }\n");
    QDir(styleSheetsFolder()).mkdir(QStringLiteral("folder.less"));

    const QList<QUrl> sheets = StyleSheet::styleSheetURLs();
    EXPECT_EQ(fileNames(sheets), (QStringList{"Dark.less", "Light.less", "Solarized.less"}));
    for (const QUrl& url : sheets)
        EXPECT_TRUE(url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile());
}

TEST_F(StyleSheetDiscoveryTest, DefaultSheetIsTheChosenOneThenLightThenTheBase)
{
    const QUrl light = writeFile(styleSheetsFolder() + QStringLiteral("/Light.less"), "item { color: red; }\n");
    writeFile(styleSheetsFolder() + QStringLiteral("/Another.less"), "item { color: blue; }\n");
    const QUrl chosen = writeSheet(QStringLiteral("Chosen.less"), "item { color: green; }\n");

    // No choice: Light.less of the folder, wherever it stands in the listing.
    EXPECT_EQ(StyleSheet::defaultStyleSheetURL(), light);

    userDefaults().setURL(chosen, DefaultsKeys::DefaultStyleSheetURL);
    EXPECT_EQ(StyleSheet::defaultStyleSheetURL(), chosen);
    EXPECT_EQ(StyleSheet(std::nullopt, *context).source(), chosen);

    // A chosen sheet that is gone falls back, and the stored choice is kept.
    QFile::remove(chosen.toLocalFile());
    EXPECT_EQ(StyleSheet::defaultStyleSheetURL(), light);
    EXPECT_EQ(userDefaults().urlForKey(DefaultsKeys::DefaultStyleSheetURL), chosen);

    // Without Light.less: the base sheet, whose text then stands alone.
    QFile::remove(light.toLocalFile());
    EXPECT_EQ(StyleSheet::defaultStyleSheetURL(), StyleSheet::baseStyleSheetURL());
    const StyleSheet sheet(std::nullopt, *context);
    EXPECT_EQ(sheet.source(), StyleSheet::baseStyleSheetURL());
    EXPECT_FALSE(sheet.lessText().contains(QStringLiteral("\n\n\n")));
    EXPECT_EQ(sheet.lessText().count(QStringLiteral("@user-font-size:")), 1);
}

TEST_F(StyleSheetDiscoveryTest, ProcessWideDefaultSheetIsBuiltOnceInTheSharedContext)
{
    writeFile(styleSheetsFolder() + QStringLiteral("/Light.less"), "item { color: red; }\n");
    VetchOutline::setSharedContext(
        new VetchScriptContext(resourcePath(QStringLiteral("vetcheditor"), QStringLiteral("js"))));

    const std::shared_ptr<StyleSheet> sheet = VetchEditor::defaultStyleSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->source().fileName(), QStringLiteral("Light.less"));
    EXPECT_EQ(sheet->jsStyleSheet().context(), VetchOutline::sharedContext());

    // Later changes do not reach it.
    userDefaults().setURL(writeSheet(QStringLiteral("Other.less"), "\n"), DefaultsKeys::DefaultStyleSheetURL);
    EXPECT_EQ(VetchEditor::defaultStyleSheet(), sheet);
}

namespace {

class HolderController : public platform::ViewController, public StylesheetHolder {
public:
    HolderController(QString name, QStringList* log) : m_name(std::move(name)), m_log(log) {}
    std::shared_ptr<StyleSheet> styleSheet() const override { return m_sheet; }
    void setStyleSheet(const std::shared_ptr<StyleSheet>& sheet) override
    {
        m_sheet = sheet;
        m_log->append(m_name);
    }

private:
    QString m_name;
    QStringList* m_log;
    std::shared_ptr<StyleSheet> m_sheet;
};

} // namespace

TEST_F(StyleSheetDiscoveryTest, PropagationSetsEveryHolderRootFirst)
{
    QStringList log;
    HolderController root(QStringLiteral("root"), &log);
    auto* plain = new platform::ViewController;
    auto* inner = new HolderController(QStringLiteral("inner"), &log);
    auto* sibling = new HolderController(QStringLiteral("sibling"), &log);
    root.addChildViewController(plain);
    plain->addChildViewController(inner);
    root.addChildViewController(sibling);

    const auto sheet = StyleSheet::create(StyleSheet::baseStyleSheetURL(), *context);
    propagateStyleSheet(sheet, &root);
    EXPECT_EQ(log, (QStringList{"root", "inner", "sibling"}));
    EXPECT_EQ(inner->styleSheet(), sheet);

    // Every holder is set again, also to the sheet it holds, and to no sheet.
    propagateStyleSheet(sheet, plain);
    EXPECT_EQ(log.mid(3), QStringList{"inner"});
    propagateStyleSheet(nullptr, &root);
    EXPECT_EQ(log.mid(4), (QStringList{"root", "inner", "sibling"}));
    EXPECT_FALSE(root.styleSheet());
    EXPECT_FALSE(sibling->styleSheet());
}
