// The fingerprint pair every travelling record carries: Fingerprint1 packs the time of the last
// change (to the minute), Fingerprint2 the creator id and a serial. Equal Fingerprint2 values
// mean the same record; Fingerprint1 tells which copy is newer. The packing is shared with
// files and databases of other installations, so it must never change.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The program-wide serial counter is appContext().LastFPCounter, 0 .. 1048575, 0 meaning "not
// seeded yet", kept in the setting EditLastFPCounter. Every advance is covered by the stored
// value before the serial is handed out (the setting runs a block ahead of the counter), so a
// crash never hands out a serial twice. Start-up calls LoadLastFPCounter, shut-down
// SaveLastFPCounter (the exact value).
void LoadLastFPCounter();
void SaveLastFPCounter();

class ClFingerprint {
public:
    ClFingerprint() = default;

    // Stamps a change by the named user (12-bit creator id) at the given time; an invalid
    // date or day 0 (30.12.1899 00:00) means now. The serial of an existing fingerprint stays.
    void UpdateFingerprint(const QString &userName, const QDateTime &date);
    // Stores both packed values; the object holds a fingerprint only when both are non-zero.
    void SetFPBin(qint32 fp1, qint32 fp2);

    // Getters create a fresh fingerprint first when the object holds none.
    qint32 FP1();
    qint32 FP2();
    qint32 CreatorID();
    QDateTime Datum();
    qint32 Serial();
    void setFP1(qint32 value);
    void setFP2(qint32 value);
    void setCreatorID(qint32 value);
    // Throws std::overflow_error when the date cannot be packed (after the year 4027).
    void setDatum(const QDateTime &value);
    // A value whose low 20 bits are 0 takes the counter's current value instead.
    void setSerial(qint32 value);

    // Advances the counter (a new random start instead of 0) and returns it; saved as above.
    static qint32 SerialInc();
    // Seeds the counter when it is 0.
    static void SerialInit();
    void SerialNew();
    // Stamps a change made now; keeps creator and serial unless one of them is missing.
    void Update();
    void Convert2Data();
    // Throws std::overflow_error when Datum lies after the year 4027.
    void Convert2Bin();
    // 0 identical; +-1 same record, own newer/older; +-2 different records. A first value of
    // 0 counts as newer. Works on the stored values and never creates a fingerprint.
    qint32 CompareFingerprint(qint32 otherFP1, qint32 otherFP2) const;
    QString FingerprintInfoTextCRLF();
    QString FingerprintInfoText();
    // Forgets the stored values and makes a brand-new fingerprint.
    void Initialize();
    // The logged-in user's name (appContext().WindowsUserName, read from the system at
    // start-up), upper-cased; fetched once per object.
    QString GetWinuserid();
    QString Winuserid() { return GetWinuserid(); }
    // Creator id of a user name (12 bits unless noMask); the empty name is the logged-in user,
    // whose id is computed once per object.
    qint32 GetFingerprintAktCreator(const QString &userName, bool noMask);
    // Information text plus the sentence on a recipe's origin (import source code).
    QString InfotextAndSource(qint32 source, const QDateTime &importDate);
    // Reads a record-id text "fp1,fp2" (a "." also separates) into FP1 and FP2 only.
    void RIDZerlegen(const QString &recordId);
    // The record-id text of the stored values.
    QString GetRID() const;

    bool isSet() const { return m_set; }

    // The packing rules on their own, for callers that handle raw column values.
    static qint32 PackFingerprint1(const QDate &date, const QTime &time);
    static QDateTime UnpackFingerprint1(qint32 fp1);
    static qint32 PackFingerprint2(qint32 creatorId, qint32 serial);
    static qint32 CreatorOf(qint32 fp2);
    static qint32 SerialOf(qint32 fp2);
    // Creator id of a non-empty name: sum of position times ANSI code of the upper-cased name.
    static qint32 CreatorIdOfName(const QString &userName, bool noMask);
    // The general date text: the short date of the locale, and the time unless it is midnight.
    static QString GeneralDateText(const QDateTime &value);

private:
    void NewFingerprint();
    QString FingerprintInfo(bool multiLine);
    void ensure();
    void unpackDate();

    bool m_set = false;
    QDate m_date {1899, 12, 30};
    QTime m_time {0, 0};
    bool m_datePending = false; // m_date and m_time still to be unpacked from m_fp1
    qint32 m_creatorId = 0;
    qint32 m_serial = 0;
    qint32 m_fp1 = 0;
    qint32 m_fp2 = 0;
    QString m_winUser; // upper-cased, fetched once
    qint32 m_creatorCache = 0; // creator id of the logged-in user, 0 = not computed
};
