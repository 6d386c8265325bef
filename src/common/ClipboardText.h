// The clipboard's text as the user copied it.
#pragma once

#include <QString>

// A text offered only as bytes of no stated character set ("text/plain" from a Windows
// program under Wine, a DOS viewer, a remote desktop) that are no UTF-8 is read in the code
// page its bytes read as (Windows or DOS), as the same bytes in a file would be, not with
// stand-ins for its umlauts.
QString ClipboardText();
