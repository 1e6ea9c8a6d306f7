// The chart documents of the engine's typed charts and function plots: the handle word
// holds the document's address from CHART2CREATE on.
#include <cstdint>
#include <new>
#include <string>

#include "engine/core/host.h"
#include "frontend/charts/chart_document.h"
#include "frontend/charts/chart_types.h"
#include "frontend/charts/chart_window.h"

namespace {
// The live document behind a handle word; null for a missing or closed one.
CChartDirDoc* documentOf(const std::int64_t* handle) {
    if (handle == nullptr || *handle == 0) return nullptr;
    auto* doc = reinterpret_cast<CChartDirDoc*>(static_cast<std::uintptr_t>(*handle));
    // The handle word can outlast its document, so the address must pass IsLive before anything
    // uses it as a document.
    return CChartDirDoc::IsLive(doc) ? doc : nullptr;
}

// Building a std::string from a null pointer is undefined, so null text becomes an empty string
// here.
std::string textOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// Runs one setter on the live document and turns the outcome into the status the entry points
// return: 1 when it ran, 0 without a document or when memory ran out. The setter is called before
// this returns, so the lambdas may capture their caller's parameters by reference.
template <typename Set>
std::int32_t withDocument(std::int64_t* handle, Set set) {
    CChartDirDoc* doc = documentOf(handle);
    if (doc == nullptr) return 0;
    try {
        set(*doc);
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes a status here, so that this exception does not leave
        // through the extern "C" functions.
        return 0;
    }
    return 1;
}
}  // namespace

extern "C" {

std::int32_t CHART2CREATE(std::int64_t* handle) {
    if (handle == nullptr) return 0;
    CChartDirDoc* doc = OpenChartWindow();
    // On failure the caller's handle word keeps whatever it held before.
    if (doc == nullptr) return 0;
    *handle = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(doc));
    return 1;
}

// Returns 1 even when the handle names no live document. The handle word is not cleared, so a
// later call with it goes through the live test in documentOf again.
std::int32_t CHART2DELETE(std::int64_t* handle) {
    CloseChartWindow(documentOf(handle));
    return 1;
}

std::int32_t CHART2TYPE(std::int64_t* handle, const char* name, std::int64_t) {
    CChartDirDoc* doc = documentOf(handle);
    if (doc == nullptr || name == nullptr) return 0;
    const int code = ChartTypeFromWord(name);
    // An unknown word gives a negative code; the document then keeps its present type and the
    // caller gets 0.
    if (code < 0) return 0;
    doc->SetChartType(code);
    return 1;
}

// The unnamed last argument is not read: the text ends at its NUL.
std::int32_t CHART2TITLE(std::int64_t* handle, const char* text, std::int64_t) {
    return withDocument(handle, [&](CChartDirDoc& d) { d.SetTitle(textOf(text)); });
}

std::int32_t CHART2XAXISTITLE(std::int64_t* handle, const char* text, std::int64_t) {
    return withDocument(handle, [&](CChartDirDoc& d) { d.SetXAxisTitle(textOf(text)); });
}

std::int32_t CHART2YAXISTITLE(std::int64_t* handle, const char* text, std::int64_t) {
    return withDocument(handle, [&](CChartDirDoc& d) { d.SetYAxisTitle(textOf(text)); });
}

std::int32_t CHART2ZAXISTITLE(std::int64_t* handle, const char* text, std::int64_t) {
    return withDocument(handle, [&](CChartDirDoc& d) { d.SetZAxisTitle(textOf(text)); });
}

std::int32_t CHART2LABELS(std::int64_t* handle, std::int32_t* n, const char* text, std::int64_t) {
    // The count arrives by address and the lambda reads it, so it is checked first. The text
    // pointer is passed on as it came, null included, unlike the titles, which go through textOf.
    if (n == nullptr) return 0;
    return withDocument(handle, [&](CChartDirDoc& d) { d.SetLabels(*n, text); });
}

std::int32_t CHART2YAXISLABELS(std::int64_t* handle, std::int32_t* n, const char* text,
                               std::int64_t) {
    if (n == nullptr) return 0;
    return withDocument(handle, [&](CChartDirDoc& d) { d.SetYAxisLabels(*n, text); });
}

std::int32_t CHART2LEGENDS(std::int64_t* handle, std::int32_t* n, const char* text, std::int64_t) {
    if (n == nullptr) return 0;
    return withDocument(handle, [&](CChartDirDoc& d) { d.SetLegends(*n, text); });
}

std::int32_t CHART2HISTOBINS(std::int64_t* handle, std::int32_t* bins) {
    // Only the pointer is checked here; the number itself reaches the document unchanged, whatever
    // its range.
    if (bins == nullptr) return 0;
    return withDocument(handle, [&](CChartDirDoc& d) { d.SetHistogramBins(*bins); });
}

std::int32_t CHART2GANTTTASKS(std::int64_t* handle, std::int32_t* n) {
    if (n == nullptr) return 0;
    return withDocument(handle, [&](CChartDirDoc& d) { d.SetGanttTasks(*n); });
}

std::int32_t CHART2TORNADOBASE(std::int64_t* handle, double* base) {
    if (base == nullptr) return 0;
    return withDocument(handle, [&](CChartDirDoc& d) { d.SetTornadoBase(*base); });
}

std::int32_t CHART2STACKEDBARDIR(std::int64_t* handle, std::int32_t* direction) {
    if (direction == nullptr) return 0;
    return withDocument(handle, [&](CChartDirDoc& d) { d.SetStackedBarDirection(*direction); });
}

// The values pointer goes on unchecked together with the count, and so do the arrays of the two
// loaders below. A null count returns 0 before the handle is looked at.
std::int32_t CHART2LOADDATA(std::int64_t* handle, std::int32_t* n, double* values) {
    if (n == nullptr) return 0;
    return withDocument(handle, [&](CChartDirDoc& d) { d.LoadData(*n, values); });
}

std::int32_t CHART2LOADGROUPDATA(std::int64_t* handle, std::int32_t* n, std::int32_t* bounds) {
    if (n == nullptr) return 0;
    return withDocument(handle, [&](CChartDirDoc& d) { d.LoadGroupData(*n, bounds); });
}

std::int32_t CHART2LOADOBJECTDATA(std::int64_t* handle, std::int32_t* n, std::int32_t* objects) {
    if (n == nullptr) return 0;
    return withDocument(handle, [&](CChartDirDoc& d) { d.LoadObjectData(*n, objects); });
}

// Reports success without reading the handle, so even a null or closed one gives 1. The window was
// already requested through OpenChartWindow in CHART2CREATE.
std::int32_t CHART2SHOW(std::int64_t*) { return 1; }

}  // extern "C"
