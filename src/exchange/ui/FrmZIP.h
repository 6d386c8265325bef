// The archive window: lists the entries of one ZIP archive and extracts, adds, deletes and
// shows them.
#pragma once

#include <QDialog>
#include <memory>

class clsZIP;
class QKeyEvent;
class QTreeWidgetItem;
namespace Ui {
class FrmZIP;
}

class FrmZIP : public QDialog {
    Q_OBJECT
public:
    explicit FrmZIP(QWidget *parent = nullptr);
    ~FrmZIP() override;

    // Loads the archive (".ZIP" appended to a file name without a dot) and fills the list;
    // false after a message when the file cannot be read.
    bool ZIPLoad(const QString &Filename);

    QString ZIPFilename;
    QString ZIPPath;

    // The entry number of a list row (its key "Z" + number).
    static qint32 entryOfRow(const QTreeWidgetItem *row);

public slots:
    void List_ItemClick(QTreeWidgetItem *row);
    void cmdDel_Click();
    void cmdExtract_Click();
    void cmdNew_Click();
    void cmdView_Click();
    void cmdZipInfo_Click();
    void cmdExit_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void fillList();
    clsZIP &zip();
    // Marks exactly the entries of the selected rows (the current entry when none is
    // selected); returns how many.
    qint32 markSelected();
    // Backups are the supervisor's once users exist: writing into the backup folder (the
    // archive there, or files extracted into it) needs that right; false after telling so.
    static bool mayWrite(const QString &path);

    std::unique_ptr<Ui::FrmZIP> ui;
    std::unique_ptr<clsZIP> m_zip;
    qint32 m_currentEntry = 0;
    QString m_currentPath;
    QString m_positionKey;
};

namespace exchange::ui {
// Shows the archive window for file, modally. With onlyWhenLoaded the window does not open for
// an archive that cannot be read. Returns whether the archive could be read.
bool ShowArchiveWindow(QWidget *parent, const QString &file, bool onlyWhenLoaded);
} // namespace exchange::ui
