/*
 * Fills the drop-downs and check lists of the time-rule editors from the stored records and reads
 * the choice back. Each item shows a record's name and carries its id as item data; SelectById
 * finds an item by that id and SelectedId reads it back.
 */
#include "screens/TimeRuleLists.h"

#include <QComboBox>
#include <QListWidget>

#include "model/bll_limit.h"

namespace {

// Reads every record of the store with a single GetAll, then hands each one to add in the order
// GetAll returned them.
template <class TRecord, class TStore, class TAdd>
void ForEachRecord(TAdd add) {
  std::vector<TRecord> records;
  TStore().GetAll(records);
  for (const TRecord& record : records) add(record);
}

}  // namespace

void FillTimeZoneList(QComboBox* list) {
  list->clear();
  ForEachRecord<TTimeZone, TTimeZoneOp>(
      [list](const TTimeZone& zone) { list->addItem(zone.ZoneName, zone.ZoneId); });
  // Leaves no item selected, so SelectedId reports -1 until a choice is made.
  list->setCurrentIndex(-1);
}

void FillWeekList(QComboBox* list) {
  list->clear();
  ForEachRecord<TWeekScheme, TWeekSchemeOp>(
      [list](const TWeekScheme& plan) { list->addItem(plan.WkSchemeName, plan.WkSchemeId); });
  list->setCurrentIndex(-1);
}

void FillHolidayList(QListWidget* list) {
  list->clear();
  ForEachRecord<THoliday, THolidayOp>([list](const THoliday& holiday) {
    auto* item = new QListWidgetItem(holiday.HolidayName, list);
    item->setData(Qt::UserRole, holiday.HolidayId);
    // The holiday id is kept in Qt::UserRole, and the box starts unchecked.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  });
}

void CopyList(const QComboBox* from, QComboBox* to) {
  to->clear();
  // Copies texts and ids but not the selection; `to` ends with nothing selected.
  for (int i = 0; i < from->count(); ++i) to->addItem(from->itemText(i), from->itemData(i));
  to->setCurrentIndex(-1);
}

void SelectById(QComboBox* list, int id) {
  // findData returns -1 when no item holds the id, and index -1 clears the selection.
  list->setCurrentIndex(list->findData(id));
}

int SelectedId(const QComboBox* list) {
  // An item whose data does not convert to an integer reads as 0.
  return list->currentIndex() < 0 ? -1 : list->currentData().toInt();
}
