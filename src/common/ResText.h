// Numbered user texts: every text the user sees is looked up by number in the text table of
// the current user-interface language (number + TextOffset).
#pragma once

#include <QString>
#include <QVariant>
#include <initializer_list>

struct ResTextPair {
    QString placeholder; // "|1", "|2", "|3"
    QVariant value;
};

// The text of that number, with every placeholder replaced by its value and every "\n"
// (backslash, n) turned into a line break. A number without text gives the empty text.
QString LoadResText(qint32 number);
QString LoadResText(qint32 number, std::initializer_list<ResTextPair> pairs);

// code "#123" -> text 123 when it exists, else def.
QString ResTextOrDefault(const QString &def, const QString &code);

// A code in the tag wins; a code in the caption counts when the tag is empty.
QString TranslateText(const QVariant &tag, const QVariant &caption);

// Name (mode 0 and others), letter (mode 1) or "[code word]" (mode -1) of a recipe language.
QString GetLanguageDesc(qint16 language, qint32 mode);

// True when text is "#" followed by a number above 0 (a text code of a window).
bool IsTextCode(const QString &text);

// Replaces the text table (tests; another language file). An empty path reloads the
// built-in table.
bool LoadTextTable(const QString &path = QString());
