/*
 * Prints a PrintableView page by page through QPrinter. PrintInfo holds the page size,
 * orientation, margins in points and the destination, and copies them to and from a QPrinter.
 * PrintOperation can show a print dialog with accessory tabs and reads the user's choices back
 * from it. It then lays pages out in the view's own resolution and paints each page rectangle
 * inside the margins, with an optional header and footer. While printOn runs, the operation is the
 * one currentOperation() returns.
 */
#include "platform/printing.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>

namespace platform {

namespace {

// A function-local static, so the slot exists on first use. It holds the operation that is
// printing right now, or null.
PrintOperation*& currentOperationSlot()
{
    static PrintOperation* current = nullptr;
    return current;
}

// Makes an operation current for as long as it prints.
class CurrentOperationScope {
public:
    // Saves the previous current operation and restores it when the scope ends, so a print nested
    // inside another leaves the outer one current afterwards.
    explicit CurrentOperationScope(PrintOperation* operation) : m_previous(currentOperationSlot())
    {
        currentOperationSlot() = operation;
    }
    ~CurrentOperationScope() { currentOperationSlot() = m_previous; }

private:
    PrintOperation* m_previous;
};

// The conversion factor between points and the printer's resolution in dots per inch.
constexpr qreal PointsPerInch = 72.0;

} // namespace

// --- PrintInfo

PrintInfo::PrintInfo() : m_pageSize(QPageSize::A4), m_margins(72, 72, 72, 72) { }

// The page size in points, with width and height swapped for landscape. A4 portrait, 595 by 842
// points, becomes 842 by 595.
QSizeF PrintInfo::paperSize() const
{
    const QSizeF size = m_pageSize.size(QPageSize::Point);
    return m_orientation == QPageLayout::Landscape ? size.transposed() : size;
}

// The size is valid only when every margin is non-negative and the margins leave positive width
// and height. Otherwise the result is an empty QSizeF plus, when asked for, a message. With A4
// portrait and the default 72-point margins, the result is 595−144=451 by 842−144=698.
QSizeF PrintInfo::imageableSize(QString* error) const
{
    const QSizeF paper = paperSize();
    const QSizeF size(paper.width() - m_margins.left() - m_margins.right(),
                      paper.height() - m_margins.top() - m_margins.bottom());
    if (size.width() > 0 && size.height() > 0 && m_margins.left() >= 0 && m_margins.right() >= 0
        && m_margins.top() >= 0 && m_margins.bottom() >= 0)
        return size;
    if (error) {
        *error = QCoreApplication::translate("Printing",
                                             "The margins (left %1, right %2, top %3, bottom %4 points) leave no room "
                                             "to print on the paper (%5 by %6 points).")
                     .arg(m_margins.left())
                     .arg(m_margins.right())
                     .arg(m_margins.top())
                     .arg(m_margins.bottom())
                     .arg(paper.width())
                     .arg(paper.height());
    }
    return QSizeF();
}

void PrintInfo::applyTo(QPrinter& printer) const
{
    // A file name chooses PDF output to that file. Otherwise output is native to the named
    // printer, and the printer's current choice stays when no name is set.
    if (!m_outputFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_outputFileName);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        if (!m_printerName.isEmpty())
            printer.setPrinterName(m_printerName);
    }
    applyPageLayoutTo(printer);
}

void PrintInfo::applyPageLayoutTo(QPrinter& printer) const
{
    // The operation draws the margins itself: the painter covers the whole paper.
    printer.setFullPage(true);
    // The layout starts with zero margins, and the margins are set only when they leave room, so
    // unusable margins never reach the printer.
    QPageLayout layout(m_pageSize, m_orientation, QMarginsF(), QPageLayout::Point);
    layout.setMode(QPageLayout::FullPageMode);
    if (imageableSize().isValid())
        layout.setMargins(m_margins);
    printer.setPageLayout(layout);
}

// Reads back what the dialog chose. Choosing a printer clears the file name, so applyTo picks
// native output next time; choosing a PDF leaves the old printer name in place.
void PrintInfo::takeFrom(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    m_pageSize = layout.pageSize();
    m_orientation = layout.orientation();
    m_margins = layout.margins(QPageLayout::Point);
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        m_outputFileName = printer.outputFileName();
    } else {
        m_outputFileName.clear();
        m_printerName = printer.printerName();
    }
}

