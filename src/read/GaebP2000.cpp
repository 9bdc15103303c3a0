#include "read/GaebP2000.h"

#include "model/GaebError.h"

// Placeholder until the GAEB 2000 reader lands.

std::u16string DecodeP2000Text(std::string_view Bytes)
{
    return std::u16string(Bytes.begin(), Bytes.end());
}

std::unique_ptr<TP2Node> ParseP2000(std::u16string_view)
{
    return std::make_unique<TP2Node>(u"", nullptr);
}

std::unique_ptr<TGaebDoc> LoadP2000(const std::string& FileName)
{
    throw EGaebError("GAEB 2000 wird noch nicht gelesen: " + FileName);
}
