// The drop-down and check lists of the time-rule editors: one item per record, showing its
// name and holding its id.
#pragma once

class QComboBox;
class QListWidget;

// All time segments / week plans, in id order.
void FillTimeZoneList(QComboBox* list);
void FillWeekList(QComboBox* list);
// All holidays, in id order, each with an unchecked box.
void FillHolidayList(QListWidget* list);
// Gives `to` the items of `from`.
void CopyList(const QComboBox* from, QComboBox* to);
// Selects the item holding the id; no selection when none does.
void SelectById(QComboBox* list, int id);
// The id of the selected item, -1 when none is selected.
int SelectedId(const QComboBox* list);
