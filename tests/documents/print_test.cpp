// Printing a document: the print operation over a second editor with the window editor's view
// state, the pages it makes (read back from the PDF with poppler's pdftotext), the print hook's
// style sheet and background, the print editor's release, and the dialog's accessory tab.
#include "documents/outlineeditorwindowcontroller.h"
#include "documents/printaccessoryviewcontroller.h"
#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewcontroller.h"
#include "outlinedocumenttest.h"
#include "platform/printing.h"
#include "services/defaultskeys.h"
#include "vetch/outline/vetchexport.h"
#include "services/folders.h"
#include "services/userdefaults.h"
#include "style/stylesheet.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QLocale>
#include <QProcess>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>

namespace {

QString testOutputPath(const QString& name)
{
    // The output folder comes from a build definition and is created when missing. It lies outside
    // the temporary folder, so the PDFs remain after the run.
    QDir().mkpath(QStringLiteral(QUILLET_TEST_OUTPUT_DIR));
    return QStringLiteral(QUILLET_TEST_OUTPUT_DIR "/") + name;
}

// The text of each page of a PDF, one trimmed line per text line, blank lines dropped.
QList<QStringList> pdfPages(const QString& file)
{
    QProcess process;
    // -layout keeps the columns of one printed line on one text line, and "-" sends the text to
    // standard output.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // On a timeout of 30 seconds or an error exit, a non-fatal failure is added and an empty list
    // is returned, so the caller's page-count assertion fails next.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << file.toStdString() << ": " << process.readAllStandardError().toStdString();
        return {};
    }
    QList<QStringList> pages;
    QStringList pageTexts = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed, so splitting on it leaves an empty last piece,
    // which is removed here.
    if (!pageTexts.isEmpty() && pageTexts.last().trimmed().isEmpty())
        pageTexts.removeLast();
    for (const QString& page : pageTexts) {
        QStringList lines;
        for (const QString& line : page.split(QLatin1Char('\n'))) {
            // Columns of one printed line (the header's name and date) are joined by one space.
            const QString simplified = line.simplified();
            if (!simplified.isEmpty())
                lines.append(simplified);
        }
        pages.append(lines);
    }
    return pages;
}

