#include "weeklyplan/clWPLanguage.h"

#include "common/IdLists.h"
#include "common/Settings.h"
#include "platform/clock/Clock.h"

#include <QLocale>

namespace {

const QString kSection = QStringLiteral("WPLanguage");

QString languageKey(qint32 i)
{
    return QStringLiteral("Language") + QString::number(i);
}

// The full weekday name in the user's locale, 1 = Monday.
QString localeDayName(qint32 day)
{
    return QLocale().dayName(day, QLocale::LongFormat);
}

QString builtInLine()
{
    QString line = QStringLiteral("Deutsch,Wochenmenükarte");
    const QDate today = Clock::Today();
    const QDate monday = today.dayOfWeek() == 1 ? today : today.addDays(8 - today.dayOfWeek());
    for (qint32 d = 0; d < 7; ++d)
        line += u',' + QLocale().toString(monday.addDays(d), QStringLiteral("dddd"));
    return line;
}

} // namespace

clWPLanguage::clWPLanguage()
{
    for (qint32 i = 1; i <= kCount; ++i) {
        Language &slot = m_slots[size_t(i)];
        slot.builtIn = false;
        QString value = GetSetting(kSection, languageKey(i), QString(), true);
        if (value.isEmpty())
            value = GetSetting(kSection, languageKey(i), QString(), false);
        if (value.isEmpty() && i == 1) {
            value = builtInLine();
            slot.builtIn = true;
        }
        if (value.isEmpty())
            break;
        slot.id = i;
        slot.name = GetToken(value, QStringLiteral(","), true).toString();
        slot.title = GetToken(value, QStringLiteral(","), true).toString();
        for (qint32 d = 1; d <= 7; ++d) {
            QString day = GetToken(value, QStringLiteral(","), true).toString();
            slot.days[size_t(d)] = day.isEmpty() ? localeDayName(d) : day;
        }
    }
}

QString clWPLanguage::LanguageName(qint32 i) const
{
    return filled(i) ? m_slots[size_t(i)].name : QString();
}

qint32 clWPLanguage::LanguageID(qint32 i) const
{
    return filled(i) ? m_slots[size_t(i)].id : 0;
}

QString clWPLanguage::WPTitle(qint32 i) const
{
    return filled(i) ? m_slots[size_t(i)].title : QString();
}

QString clWPLanguage::WPDays(qint32 i, qint32 day) const
{
    if (!filled(i) || day < 1 || day > 7)
        return QString();
    return m_slots[size_t(i)].days[size_t(day)];
}

qint32 clWPLanguage::WeekdayIndex(const QDate &start, qint32 n)
{
    return start.addDays(n - 1).dayOfWeek();
}

bool clWPLanguage::HasBuiltInLanguages() const
{
    for (qint32 i = 1; i <= kCount; ++i)
        if (m_slots[size_t(i)].builtIn)
            return true;
    return false;
}

void clWPLanguage::StoreBuiltInLanguages()
{
    for (qint32 i = 1; i <= kCount; ++i) {
        Language &slot = m_slots[size_t(i)];
        if (!slot.builtIn)
            continue;
        QString line = slot.name + u',' + slot.title;
        for (qint32 d = 1; d <= 7; ++d)
            line += u',' + slot.days[size_t(d)];
        SaveSetting(kSection, languageKey(i), line, true);
        if (GetSetting(kSection, languageKey(i), QString(), true) != line)
            SaveSetting(kSection, languageKey(i), line, false);
        slot.builtIn = false;
    }
}

QStringList clWPLanguage::LanguageNames() const
{
    QStringList names;
    for (qint32 i = 1; i <= kCount; ++i)
        names << LanguageName(i);
    return names;
}
