// A small window listing the topics found for a keyword; it opens the lexicon window on the
// chosen topic, for reading only or for editing. Nothing in the program opens it yet: an
// opener fills lbList (LexSearch writes this tree), calls SetKeyWord and shows it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class QTreeWidgetItem;
namespace fill {
class TreeWidgetSink;
}
namespace Ui {
class FrmDispLexikon;
}

namespace lexicon::ui {

class FrmLexikonEdit;

class FrmDispLexikon : public QWidget {
    Q_OBJECT
public:
    explicit FrmDispLexikon(QWidget *parent = nullptr);
    ~FrmDispLexikon() override;

    QString PickedNode; // key of the node clicked last
    QPointer<FrmLexikonEdit> ResultLexWindow;

    // The hits' tree for the opener to fill.
    fill::TreeWidgetSink &List() { return *m_list; }
    void SetKeyWord(const QString &word);

    void lbList_NodeClick(QTreeWidgetItem *node);
    void cmdStart_Click();
    void chkLexView_Click();

    std::unique_ptr<::Ui::FrmDispLexikon> ui;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<fill::TreeWidgetSink> m_list;
    QString m_caption;
};

} // namespace lexicon::ui
