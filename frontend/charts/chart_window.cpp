/*
 * Builds a chart window as a frame holding a document and its view, and closes it again by way of
 * the document's frame.
 */
#include "frontend/charts/chart_window.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <new>

#include "frontend/callbacks/app_links.h"
#include "frontend/charts/chart_document.h"
#include "frontend/charts/chart_view.h"
#include "frontend/documents/graphic_document.h"
#include "frontend/documents/outline_view.h"
#include "frontend/documents/text_view.h"
#include "frontend/frame/child_frames.h"

CChartDirDoc* OpenChartWindow() {
    // Widgets need a QApplication; with a plain QCoreApplication or none the cast gives null, and
    // nothing is built.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
    try {
        QMdiArea* area = applinks::DocumentArea();
        // The frame owns the document and the view; it goes when the window closes.
        auto* frame = new CChildFrame(area);
        auto* doc = new CChartDirDoc(frame);
        frame->SetDocument(doc);
        frame->setWidget(new CChartView(doc, frame));
        const std::string model = applinks::CurrentModelName();
        if (!model.empty()) doc->SetDisplayName(model);
        if (area != nullptr) area->addSubWindow(frame);
        CChartDirDoc::UpdateChartTitle(doc);
        frame->resize(640, 480);
        frame->show();
        return doc;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CloseChartWindow(CChartDirDoc* doc) {
    // The caller's pointer may outlive its document, so it is checked before the first
    // dereference.
    if (!CChartDirDoc::IsLive(doc)) return;
    if (QMdiSubWindow* frame = doc->GetFrame()) {
        // A window that refused to close still lets its chart go.
        if (!frame->close()) frame->deleteLater();
        return;
    }
    // Without a frame nothing else would take the document along, so it is deleted by itself, once
    // the event loop runs again.
    doc->deleteLater();
}
