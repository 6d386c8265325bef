// The phrase window: lists the ten text phrases with their Alt shortcuts; clicking one inserts
// it into the text field that last had the focus, at its caret.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QLabel;
namespace Ui {
class FrmFloskelInfo;
}

class FrmFloskelInfo : public QWidget {
    Q_OBJECT
public:
    explicit FrmFloskelInfo(QWidget *parent = nullptr);
    ~FrmFloskelInfo() override;

    // Refills the labels from the phrases and sizes the window to the widest one.
    void FloskelUpdate();
    QLabel *label(int n) const { return m_labels[std::size_t(n)]; }
    // The text field the next phrase goes into.
    QWidget *lastTextField() const { return m_lastField; }
    // The widest the window may get (half the main window's width); 0: no limit.
    void setWidthLimit(int pixels) { m_widthLimit = pixels; }

public slots:
    void lblFloskel_Click(int n);

signals:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void focusMoved(QWidget *now);

    std::unique_ptr<Ui::FrmFloskelInfo> ui;
    std::array<QLabel *, 10> m_labels {};
    QPointer<QWidget> m_lastField;
    int m_widthLimit = 0;
};
