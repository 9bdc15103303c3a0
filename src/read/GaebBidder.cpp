/*
 * Copies the bidder's name and address from the parsed source that the document kept into its five
 * Bieter fields. The GAEB 2000 tree is read when present; otherwise the XML DOM is.
 */
#include "read/GaebBidder.h"

#include "read/GaebRtf.h"
#include "read/GaebXmlDom.h"
#include "read/P2Node.h"

#include <pugixml.hpp>

namespace {

// A plain GAEB 2000 value: writers escape its "&" as "&#38;".
std::u16string P2Value(const TP2Node& Node, std::string_view Key)
{
    // Decoding comes before trimming, so trimming sees the characters that the entities stand for.
    return Trim(DecodeEntities(Node.Val(Key)));
}

} // namespace

void ReadBidderOfSource(TGaebDoc& Doc)
{
    // With both sources present, only SourceTree is read and XmlDoc is ignored.
    if (Doc.SourceTree) {
        const TP2Node* address = Child(Child(Child(Child(Doc.SourceTree.get(), "GAEB"), "Vergabe"), "AN"), "Adresse");
        if (!address)
            return;
        Doc.BieterName1 = P2Value(*address, "Name1");
        Doc.BieterName2 = P2Value(*address, "Name2");
        Doc.BieterStrasse = P2Value(*address, "Strasse");
        Doc.BieterPLZ = P2Value(*address, "PLZ");
        Doc.BieterOrt = P2Value(*address, "Ort");
    } else if (Doc.XmlDoc) {
        // The XML names Street, PCode and City fill the same fields as the GAEB 2000 keys Strasse,
        // PLZ and Ort.
        pugi::xml_node_struct* address =
            FindChild(FindChild(FindChild(RootElement(*Doc.XmlDoc), "Award"), "CTR"), "Address");
        if (!address)
            return;
        Doc.BieterName1 = ChildText(address, "Name1");
        Doc.BieterName2 = ChildText(address, "Name2");
        Doc.BieterStrasse = ChildText(address, "Street");
        Doc.BieterPLZ = ChildText(address, "PCode");
        Doc.BieterOrt = ChildText(address, "City");
    }
}
