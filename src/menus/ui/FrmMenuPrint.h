// The menu-card printout: the four areas of a card composed from one menu (front page,
// drinks, courses, back page), editable for this printout only, their margins, and the print
// in two passes on a landscape sheet folded once.
#pragma once

#include "menus/MenuCard.h"

#include <QDialog>
#include <array>
#include <memory>

class QLineEdit;
class QTextEdit;
namespace dao {
class Database;
}
namespace Ui {
class FrmMenuPrint;
}

namespace menus::ui {

class FrmMenuPrint : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmMenuPrint(QWidget *parent = nullptr, dao::Database *database = nullptr);
    ~FrmMenuPrint() override;

    void SetMenu(qint32 menuId);
    void MeTranslate();

    void lbRand_Click();
    void cmdEdit_Click(int area);
    // 0 "Drucken", 1 "RTF Export".
    void cmdOK_Click(int index);

    QTextEdit *Page(int area) const { return m_pages[area]; }
    const MenuCardMargins &Margins() const { return m_margins; }
    qint32 CurrentArea() const { return m_area; }

    std::unique_ptr<::Ui::FrmMenuPrint> ui;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    dao::Database &db() const;
    void compose(qint32 menuId, qint32 statusTotal);
    void marginTyped(int side);
    void marginLeft(int side);
    void applyTextWidths();
    void printCards();
    void exportRtf();
    // The areas that do not fit on the current printer; asks whether to print anyway.
    bool overflowAccepted();
    std::array<const QTextDocument *, kCardAreas> documents() const;

    dao::Database *m_db;
    std::array<QTextEdit *, kCardAreas> m_pages {};
    std::array<QLineEdit *, 4> m_sides {};
    MenuCardMargins m_margins {};
    qint32 m_area = -1;
    QString m_caption;
    QString m_placeKey = QStringLiteral("MenuPrint");
};

// Loads the window, fills it with the menu's card and shows it modally.
void ShowMenuCardPrint(QWidget *parent, qint32 menuId, dao::Database *database = nullptr);

} // namespace menus::ui