// Each word's box (in points) on each page of a PDF, and the page's size.
struct PdfWord {
    QString text;
    QRectF box;
};
struct PdfPage {
    QSizeF size;
    QList<PdfWord> words;
};
// -bbox writes HTML with one element per page and one per word. A single pattern matches either
// kind, and a non-empty group 1 marks a page. Words found before any page are dropped. Word text
// is taken exactly as written in the HTML, with no entities decoded.
QList<PdfPage> pdfWordBoxes(const QString& file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext -bbox failed on " << file.toStdString();
        return {};
    }
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression tag(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfPage> pages;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages.append({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (!pages.isEmpty()) {
            const QPointF topLeft(m.captured(3).toDouble(), m.captured(4).toDouble());
            const QPointF bottomRight(m.captured(5).toDouble(), m.captured(6).toDouble());
            pages.last().words.append({m.captured(7), QRectF(topLeft, bottomRight)});
        }
    }
    return pages;
}

class PrintTest : public KeptDocumentsTest {
protected:
    // Removes the three accessory defaults, which persist across tests, so that each test starts
    // as a first print ever would.
    void SetUp() override
    {
        KeptDocumentsTest::SetUp();
        for (const QString& key : {PrintAccessoryViewController::HeaderAndFooterDefaultsKey,
                                   PrintAccessoryViewController::BackgroundColorDefaultsKey,
                                   PrintAccessoryViewController::StyleSheetURLDefaultsKey})
            userDefaults().removeObject(key);
    }
    // Writes the text to a file in the temporary folder and then opens that file as a kept
    // document.
    QuilletDocument* openKept(const QString& name, const QByteArray& text) { return KeptDocumentsTest::openKept(write(name, text)); }
    // The print's view controller, which its print info keeps.
    static OutlineEditorViewController* printedController(platform::PrintOperation& operation)
    {
        // The print info's dictionary holds the view controller as a shared QObject. The cast
        // gives null when the entry is missing or holds some other type.
        const auto held = operation.printInfo().dictionary().value(OutlineDocument::PrintedViewControllerKey).value<std::shared_ptr<QObject>>();
        return dynamic_cast<OutlineEditorViewController*>(held.get());
    }
    // Prints to `file` without the dialog; the print must succeed.
    static void printToFile(platform::PrintOperation& operation, const QString& file)
    {
        // The old file is removed first, so the existence check proves that this run wrote the
        // file.
        QFile::remove(file);
        operation.setShowsPrintPanel(false);
        operation.printInfo().setOutputFileName(file);
        const platform::PrintResult result = operation.runOperation();
        // A failed assertion here ends only this helper; the calling test carries on after it.
        ASSERT_TRUE(result.printed) << result.error.value_or(QString()).toStdString();
        ASSERT_TRUE(QFileInfo::exists(file));
    }
    // This is the application's style-sheet folder, created when it is missing. It is shared
    // between tests, so tests that write sheets remove them again.
    static QString styleSheetsFolder() { return urlForApplicationsStyleSheetsDirectory(CreateFolder::Yes).path; }
    QString styleSheetFile(const QString& name, const QByteArray& less)
    {
        QFile file(styleSheetsFolder() + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(less);
        return file.fileName();
    }
    void removeStyleSheets()
    {
        QDir(styleSheetsFolder()).removeRecursively();
    }
};

// Three top-level groups. Four items carry @today: buy milk, write the report, send the minutes,
// and plant roses.
const QByteArray fixture = "Home:\n"
                           "\t- buy milk @today\n"
                           "\t- call the plumber\n"
                           "Work:\n"
                           "\t- write the report @today\n"
                           "\t\tfirst draft by noon\n"
                           "\t- file the expenses\n"
                           "\tMeeting notes:\n"
                           "\t\t- send the minutes @today\n"
                           "\t\t- book a room\n"
                           "Garden:\n"
                           "\t- plant roses @today\n";

TEST_F(PrintTest, HoistedAndFilteredOutlinePrintsExactlyTheShownLinesWithHeaderAndPageNumbers)
{
    QuilletDocument* document = openKept(QStringLiteral("Errands.txt"), fixture);
    EditorWindowController window;
    const std::shared_ptr<OutlineEditor> editor = addEditor(*document, window);
    // The user keeps the hoisted item while filtering.
    const ScriptValue preferences = Vetch::member(context(), QStringLiteral("preferences"));
    preferences.setProperty(QStringLiteral("nativePreferences"), userDefaults().scriptObject(context()));
    userDefaults().setBool(true, DefaultsKeys::MaintainHoistedItemWhenFiltering);
    // Hoists "Work", the second top-level item, so that only the two @today items under it can
    // match. "Meeting notes:" is printed as the ancestor of "send the minutes".
    editor->setHoistedItem(document->outline().root().children().at(1));
    editor->setItemPathFilter(QStringLiteral("@today"));
    userDefaults().removeObject(DefaultsKeys::MaintainHoistedItemWhenFiltering);
    preferences.setProperty(QStringLiteral("nativePreferences"), context().undefined());

    std::unique_ptr<platform::PrintOperation> operation =
        document->printOperationWithSettings({{platform::PrintInfo::HeaderAndFooterKey, true}});
    const QString file = testOutputPath(QStringLiteral("print.pdf"));
    printToFile(*operation, file);

    // This is the header's date: today's date in the current locale's short format.
    const QString date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    const QList<QStringList> pages = pdfPages(file);
    ASSERT_EQ(pages.size(), 1);
    // The page holds the header with the file name and date, then the shown lines with their
    // dashes printed as en dashes, then the footer.
    EXPECT_EQ(pages[0], (QStringList{QStringLiteral("Errands.txt ") + date, QStringLiteral("– write the report @today"),
                                     QStringLiteral("Meeting notes:"), QStringLiteral("– send the minutes @today"),
                                     QStringLiteral("Page 1 of 1")}));
    // The window's editor is left as it was.
    EXPECT_EQ(editor->itemPathFilter(), QStringLiteral("@today"));
    EXPECT_EQ(editor->hoistedItem()->plainText(), QStringLiteral("Work"));
}

TEST_F(PrintTest, ThousandItemsFillWholePagesWithNoLineCutAcrossABreak)
{
    QByteArray text;
    // Builds 1000 items with zero-padded numbers, where every seventh item gets a note line under
    // it. That makes 1000 + 142 = 1142 printed lines.
    for (int i = 1; i <= 1000; ++i)
        text += "- item " + QByteArray::number(i).rightJustified(4, '0') + (i % 7 == 0 ? "\n\tnote under it\n" : "\n");
    QuilletDocument* document = openKept(QStringLiteral("Long.txt"), text);
    EditorWindowController window;
    addEditor(*document, window);

    std::unique_ptr<platform::PrintOperation> operation = document->printOperationWithSettings();
    const QString file = testOutputPath(QStringLiteral("print-1000.pdf"));
    printToFile(*operation, file);

    // The expected count: the page body's height over the (uniform) line height, the first page
    // also holding the view's top inset.
    OutlineEditorView* view = printedController(*operation)->editorView();
    const platform::PrintInfo& info = operation->printInfo();
    // Converts from points, at 72 per inch, to the view's printing pixels.
    const qreal scale = view->printingResolution() / 72.0;
    const qreal pageHeight = info.imageableSize().height() * scale;
    const qreal lineHeight = view->rectForRange(TextRange(0, 1)).height();
    ASSERT_GT(lineHeight, 0);
    const int lines = 1000 + 1000 / 7;
    const qreal top = view->textContainerOrigin().y();
    const int firstPageLines = int((pageHeight - top) / lineHeight);
    const int perPage = int(pageHeight / lineHeight);
    // Worked example: with pageHeight 1000, top 20 and lineHeight 20, firstPageLines is 49 and
    // perPage is 50. The remaining 1093 lines need ceil(1093 / 50) = 22 more pages, so
    // expectedPages is 23.
    const int expectedPages = 1 + (lines - firstPageLines + perPage - 1) / perPage;
    EXPECT_EQ(operation->pageCount(), expectedPages);

    // Every line printed once, in order, and each word inside its page's body.
    const QList<PdfPage> pages = pdfWordBoxes(file);
    ASSERT_EQ(pages.size(), expectedPages);
    const QMarginsF margins = info.margins();
    QStringList items;
    int notes = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const PdfPage& page = pages[p];
        const QRectF body(margins.left(), margins.top(), page.size.width() - margins.left() - margins.right(),
                          page.size.height() - margins.top() - margins.bottom());
        for (const PdfWord& word : page.words) {
            // Half a point of tolerance allows for rounding in the boxes pdftotext reports.
            EXPECT_TRUE(body.adjusted(-0.5, -0.5, 0.5, 0.5).contains(word.box))
                << "page " << p + 1 << ": \"" << word.text.toStdString() << "\" crosses the page's edge";
            // Only the zero-padded numbers are four-character words starting with a digit.
            // Collecting them in page order shows that no item is repeated or dropped across a
            // break.
            if (word.text.size() == 4 && word.text.at(0).isDigit())
                items.append(word.text);
            if (word.text == QStringLiteral("note"))
                ++notes;
        }
    }
    ASSERT_EQ(items.size(), 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(items[i].toInt(), i + 1) << "at line " << i;
    EXPECT_EQ(notes, 1000 / 7);
}

TEST_F(PrintTest, MarginsLeavingNoRoomFailWithAClearErrorAndPrintNothing)
{
    QuilletDocument* document = openKept(QStringLiteral("a.txt"), "one\n");
    platform::PrintInfo info = document->printInfo();
    // The two side margins add up to 600 points, which is more than the paper's width, so no
    // printable width is left.
    info.setMargins(QMarginsF(300, 72, 300, 72)); // A4 is 595 points wide
    document->setPrintInfo(info);
    std::unique_ptr<platform::PrintOperation> operation = document->printOperationWithSettings();
    const QString file = testOutputPath(QStringLiteral("margins.pdf"));
    QFile::remove(file);
    operation->setShowsPrintPanel(false);
    operation->printInfo().setOutputFileName(file);

    const platform::PrintResult result = operation->runOperation();
    EXPECT_FALSE(result.printed);
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->contains(QStringLiteral("margins"))) << result.error->toStdString();
    // A failed print leaves no output file behind.
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(PrintTest, PrintInfoDefaultsApplyOnceAndLaterChangesStay)
{
    QuilletDocument* document = openKept(QStringLiteral("a.txt"), "one\n");
    // Fit pagination and horizontal centering are the document's first defaults. The changes made
    // next to the document's print info carry over into the operation, so the defaults are not
    // applied a second time.
    EXPECT_EQ(document->printInfo().horizontalPagination(), platform::PrintingPagination::Fit);
    EXPECT_TRUE(document->printInfo().isHorizontallyCentered());
    EXPECT_FALSE(document->printInfo().isVerticallyCentered());
    document->printInfo().setHorizontallyCentered(false);
    document->printInfo().setVerticallyCentered(true);
    std::unique_ptr<platform::PrintOperation> operation = document->printOperationWithSettings();
    EXPECT_FALSE(operation->printInfo().isHorizontallyCentered());
    EXPECT_TRUE(operation->printInfo().isVerticallyCentered());
    // The printed view is as wide as the paper within its margins.
    const platform::PrintInfo& info = operation->printInfo();
    OutlineEditorView* view = printedController(*operation)->editorView();
    // The view's width is the imageable width converted to printing pixels and truncated to an
    // int.
    EXPECT_EQ(view->width(), int(info.imageableSize().width() * view->printingResolution() / 72.0));
    EXPECT_EQ(operation->jobTitle(), QStringLiteral("a.txt"));
    EXPECT_EQ(operation->printPanelOptions() & 12, 12);
}

TEST_F(PrintTest, PrintEditorLeavesTheScriptRegistryWhenThePrintEnds)
{
    QuilletDocument* document = openKept(QStringLiteral("a.txt"), "one\n\ttwo\n");
    std::unique_ptr<platform::PrintOperation> operation = document->printOperationWithSettings();
    // The print editor is reached only through the operation's view controller. The weak pointer
    // shows whether anything else keeps that editor alive.
    const std::weak_ptr<OutlineEditor> weakEditor = printedController(*operation)->outlineEditor();
    ASSERT_FALSE(weakEditor.expired());
    const ScriptValue scriptEditor = weakEditor.lock()->jsOutlineEditor();
    printToFile(*operation, testOutputPath(QStringLiteral("release.pdf")));
    EXPECT_FALSE(scriptEditor.property(QStringLiteral("isDestroyed")).toBool());

    // Destroying the operation releases the print editor, and the script side of the editor is
    // marked destroyed along with it.
    operation.reset();
    EXPECT_TRUE(weakEditor.expired());
    EXPECT_TRUE(scriptEditor.property(QStringLiteral("isDestroyed")).toBool());
    // An edit of the outline afterwards reaches no print editor.
    appendItem(document->outline(), QStringLiteral("three"));
}

// The view's print hook: the chosen sheet (else the window's) and the background choice.
TEST_F(PrintTest, PrintHookAppliesTheChosenSheetOnceElseKeepsTheWindowsSheet)
{
    const QString red = styleSheetFile(QStringLiteral("Red.less"), "editor { background-color: #ff0000; }\n");
    const QString blue = styleSheetFile(QStringLiteral("Blue.less"), "editor { background-color: #0000ff; }\n");
    QuilletDocument* document = openKept(QStringLiteral("a.txt"), "one\n");
    OutlineEditorWindowController* window = document->makeWindowControllers();
    window->setStyleSheet(StyleSheet::create(QUrl::fromLocalFile(red), context()));
    const std::shared_ptr<StyleSheet> windowSheet = window->styleSheet();

    // Style sheets compiled while a print is made and run are counted in the script.
    // (The exports are read-only: a proxy in their place answers the counting class.)
    context().evaluate(QStringLiteral(
        "(() => { const exports = globalThis.vetcheditor; globalThis.printTestExports = exports;"
        "  const Counting = class extends exports.StyleSheet { constructor(...a) { super(...a);"
        "    globalThis.printTestCompiles = (globalThis.printTestCompiles || 0) + 1; } };"
        "  globalThis.vetcheditor = new Proxy(exports, { get: (t, k) => k === 'StyleSheet' ? Counting : Reflect.get(t, k) });"
        "})()"));
    // Returns the count of sheets built since the last call, then resets it. The first call
    // discards the count from the window's own sheet.
    const auto compiles = [&] {
        const ScriptValue n = context().evaluate(QStringLiteral("globalThis.printTestCompiles || 0"));
        context().evaluate(QStringLiteral("globalThis.printTestCompiles = 0"));
        return n.toInt();
    };
    compiles();

    struct Case {
        const char* name;
        QVariantMap settings;
        std::shared_ptr<StyleSheet> expectedSheet; // null: a new sheet of `expectedSource`
        QString expectedSource;
        int expectedCompiles;
        QColor expectedBackground;
    };
    // With no chosen sheet, the window's sheet object itself is used, and nothing is compiled. A
    // chosen sheet is built once per print. Turning the background off gives a clear background
    // even when the sheet has a color.
    const QList<Case> cases = {
        {"no choice: the window's sheet as it is", {}, windowSheet, red, 0, QColor(0xff, 0, 0)},
        {"a chosen sheet, built once", {{OutlineEditorView::PrintStyleSheetURLKey, QUrl::fromLocalFile(blue)}}, nullptr, blue, 1,
         QColor(0, 0, 0xff)},
        {"background off: clear",
         {{OutlineEditorView::PrintStyleSheetURLKey, QUrl::fromLocalFile(blue)}, {OutlineEditorView::PrintBackgroundColorKey, false}},
         nullptr, blue, 1, QColor(Qt::transparent)},
        {"background on: the sheet's", {{OutlineEditorView::PrintBackgroundColorKey, true}}, windowSheet, red, 0, QColor(0xff, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<platform::PrintOperation> operation = document->printOperationWithSettings(c.settings);
        printToFile(*operation, testOutputPath(QStringLiteral("hook.pdf")));
        OutlineEditorViewController* controller = printedController(*operation);
        ASSERT_TRUE(controller->styleSheet());
        // Identity is checked only when the case names a sheet. Otherwise only the new sheet's
        // source is compared.
        if (c.expectedSheet) {
            EXPECT_EQ(controller->styleSheet(), c.expectedSheet);
        }
        EXPECT_EQ(controller->styleSheet()->source(), QUrl::fromLocalFile(c.expectedSource));
        EXPECT_EQ(compiles(), c.expectedCompiles);
        EXPECT_EQ(controller->editorView()->backgroundColor(), c.expectedBackground);
    }
    // The window's own sheet is unchanged.
    EXPECT_EQ(window->styleSheet(), windowSheet);
    // Restores the real exports, so that later tests build ordinary sheets.
    context().evaluate(QStringLiteral("globalThis.vetcheditor = globalThis.printTestExports"));
    removeStyleSheets();
}

TEST_F(PrintTest, AccessoryStartsFromTheLastChoicesAndKeepsThemInThePrintInfoAndDefaults)
{
    platform::PrintInfo info;
    {
        PrintAccessoryViewController accessory;
        accessory.accessoryView();
        accessory.setRepresentedPrintInfo(&info);
        // The first print ever: nothing ticked, the default sheet.
        EXPECT_FALSE(accessory.printHeaderAndFooterCheckbox()->isChecked());
        EXPECT_FALSE(accessory.printBackgroundColorCheckbox()->isChecked());
        EXPECT_EQ(accessory.printStyleSheetURL(), StyleSheet::defaultStyleSheetURL());
        EXPECT_EQ(accessory.localizedSummaryItems(),
                  (QList<QPair<QString, QString>>{{QStringLiteral("Header and Footer"), QStringLiteral("Off")}}));

        // A click writes the choice both into the represented print info and into the user
        // defaults; the defaults are what the next accessory starts from.
        accessory.printHeaderAndFooterCheckbox()->click();
        EXPECT_TRUE(accessory.printHeaderAndFooter());
        EXPECT_EQ(info.dictionary().value(platform::PrintInfo::HeaderAndFooterKey), QVariant(true));
        EXPECT_TRUE(userDefaults().boolForKey(PrintAccessoryViewController::HeaderAndFooterDefaultsKey));
        accessory.printBackgroundColorCheckbox()->click();
        EXPECT_EQ(info.dictionary().value(OutlineEditorView::PrintBackgroundColorKey), QVariant(true));
    }
    // The next print, of any document, starts ticked.
    platform::PrintInfo next;
    PrintAccessoryViewController accessory;
    accessory.accessoryView();
    accessory.setRepresentedPrintInfo(&next);
    EXPECT_TRUE(accessory.printHeaderAndFooterCheckbox()->isChecked());
    EXPECT_TRUE(accessory.printBackgroundColorCheckbox()->isChecked());
    EXPECT_EQ(accessory.localizedSummaryItems().value(0).second, QStringLiteral("On"));
    // Without a print info every choice reads as unset and none is written to it; the
    // defaults still are.
    accessory.setRepresentedPrintInfo(nullptr);
    EXPECT_FALSE(accessory.printHeaderAndFooter());
    userDefaults().setBool(false, PrintAccessoryViewController::HeaderAndFooterDefaultsKey);
    accessory.togglePrintHeaderAndFooter(nullptr);
    EXPECT_TRUE(userDefaults().boolForKey(PrintAccessoryViewController::HeaderAndFooterDefaultsKey));
    EXPECT_EQ(next.dictionary().value(platform::PrintInfo::HeaderAndFooterKey), QVariant(true));
}

TEST_F(PrintTest, StyleSheetMenuListsTheFoldersSheetsAndChecksTheChosenOne)
{
    // The folder is emptied first, so the menu holds only the folder action and the button shows
    // no sheet.
    removeStyleSheets();
    {
        PrintAccessoryViewController accessory;
        accessory.accessoryView();
        const QList<QAction*> items = accessory.printStyleSheetMenu()->actions();
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0]->text(), QStringLiteral("Open StyleSheet Folder"));
        EXPECT_EQ(accessory.printStyleSheetPopUpButton()->text(), QString()); // nothing selected
    }
    const QString b = styleSheetFile(QStringLiteral("B.less"), "item { color: blue; }\n");
    const QString a = styleSheetFile(QStringLiteral("A.less"), "item { color: red; }\n");
    platform::PrintInfo info;
    PrintAccessoryViewController accessory;
    accessory.accessoryView();
    accessory.setRepresentedPrintInfo(&info);
    QMenu* menu = accessory.printStyleSheetMenu();
    // Rebuilds the menu from the folder. Sheets are listed by name, so A comes before B even
    // though B was written first, followed by a separator and the folder action.
    accessory.menuNeedsUpdate(menu);
    QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("A.less"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("B.less"));
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), QStringLiteral("Open StyleSheet Folder"));

    // Choosing B records its URL in the print info and in the defaults, puts its name on the
    // button, and leaves it as the only checked sheet.
    items[1]->trigger();
    EXPECT_EQ(info.dictionary().value(OutlineEditorView::PrintStyleSheetURLKey), QVariant(QUrl::fromLocalFile(b)));
    EXPECT_EQ(userDefaults().urlForKey(PrintAccessoryViewController::StyleSheetURLDefaultsKey), QUrl::fromLocalFile(b));
    EXPECT_EQ(accessory.printStyleSheetPopUpButton()->text(), QStringLiteral("B.less"));
    for (QAction* item : items)
        EXPECT_TRUE(accessory.validateMenuItem(item));
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());
    // A exists only so that the menu has a second sheet to sort ahead of B.
    Q_UNUSED(a)
    removeStyleSheets();
}

