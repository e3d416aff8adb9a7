// Column widths of the report lists of the device windows.
#pragma once

class QTreeWidget;

// Widens every column whose translated header does not fit its width; narrower columns stay.
// Call it after the window's captions were translated.
void FitColumnsToHeaders(QTreeWidget* list);
