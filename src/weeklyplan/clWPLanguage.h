// The menu-card languages of weekly plans: up to five, each with a name, a card title and the
// seven weekday names from Monday, kept in the settings section "WPLanguage".
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

class clWPLanguage {
public:
    static constexpr qint32 kCount = 5;

    // Reads the languages from the settings; the stop at the first empty key is kept.
    clWPLanguage();

    qint32 Count() const { return kCount; }
    QString LanguageName(qint32 i) const;
    qint32 LanguageID(qint32 i) const;
    QString WPTitle(qint32 i) const;
    // Weekday name number day (1 = Monday ... 7 = Sunday) of language i.
    QString WPDays(qint32 i, qint32 day) const;
    // Weekday (1 = Monday ... 7 = Sunday) of day n of a plan that begins on start.
    static qint32 WeekdayIndex(const QDate &start, qint32 n);

    // Writes the languages that came from the built-in default into the settings file (or,
    // where the command line overrides the key there, into the personal settings). Nothing
    // else is written; releasing the object writes nothing.
    void StoreBuiltInLanguages();
    bool HasBuiltInLanguages() const;

    // The names of languages 1 to 5 ("" for an empty slot), for the print dialog.
    QStringList LanguageNames() const;

private:
    struct Language {
        qint32 id = 0;
        QString name;
        QString title;
        std::array<QString, 8> days {};
        bool builtIn = false;
    };
    bool filled(qint32 i) const { return i >= 1 && i <= kCount && m_slots[size_t(i)].id != 0; }

    std::array<Language, kCount + 1> m_slots {};
};
