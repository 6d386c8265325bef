// Stocks of records that windows offer in their lists. Whoever adds, renames or removes one
// says so here; the open windows that list that stock fill their lists again, and the main
// window counts its recipes again.
#pragma once

#include <QObject>

enum class ListedData : quint8 {
    Recipes,
    Cookbooks,
    Categories,
    Units, // ingredient and yield units
    Addresses,
    Sources, // the literature catalogue
};

class DataChanges : public QObject {
    Q_OBJECT
public:
    static DataChanges &instance();

signals:
    // Once per stock and turn of the event loop, however many changes of it were noted.
    void changed(ListedData what);

private:
    friend void NoteListedDataChanged(ListedData what);
    friend class DataChangesHold;
    void note(ListedData what);
    void post();
    void flush();
    quint32 m_pending = 0;
    bool m_posted = false;
    int m_holds = 0;
};

// Holds the windows' news of changes while a long run lets pending events run between its
// steps (a bulk action saving recipe after recipe): they hear of each stock once, when the
// last hold ends, not after every step.
class DataChangesHold {
public:
    DataChangesHold();
    ~DataChangesHold();
    DataChangesHold(const DataChangesHold &) = delete;
    DataChangesHold &operator=(const DataChangesHold &) = delete;
};

// The stock changed; the windows hear of it when pending events run next, so a run of many
// changes refills each list once.
void NoteListedDataChanged(ListedData what);
// Every stock may have changed (an import or a transfer that adds recipes together with their
// categories, units, cookbooks, addresses and sources).
void NoteAllListedDataChanged();
