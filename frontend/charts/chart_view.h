// The chart view: draws the chart document of its window, one simple builder per type.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class CChartDirDoc;
class QPainter;
class QRect;

class CChartView : public QWidget {
    Q_OBJECT
public:
    explicit CChartView(CChartDirDoc* doc, QWidget* parent = nullptr);

    CChartDirDoc* GetDocument() const { return m_doc; }

    // Draws the document's chart into the rectangle.
    static void DrawChart(QPainter& painter, const QRect& area, const CChartDirDoc& doc);
    // The chart drawn into an image of the given size, white behind it.
    static QImage RenderChart(const CChartDirDoc& doc, int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override { return {640, 480}; }

private:
    QPointer<CChartDirDoc> m_doc;
};
