#include "common/OutsidePrograms.h"

#include "common/AppContext.h"
#include "platform/interaction/Interaction.h"
#include "platform/shellexec/ShellExec.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

using namespace interaction;

namespace {

const QString kOnlineTitle = QStringLiteral("Tellaron - Online");
const QString kConnectHint
    = QStringLiteral("Falls notwendig, bitte jetzt die Verbindung zum Internet herstellen und "
                     "dann erst auf [OK] drücken.\nWenn dies jetzt nicht gewünscht ist, kann "
                     "auch abgebrochen werden");

void putOnClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace

QString GetWordVersion(const QString &)
{
    return QString();
}

namespace {

QString withScheme(const QString &url)
{
    QString address = url.trimmed();
    if (!address.contains(u':') && !address.contains(u'@'))
        address = QStringLiteral("http://") + address;
    return address;
}

} // namespace

QUrl WebPageUrl(const QString &url)
{
    return QUrl::fromUserInput(withScheme(url));
}

void OpenURL(const QString &url, bool noConfirmation)
{
    const QString address = withScheme(url);
    const QUrl target = WebPageUrl(url);
    if (target.isValid()) {
        if (!noConfirmation) {
            QString shown = address;
            const qsizetype q = shown.indexOf(u'?');
            if (q >= 0)
                shown.insert(q, u'\n');
            if (MsgBox(QStringLiteral("Der Web-Browser wird jetzt die Verbindung zu folgender "
                                      "Webseite herstellen: \n")
                        + shown + QStringLiteral("\n\n") + kConnectHint,
                    vbOKCancel, kOnlineTitle)
                == vbCancel)
                return;
        }
        if (shellexec::OpenWithDesktop(target))
            return;
    }
    putOnClipboard(address);
    MsgBox(QStringLiteral("Es gab ein Problem, den Standard-Webbrowser herauszufinden oder zu "
                          "starten. Die folgende Webseite sollte aufgerufen werden:\n")
            + address + QStringLiteral("\n\n(die URL wurde in der Zwischenablage bereitgestellt)"),
        vbInformation);
}

void SendMail(const QString &address)
{
    const QString mail = address.trimmed();
    if (MsgBox(QStringLiteral("Das standardmässige Email-Programm wird jetzt geöffnet, um eine "
                              "Email an die folgende Adresse zu senden: \n\"")
                + mail + QStringLiteral("\"\n\n") + kConnectHint,
            vbOKCancel, kOnlineTitle)
        == vbCancel)
        return;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(mail);
    if (shellexec::OpenWithDesktop(url))
        return;
    putOnClipboard(mail);
    MsgBox(QStringLiteral("Es scheint so, als wenn kein Email-Programm auf diesem System "
                          "installiert sei.\nFalls dies doch der Fall sein sollte, sollte dieses "
                          "jetzt gestartet werden und eine EMail an die folgende Adresse "
                          "geschickt werden:\n")
            + mail + QStringLiteral("\n(die Email Adresse liegt in der Zwischenablage)"),
        vbInformation);
}

qint32 ShellAndWait(const QString &program, const QStringList &arguments, qint32 limitSeconds,
    const QString &workingFolder)
{
    QString error;
    const qint32 result
        = shellexec::RunAndWait(program, arguments, workingFolder, limitSeconds, &error);
    if (result == shellexec::kStartFailed)
        MsgBox(QStringLiteral("Bei dem Versuch, das externe Werkzeug auszuführen, ist der "
                              "folgende Fehler aufgetreten:\n")
                + program + QStringLiteral(": ") + error,
            vbInformation);
    return result;
}

void ShowHelpTopic(qint32 topicId)
{
    const AppContext &ctx = appContext();
    if (!ctx.HelpFilePresent || topicId < 0 || ctx.HelpFilePath.isEmpty())
        return;
    QUrl url = QUrl::fromLocalFile(ctx.HelpFilePath);
    if (topicId > 0)
        url.setFragment(QStringLiteral("topic%1").arg(topicId));
    shellexec::OpenWithDesktop(url);
}
