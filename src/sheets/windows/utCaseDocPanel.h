#pragma once

#include "platform/qxServices.h"

#include <QObject>
#include <memory>

class QWidget;
class TRecItem;

// The document panel of the case window: the list of the case's required documents
// (below the sheet tree) and the page panel with its preview (in the place of the
// sheet panel). The documents library provides it and registers its factory at
// start; without one the case window has no document panel.
class TCaseDocPanel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TCaseDocPanel() override = default;

    // "ImpDocPanel": the caption "要件列表", "刷新" and the document tree.
    virtual QWidget* DocumentList() const = 0;
    // "ImpPagePanel": the page list and the preview.
    virtual QWidget* PagePanel() const = 0;
    // Prepares the panel for the case; false when the case's document folder cannot
    // be had (the window then hides the panel).
    virtual bool Load(const TRecItem& item) = 0;
    // Reads the documents again ("刷新", and after the documents window saved).
    virtual void Refresh() = 0;
    // Deletes every file fetched for the preview.
    virtual void Close() = 0;

Q_SIGNALS:
    // A document was chosen: the window shows the page panel.
    void DocumentSelected();
};

// Makes the document panel; the documents library installs it (TService).
class ICaseDocPanelFactory {
public:
    virtual ~ICaseDocPanelFactory() = default;
    virtual std::unique_ptr<TCaseDocPanel> Create(QWidget* parent) = 0;
};

// A panel from the installed factory, or null without one.
std::unique_ptr<TCaseDocPanel> CreateCaseDocPanel(QWidget* parent);
