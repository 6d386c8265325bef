#include "common/RichText.h"
#include "platform/richtext/Rtf.h"

bool IsRTF(const QString &text)
{
    return richtext::LooksLikeRtf(text);
}

QString GatherRecordsetText(
    TextRows *rows, const QString &fieldName, bool joinRows, const QString &givenText)
{
    if (rows && givenText.isEmpty()) {
        QString text;
        while (!rows->EndOfRows()) {
            const QVariant v = rows->Value(fieldName);
            if (!v.isNull())
                text += v.toString();
            if (!joinRows)
                break;
            rows->MoveNext();
        }
        return text;
    }
    return givenText.isEmpty() ? fieldName : givenText;
}
