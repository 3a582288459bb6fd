// The controller of one window that shows a document. The document keeps its controllers in
// the order they were added; what a window shows is the subclass's.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

class Document;

class WindowController : public QObject {
    Q_OBJECT
public:
    explicit WindowController(QWidget* window = nullptr, QObject* parent = nullptr);
    ~WindowController() override;

    QWidget* window() const { return m_window; }
    void setWindow(QWidget* window) { m_window = window; }
    Document* document() const { return m_document; }

    // The window's title for the document's display name; the name itself unless overridden.
    virtual QString windowTitleForDocumentDisplayName(const QString& displayName) const;
    // Gives the window the title for the document's display name (none: left alone) and marks
    // it modified while the document is edited. The document asks after every rename and
    // change-count change.
    void synchronizeWindowTitleWithDocumentName();

protected:
    // Runs after the document adds this controller (document() is then the document) and
    // after it removes it (document() is then none).
    virtual void documentDidChange();

private:
    friend class Document; // sets the document when the controller is added or removed
    QPointer<QWidget> m_window;
    QPointer<Document> m_document;
};

} // namespace platform
