// Printing over Qt's print support: the print info a print runs with, the view that is printed,
// the accessories the print dialog shows as extra tabs, and the print operation that shows the
// dialog and prints page by page.
//
// Units: the print info measures paper and margins in points (1/72 inch). A printed view lays
// out in its own units at its printing resolution (its logical DPI), and the printer is set to
// that resolution, so the view draws at its own scale and text keeps its size on paper.
//
// The operation draws the margins, the optional header (job title and date) and footer (page
// numbers) itself; the view only draws the stretches of itself it gives as pages.
#pragma once

#include <QDate>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

Q_DECLARE_METATYPE(std::shared_ptr<QObject>)

namespace platform {

enum class PrintingPagination { Automatic, Fit, Clip };

// What one print runs with: paper, orientation, margins, pagination, where it goes, and a
// dictionary of further settings (the accessories' choices, objects kept alive while it lasts).
// A copy copies the dictionary.
class PrintInfo {
public:
    // Dictionary key: true prints the header (job title, date) and footer (page numbers).
    static inline const QString HeaderAndFooterKey = QStringLiteral("PrintHeaderAndFooter");

    // A4 portrait (the locale's paper size would make prints differ between machines) with
    // margins of one inch.
    PrintInfo();

    QPageSize pageSize() const { return m_pageSize; }
    void setPageSize(const QPageSize& size) { m_pageSize = size; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    // The paper's size in points, the orientation applied.
    QSizeF paperSize() const;
    // In points: left, top, right, bottom.
    QMarginsF margins() const { return m_margins; }
    void setMargins(const QMarginsF& margins) { m_margins = margins; }
    // The paper within the margins, in points; empty (and the reason given) when the margins
    // leave no room.
    QSizeF imageableSize(QString* error = nullptr) const;

    PrintingPagination horizontalPagination() const { return m_horizontalPagination; }
    void setHorizontalPagination(PrintingPagination pagination) { m_horizontalPagination = pagination; }
    bool isHorizontallyCentered() const { return m_horizontallyCentered; }
    void setHorizontallyCentered(bool on) { m_horizontallyCentered = on; }
    bool isVerticallyCentered() const { return m_verticallyCentered; }
    void setVerticallyCentered(bool on) { m_verticallyCentered = on; }

    // A PDF file instead of a printer when set.
    QString outputFileName() const { return m_outputFileName; }
    void setOutputFileName(const QString& fileName) { m_outputFileName = fileName; }
    QString printerName() const { return m_printerName; }
    void setPrinterName(const QString& name) { m_printerName = name; }

    QVariantMap& dictionary() { return m_dictionary; }
    const QVariantMap& dictionary() const { return m_dictionary; }

    // The printer's destination, paper, orientation and margins from this print info, and back
    // (after the print dialog changed them).
    void applyTo(QPrinter& printer) const;
    void takeFrom(const QPrinter& printer);
    // Paper, orientation and margins only: the dialog's other choices (copies, pages) stay.
    void applyPageLayoutTo(QPrinter& printer) const;

private:
    QPageSize m_pageSize;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins;
    PrintingPagination m_horizontalPagination = PrintingPagination::Automatic;
    bool m_horizontallyCentered = false;
    bool m_verticallyCentered = false;
    QString m_outputFileName;
    QString m_printerName;
    QVariantMap m_dictionary;
};

// A view that can be printed.
class PrintableView {
public:
    virtual ~PrintableView() = default;
    // Printing begins (the operation is current) and ends.
    virtual void beginDocument() { }
    virtual void endDocument() { }
    // Lays the view out for pages of `pageSize` (the paper within its margins, in view units).
    virtual void setPrintPageSize(QSizeF pageSize) = 0;
    // The stretches of the view, top to bottom, that make the pages: each at most `pageSize`.
    virtual QList<QRectF> pageRects(QSizeF pageSize) = 0;
    // Draws the stretch `rect` of the view; the painter maps view coordinates to the page.
    virtual void drawPageRect(QPainter* painter, const QRectF& rect) = 0;
    // The view's units per inch.
    virtual qreal printingResolution() const = 0;
};

// An extra tab of the print dialog, with choices kept in the print info it represents.
class PrintPanelAccessory {
public:
    virtual ~PrintPanelAccessory() = default;
    // The tab's page; its window title is the tab's title.
    virtual QWidget* accessoryView() = 0;
    // The print info of the running operation, handed over before the dialog shows; none after.
    virtual void setRepresentedPrintInfo(PrintInfo* info) = 0;
    // (name, description) pairs summing up the accessory's choices.
    virtual QList<QPair<QString, QString>> localizedSummaryItems() const = 0;
};

// What running a print operation came to: printed, cancelled in the dialog, or failed (why).
struct PrintResult {
    bool printed = false;
    std::optional<QString> error;
};

class PrintOperation {
public:
    // The options of the print dialog, as bits.
    enum PrintPanelOption {
        ShowsCopies = 1,
        ShowsPageRange = 2,
        ShowsPaperSize = 4,
        ShowsOrientation = 8,
    };

    // Prints `view` (not owned; it must outlive the operation's run) with `info`.
    PrintOperation(PrintableView* view, const PrintInfo& info);
    ~PrintOperation();
    PrintOperation(const PrintOperation&) = delete;
    PrintOperation& operator=(const PrintOperation&) = delete;

    // The operation being run, while it runs.
    static PrintOperation* currentOperation();

    PrintableView* view() const { return m_view; }
    PrintInfo& printInfo() { return m_printInfo; }
    const PrintInfo& printInfo() const { return m_printInfo; }
    QString jobTitle() const { return m_jobTitle; }
    void setJobTitle(const QString& title) { m_jobTitle = title; }
    int printPanelOptions() const { return m_panelOptions; }
    void setPrintPanelOptions(int options) { m_panelOptions = options; }
    bool showsPrintPanel() const { return m_showsPrintPanel; }
    void setShowsPrintPanel(bool on) { m_showsPrintPanel = on; }
    // Printing always runs on the main thread here; true is refused with a warning.
    bool canSpawnSeparateThread() const { return false; }
    void setCanSpawnSeparateThread(bool on);
    void addAccessoryController(std::unique_ptr<PrintPanelAccessory> accessory);
    const std::vector<std::unique_ptr<PrintPanelAccessory>>& accessoryControllers() const { return m_accessories; }
    // The date the header shows (today when unset).
    void setHeaderDate(const QDate& date) { m_headerDate = date; }

    // Shows the print dialog (when it shows one) over `parent`, then prints.
    PrintResult runOperation(QWidget* parent = nullptr);
    // The dialog, made ready with the accessories' tabs; the caller runs it (screenshots, tests).
    std::unique_ptr<QWidget> makePrintDialog(QPrinter& printer, QWidget* parent);
    // Gives the accessories' tabs back after the dialog, so they are not deleted with it.
    void takeBackAccessoryViews();
    // Prints on `printer` (its destination as it is), with the print info's paper and margins.
    PrintResult printOn(QPrinter& printer);
    // The pages of the last print.
    int pageCount() const { return m_pageCount; }

private:
    void drawHeaderAndFooter(QPainter& painter, const QRectF& paper, const QMarginsF& margins, int page, int pages) const;

    PrintableView* m_view;
    PrintInfo m_printInfo;
    QString m_jobTitle;
    int m_panelOptions = ShowsCopies | ShowsPageRange;
    bool m_showsPrintPanel = true;
    std::vector<std::unique_ptr<PrintPanelAccessory>> m_accessories;
    QDate m_headerDate;
    int m_pageCount = 0;
};

} // namespace platform
