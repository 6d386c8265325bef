// The small progress window of the base-data export and import.
#pragma once

#include "database/BaseDataTransfer.h"
#include "database/NewDatabase.h"

#include <QDate>
#include <QDialog>
#include <QTimer>
#include <memory>

namespace dao {
class Database;
}

namespace Ui {
class FrmDBInitExportImport;
}
class QLabel;
class QProgressBar;

class FrmDBInitExportImport : public QDialog, public database::basedata::Progress {
    Q_OBJECT
public:
    explicit FrmDBInitExportImport(QWidget *parent = nullptr);
    ~FrmDBInitExportImport() override;

    // Writes the base data of db to the file and tells the user its size; FlagOK tells the
    // outcome. The window stays open.
    void Export(dao::Database &db, const QString &Filename, qint32 FlagType, qint32 FlagBLS,
        const QDate &FPStart, const QDate &FPEnd);
    // Reads the base-data file into db (tables cleared first); FlagOK tells the outcome.
    void INITImport(dao::Database &db, const QString &Filename);
    // Shows the window, then runs the work with it as the progress; FlagOK tells the outcome.
    void RunShown(const database::NewDatabaseWork &work);

    // The values the export and import set while they work.
    qint32 Percent = 0;
    qint32 Counter = 0;
    bool FlagOK = false;

    QProgressBar *Progress() const;
    QLabel *lblInfo() const;
    QLabel *lblCounter() const;
    QTimer ProgressTimer;

    // Progress
    void setPercent(int percent) override { Percent = percent; }
    void setCounter(int counter) override { Counter = counter; }
    void setInfo(const QString &text) override;
    void startTimer() override { ProgressTimer.start(); }
    void stopTimer() override { ProgressTimer.stop(); }
    void finish(const QString &text) override;

public slots:
    void ProgressTimer_Timer();

private:
    std::unique_ptr<Ui::FrmDBInitExportImport> ui;
};

// Makes the creation of a new database run behind this window, from its first step.
void RegisterBaseDataImportWindow();
