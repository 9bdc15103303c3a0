#pragma once

// Text crosses into Qt here: the core keeps UTF-16, file names are UTF-8.

#include <QString>

#include <string>
#include <string_view>

inline QString QStr(std::u16string_view S)
{
    return QString(reinterpret_cast<const QChar*>(S.data()), static_cast<qsizetype>(S.size()));
}

inline QString QStrUtf8(const std::string& S)
{
    return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

inline std::u16string U16(const QString& S)
{
    return S.toStdU16String();
}

inline std::string Utf8(const QString& S)
{
    return S.toUtf8().toStdString();
}

// Menus and buttons read a single "&" as the mark of a mnemonic.
inline QString DoubleAmpersands(QString S)
{
    return S.replace(QLatin1Char('&'), QLatin1String("&&"));
}