// --- PrintOperation

PrintOperation::PrintOperation(PrintableView* view, const PrintInfo& info) : m_view(view), m_printInfo(info)
{
    // qFatal aborts, so no operation ever exists without a view.
    if (!m_view)
        qFatal("PrintOperation: no view to print");
}

// Takes the accessory views back before the accessories go. The slot is cleared only if this
// operation is still the current one.
PrintOperation::~PrintOperation()
{
    takeBackAccessoryViews();
    if (currentOperationSlot() == this)
        currentOperationSlot() = nullptr;
}

PrintOperation* PrintOperation::currentOperation()
{
    return currentOperationSlot();
}

// Turning it on only logs a warning; printing still runs on the calling thread.
void PrintOperation::setCanSpawnSeparateThread(bool on)
{
    if (on)
        qCWarning(lcPlatform) << "PrintOperation: printing runs on the main thread only; a separate thread was refused";
}

void PrintOperation::addAccessoryController(std::unique_ptr<PrintPanelAccessory> accessory)
{
    if (accessory)
        m_accessories.push_back(std::move(accessory));
}

std::unique_ptr<QWidget> PrintOperation::makePrintDialog(QPrinter& printer, QWidget* parent)
{
    // The dialog names a file to print to after the document.
    printer.setDocName(m_jobTitle);
    auto dialog = std::make_unique<QPrintDialog>(&printer, parent);
    // Printing to a file is always offered, and the other dialog options follow m_panelOptions.
    // The paper-size page appears when either paper size or orientation is asked for.
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile;
    if (m_panelOptions & ShowsCopies)
        options |= QAbstractPrintDialog::PrintCollateCopies;
    if (m_panelOptions & ShowsPageRange)
        options |= QAbstractPrintDialog::PrintPageRange;
    if (m_panelOptions & (ShowsPaperSize | ShowsOrientation))
        options |= QAbstractPrintDialog::PrintShowPageSize;
    dialog->setOptions(options);
    QList<QWidget*> tabs;
    for (const std::unique_ptr<PrintPanelAccessory>& accessory : m_accessories) {
        // Each accessory is pointed at m_printInfo, so its edits land there while the dialog is
        // open.
        accessory->setRepresentedPrintInfo(&m_printInfo);
        if (QWidget* view = accessory->accessoryView())
            tabs.append(view);
    }
    if (!tabs.isEmpty())
        dialog->setOptionTabs(tabs);
    return dialog;
}

// Detaches each view from whatever now parents it, so deleting the dialog does not delete the
// view. Each accessory stops pointing at m_printInfo.
void PrintOperation::takeBackAccessoryViews()
{
    for (const std::unique_ptr<PrintPanelAccessory>& accessory : m_accessories) {
        if (QWidget* view = accessory->accessoryView(); view && view->parentWidget())
            view->setParent(nullptr);
        accessory->setRepresentedPrintInfo(nullptr);
    }
}

PrintResult PrintOperation::runOperation(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // The printer is set up from m_printInfo before the dialog exists, so the dialog opens showing
    // those settings.
    m_printInfo.applyTo(printer);
    if (m_showsPrintPanel) {
        std::unique_ptr<QWidget> dialog = makePrintDialog(printer, parent);
        const int answer = static_cast<QDialog*>(dialog.get())->exec();
        // The views are taken back before dialog.reset(), so they outlive the dialog that held
        // them as tabs.
        takeBackAccessoryViews();
        dialog.reset();
        // A cancelled dialog returns a default PrintResult and prints nothing.
        if (answer != QDialog::Accepted)
            return {};
        // The accepted settings become the operation's PrintInfo before printing.
        m_printInfo.takeFrom(printer);
    }
    return printOn(printer);
}

