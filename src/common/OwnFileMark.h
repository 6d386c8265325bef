// Our Meal-Master writer names the code page of its bytes at the end of its header line
// ("... Meal-Master via Tellaron 2.10.134 (Windows-1252)"), so our own import decodes the file
// exactly as it was written instead of guessing; other programs take the header as free text.
#pragma once

#include "platform/codepage/CodePage.h"

#include <QString>
#include <QStringView>

enum class OwnFileCodePage {
    NotOurs, // the header names another writer
    Unnamed, // our writer before it named the code page
    Ansi,
    Oem850,
    Oem437,
};

// The mark our writer appends to its header line, with the leading blank.
QString OwnFileCodePageMark(bool oem, codepage::OemCodePage cp);
// What a Meal-Master header line says about our writer and its code page.
OwnFileCodePage OwnHeaderCodePage(QStringView headerLine);
