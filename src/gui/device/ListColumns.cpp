#include "device/ListColumns.h"

#include <QHeaderView>
#include <QTreeWidget>

void KeepSelectionVisible(QAbstractItemView* view) {
  QPalette palette = view->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  view->setPalette(palette);
}

void FitColumnsToHeaders(QTreeWidget* list) {
  QHeaderView* header = list->header();
  for (int column = 0; column < list->columnCount(); ++column) {
    const int needed = header->sectionSizeHint(column);
    if (list->columnWidth(column) < needed) list->setColumnWidth(column, needed);
  }
}
