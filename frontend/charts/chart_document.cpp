/*
 * Stores what is handed over for one chart and emits a signal after each accepted change. The
 * constructor and destructor maintain a registry of living documents, so IsLive can test a pointer
 * without following it. Values, one object number per value, and group bounds over the objects
 * together describe the data. Values must be loaded before object numbers, because LoadData
 * discards the numbers and LoadObjectData takes its length from the series.
 */
#include "frontend/charts/chart_document.h"

#include "frontend/documents/document_kinds.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {
// Chart documents alive now.
std::set<const CChartDirDoc*>& liveDocuments() {
    static std::set<const CChartDirDoc*> docs;
    return docs;
}

std::vector<std::string> splitTexts(std::int32_t n, const char* text) {
    std::vector<std::string> out;
    if (n < 1 || text == nullptr) return out;
    out.reserve(static_cast<std::size_t>(n));
    const char* p = text;
    for (std::int32_t i = 0; i < n; ++i) {
        // With n = 2, "a" NUL "bc" NUL gives "a" and "bc". Two NULs in a row give an empty entry,
        // so positions are kept. The block must really hold n terminated texts, as nothing else
        // bounds the walk.
        const std::size_t len = std::strlen(p);
        out.emplace_back(p, len);
        p += len + 1;
    }
    return out;
}
}  // namespace

CChartDirDoc::CChartDirDoc(QObject* parent) : CDocument(kDocumentKind, parent) {
    liveDocuments().insert(this);
}

CChartDirDoc::~CChartDirDoc() { liveDocuments().erase(this); }

bool CChartDirDoc::IsLive(const CChartDirDoc* doc) {
    return doc != nullptr && liveDocuments().count(doc) != 0;
}

std::string CChartDirDoc::TitleText() const {
    std::string heading = m_title;
    const auto first = heading.find_first_not_of(' ');
    // Trims spaces only: in "  Cost  " the first letter is at 2 and the last at 5, so 4 characters
    // are kept. A blank heading falls back to the base title below.
    heading = first == std::string::npos ? std::string() : heading.substr(first, heading.find_last_not_of(' ') - first + 1);
    if (heading.empty()) return CDocument::TitleText();
    return std::string(DocumentKindName(DocumentKind())) + " - " + heading;
}

void CChartDirDoc::UpdateChartTitle(CChartDirDoc* doc) {
    if (doc != nullptr) doc->RefreshWindowTitle();
}

void CChartDirDoc::SetChartType(int code) {
    // A code outside the table keeps the old type and emits no signal.
    if (code < 0 || code >= kChartTypeCount) return;
    m_type = code;
    Changed();
}

void CChartDirDoc::SetLabels(std::int32_t n, const char* text) {
    m_labels = splitTexts(n, text);
    Changed();
}

void CChartDirDoc::SetYAxisLabels(std::int32_t n, const char* text) {
    m_yLabels = splitTexts(n, text);
    Changed();
}

void CChartDirDoc::SetLegends(std::int32_t n, const char* text) {
    m_legends = splitTexts(n, text);
    Changed();
}

void CChartDirDoc::SetHistogramBins(std::int32_t bins) {
    m_bins = bins < 1 ? 0 : bins;
    Changed();
}

void CChartDirDoc::LoadData(std::int32_t n, const double* values) {
    if (n < 1 || values == nullptr)
        m_data.clear();
    else
        m_data.assign(values, values + n);
    // Object numbers belong to the series they were loaded for.
    m_objects.clear();
    m_nObjects = 0;
    Changed();
}

void CChartDirDoc::LoadObjectData(std::int32_t nObjects, const std::int32_t* objects) {
    // This count is only stored. How many numbers are read depends on the series: 6 values and 2
    // objects mean 6 numbers in objects.
    m_nObjects = std::max(nObjects, 0);
    if (objects == nullptr)
        m_objects.clear();
    else
        m_objects.assign(objects, objects + m_data.size());
    Changed();
}

void CChartDirDoc::LoadGroupData(std::int32_t nGroups, const std::int32_t* bounds) {
    // n groups need n + 1 bounds in the array.
    if (nGroups < 1 || bounds == nullptr)
        m_groups.clear();
    else
        m_groups.assign(bounds, bounds + nGroups + 1);
    Changed();
}

std::vector<double> CChartDirDoc::ObjectValues(std::int32_t k) const {
    std::vector<double> out;
    // Empty until object numbers are loaded, since the shorter list sets the range.
    const std::size_t n = std::min(m_data.size(), m_objects.size());
    for (std::size_t i = 0; i < n; ++i)
        if (m_objects[i] == k) out.push_back(m_data[i]);
    return out;
}

bool CChartDirDoc::GroupObjects(std::int32_t g, std::int32_t* first, std::int32_t* last) const {
    // Each bound is the last object of the group before it: bounds 0, 3, 5 make group 1 objects 1
    // to 3 and group 2 objects 4 to 5. Equal neighbours, such as 3, 3, give first 4 and last 3,
    // and the empty group returns false with both outputs already written.
    if (g < 1 || g > GroupCount()) return false;
    *first = m_groups[static_cast<std::size_t>(g - 1)] + 1;
    *last = m_groups[static_cast<std::size_t>(g)];
    return *first <= *last;
}
