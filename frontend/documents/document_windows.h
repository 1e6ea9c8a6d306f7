// New document windows in the main frame, one maker per kind of window.
#pragma once

class CTextDoc;
class CGraphicDoc;
class CRowListDoc;
class QMdiSubWindow;
class QWidget;

// A visible text window (text view and outline pane) with a new document of the kind;
// null without a main frame.
CTextDoc* OpenNewTextWindow(int kind);
// A matrix-picture window of kind 12 or 13.
CGraphicDoc* OpenNewGraphicWindow(int kind);
CRowListDoc* OpenNewRowListWindow();

// The view of the topmost document window: the text view of a text window
// (*notTextWindow 0), else the window's own view (*notTextWindow 1); null without one.
QWidget* GetActiveTextView(int* notTextWindow);
// The document of that view.
class CDocument;
CDocument* GetActiveTextDoc(int* notTextWindow);
// The text document of the active text window, or null.
CTextDoc* GetActiveTextDocument();
