/*
 * Tells RTF from plain text and chooses the text for a box; a non-empty given text keeps the
 * record set from being read or moved.
 */
#include "common/RichText.h"
#include "platform/dao/Recordset.h"
#include "platform/richtext/Rtf.h"

bool IsRTF(const QString &text)
{
    return richtext::LooksLikeRtf(text);
}

QString GatherRecordsetText(
    dao::Recordset *rs, const QString &fieldName, bool joinRows, const QString &givenText)
{
    if (rs && givenText.isEmpty()) {
        QString text;
        while (!rs->EOF()) {
            // Null fields add nothing, so the result can be empty; the field name is not used
            // then.
            const QVariant v = rs->Fields(fieldName).Value();
            if (!v.isNull())
                text += v.toString();
            if (!joinRows)
                break;
            rs->MoveNext();
        }
        return text;
    }
    return givenText.isEmpty() ? fieldName : givenText;
}
