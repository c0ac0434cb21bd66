// Layout of a recording store: under the store's folder one SQLite index per
// local day, "YYYY-MM-DD/1/YYYY-MM-DD.db". The import writes it and the
// playback cell reads it; the names are fixed by the cell.
#pragma once

#include <QDate>
#include <QString>

namespace RecordingStoreLayout {

// Whole-name patterns of a day folder ("YYYY-MM-DD") and of a day's index
// file ("YYYY-MM-DD.db").
inline QString dayFolderNamePattern()
{
    return QStringLiteral("^[0-9]{4,4}-[0-9]{2,2}-[0-9]{2,2}$");
}

inline QString dayFileNamePattern()
{
    return QStringLiteral("^[0-9]{4,4}-[0-9]{2,2}-[0-9]{2,2}\\.db$");
}

// Name of the day of a date: "YYYY-MM-DD".
inline QString dayName(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

// Folder of a day's index, relative to the store: "YYYY-MM-DD/1".
inline QString dayFolder(const QString &day)
{
    return day + QStringLiteral("/1");
}

// File name of a day's index: "YYYY-MM-DD.db".
inline QString dayFileName(const QString &day)
{
    return day + QStringLiteral(".db");
}

// Path of a day's index, relative to the store: "YYYY-MM-DD/1/YYYY-MM-DD.db".
inline QString dayFilePath(const QString &day)
{
    return dayFolder(day) + QLatin1Char('/') + dayFileName(day);
}

}  // namespace RecordingStoreLayout
