// The application object: exceptions that reach the event loop from a window's handler end in
// the central error handler instead of ending the program, and a requested program end leaves
// the event loop in order.
#pragma once

#include <QApplication>

namespace shell::ui {

class TellaronApplication : public QApplication {
    Q_OBJECT
public:
    TellaronApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    // Set when a handler asked for the program to end.
    bool endRequested() const { return m_endRequested; }

private:
    bool m_endRequested = false;
};

} // namespace shell::ui
