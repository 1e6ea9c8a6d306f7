// The older chart statement's settings: a "Solution Report or Chart" dialog object that is
// never shown, filled member by member and handed to the command window's document.
#include <QApplication>
#include <QMdiSubWindow>

#include <cstdint>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "engine/core/host.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/charts/chart_types.h"
#include "frontend/documents/solution_dialog.h"
#include "frontend/documents/outline_view.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"

namespace {
// Settings objects made by CHARTCREATE and not yet deleted.
std::set<const CSolutionDlg*>& liveSettings() {
    static std::set<const CSolutionDlg*> settings;
    return settings;
}

// The caller holds the object's address as a 64-bit integer. That number is looked up in the live
// set before anything follows it, so zero, a deleted handle or a value CHARTCREATE never stored
// yields nullptr, and the callbacks below answer 0 or do nothing.
CSolutionDlg* settingsOf(const std::int64_t* handle) {
    if (handle == nullptr || *handle == 0) return nullptr;
    auto* s = reinterpret_cast<CSolutionDlg*>(static_cast<std::uintptr_t>(*handle));
    return liveSettings().count(s) != 0 ? s : nullptr;
}

std::string textOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// Modes 0, 2 and 3 take the text; 1 takes none.
bool setModeAndText(const std::int64_t* handle, const std::int32_t* mode, const char* text,
                    int CSolutionDlg::*modeMember, std::string CSolutionDlg::*textMember) {
    // The two member pointers let CHARTLEGEND and CHARTAXISLABELS share these checks. A mode
    // outside 0 to 3 fails before either member is touched.
    CSolutionDlg* s = settingsOf(handle);
    if (s == nullptr || mode == nullptr || *mode < 0 || *mode > 3) return false;
    s->*modeMember = *mode;
    // Mode 1 leaves the stored text alone: setting mode 2 with "abc" and then mode 1 keeps "abc"
    // in the member.
    if (*mode != 1) s->*textMember = textOf(text);
    return true;
}
}  // namespace

extern "C" {

std::int32_t CHARTCREATE(void*, std::int64_t* handle) {
    // Qt widgets can be built only once a QApplication exists; the cast also turns down a plain
    // QCoreApplication, which has no windows.
    if (handle == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return 0;
    try {
        auto settings = std::make_unique<CSolutionDlg>(nullptr);
        settings->m_nReportOrChart = 1;
        settings->m_strTemplate = std::string(1, '*');
        // Registered while the unique_ptr still owns the object: if the insert runs out of memory,
        // the dialog is freed and *handle stays unwritten. Ownership passes to the caller's handle
        // only afterwards, through release.
        liveSettings().insert(settings.get());
        *handle = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(settings.release()));
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

std::int32_t CHARTTEMPLATESTRING(std::int64_t* handle, const char* text, std::int64_t) {
    CSolutionDlg* s = settingsOf(handle);
    if (s == nullptr) return 0;
    s->m_strTemplate = textOf(text);
    return 1;
}

std::int32_t CHARTTYPE(std::int64_t* handle, const char* name, std::int64_t) {
    CSolutionDlg* s = settingsOf(handle);
    if (s == nullptr || name == nullptr) return 0;
    const int index = IndexOfWord(CSolutionDlg::kChartTypeNames, CSolutionDlg::kChartTypeCount, name);
    // An unknown name leaves the chart type as it was.
    if (index < 0) return 0;
    s->m_nChartType = index;
    return 1;
}

std::int32_t CHARTHEADER(std::int64_t* handle, const char* text, std::int64_t) {
    CSolutionDlg* s = settingsOf(handle);
    if (s == nullptr) return 0;
    s->m_strHeader = textOf(text);
    return 1;
}

std::int32_t CHARTLEGEND(std::int64_t* handle, std::int32_t* mode, const char* text,
                         std::int64_t) {
    return setModeAndText(handle, mode, text, &CSolutionDlg::m_nLegendMode,
                          &CSolutionDlg::m_strLegendText)
               ? 1
               : 0;
}

std::int32_t CHARTAXISLABELS(std::int64_t* handle, std::int32_t* mode, const char* text,
                             std::int64_t) {
    return setModeAndText(handle, mode, text, &CSolutionDlg::m_nAxisLabelMode,
                          &CSolutionDlg::m_strAxisLabelText)
               ? 1
               : 0;
}

std::int32_t CHARTHISTOBINS(std::int64_t* handle, std::int32_t* bins) {
    CSolutionDlg* s = settingsOf(handle);
    if (s == nullptr || bins == nullptr) return 0;
    // Counts below 1 are stored as 0, so -3 becomes 0 while 12 stays 12.
    s->m_nHistogramBins = *bins < 1 ? 0 : *bins;
    return 1;
}

// Needs both a command document and a live handle. The settings object stays registered
// afterwards, so the caller can display it again and must still end it with CHARTDELETE.
std::int32_t CHARTDISPLAY(std::int64_t* handle) {
    CKESMOApp* app = applinks::Application();
    CTextDoc* commandDoc = app != nullptr ? app->FindCommandDocument() : nullptr;
    CSolutionDlg* s = settingsOf(handle);
    if (commandDoc == nullptr || s == nullptr) return 0;
    commandDoc->ShowSolutionReportOrChart(*s);
    return 1;
}

std::int32_t CHARTDELETE(std::int64_t* handle) {
    if (CSolutionDlg* s = settingsOf(handle)) {
        // The caller's handle is not zeroed. Taking the address out of the live set is what makes
        // a second call with it find nothing and still return 1, instead of deleting twice.
        liveSettings().erase(s);
        std::unique_ptr<CSolutionDlg> owned(s);
    }
    return 1;
}

}  // extern "C"
