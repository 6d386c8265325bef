// "Nahrungsmittel-Suche": the modal food picker. The opener loads it, may switch it to the
// lexicon mode (SearchOnlyBLS false) or preselect a food (SetProduct), shows it modally and
// reads ResultID (above 0: chosen), ResultCode, ResultText and ResultArea.
#pragma once

#include "nutrition/FoodSearch.h"

#include <QDialog>
#include <QVariant>
#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QTreeWidgetItem;
namespace dao {
class Database;
}
namespace Ui {
class FrmNaehrSuche;
}

namespace nutrition::ui {

class FrmNaehrSuche : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmNaehrSuche(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmNaehrSuche() override;

    QString ResultCode;
    QString ResultText;
    qint32 ResultID = -1;
    qint32 ResultArea = 0;
    // The key of the node clicked last ("" for none).
    QString ClickedNode;

    void SearchOnlyBLS(bool foodsOnly);
    bool FoodMode() const { return m_foodMode; }
    // product: a food id (numeric) or a food code; english: English names.
    void SetProduct(const QVariant &product, bool english);
    // Puts text into the search box, ready to be searched: the picker of a recipe line without
    // a food starts with the line's words.
    void SetSearchText(const QString &text);

    void cmdStartSuche_Click();
    void lbList_NodeClick(QTreeWidgetItem *node);
    void TabInfo_Click();
    void tbSuche_Change();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdProperty_Click();

    const std::vector<FoodHit> &Hits() const { return m_hits; }
    std::unique_ptr<::Ui::FrmNaehrSuche> ui;

protected:
    void reject() override;

private:
    dao::Database &db() const;
    void clearResult();
    void showFood(const QString &code, const QString &toolTip);
    void showText(const QString &text);
    void showMemo(const QString &text, const QString &toolTip);

    dao::Database *m_db = nullptr;
    bool m_foodMode = true;
    QString m_languageLetter;
    std::vector<FoodHit> m_hits;
    std::array<QCheckBox *, 12> m_season {};
    QString m_placeKey = QStringLiteral("Naehrsuche");
    bool m_inTabClick = false;
};

} // namespace nutrition::ui
