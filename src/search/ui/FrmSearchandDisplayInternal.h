#pragma once

// What the source files of FrmSearchandDisplay share; no other class includes this.

#include "database/WorkDatabase.h"

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <optional>

namespace search::ui::searchwindow {

inline const QString kNoRecipes = QStringLiteral("keine Rezepte mit diesem Suchbegriff !");
inline constexpr int kLiveCountPauseMs = 150;
inline constexpr int kImportTimeRole = Qt::UserRole + 1;

inline dao::Database *workDb()
{
    return database::WorkDatabase();
}

inline qint32 itemId(const QListWidgetItem *item)
{
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

inline bool hasChecked(const QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            return true;
    return false;
}

inline QStringList checkedTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            texts << list->item(i)->text();
    return texts;
}

// The combo box's chosen item data; nullopt when nothing is chosen.
inline std::optional<qint32> chosenData(const QComboBox *combo)
{
    if (combo->currentIndex() < 0)
        return std::nullopt;
    return combo->currentData(Qt::UserRole).toInt();
}

} // namespace search::ui::searchwindow
