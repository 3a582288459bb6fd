// The print dialog's extra tab for outlines: a style-sheet pop-up and two check boxes (header and
// footer, background colour). Each choice lives in the represented print info's dictionary
// (which the printed view's print hook reads) and in the user defaults, so every print starts
// from the choices made last time. A represented object that is no print info reads every
// choice as unset and writes none to it; the user defaults are still written.
//
// The pop-up's menu is rebuilt each time it is about to open: the ".less" files of the user's
// style-sheet folder, a separator when there is one, and "Open StyleSheet Folder" (sent along the
// action chain to the application). The current sheet's item carries the check mark.
#pragma once

#include "platform/printing.h"
#include "platform/viewcontroller.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QUrl>
#include <QVariant>

#include <optional>

class QAction;
class QMenu;

class PrintAccessoryViewController : public platform::ViewController, public platform::PrintPanelAccessory {
    Q_OBJECT
public:
    // The user-defaults keys (none is registered: unset reads as false, or as no address).
    static inline const QString HeaderAndFooterDefaultsKey = QStringLiteral("PrintHeaderAndFooterDefaultsKey");
    static inline const QString BackgroundColorDefaultsKey = QStringLiteral("PrintBackgroundColorDefaultsKey");
    static inline const QString StyleSheetURLDefaultsKey = QStringLiteral("PrintStyleSheetURLDefaultsKey");
    // The selector of the style-sheet items and of the folder item.
    static inline const QString UpdatePrintStyleSheetSelector = QStringLiteral("updatePrintStyleSheet:");
    static inline const QString OpenStyleSheetsFolderSelector = QStringLiteral("openStyleSheetsFolder:");

    explicit PrintAccessoryViewController(QObject* parent = nullptr);
    ~PrintAccessoryViewController() override;

    // The outlets; absent until the view is loaded (accessoryView()).
    QPushButton* printStyleSheetPopUpButton() const { return m_popUp; }
    QCheckBox* printHeaderAndFooterCheckbox() const { return m_headerAndFooter; }
    QCheckBox* printBackgroundColorCheckbox() const { return m_background; }
    // The pop-up's menu, whose delegate this controller is.
    QMenu* printStyleSheetMenu() const;

    // --- PrintPanelAccessory
    // Loads the view on first use.
    QWidget* accessoryView() override;
    // Then the choices of the user defaults, through the setters below.
    void setRepresentedPrintInfo(platform::PrintInfo* info) override;
    platform::PrintInfo* representedPrintInfo() const { return m_printInfo; }
    // "Header and Footer" with "On" or "Off".
    QList<QPair<QString, QString>> localizedSummaryItems() const override;

    // --- the choices
    bool printHeaderAndFooter() const;
    void setPrintHeaderAndFooter(bool on);
    bool printBackgroundColor() const;
    void setPrintBackgroundColor(bool on);
    // The default style sheet's address when the print info holds none.
    QUrl printStyleSheetURL() const;
    void setPrintStyleSheetURL(const QUrl& url);
    // The choices whose change redraws a preview.
    static QSet<QString> keyPathsForValuesAffectingPreview();

    // The value under `key` in the represented print info's dictionary; invalid without one.
    QVariant printingValue(const QString& key) const;
    // Stores `value` under `key` (removes the key when absent); nothing without a print info.
    void setPrintingValue(const std::optional<QVariant>& value, const QString& key);

    // --- actions (the sender is ignored by the toggles)
    Q_INVOKABLE void togglePrintHeaderAndFooter(QObject* sender);
    Q_INVOKABLE void togglePrintBackgroundColor(QObject* sender);
    // A menu item whose data is a file address chooses that sheet; any other sender nothing.
    Q_INVOKABLE void updatePrintStyleSheet(QObject* sender);
    // Checks the current sheet's item; every item is enabled.
    Q_INVOKABLE bool validateMenuItem(QAction* item);
    // Rebuilds `menu`: one item per style sheet of the folder, a separator, the folder item.
    void menuNeedsUpdate(QMenu* menu);

private:
    void viewDidLoad();
    void loadPrintSettingsFromDefaults();
    // The pop-up shows the title of its selected item (none: no title).
    void selectPopUpItem(QAction* item);

    QPointer<QPushButton> m_popUp;
    QPointer<QCheckBox> m_headerAndFooter;
    QPointer<QCheckBox> m_background;
    platform::PrintInfo* m_printInfo = nullptr;
};
