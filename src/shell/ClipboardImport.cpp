#include "shell/ClipboardImport.h"

#include "common/Umlauts.h"

#include <QSaveFile>

namespace shell {

RecipeTextFormat RecognizeRecipeText(const QString &text)
{
    if (text.contains(QStringLiteral("-----"))
        && text.contains(QStringLiteral("MEAL-MASTER"), Qt::CaseInsensitive))
        return RecipeTextFormat::MealMaster;
    if (text.contains(QStringLiteral("<?xml-stylesheet href=\"cookml.xsl\""), Qt::CaseInsensitive))
        return RecipeTextFormat::CookML;
    return RecipeTextFormat::Unknown;
}

QString PrepareRecipeText(
    const QString &text, RecipeTextFormat format, quint8 noUmlaute, quint8 umlaute)
{
    if (format == RecipeTextFormat::CookML)
        return text;
    QString result = text;
    if (noUmlaute != 0)
        result = UmlautsToDigraphs(result, 1, false);
    if (umlaute != 0)
        result = DigraphsToUmlauts(result, 1, umlaute > 15 ? 1 : 0);
    return result;
}

bool WriteRecipeTextFile(const QString &path, const QString &text, QString *error)
{
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error
                = QStringLiteral("Die temporäre Datei \"%1\" konnte nicht geschrieben werden: %2")
                      .arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace shell
