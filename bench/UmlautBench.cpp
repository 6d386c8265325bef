// Digraphs of pasted text turned into umlauts: 1 MB of recipe text, timed.
// Prints "umlaut conversion: 1 MB in N ms".
#include "common/Umlauts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString piece = QStringLiteral("Die Aepfel schaelen, Kaese reiben und die Bruehe mit "
                                         "Suessrahm und Muskatnuss abschmecken. ");
    QString text;
    while (text.size() < 1024 * 1024)
        text += piece;
    QElapsedTimer timer;
    timer.start();
    const QString out = DigraphsToUmlauts(text, 1, 0);
    std::printf("umlaut conversion: 1 MB in %lld ms (%lld characters out)\n",
        static_cast<long long>(timer.elapsed()), static_cast<long long>(out.size()));
    return 0;
}
