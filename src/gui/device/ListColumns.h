// The report lists and trees of the device windows: column widths, selection.
#pragma once

class QAbstractItemView;
class QTreeWidget;

// The selection stays visible while the list has no focus.
void KeepSelectionVisible(QAbstractItemView* view);

// Widens every column whose translated header does not fit its width; narrower columns stay.
// Call it after the window's captions were translated.
void FitColumnsToHeaders(QTreeWidget* list);
