/*
 * Widens each column of a tree list whose header hint exceeds its current width; wider columns
 * keep their width.
 */
#include "device/ListColumns.h"

#include <QHeaderView>
#include <QTreeWidget>

void FitColumnsToHeaders(QTreeWidget* list) {
  QHeaderView* header = list->header();
  for (int column = 0; column < list->columnCount(); ++column) {
    const int needed = header->sectionSizeHint(column);
    if (list->columnWidth(column) < needed) list->setColumnWidth(column, needed);
  }
}
