// OutlineDocument printing: the print info's defaults and the print operation over a second
// editor of the outline.
#include "documents/outlinedocument.h"

#include "documents/outlineeditorwindowcontroller.h"
#include "documents/printaccessoryviewcontroller.h"
#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewcontroller.h"
#include "outlineeditor/outlineeditor.h"
#include "platform/documents/documentdialogs.h"
#include "platform/storyboard.h"
#include "style/stylesheet.h"
#include "style/vetcheditor.h"
#include "vetch/outline/vetchexport.h"
#include "vetch/vetchscriptcontext.h"

platform::PrintInfo& OutlineDocument::printInfo()
{
    if (!m_setUpPrintInfoDefaults) {
        m_setUpPrintInfoDefaults = true;
        m_printInfo.setHorizontalPagination(platform::PrintingPagination::Fit);
        m_printInfo.setHorizontallyCentered(true);
        m_printInfo.setVerticallyCentered(false);
    }
    return m_printInfo;
}

std::unique_ptr<platform::PrintOperation> OutlineDocument::printOperationWithSettings(const QVariantMap& settings)
{
    // The accessory, its view loaded.
    auto accessory = std::make_unique<PrintAccessoryViewController>();
    accessory->accessoryView();

    platform::PrintInfo info = printInfo();
    for (auto it = settings.begin(); it != settings.end(); ++it)
        info.dictionary().insert(it.key(), it.value());

    // The window's sheet as it is, not compiled again: a sheet chosen in the dialog is built
    // once, by the view's print hook.
    auto* window = dynamic_cast<OutlineEditorWindowController*>(windowControllerForSheet());
    std::shared_ptr<StyleSheet> sheet = window ? window->styleSheet() : nullptr;
    if (!sheet)
        sheet = VetchEditor::defaultStyleSheet();

    VetchScriptContext& context = *VetchOutline::sharedContext();
    const OutlineEditorCreation made = OutlineEditor::create(m_outline, sheet, context);
    if (!made.ok())
        qFatal("Quillet: the print editor could not be made: %s", qPrintable(made.error->toString()));
    // The window editor's view state (hoist, focus, filter, folds); the setter copies it.
    if (const std::shared_ptr<OutlineEditorType> editor = editorForSheet())
        made.editor->setRestorableState(editor->restorableState());

    OutlineEditorViewController::registerFactory();
    std::shared_ptr<QObject> controller(platform::Storyboard::instantiateOrDie<OutlineEditorViewController>(
        OutlineEditorViewController::StoryboardName, OutlineEditorViewController::Identifier));
    auto* viewController = static_cast<OutlineEditorViewController*>(controller.get());
    // The editor first, then its style sheet.
    viewController->setOutlineEditor(made.editor);
    viewController->setStyleSheet(sheet);
    OutlineEditorView* view = viewController->editorView();
    if (!view)
        qFatal("Quillet: the printed view controller has no editor view");
    // The print info keeps the controller, and with it the view and the print editor.
    info.dictionary().insert(PrintedViewControllerKey, QVariant::fromValue(controller));

    // The view as large as the paper within its margins (margins that leave no room fail the
    // print with their own message).
    const QSizeF imageable = info.imageableSize();
    if (!imageable.isEmpty())
        view->setPrintPageSize(imageable * (view->printingResolution() / 72.0));

    auto operation = std::make_unique<platform::PrintOperation>(view, info);
    operation->setPrintPanelOptions(operation->printPanelOptions() | platform::PrintOperation::ShowsPaperSize
                                    | platform::PrintOperation::ShowsOrientation);
    operation->addAccessoryController(std::move(accessory));
    operation->setJobTitle(displayName());
    operation->setCanSpawnSeparateThread(false);
    return operation;
}

void OutlineDocument::printDocument(QWidget* window)
{
    std::unique_ptr<platform::PrintOperation> operation = printOperationWithSettings();
    const platform::PrintResult result = operation->runOperation(window);
    if (result.error)
        platform::documentDialogs().presentError(this, *result.error);
}
