/*
 * Helpers for two-level trees of groups and users: groups are top-level items found by the id in
 * GroupIdRole, and users are their children, kept in order of the id in UserIdRole. Icons are
 * taken by index from a list stored on the tree as a dynamic property. The check helpers walk the
 * groups and their children, and EnableGroupCheckBoxes hooks clicks and Space so that every tick
 * passes through TreeCheckNode.
 */
#include "app/bll_TreeView.h"

#include <QKeyEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/u_FunctionWidgets.h"

QTreeWidgetItem* FindGroupNode(QTreeWidget* tree, int groupId) {
  if (!tree) return nullptr;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* node = tree->topLevelItem(i);
    const QVariant id = node->data(0, GroupIdRole);
    // Only top-level items are searched; items without an id are skipped and the first match wins.
    if (id.isValid() && id.toInt() == groupId) return node;
  }
  return nullptr;
}

QTreeWidgetItem* AddUserNode(QTreeWidget* tree, int groupId, const QString& UName,
                             const QString& UID, const QVariant& user) {
  QTreeWidgetItem* group = FindGroupNode(tree, groupId);
  // For an unknown group nothing is added and nullptr is returned.
  if (!group) return nullptr;
  int position = group->childCount();
  // The new user goes before the first child whose id compares greater, by case-sensitive string
  // comparison: with "0010" and "0025", the id "0020" lands at index 1. As strings, "10" sorts
  // before "9", and an equal id goes after the existing ones.
  for (int i = 0; i < group->childCount(); ++i) {
    if (group->child(i)->data(0, UserIdRole).toString().compare(UID) > 0) {
      position = i;
      break;
    }
  }
  auto* node = new QTreeWidgetItem;
  node->setText(0, UName + QStringLiteral(" (") + UID + QStringLiteral(")"));
  node->setData(0, UserIdRole, UID);
  node->setData(0, NodeDataRole, user);
  group->insertChild(position, node);
  SetNodeImages(node, 1, 2);
  // The new user becomes current, so a following UpdateGroupCount works on its group.
  tree->setCurrentItem(node);
  return node;
}

void UpdateGroupCount(QTreeWidget* tree) {
  if (!tree) return;
  QTreeWidgetItem* node = tree->currentItem();
  if (!node) return;
  // A user item climbs to its group; the count is always written on a top-level item.
  if (node->parent()) node = node->parent();
  const QString text = node->text(0);
  // The text before the first '(' is kept and the count replaced: "Staff(3)" with 4 children
  // becomes "Staff(4)". A text without '(' keeps no name and becomes "(4)".
  const int open = text.indexOf(QLatin1Char('('));
  const QString name = open >= 0 ? text.left(open) : QString();
  node->setText(
      0, name + QStringLiteral("(") + QString::number(node->childCount()) + QStringLiteral(")"));
}

void CollapseGroups(QTreeWidget* tree) {
  if (!tree) return;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* group = tree->topLevelItem(i);
    // Groups already collapsed are skipped, so their children keep their own state.
    if (!group->isExpanded()) continue;
    for (int j = 0; j < group->childCount(); ++j) group->child(j)->setExpanded(false);
    group->setExpanded(false);
  }
}

namespace {

const char* kImagesProperty = "_gw_images";

}  // namespace

void SetTreeImages(QTreeWidget* tree, const QList<QIcon>& images) {
  if (tree) tree->setProperty(kImagesProperty, QVariant::fromValue(images));
}

QIcon NodeIcon(const QTreeWidget* tree, int image, int selectedImage) {
  QIcon icon;
  if (!tree) return icon;
  // The list is read again at each call; a tree without one gives an empty icon.
  const auto images = tree->property(kImagesProperty).value<QList<QIcon>>();
  // An index outside the list adds nothing for that state: with two images, indexes 1 and 2 give a
  // normal pixmap from image 1 and no selected pixmap.
  if (image >= 0 && image < images.size()) {
    // Every available size is copied, so the icon keeps all of the image's resolutions.
    for (const QSize& size : images[image].availableSizes())
      icon.addPixmap(images[image].pixmap(size), QIcon::Normal);
  }
  if (selectedImage >= 0 && selectedImage < images.size()) {
    for (const QSize& size : images[selectedImage].availableSizes())
      icon.addPixmap(images[selectedImage].pixmap(size), QIcon::Selected);
  }
  return icon;
}

void SetNodeImages(QTreeWidgetItem* node, int image, int selectedImage) {
  if (!node) return;
  // The indexes are stored even for an item not yet in a tree; the icon is set only once the item
  // has one, which is why AddUserNode inserts before calling this.
  node->setData(0, ImageIndexRole, image);
  node->setData(0, SelectedImageIndexRole, selectedImage);
  if (QTreeWidget* tree = node->treeWidget())
    node->setIcon(0, NodeIcon(tree, image, selectedImage));
}

void SelectNodeByText(QTreeWidget* tree, const QString& text) {
  if (!tree) return;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    // The first item in the iterator's order, top to bottom including children, whose text
    // contains the given text, compared case-sensitively.
    if ((*it)->text(0).contains(text)) {
      tree->setCurrentItem(*it);
      tree->scrollToItem(*it);
      return;
    }
  }
}

// Only the children of top-level groups are collected; the groups themselves are never included.
QList<QTreeWidgetItem*> CheckedChildNodes(QTreeWidget* tree) {
  QList<QTreeWidgetItem*> nodes;
  if (!tree) return nodes;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* group = tree->topLevelItem(i);
    for (int j = 0; j < group->childCount(); ++j) {
      if (IsNodeChecked(group->child(j))) nodes << group->child(j);
    }
  }
  return nodes;
}

void SetAllNodesChecked(QTreeWidget* tree, bool checked) {
  if (!tree) return;
  // Every item is set, groups and users alike.
  for (QTreeWidgetItemIterator it(tree); *it; ++it) SetNodeChecked(*it, checked);
}

void EnableGroupCheckBoxes(QTreeWidget* tree) {
  // The property marks the tree, so a second call adds no second connection or key handler.
  if (!tree || tree->property("_gw_group_ticks").toBool()) return;
  tree->setProperty("_gw_group_ticks", true);
  EnableTreeCheckBoxes(tree);
  // A click anywhere on an item, not only on its box, goes through TreeCheckNode.
  QObject::connect(tree, &QTreeWidget::itemClicked, tree,
                   [](QTreeWidgetItem* node, int) { TreeCheckNode(node); });
  // Space (or Select) on the current node ticks it and passes the tick on as a click on its box
  // does; the view's own key handling would tick the node alone.
  OnKeyPress(tree, [tree](const QKeyEvent& key) {
    if ((key.key() != Qt::Key_Space && key.key() != Qt::Key_Select) ||
        key.modifiers() != Qt::NoModifier)
      return false;
    QTreeWidgetItem* node = tree->currentItem();
    // For an item without a check box, a disabled item or no current item, false lets the view
    // handle the key.
    if (!node || !(node->flags() & Qt::ItemIsUserCheckable) || node->isDisabled()) return false;
    SetNodeChecked(node, !IsNodeChecked(node));
    TreeCheckNode(node);
    return true;
  });
}