// The print dialog carries the accessory as a tab of its options. QUILLET_PRINT_DIALOG_SHOT
// names a file for a picture of the dialog on that tab.
TEST_F(PrintTest, PrintDialogShowsTheAccessoryTab)
{
    styleSheetFile(QStringLiteral("Light.less"), "item { color: black; }\n");
    styleSheetFile(QStringLiteral("Dark.less"), "item { color: white; }\n");
    QuilletDocument* document = openKept(QStringLiteral("Errands.txt"), "one\n");
    std::unique_ptr<platform::PrintOperation> operation = document->printOperationWithSettings();
    QPrinter printer;
    // The printer takes the print info's settings before the dialog is built around it.
    operation->printInfo().applyTo(printer);
    std::unique_ptr<QWidget> dialog = operation->makePrintDialog(printer, nullptr);
    QWidget* accessory = operation->accessoryControllers().at(0)->accessoryView();
    bool found = false;
    // Every tab widget in the dialog is searched, and the accessory must be a page of one of them,
    // titled "Outline".
    for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>()) {
        const int index = tabs->indexOf(accessory);
        if (index >= 0) {
            found = true;
            EXPECT_EQ(tabs->tabText(index), QStringLiteral("Outline"));
            tabs->setCurrentIndex(index);
        }
    }
    EXPECT_TRUE(found);
    // The pop-up shows the default sheet of the folder.
    auto* accessoryController = dynamic_cast<PrintAccessoryViewController*>(operation->accessoryControllers().at(0).get());
    EXPECT_EQ(accessoryController->printStyleSheetPopUpButton()->text(), QStringLiteral("Light.less"));
    const QString shot = qEnvironmentVariable("QUILLET_PRINT_DIALOG_SHOT");
    if (!shot.isEmpty()) {
        dialog->show();
        // The Options button opens the part of the dialog that holds the tabs. Events are
        // processed repeatedly so that the layout settles before the grab.
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text().contains(QStringLiteral("Options")))
                button->click();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        dialog->grab().save(shot);
        dialog->hide();
    }
    // Taking the accessory views back before the dialog is destroyed means that deleting the
    // dialog does not delete the accessory widget, which is left without a parent.
    operation->takeBackAccessoryViews();
    dialog.reset();
    EXPECT_EQ(accessory->parentWidget(), nullptr); // the accessory's own again
    removeStyleSheets();
}

} // namespace
