#include "common/dialogs/qtMenuBar.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <vector>

#include "common/base/clsHelp.h"

namespace plox {

TMenuBarParts BuildMenuBar(QMenuBar* bar, std::span<const TMenuItemDef> items, QObject* filter,
                           const std::function<bool(const std::string& name)>& handles,
                           const std::function<void(const std::string& name)>& run) {
  TMenuBarParts parts;
  QMenu* current = nullptr;
  for (const TMenuItemDef& item : items) {
    const QString name = QString::fromLatin1(item.name);
    if (IsTopLevelMenu(item)) {
      current = bar->addMenu(QString::fromLatin1(item.caption));
      current->setObjectName(name);
      current->menuAction()->setObjectName(name);
      current->menuAction()->setProperty("helpContext", item.helpContext);
      if (filter != nullptr) current->installEventFilter(filter);
      parts.menus[item.name] = current;
      parts.actions[item.name] = current->menuAction();
      continue;
    }
    QAction* action = current->addAction(QString::fromLatin1(item.caption));
    action->setObjectName(name);
    action->setProperty("helpContext", item.helpContext);
    if (item.shortcut[0] != '\0') action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
    action->setVisible(item.visibleAtDesign);
    parts.actions[item.name] = action;
    const std::string itemName = item.name;
    if (handles(itemName)) QObject::connect(action, &QAction::triggered, bar, [run, itemName] { run(itemName); });
    if (item.separatorAfter) current->addSeparator();
  }
  for (const auto& [name, menu] : parts.menus) FitMenuToItems(menu);
  return parts;
}

void FitMenuToItems(QMenu* menu) {
  if (menu == nullptr) return;
  // The menu's own width with every item shown (an item shown later must fit as well).
  menu->setMinimumWidth(0);
  std::vector<QAction*> hidden;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator() && !action->isVisible()) hidden.push_back(action);
  }
  for (QAction* action : hidden) action->setVisible(true);
  const int width = menu->sizeHint().width();
  for (QAction* action : hidden) action->setVisible(false);
  // The style sizes an item by its caption as drawn, and then decides whether to shorten it by
  // the caption with its mnemonic marker: the marker's width is added, so that the widest
  // caption is drawn whole.
  menu->setMinimumWidth(width + menu->fontMetrics().horizontalAdvance(QLatin1Char('&')));
}

bool MenuHelpKey(QObject* watched, QEvent* event, int noItemContext) {
  auto* menu = qobject_cast<QMenu*>(watched);
  if (menu == nullptr) return false;
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) return false;
  // The short-cut of F1 must not take the key from the open menu.
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  QAction* active = menu->activeAction();
  const int context = active != nullptr ? active->property("helpContext").toInt() : noItemContext;
  menu->close();
  ShowHelp(context);
  return true;
}

}  // namespace plox
