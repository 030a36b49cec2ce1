#pragma once

#include <QString>

// The string table: the only texts the program loads by id.

/// The string with the given id (IDR_MAINFRAME, AFX_IDS_APP_TITLE); empty for
/// an id the table does not hold.
QString LoadResourceString(int id);
