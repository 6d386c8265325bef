// Small stateless text helpers shared by every subsystem. Positions count from 1 where a
// helper takes or gives one.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// Every occurrence of find (compared without regard to case) replaced; the search goes on
// behind each inserted replacement.
QString ReplaceAll(const QString &text, const QString &find, const QString &replacement);
// Removes and returns the next output line of at most maxLen characters from text.
QString CutLine(QString &text, qint16 maxLen);
// Joins the lines of paragraphs: a single line break becomes a blank, a double one stays.
QString ReformatParagraphMarks(const QVariant &text);
bool IsEMailAddress(const QString &text);
// "yyyy-mm-dd" -> the short date of the user's locale; any other text comes back unchanged.
QString IsoDateToShort(const QString &text);
// Week number 1 to 53, weeks from Monday; late December never counts into week 1.
qint32 WeekOfYear(const QDate &date);
// Trimmed path with a closing separator (the native one) unless it is empty or has one.
QString AddBackslash(const QString &path);
// Splits at the last "\" or "/": folder before it, file name behind it.
void SplitPath(const QString &path, QString &fileName, QString &folder);
// Character substitution for user text inside a Jet literal: mode 0 apostrophe -> double
// quote, mode 1 double quote -> apostrophe, mode 2 removes "|?*%[]", other modes unchanged.
// It is no escape: text that reaches SQL by concatenation must still be bound as a parameter
// or go through dao::SqlQuote / dao::LikeEscape (platform/dao/JetSql.h).
QString SqlSafeText(const QString &text, qint16 mode);
// Replaces the twelve accented letters of "éàèûùÙÛÉÀÈêÊ" by their plain letters.
QString StripAccents(const QString &text);

// VB's Val: the number at the start of text (blanks skipped, "." as decimal point); 0 when
// the text does not start with a number.
double Val(const QString &text);
// VB's IsNumeric: the text (blanks around it allowed) is a number, with "." or "," as decimal
// or group separator.
bool IsNumeric(const QString &text);
// A number as VB's CStr writes it: 12, 1.5, -0.25.
QString NumberText(double value);
// Trims blanks (only the space character) at both ends, as VB's Trim.
QString VbTrim(const QString &text);
// VB's DateSerial: months and days carry into the neighbouring months and years; years
// 0 to 29 mean 2000 to 2029, 30 to 99 mean 1930 to 1999.
QDate DateSerial(int year, int month, int day);
// The short date form the program shows (the locale's, with a four-digit year).
QString ShortDateText(const QDate &date);