PrintResult PrintOperation::printOn(QPrinter& printer)
{
    // Reset first, so a run that fails early reports no pages.
    m_pageCount = 0;
    QString error;
    const QSizeF body = m_printInfo.imageableSize(&error);
    // Unusable margins stop the run before the view or painter is touched, and imageableSize's
    // message is passed on.
    if (body.isEmpty())
        return {false, error};
    // From here until printOn returns, currentOperation() is this operation.
    const CurrentOperationScope current(this);
    // Applied again because the dialog may have changed the printer's layout, and the painter must
    // cover the whole paper.
    m_printInfo.applyPageLayoutTo(printer);
    // The printer draws in the view's own units.
    const int resolution = std::max(1, int(std::lround(m_view->printingResolution())));
    printer.setResolution(resolution);
    const qreal scale = resolution / PointsPerInch;
    const QSizeF page(body.width() * scale, body.height() * scale);
    const QMarginsF margins = m_printInfo.margins() * scale;
    const QRectF paper(QPointF(0, 0), m_printInfo.paperSize() * scale);

    // The view learns the page size before beginDocument, and pageRects splits the document into
    // pages of that size.
    m_view->setPrintPageSize(page);
    m_view->beginDocument();
    const QList<QRectF> rects = m_view->pageRects(page);
    m_pageCount = int(rects.size());
    // Dialog page numbers are 1-based, and 0 means unset. A range of 3 to 10 on a 5-page document
    // prints 3 to 5. A start beyond the count prints nothing, yet the run still succeeds.
    const int first = printer.fromPage() > 0 ? std::max(1, printer.fromPage()) : 1;
    const int last = printer.toPage() > 0 ? std::min(m_pageCount, printer.toPage()) : m_pageCount;
    const bool headerAndFooter = m_printInfo.dictionary().value(PrintInfo::HeaderAndFooterKey).toBool();

    QPainter painter;
    // If the painter cannot start, endDocument still pairs with beginDocument. The message names
    // the PDF file or the printer.
    if (!painter.begin(&printer)) {
        m_view->endDocument();
        const QString destination = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                                   : printer.printerName();
        return {false, QCoreApplication::translate("Printing", "Printing to \"%1\" could not start.").arg(destination)};
    }
    for (int number = first; number <= last; ++number) {
        // Each page after the first needs newPage. A refusal ends both painter and document before
        // returning.
        if (number > first && !printer.newPage()) {
            painter.end();
            m_view->endDocument();
            return {false, QCoreApplication::translate("Printing", "The printer refused page %1.").arg(number)};
        }
        // rects is 0-based and page numbers are 1-based.
        const QRectF& rect = rects[number - 1];
        // Centring only moves a smaller page rect toward the middle; a rect wider than the page
        // gets no offset. Example: page width 902 and rect width 800 give dx 51.
        const qreal dx = m_printInfo.isHorizontallyCentered() ? std::max<qreal>(0, (page.width() - rect.width()) / 2) : 0;
        const qreal dy = m_printInfo.isVerticallyCentered() ? std::max<qreal>(0, (page.height() - rect.height()) / 2) : 0;
        painter.save();
        // The origin moves to the margin corner, and the clip keeps drawing within the rect's
        // size. Then the rect's top-left is moved onto that origin, so the view draws in its own
        // coordinates.
        painter.translate(margins.left() + dx, margins.top() + dy);
        painter.setClipRect(QRectF(QPointF(0, 0), rect.size()));
        painter.translate(-rect.topLeft());
        m_view->drawPageRect(&painter, rect);
        painter.restore();
        // Drawn after restore, so the header and footer work in whole-paper coordinates without
        // the page transform or clip.
        if (headerAndFooter)
            drawHeaderAndFooter(painter, paper, margins, number, m_pageCount);
    }
    painter.end();
    m_view->endDocument();
    return {true, std::nullopt};
}

// The header fills the top margin band and the footer the bottom one, both between the left and
// right margins; with zero margins, they have no height. The date is m_headerDate when valid, else
// today, in the locale's short format.
void PrintOperation::drawHeaderAndFooter(QPainter& painter, const QRectF& paper, const QMarginsF& margins, int page,
                                         int pages) const
{
    painter.save();
    QFont font;
    font.setPointSizeF(9);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF header(margins.left(), 0, paper.width() - margins.left() - margins.right(), margins.top());
    const QRectF footer(margins.left(), paper.height() - margins.bottom(), header.width(), margins.bottom());
    const QDate date = m_headerDate.isValid() ? m_headerDate : QDate::currentDate();
    painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, m_jobTitle);
    painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, QLocale().toString(date, QLocale::ShortFormat));
    // The numbers count the whole document, so printing pages 3 to 5 of 5 labels them "Page 3 of
    // 5" onward.
    painter.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter,
                     QCoreApplication::translate("Printing", "Page %1 of %2").arg(page).arg(pages));
    painter.restore();
}

} // namespace platform
