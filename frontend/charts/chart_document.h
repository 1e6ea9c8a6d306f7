// The chart document: everything the engine's chart callbacks hand over for one chart
// window, kept until the window is closed.
#pragma once

// The base document keeps its frame in a guarded pointer, which needs the frame type.
#include <QMdiSubWindow>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/charts/chart_types.h"
#include "frontend/documents/document_base.h"

class CChartDirDoc : public CDocument {
    Q_OBJECT
public:
    static constexpr int kDocumentKind = 22;

    explicit CChartDirDoc(QObject* parent = nullptr);
    ~CChartDirDoc() override;
    CChartDirDoc(const CChartDirDoc&) = delete;
    CChartDirDoc& operator=(const CChartDirDoc&) = delete;

    // True while doc is a chart document that has not been destroyed: a handle word the
    // engine hands back may outlive a window the user closed meanwhile.
    static bool IsLive(const CChartDirDoc* doc);
    // Renews the window title of the document's chart window; nothing for a null one.
    static void UpdateChartTitle(CChartDirDoc* doc);

    void SetChartType(int code);
    int ChartTypeCode() const { return m_type; }
    // The chart's heading, which also names its window.
    void SetTitle(std::string text) {
        m_title = std::move(text);
        Changed();
        RefreshWindowTitle();
    }
    // The kind's name and the heading, else the model's name.
    std::string TitleText() const override;
    void SetXAxisTitle(std::string text) { m_xTitle = std::move(text); Changed(); }
    void SetYAxisTitle(std::string text) { m_yTitle = std::move(text); Changed(); }
    void SetZAxisTitle(std::string text) { m_zTitle = std::move(text); Changed(); }
    const std::string& Title() const { return m_title; }
    const std::string& XAxisTitle() const { return m_xTitle; }
    const std::string& YAxisTitle() const { return m_yTitle; }
    const std::string& ZAxisTitle() const { return m_zTitle; }

    // n texts, each ended by a NUL, one after the other.
    void SetLabels(std::int32_t n, const char* text);
    void SetYAxisLabels(std::int32_t n, const char* text);
    void SetLegends(std::int32_t n, const char* text);
    const std::vector<std::string>& Labels() const { return m_labels; }
    const std::vector<std::string>& YAxisLabels() const { return m_yLabels; }
    const std::vector<std::string>& Legends() const { return m_legends; }

    // Below 1: the view chooses.
    void SetHistogramBins(std::int32_t bins);
    std::int32_t HistogramBins() const { return m_bins; }
    void SetGanttTasks(std::int32_t n) { m_ganttTasks = n < 0 ? 0 : n; Changed(); }
    std::int32_t GanttTasks() const { return m_ganttTasks; }
    void SetTornadoBase(double base) { m_tornadoBase = base; Changed(); }
    double TornadoBase() const { return m_tornadoBase; }
    // 0 vertical, 1 horizontal.
    void SetStackedBarDirection(std::int32_t dir) { m_stackDir = dir; Changed(); }
    std::int32_t StackedBarDirection() const { return m_stackDir; }

    // The data series replaces the one before; object numbers are read for as many values
    // as the series holds; groups are n + 1 bounds.
    void LoadData(std::int32_t n, const double* values);
    void LoadObjectData(std::int32_t nObjects, const std::int32_t* objects);
    void LoadGroupData(std::int32_t nGroups, const std::int32_t* bounds);
    const std::vector<double>& Data() const { return m_data; }
    const std::vector<std::int32_t>& Objects() const { return m_objects; }
    std::int32_t ObjectCount() const { return m_nObjects; }
    const std::vector<std::int32_t>& Groups() const { return m_groups; }
    std::int32_t GroupCount() const {
        return m_groups.empty() ? 0 : static_cast<std::int32_t>(m_groups.size()) - 1;
    }

    // The values of object k (1-based), in load order.
    std::vector<double> ObjectValues(std::int32_t k) const;
    // Objects first..last (1-based) of group g (1-based); false when there is no such group.
    bool GroupObjects(std::int32_t g, std::int32_t* first, std::int32_t* last) const;

signals:
    void changed();

private:
    void Changed() { emit changed(); }

    int m_type = static_cast<int>(ChartType::Bar);
    std::string m_title, m_xTitle, m_yTitle, m_zTitle;
    std::vector<std::string> m_labels, m_yLabels, m_legends;
    std::int32_t m_bins = 0;
    std::int32_t m_ganttTasks = 0;
    double m_tornadoBase = 0.0;
    std::int32_t m_stackDir = 0;
    std::vector<double> m_data;
    std::vector<std::int32_t> m_objects;
    std::int32_t m_nObjects = 0;
    std::vector<std::int32_t> m_groups;
};
